/*
 * Checks the change history kept as a JSON array in historial.json: adding entries, listing,
 * finding one by id, marking it undone, and surviving unreadable files. The fixture plants a file
 * in the test's data folder; the tests then go through the public functions and compare both the
 * parsed entries and the text on disk. The file holds the oldest entry first, while the listing
 * functions return the newest first. A read never reports damage, it just yields an empty history,
 * so the tests look at the folder to see what the next write did with the old content.
 */
#include <regex>
#include <set>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "config/estado.hpp"
#include "historial/historial.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Historial : public prueba::EnCarpetaDatos {
 protected:
  fs::path archivo() const { return datos / "historial.json"; }

  std::string fixture(const char* nombre) const {
    auto t = leer(fs::path(LUMO_FIXTURES) / "historial" / nombre);
    // The read helper reports failure inside the returned text, so that prefix is what tells a
    // missing fixture from its content. An ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(t.starts_with("<no se pudo")) << t;
    return t;
  }

  void poner_fixture(const char* nombre) { escribir(archivo(), fixture(nombre)); }
};

TEST_F(Historial, AgregarAUnArchivoQueFaltaLoCreaConUnaEntrada) {
  auto antes = plataforma::ahora_ms();
  ASSERT_TRUE(historial_agregar("ajustes", "Aplicaste algo.", Json{{"tipo", "ajustes"}, {"id", "x"}}));
  auto lista = historial_cargar();
  ASSERT_EQ(lista.size(), 1u);
  const auto& c = lista[0];
  std::smatch m;
  // An id is a time in milliseconds, a dash and the number of entries already stored, hence 0 for
  // the first one.
  ASSERT_TRUE(std::regex_match(c.id, m, std::regex(R"((\d+)-0)"))) << c.id;
  auto en_id = std::stoull(m[1].str());
  EXPECT_GE(en_id, antes);
  // The two times need not be equal, only ordered: antes <= time in the id <= fecha <= now.
  EXPECT_GE(c.fecha, en_id);
  EXPECT_LE(c.fecha, plataforma::ahora_ms());
  EXPECT_EQ(c.tipo, "ajustes");
  EXPECT_EQ(c.descripcion, "Aplicaste algo.");
  EXPECT_EQ(c.deshacer, (Json{{"tipo", "ajustes"}, {"id", "x"}}));
  EXPECT_FALSE(c.deshecho);

  // Two-space indent, keys in declared order.
  auto texto = leer(archivo());
  EXPECT_TRUE(texto.starts_with("[\n  {\n    \"id\": \"")) << texto;
  // The first key sits at offset 10, after the bracket, the brace, two line breaks and the
  // indents, so starting from 0 is enough for the strict comparison. The undo data repeats "id"
  // and "tipo", but find returns the first match, which is the entry's own key.
  std::size_t ultimo = 0;
  for (const char* clave : {"\"id\"", "\"fecha\"", "\"tipo\"", "\"descripcion\"", "\"deshacer\"", "\"deshecho\""}) {
    auto p = texto.find(clave);
    ASSERT_NE(p, std::string::npos) << clave;
    EXPECT_GT(p, ultimo) << clave;
    ultimo = p;
  }
  ASSERT_TRUE(historial_agregar("limpieza", "Sin deshacer."));
  EXPECT_TRUE(historial_cargar().back().deshacer.is_null());
}

TEST_F(Historial, IdsYOrdenSobreTresEntradas) {
  poner_fixture("tres.json");
  ASSERT_EQ(historial_cargar().size(), 3u);
  ASSERT_TRUE(historial_agregar("red", "Cambiaste la red."));
  auto lista = historial_listar();
  ASSERT_EQ(lista.size(), 4u);
  // Three entries were stored before, so the new one gets suffix 3 and comes out first.
  EXPECT_TRUE(lista[0].id.ends_with("-3")) << lista[0].id;
  EXPECT_EQ(lista[0].tipo, "red");
  EXPECT_EQ(lista[1].id, "1765000002000-2");
  EXPECT_EQ(lista[3].id, "1765000000000-0");
  EXPECT_TRUE(lista[1].deshacer.is_null());  // a missing deshacer reads as null
  EXPECT_TRUE(lista[2].deshecho);

  auto j = historial_listar_json();
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 4u);
  // Keys keep their declared order; sorted ones would begin with "descripcion".
  EXPECT_EQ(j[0].begin().key(), "id");
  EXPECT_EQ(j[3]["deshacer"]["previo"]["valor"], 1);
}

TEST_F(Historial, MarcarDeshecho) {
  poner_fixture("tres.json");
  ASSERT_TRUE(historial_marcar_deshecho("1765000000000-0"));
  EXPECT_TRUE(historial_buscar("1765000000000-0").value().deshecho);
  EXPECT_FALSE(historial_buscar("1765000002000-2").value().deshecho);

  // An id that does not exist: the file is written again with the same entries.
  auto antes = historial_a_json(historial_cargar());
  // Marking an unknown id still succeeds, so the result does not tell a caller whether anything
  // was marked.
  ASSERT_TRUE(historial_marcar_deshecho("no-existe"));
  EXPECT_EQ(historial_a_json(historial_cargar()), antes);
  EXPECT_FALSE(historial_buscar("no-existe"));
}

TEST_F(Historial, ConIdsRepetidosActuaSobreLaPrimera) {
  poner_fixture("duplicados.json");
  // Both entries carry the same id; searching and marking each stop at the first one in file
  // order.
  EXPECT_EQ(historial_buscar("1765000000000-0").value().descripcion, "primera");
  ASSERT_TRUE(historial_marcar_deshecho("1765000000000-0"));
  auto lista = historial_cargar();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_TRUE(lista[0].deshecho);
  EXPECT_FALSE(lista[1].deshecho);
}

// The damaged file holds changes with their undo data: it reads as empty,
// and the next write keeps it beside the new file instead of over it.
TEST_F(Historial, UnArchivoDanadoSeApartaYNoSePierdeLoQueTenia) {
  for (const char* nombre : {"entrada_sin_deshecho.json", "clave_repetida.json"}) {
    SCOPED_TRACE(nombre);
    std::error_code ec;
    // The prefix also matches the copies set aside in the previous round, which would otherwise
    // break the count of one below.
    for (const auto& p : con_prefijo(datos, "historial.json")) fs::remove(p, ec);
    poner_fixture(nombre);
    EXPECT_TRUE(historial_listar().empty());
    EXPECT_FALSE(historial_buscar("1765000000000-0"));

    ASSERT_TRUE(historial_agregar("ajustes", "Aplicaste algo."));
    auto lista = historial_cargar();
    ASSERT_EQ(lista.size(), 1u);
    // Entries of the damaged file do not count towards the numbering, so it starts again at 0.
    EXPECT_TRUE(lista[0].id.ends_with("-0"));
    auto apartados = con_prefijo(datos, "historial.json.danado-");
    ASSERT_EQ(apartados.size(), 1u);
    EXPECT_EQ(leer(apartados[0]), fixture(nombre));

    // Once the new file is sound, nothing more is set aside.
    ASSERT_TRUE(historial_marcar_deshecho(lista[0].id));
    EXPECT_EQ(con_prefijo(datos, "historial.json.danado-").size(), 1u);
  }
}

TEST_F(Historial, NiUnaEntradaMalaNiUnArchivoIlegibleSePisan) {
  // In order: an empty file, an object instead of an array, an entry that is not an object, an id
  // of the wrong type, text that is not JSON, and a byte that is not valid UTF-8.
  const char* contenidos[] = {"", "{}", "[1]", "[{\"id\":5}]", "no es json", "[\"\xFF\"]"};
  for (const char* contenido : contenidos) {
    SCOPED_TRACE(contenido);
    std::error_code ec;
    for (const auto& p : con_prefijo(datos, "historial.json")) fs::remove(p, ec);
    escribir(archivo(), contenido);
    EXPECT_TRUE(historial_cargar().empty());
    // No entry matches, but marking writes the file anyway, and that write is what sets the old
    // content aside and leaves an empty array.
    ASSERT_TRUE(historial_marcar_deshecho("x"));
    auto apartados = con_prefijo(datos, "historial.json.danado-");
    ASSERT_EQ(apartados.size(), 1u);
    EXPECT_EQ(leer(apartados[0]), contenido);
    EXPECT_EQ(leer(archivo()), "[]");
  }
}

// Reading, numbering and writing have to happen as one step. If two threads read the same list,
// one entry would be lost or two would share a suffix; 6 threads with 8 entries each must give 48
// entries with suffixes 0 to 47 in file order.
TEST_F(Historial, LosAgregadosEnParaleloNoSePierden) {
  constexpr int HILOS = 6, CADA_UNO = 8;
  std::vector<std::thread> hilos;
  for (int h = 0; h < HILOS; ++h)
    hilos.emplace_back([] {
      for (int i = 0; i < CADA_UNO; ++i) EXPECT_TRUE(historial_agregar("t", "d"));
    });
  for (auto& h : hilos) h.join();
  auto lista = historial_cargar();
  ASSERT_EQ(lista.size(), static_cast<std::size_t>(HILOS * CADA_UNO));
  for (std::size_t i = 0; i < lista.size(); ++i) EXPECT_TRUE(lista[i].id.ends_with("-" + std::to_string(i))) << lista[i].id;
}

TEST_F(Historial, TextoRotoSeGuardaReparado) {
  ASSERT_TRUE(historial_agregar("t", "mal\xFF"));
  // The invalid byte becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(historial_cargar().at(0).descripcion, "mal\xEF\xBF\xBD");
}

TEST_F(Historial, RutasYFallos) {
  EXPECT_EQ(historial_ruta().value(), archivo());
  auto respaldos = historial_ruta_respaldos();
  ASSERT_TRUE(respaldos);
  EXPECT_EQ(*respaldos, datos / "respaldos");
  EXPECT_TRUE(fs::is_directory(*respaldos));

  // A directory with something in it takes the file's place, so the write cannot replace it and
  // the error has to reach the caller.
  fs::create_directories(archivo() / "ocupado");
  auto r = historial_agregar("t", "d");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar el historial: ")) << r.error();
}

TEST(CambioJson, CadaClaveMenosDeshacerEsObligatoria) {
  const Json bien = Json::parse(R"({"id":"1-0","fecha":1,"tipo":"t","descripcion":"d","deshacer":null,"deshecho":false})");
  ASSERT_TRUE(cambio_desde_json(bien));
  for (const char* clave : {"id", "fecha", "tipo", "descripcion", "deshecho"}) {
    Json sin = bien;
    sin.erase(clave);
    EXPECT_FALSE(cambio_desde_json(sin)) << clave;
  }
  Json sin_deshacer = bien;
  sin_deshacer.erase("deshacer");
  EXPECT_TRUE(cambio_desde_json(sin_deshacer));
  // The date must be an unsigned integer: a negative number, a fraction and a quoted number are
  // all refused.
  for (const char* fecha : {"-1", "1.5", "\"1\""}) {
    Json mal = bien;
    mal["fecha"] = Json::parse(fecha);
    EXPECT_FALSE(cambio_desde_json(mal)) << fecha;
  }
  // The largest 64-bit unsigned value has to survive exactly, without passing through a double or
  // a signed type.
  EXPECT_EQ(cambio_desde_json(Json::parse(R"({"id":"1-0","fecha":18446744073709551615,"tipo":"t","descripcion":"d","deshecho":true})"))
                .value()
                .fecha,
            18446744073709551615ull);
}

}  // namespace
}  // namespace lumo

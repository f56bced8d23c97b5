/*
 * Tests the shared layer that reads and writes the app's JSON state files by name inside the data
 * folder. Reading gives no value for text that is not one whole JSON document, without saying why.
 * Saving looks at what is already there: a damaged file is first moved aside under another name, a
 * valid one is just replaced, and a failed write leaves the place as it was. The parser underneath
 * is tested apart, for repeated keys, NUL bytes and key order.
 */
#include "comun/carpeta_datos.hpp"
#include "config/estado.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Estado : public prueba::EnCarpetaDatos {};

TEST_F(Estado, LecturaIndulgente) {
  struct Caso {
    const char* contenido;  // nullptr: no file
    bool hay_valor;
  };
  // A value cut short, a second value after the first or a broken UTF-8 byte give nothing.
  // Surrounding spaces and a leading byte order mark are accepted.
  const Caso casos[] = {
      {nullptr, false}, {"", false}, {"{", false}, {"{} []", false}, {"\"\xC3\"", false},
      {"{\"a\":1}", true}, {"  [1, 2]\n", true}, {"\xEF\xBB\xBF{}", true},
  };
  for (const auto& c : casos) {
    std::error_code ec;
    fs::remove(datos / "x.json", ec);
    if (c.contenido) escribir(datos / "x.json", c.contenido);
    EXPECT_EQ(estado_leer("x.json").has_value(), c.hay_valor) << (c.contenido ? c.contenido : "<sin archivo>");
  }
}

TEST_F(Estado, ClavesRepetidas) {
  // Two repetitions at different depths: a at the top and c inside b.
  const char* texto = R"({"a":1,"b":{"c":1,"c":2},"a":3})";
  EXPECT_EQ(json_analizar(texto).value()["a"], 3);  // the reader's default: the last one
  EXPECT_FALSE(json_analizar(texto, Duplicadas::malformado));
  EXPECT_FALSE(json_analizar(R"([{"c":1,"c":2}])", Duplicadas::malformado));
  // The same key in two different objects is not a repetition.
  EXPECT_TRUE(json_analizar(R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})", Duplicadas::malformado));
  EXPECT_TRUE(json_analizar_ordenado(R"({"z":1,"a":2})", Duplicadas::malformado));
  // z stays ahead of a here, while the plain Json type would sort them.
  EXPECT_EQ(json_analizar_ordenado(R"({"z":1,"a":2})")->dump(), R"({"z":1,"a":2})");
}

TEST_F(Estado, UnNuloNoTerminaElTexto) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the string's length. The first two texts hold a complete
  // object before the NUL, so a parser that stopped there would accept them.
  for (const std::string& texto : {R"({"a":1})"s + '\0' + R"({"b":2})", R"({"a":1})"s + '\0', '\0' + "{}"s,
                                   R"({"a":")"s + '\0' + R"("})"}) {
    EXPECT_FALSE(json_analizar(texto)) << texto;
    EXPECT_FALSE(json_analizar(texto, Duplicadas::malformado)) << texto;
    EXPECT_FALSE(json_analizar_ordenado(texto)) << texto;
  }
}

TEST_F(Estado, GuardarConSangriaOCompacto) {
  // b goes in first but a is written first, since Json sorts its keys. The ordered type further
  // down keeps z before a.
  const Json v = {{"b", 1}, {"a", {1, 2}}};
  ASSERT_TRUE(estado_guardar("s.json", v, Sangria::dos_espacios));
  EXPECT_EQ(leer(datos / "s.json"), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": 1\n}");
  ASSERT_TRUE(estado_guardar("c.json", v, Sangria::compacta));
  EXPECT_EQ(leer(datos / "c.json"), R"({"a":[1,2],"b":1})");
  JsonOrdenado o;
  o["z"] = 1;
  o["a"] = "\xFF";  // broken UTF-8 is replaced, never thrown
  ASSERT_TRUE(estado_guardar("o.json", o, Sangria::compacta));
  EXPECT_EQ(leer(datos / "o.json"), "{\"z\":1,\"a\":\"\xEF\xBF\xBD\"}");
  EXPECT_EQ(estado_leer("s.json"), v);
}

TEST_F(Estado, UnArchivoDanadoSeApartaAntesDeEscribirEncima) {
  auto cortado = leer(fs::path(LUMO_FIXTURES) / "config" / "cortado.json");
  // leer reports a failure as text, so a missing fixture would otherwise pass for a damaged file.
  ASSERT_FALSE(cortado.starts_with("<no se pudo"));
  escribir(datos / "ram.json", cortado);
  ASSERT_FALSE(estado_leer("ram.json"));
  ASSERT_TRUE(estado_guardar("ram.json", Json{{"activo", false}}, Sangria::dos_espacios));
  auto apartados = con_prefijo(datos, "ram.json.danado-");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), cortado);  // the user's bytes, untouched
  EXPECT_EQ(estado_leer("ram.json"), (Json{{"activo", false}}));
  // A valid file is simply replaced.
  ASSERT_TRUE(estado_guardar("ram.json", Json{{"activo", true}}, Sangria::dos_espacios));
  // Still one: the valid file that was just replaced left no copy aside.
  EXPECT_EQ(con_prefijo(datos, "ram.json.danado-").size(), 1u);
}

TEST_F(Estado, UnFalloDeEscrituraLlevaElPrefijoYNoTocaNada) {
  // A folder that is not empty holds the name, so the write cannot complete.
  fs::create_directories(datos / "horas.json" / "dentro");
  auto r = estado_guardar("horas.json", Json::object(), Sangria::dos_espacios, "No se pudo guardar las horas: ");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar las horas: ")) << r.error();
  // Something must follow the prefix, namely the cause of the failure.
  EXPECT_GT(r.error().size(), std::string("No se pudo guardar las horas: ").size());
  EXPECT_TRUE(fs::is_directory(datos / "horas.json" / "dentro"));
  // The trailing dot in the prefix catches both a leftover temporary and a file set aside.
  EXPECT_EQ(con_prefijo(datos, "horas.json.").size(), 0u);
}

TEST_F(Estado, ApartarSinArchivoNoHaceNada) {
  auto r = estado_apartar("nada.json");
  ASSERT_TRUE(r);
  // Two layers: the call succeeded, and the empty optional inside says there was nothing to move.
  EXPECT_FALSE(r->has_value());
  escribir(datos / "algo.json", "x");
  auto a = estado_apartar("algo.json");
  ASSERT_TRUE(a && a->has_value());
  EXPECT_FALSE(fs::exists(datos / "algo.json"));
  // The first star opens the result and the second the optional, which holds the new path.
  EXPECT_EQ(leer(**a), "x");
  EXPECT_EQ(estado_ruta("algo.json").value(), datos / "algo.json");
}

}  // namespace
}  // namespace lumo

/*
 * Exercises the guardian's state file and the functions around it: reading and printing its JSON,
 * the watch and forget calls that load, change and save it, the watch keys derived from an undo
 * record, and the answer of the state command. The pure functions are checked against tables of
 * cases. The tests that touch the disk go through the public calls and then look at the result
 * with guardian_cargar or at the raw bytes. A watch key is a kind, optionally followed by a colon
 * and an id, and the module list set during static initialisation must be in place before keys are
 * derived from a change.
 */
#include "guardian/guardian.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "guardian/comandos.hpp"
#include "plataforma/tiempo.hpp"
#include "registro/registro.hpp"

using lumo::Json;
namespace fs = std::filesystem;
namespace prueba = lumo::prueba;

namespace {

// The watch keys of a change come from the module that owns its kind: the
// program's own list.
[[maybe_unused]] const bool modulos_listos = (lumo::modulos_fijar(lumo::app_modulos()), true);

class Guardian : public prueba::EnCarpetaDatos {
 protected:
  // Tests plant content at this path and expect the guardian to read it, so the name has to match
  // the one the module uses.
  fs::path archivo() const { return datos / "guardian.json"; }
  prueba::HostGrabador host;
};

// A catalogue spec (the game-mode tweak) as the tweak apply stores it.
const Json spec_catalogo = {{"ruta", "HKCU:\\Software\\Microsoft\\GameBar"},
                            {"nombre", "AutoGameModeEnabled"},
                            {"tipo", "DWord"},
                            {"valores", {"0", "1"}}};

// Reading is all or nothing: one field of the wrong type makes the whole text unreadable, while
// absent top-level fields take their defaults and an unknown one such as "otro" is ignored. Inside
// an entry desde is required and must be a whole number, but estado may be missing and then reads
// as empty.
TEST(GuardianLectura, TablaDeArchivos) {
  struct Caso {
    const char* texto;
    bool legible;
    const char* estado_de_a;  // estado of the entry "a", when legible and present
    std::uint64_t reparados;
  };
  const Caso casos[] = {
      {"{}", true, nullptr, 0},
      {R"({"vigilados":{"a":{"nombre":"A","datos":{"id":"x"},"desde":5}}})", true, "", 0},
      {R"({"vigilados":{"a":{"nombre":"A","datos":null,"desde":5,"estado":"revertido"}},"reparados":3,"ultima":null})",
       true, "revertido", 3},
      {R"({"otro":1,"adoptado":true})", true, nullptr, 0},
      {R"({"eventos":[{"fecha":1,"clave":"a","nombre":"A"}]})", false, nullptr, 0},
      {R"({"vigilados":{"a":{"nombre":"A","datos":1}}})", false, nullptr, 0},
      {R"({"vigilados":{"a":{"nombre":"A","datos":1,"desde":1.5}}})", false, nullptr, 0},
      {R"({"vigilados":{"a":{"nombre":"A","datos":1,"desde":1,"estado":7}}})", false, nullptr, 0},
      {R"({"activo":"si"})", false, nullptr, 0},
      {R"({"reparados":-1})", false, nullptr, 0},
      {R"({"ultima":"ayer"})", false, nullptr, 0},
      {R"({"vigilados":[]})", false, nullptr, 0},
      {"[]", false, nullptr, 0},
      {"{\"vigilados\":", false, nullptr, 0},
      {"{\"activo\":\"\xff\"}", false, nullptr, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    auto d = lumo::guardian::datos_desde_texto(c.texto);
    ASSERT_EQ(d.has_value(), c.legible);
    if (!d) continue;
    // No readable row sets activo or eventos, so these two lines check the defaults: switched on,
    // no events.
    EXPECT_TRUE(d->activo);
    EXPECT_TRUE(d->eventos.empty());
    EXPECT_EQ(d->reparados, c.reparados);
    // A null pointer means that no entry is expected at all; the empty string means the entry
    // exists without an estado.
    if (c.estado_de_a) {
      ASSERT_TRUE(d->vigilados.contains("a"));
      EXPECT_EQ(d->vigilados.at("a").estado, c.estado_de_a);
    } else {
      EXPECT_TRUE(d->vigilados.empty());
    }
  }
}

TEST(GuardianLectura, IdaYVueltaConOrdenDeclarado) {
  lumo::guardian::Datos d;
  // The top-level fields get values other than their defaults, so one lost on the way to the text
  // or back would show.
  d.activo = false;
  d.vigilados["servicio:SysMain"] = {"SysMain", {{"start", 4}, {"nombre", "SysMain"}, {"delayed", false}}, 7, "ok"};
  d.vigilados["energia"] = {"Plan de energía Máximo", {{"guid", "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b"}}, 9, "error"};
  d.eventos.push_back({11, "energia", "Plan", "error"});
  d.ultima = 12;
  d.reparados = 2;
  d.adoptado = true;
  const std::string texto = lumo::guardian::datos_a_texto(d);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix check. It also fixes the two-space indent, and "energia" coming first although it was
  // added second, because the watched keys are sorted.
  EXPECT_EQ(texto.rfind("{\n  \"activo\": false,\n  \"vigilados\": {\n    \"energia\": {\n      \"nombre\"", 0), 0u)
      << texto;
  auto pos = [&](const char* s) { return texto.find(s); };
  EXPECT_LT(pos("\"vigilados\""), pos("\"eventos\""));
  EXPECT_LT(pos("\"eventos\""), pos("\"ultima\""));
  EXPECT_LT(pos("\"ultima\""), pos("\"reparados\""));
  EXPECT_LT(pos("\"reparados\""), pos("\"adoptado\""));
  EXPECT_LT(pos("\"energia\""), pos("\"servicio:SysMain\""));
  // Alphabetical order would put "accion" first, so this shows that an event's fields keep their
  // declared order too.
  EXPECT_LT(pos("\"fecha\""), pos("\"accion\""));

  auto otra = lumo::guardian::datos_desde_texto(texto);
  ASSERT_TRUE(otra);
  // Comparing the two texts covers what is written in one go: a field dropped by the reader would
  // print as its default and differ.
  EXPECT_EQ(lumo::guardian::datos_a_texto(*otra), texto);
}

TEST_F(Guardian, VigilarReemplazaLaEntradaYVuelveAOk) {
  lumo::guardian_vigilar("red:nagle", "Nagle", {{"id", "nagle"}});
  auto d = lumo::guardian_cargar();
  ASSERT_TRUE(d.vigilados.contains("red:nagle"));
  EXPECT_EQ(d.vigilados["red:nagle"].estado, "ok");

  // A pass found it reverted; watching it again starts over.
  d.vigilados["red:nagle"].estado = "revertido";
  // A value no current clock reading would give, so a desde above 1 later on proves that it was
  // set anew.
  d.vigilados["red:nagle"].desde = 1;
  lumo::guardian_guardar(d);
  lumo::guardian_vigilar("red:nagle", "Algoritmo de Nagle", {{"id", "nagle"}, {"x", 1}});
  d = lumo::guardian_cargar();
  ASSERT_EQ(d.vigilados.size(), 1u);
  const auto& v = d.vigilados["red:nagle"];
  EXPECT_EQ(v.nombre, "Algoritmo de Nagle");
  EXPECT_EQ(v.datos, (Json{{"id", "nagle"}, {"x", 1}}));
  EXPECT_EQ(v.estado, "ok");
  EXPECT_GT(v.desde, 1u);
}

TEST_F(Guardian, ArchivoDanadoSeApartaYLaProximaEscrituraEmpiezaDeCero) {
  // The only damage is the event without accion. The rest parses and says activo false with one
  // entry, so getting the defaults back shows that no part of a damaged file is salvaged.
  const std::string danado =
      R"({"activo":false,"vigilados":{"energia":{"nombre":"P","datos":{"guid":"g"},"desde":1}},)"
      R"("eventos":[{"fecha":1,"clave":"energia","nombre":"P"}]})";
  prueba::escribir(archivo(), danado);
  EXPECT_TRUE(lumo::guardian_cargar().activo);  // unreadable: the defaults

  lumo::guardian_vigilar("servicio:SysMain", "SysMain", {{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}});
  auto d = lumo::guardian_cargar();
  EXPECT_TRUE(d.activo);
  ASSERT_EQ(d.vigilados.size(), 1u);
  EXPECT_TRUE(d.vigilados.contains("servicio:SysMain"));

  // The damaged file was kept beside the new one, byte for byte.
  int apartados = 0;
  // The suffix after "danado-" is a clock value in milliseconds, so the copy can only be looked
  // for by prefix.
  for (const auto& e : fs::directory_iterator(datos)) {
    if (e.path().filename().string().rfind("guardian.json.danado-", 0) == 0) {
      ++apartados;
      EXPECT_EQ(prueba::leer(e.path()), danado);
    }
  }
  // Exactly one copy, although the damaged file was also loaded before the call that wrote the new
  // one.
  EXPECT_EQ(apartados, 1);
}

// The move-aside is the same std::filesystem call on both targets; the
// thousands of folders below take minutes under Wine, so Linux runs it.
#ifndef _WIN32
TEST_F(Guardian, SiNoSePuedeApartarElArchivoDanadoNoSeLoPisa) {
  // Unreadable because the entry has no desde.
  const std::string danado = R"({"vigilados":{"energia":{"nombre":"P","datos":{"guid":"g"}}}})";
  prueba::escribir(archivo(), danado);
  lumo::registro_iniciar({"lumo"});
  // Every name the move-aside can pick in the next seconds is taken by a
  // folder, so the rename fails as it would on a locked file.
  const auto ahora = lumo::plataforma::ahora_ms();
  // Covers the names for 2000 ms from now. If the call ran later than that it could find a free
  // name and the rename would succeed, which is why the time is checked again afterwards.
  for (std::uint64_t ms = ahora; ms < ahora + 2000; ++ms) {
    // Appending with += extends the file name itself; the / operator would build a path below it.
    auto ocupado = archivo();
    ocupado += ".danado-" + std::to_string(ms);
    fs::create_directory(ocupado);
  }
  lumo::guardian_vigilar("servicio:SysMain", "SysMain", {{"nombre", "SysMain"}});
  ASSERT_LT(lumo::plataforma::ahora_ms(), ahora + 2000) << "the test ran past the taken names";
  // When the old content cannot be kept elsewhere, keeping it in place wins over the new entry,
  // which is not saved.
  EXPECT_EQ(prueba::leer(archivo()), danado);

  std::string log;
  // Gathered while logging is still running, so the line has to reach the disk without waiting for
  // registro_detener.
  for (const auto& e : fs::directory_iterator(local / "logs")) log += prueba::leer(e.path());
  lumo::registro_detener();
  EXPECT_NE(log.find("[ERROR] guardian: No se pudo apartar el archivo dañado "), std::string::npos) << log;
}
#endif

TEST_F(Guardian, OlvidarQuitaLaClaveYReescribeAunqueNoEste) {
  EXPECT_FALSE(fs::exists(archivo()));
  lumo::guardian_olvidar("red:nagle");
  EXPECT_TRUE(fs::exists(archivo()));  // rewritten even with nothing to remove

  lumo::guardian_vigilar("red:nagle", "Nagle", {{"id", "nagle"}});
  lumo::guardian_vigilar("red:ack", "Ack", {{"id", "ack"}});
  // Both entries are of kind "red", so only a match on the full key removes one and leaves the
  // other.
  lumo::guardian_olvidar("red:nagle");
  auto d = lumo::guardian_cargar();
  EXPECT_FALSE(d.vigilados.contains("red:nagle"));
  EXPECT_TRUE(d.vigilados.contains("red:ack"));
}

TEST_F(Guardian, SinCarpetaDeDatosUsableNadaFallaNiSeGuarda) {
  // The data folder's path is taken by a file: every save fails, silently.
  prueba::escribir(carpeta / "ocupado", "x");
  lumo::plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "ocupado").string());
  lumo::guardian_vigilar("energia", "Plan", {{"guid", "g"}});
  lumo::guardian_olvidar("energia");
  lumo::guardian_olvidar_cambio({{"tipo", "plan_energia"}});
  // Loading has no file to read either and must fall back to the defaults instead of failing.
  auto d = lumo::guardian_cargar();
  EXPECT_TRUE(d.activo);
  EXPECT_TRUE(d.vigilados.empty());
  EXPECT_EQ(prueba::leer(carpeta / "ocupado"), "x");
}

// Keys are built from the undo record by its tipo, matched case-sensitively ("Red" gives none). A
// missing or non-text id or service name in "red" and in the items of "servicios" reads as empty
// and still yields a key, such as "red:". For "ajustes" a bad part yields nothing, and the tweak's
// key is found by looking up ruta and nombre together: the game-mode pair gives "ajuste:gamemode",
// an unlisted pair gives no key.
TEST(GuardianClaves, DerivadasDelCambioDeshecho) {
  struct Caso {
    Json deshacer;
    std::vector<std::string> claves;
  };
  const std::vector<Caso> casos = {
      {{{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}}, {"red:nagle"}},
      {{{"tipo", "red"}}, {"red:"}},
      {{{"tipo", "red"}, {"id", 5}}, {"red:"}},
      {{{"tipo", "ajustes"}, {"servicio", "SysMain"}, {"spec", spec_catalogo}},
       {"servicio:SysMain", "ajuste:gamemode"}},
      {{{"tipo", "ajustes"}, {"spec", {{"ruta", "HKCU:\\Software\\Microsoft\\GameBar"}, {"nombre", "AutoGameModeEnabled"}}}},
       {"ajuste:gamemode"}},
      {{{"tipo", "ajustes"}, {"spec", {{"ruta", "HKCU:\\Software\\Otro"}, {"nombre", "Valor"}}}}, {}},
      {{{"tipo", "ajustes"}, {"servicio", 3}, {"spec", "HKCU:\\Software\\Microsoft\\GameBar"}}, {}},
      {{{"tipo", "servicios"}, {"cambios", {{{"nombre", "DiagTrack"}}, {{"nombre", 2}}, Json::object(), 7}}},
       {"servicio:DiagTrack", "servicio:", "servicio:", "servicio:"}},
      {{{"tipo", "servicios"}, {"cambios", {{"nombre", "DiagTrack"}}}}, {}},
      {{{"tipo", "plan_energia"}, {"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}}, {"energia"}},
      {{{"tipo", "plan_borrar"}, {"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}}, {}},
      {{{"tipo", "dns"}, {"anteriores", Json::array()}}, {}},
      {{{"tipo", "Red"}, {"id", "nagle"}}, {}},
      {{{"tipo", 5}}, {}},
      {Json(nullptr), {}},
      {Json("red"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.deshacer.dump());
    // Order and repeats count: the three malformed items of the "servicios" row give "servicio:"
    // three times, after the good one.
    EXPECT_EQ(lumo::guardian::claves_de_cambio(c.deshacer), c.claves);
  }
}

TEST_F(Guardian, OlvidarCambioQuitaSusClavesOSinClavesNoTocaElArchivo) {
  lumo::guardian_vigilar("servicio:SysMain", "SysMain", Json::object());
  lumo::guardian_vigilar("ajuste:gamemode", "Modo juego", Json::object());
  lumo::guardian_vigilar("energia", "Plan de energía X", {{"guid", "g"}});

  lumo::guardian_olvidar_cambio({{"tipo", "ajustes"}, {"servicio", "SysMain"}, {"spec", spec_catalogo}});
  auto d = lumo::guardian_cargar();
  // The change carries two keys, servicio:SysMain and ajuste:gamemode, and one call removes both:
  // 3 - 2 = 1.
  EXPECT_EQ(d.vigilados.size(), 1u);
  EXPECT_TRUE(d.vigilados.contains("energia"));

  // A kind that has no watch keys leaves the file exactly as it was, even a
  // damaged one (nothing is loaded or saved).
  prueba::escribir(archivo(), "no es json");
  lumo::guardian_olvidar_cambio({{"tipo", "dns"}, {"anteriores", Json::array()}});
  EXPECT_EQ(prueba::leer(archivo()), "no es json");
}

// The kind is what stands before the first colon, or the whole key if there is none:
// "servicio:a:b" gives "servicio" and ":x" gives an empty kind.
TEST(GuardianClaves, TipoDeClaveYListadoPorTipo) {
  const std::pair<const char*, const char*> tipos[] = {
      {"energia", "energia"}, {"servicio:a:b", "servicio"}, {":x", ""}, {"ajuste:", "ajuste"}, {"", ""}};
  for (const auto& [clave, tipo] : tipos) EXPECT_EQ(lumo::guardian::tipo_de_clave(clave), tipo) << clave;

  lumo::guardian::Datos d;
  // "ajustes:x" begins with the same letters but is another kind, so a plain prefix search would
  // wrongly list it; the bare "ajuste" does belong.
  for (const char* k : {"ajuste:tdr", "ajustes:x", "ajuste:bsod", "energia", "ajuste", "red:ack"})
    d.vigilados[k] = {k, Json::object(), 1, "ok"};
  std::vector<std::string> ajustes;
  for (const auto& [k, v] : lumo::guardian_claves_de_tipo(d, "ajuste")) ajustes.push_back(k);
  EXPECT_EQ(ajustes, (std::vector<std::string>{"ajuste", "ajuste:bsod", "ajuste:tdr"}));
}

// Watching means loading, changing and saving the whole file. If two threads could load the same
// state, the later save would drop the other's entry. The 8 threads with 5 distinct keys each must
// leave 40.
TEST_F(Guardian, VigilarEnParaleloNoPierdeEntradas) {
  std::vector<std::thread> hilos;
  for (int h = 0; h < 8; ++h)
    hilos.emplace_back([h] {
      for (int i = 0; i < 5; ++i)
        lumo::guardian_vigilar("red:" + std::to_string(h) + "-" + std::to_string(i), "x", Json::object());
    });
  for (auto& t : hilos) t.join();
  EXPECT_EQ(lumo::guardian_cargar().vigilados.size(), 40u);
}

TEST_F(Guardian, EstadoRespondeLaListaDelArchivo) {
  lumo::guardian_vigilar("energia", "Plan de energía Equilibrado", {{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}});
  auto r = lumo::tareas::esperar(lumo::guardian_estado(host));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["activo"], true);
  EXPECT_EQ((*r)["repara"], true);
  EXPECT_EQ((*r)["eventos"], Json::array());
  // The answer comes after the adoption, which had nothing to add here, so no pass ran and there
  // is no time to show.
  EXPECT_TRUE((*r)["ultima"].is_null());
  EXPECT_EQ((*r)["reparados"], 0);
  const Json& v = (*r)["vigilados"]["energia"];
  EXPECT_EQ(v["nombre"], "Plan de energía Equilibrado");
  EXPECT_EQ(v["datos"]["guid"], "381b4222-f694-41f0-9685-ff5bb260df2e");
  EXPECT_EQ(v["estado"], "ok");
  // The value depends on the clock, so only its type is checked.
  EXPECT_TRUE(v["desde"].is_number_unsigned());
}

// The passes always repair: switching the periodic pass off does not turn
// a check into a report-only one.
TEST_F(Guardian, ReparaNoDependeDelInterruptor) {
  for (bool activo : {false, true}) {
    SCOPED_TRACE(activo);
    lumo::guardian::Datos d;
    d.activo = activo;
    d.reparados = 4;
    // Saving replaces the whole state, so the second round does not inherit anything from the
    // first.
    lumo::guardian_guardar(d);
    auto r = lumo::tareas::esperar(lumo::guardian_estado(host));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["activo"], activo);
    EXPECT_EQ((*r)["repara"], true);
    EXPECT_EQ((*r)["reparados"], 4);
  }
}

}  // namespace

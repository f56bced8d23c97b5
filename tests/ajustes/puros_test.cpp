// The catalogue's pure functions, the revert's branch order and its check of
// undo data, and the drift check over the catalogue. No script runs here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ajustes/aplicar.hpp"
#include "ajustes/catalogo.hpp"
#include "ajustes/comun.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/estado.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "ajustes_extra/suspension.hpp"

namespace lumo {
namespace {

// Fixes the rules that tie the catalogue to apply and undo: the ids and their order, how a chosen
// text becomes a registry value, how a spec leads back to its id, which undo branch a record takes
// and which records are accepted. Most tests are tables whose rows go through one function. The
// last one walks the catalogue itself, so a new tweak is checked from spec to undo without a row
// of its own, but its id must still be added here in the right place.
const char* const kIds[] = {"throttling", "ctfmon", "standby", "hags", "gamemode", "gamebar",
                            "mpo", "tdr", "fth", "foreground", "paging", "menus",
                            "legacy", "thispc", "longpaths", "lastaccess", "maintenance", "bsod"};

TEST(Catalogo, DieciochoIdsEnSuOrden) {
  auto cat = ajustes_catalogo();
  // Must stop the test on a mismatch, because the loop uses the catalogue's size to index kIds.
  ASSERT_EQ(cat.size(), std::size(kIds));
  for (std::size_t i = 0; i < cat.size(); ++i) EXPECT_EQ(cat[i].id, kIds[i]);
}

TEST(Catalogo, SpecDeUnId) {
  auto legacy = ajustes_spec("legacy");
  ASSERT_TRUE(legacy);
  // valores lists the choices a user can send, not registry data: the choice "1" of this tweak
  // writes an empty String, as the ValorObjetivo table shows.
  EXPECT_EQ(*legacy, (Json{{"ruta", "HKCU:\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32"},
                           {"nombre", ""},
                           {"tipo", "String"},
                           {"valores", {"1"}}}));
  auto fg = ajustes_spec("foreground");
  ASSERT_TRUE(fg);
  // An empty valores means there is no fixed list of choices; this tweak takes a number instead.
  EXPECT_EQ((*fg)["valores"], Json::array());
  EXPECT_EQ((*fg)["nombre"], "Win32PrioritySeparation");
  // Ids are compared exactly, without trimming or ignoring case, and "timer" is not part of the
  // catalogue.
  for (const char* id : {"HAGS", "timer", "", "hags "}) {
    auto r = ajustes_spec(id);
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error(), "Ajuste automático no reconocido.");
  }
}

// Turns a choice into the value to write; "default" means deleting it. The choice is not always
// the data: "0" for mpo writes 5. The type follows the tweak, so "100" stays text for menus while
// "2" becomes a number for hags. foreground takes an unsigned 32-bit number with at most one "+":
// "+38" gives 38 and 4294967295 is the largest accepted, while 4294967296, a minus sign, spaces
// and trailing letters give nullopt.
TEST(Catalogo, ValorObjetivo) {
  const Json dw5 = {{"existe", true}, {"valor", 5}, {"tipo", "DWord"}};
  const Json borrar = {{"existe", false}};
  struct Caso {
    const char* id;
    const char* valor;
    std::optional<Json> esperado;
  } casos[] = {
      {"mpo", "0", dw5},
      {"mpo", "default", borrar},
      {"hags", "default", borrar},
      {"legacy", "1", Json{{"existe", true}, {"valor", ""}, {"tipo", "String"}}},
      {"menus", "100", Json{{"existe", true}, {"valor", "100"}, {"tipo", "String"}}},
      {"foreground", "+38", Json{{"existe", true}, {"valor", 38}, {"tipo", "DWord"}}},
      {"foreground", "5", dw5},
      {"hags", "2", Json{{"existe", true}, {"valor", 2}, {"tipo", "DWord"}}},
      {"foreground", "4294967295", Json{{"existe", true}, {"valor", 4294967295u}, {"tipo", "DWord"}}},
      {"foreground", "4294967296", std::nullopt},
      {"foreground", "-1", std::nullopt},
      {"foreground", "", std::nullopt},
      {"foreground", "+", std::nullopt},
      {"foreground", "-", std::nullopt},
      {"foreground", "3a", std::nullopt},
      {"foreground", " 3", std::nullopt},
      {"foreground", "++3", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustes_valor_objetivo(c.id, c.valor), c.esperado) << c.id << " " << c.valor;
}

// ruta and nombre must both match exactly, including case, even though the Windows registry
// ignores case. Other fields are not looked at. gamebar and gamemode share one ruta, so only
// nombre tells them apart.
TEST(Catalogo, IdDeSpec) {
  const std::string gamebar = "HKCU:\\Software\\Microsoft\\GameBar";
  const std::string legacy = "HKCU:\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32";
  struct Caso {
    Json spec;
    std::optional<std::string> esperado;
  } casos[] = {
      {{{"ruta", gamebar}, {"nombre", "UseNexusForGameBarEnabled"}}, "gamebar"},
      {{{"ruta", gamebar}, {"nombre", "AutoGameModeEnabled"}, {"tipo", "String"}, {"otro", 1}}, "gamemode"},
      {{{"ruta", gamebar}, {"nombre", "usenexusforgamebarenabled"}}, std::nullopt},
      {{{"ruta", "HKCU:\\software\\microsoft\\gamebar"}, {"nombre", "AutoGameModeEnabled"}}, std::nullopt},
      {{{"ruta", legacy}, {"nombre", ""}}, "legacy"},
      {{{"ruta", legacy}}, std::nullopt},  // a missing nombre is null, not ""
      {{{"ruta", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\CrashControl"}, {"nombre", "AutoReboot"}}, "bsod"},
      {{{"nombre", "AutoReboot"}}, std::nullopt},
      {Json::array({gamebar, "AutoGameModeEnabled"}), std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustes_id_de_spec(c.spec), c.esperado) << c.spec.dump();
}

TEST(Comun, BuscarPorId) {
  // Items that are not objects, or whose id is not text, are skipped: the number 7 does not match
  // "7". With two items called "a" the first is returned.
  const Json::array_t lista = {1, Json{{"id", 7}}, Json{{"id", "b"}, {"n", 1}}, Json{{"id", "a"}}, Json{{"id", "a"}, {"n", 2}}};
  EXPECT_EQ(buscar_por_id(lista, "a"), (Json{{"id", "a"}}));
  EXPECT_EQ(buscar_por_id(lista, "b"), (Json{{"id", "b"}, {"n", 1}}));
  EXPECT_EQ(buscar_por_id(lista, "7"), std::nullopt);
  EXPECT_EQ(buscar_por_id(lista, "A"), std::nullopt);
  EXPECT_EQ(buscar_por_id({}, "a"), std::nullopt);
  EXPECT_EQ(ajustes_error_item("x"), (Json{{"error", true}, {"motivo", "x"}}));
}

// A record can carry fields of several branches, and the first usable one decides: energy,
// graphics, service, input, compression, desktop, then the plain value. A null field counts as
// absent, and a service that is not text is passed over, so {"servicio": 3, "input": "mouse"} goes
// to input. An empty desktop array still counts as present. Everything else, even an array, falls
// to the plain value.
TEST(Deshacer, OrdenDeLasRamas) {
  using R = RamaDeshacer;
  const Json spec = *ajustes_spec("hags");
  struct Caso {
    Json datos;
    R rama;
  } casos[] = {
      {{{"tipo", "ajustes"}, {"energia_previo", {{"items", Json::array()}}}, {"gpu_previo", 1}}, R::energia},
      {{{"tipo", "ajustes"}, {"energia_previo", nullptr}, {"gpu_previo", {{"existe", false}}}}, R::grafico},
      {{{"tipo", "ajustes"}, {"gpu_previo", nullptr}, {"servicio", "SysMain"}, {"input", "mouse"}}, R::servicio},
      {{{"tipo", "ajustes"}, {"servicio", 3}, {"input", "mouse"}}, R::entrada},
      {{{"tipo", "ajustes"}, {"input", nullptr}, {"compression", 1}, {"desktop", Json::array()}}, R::compresion},
      {{{"tipo", "ajustes"}, {"compression", nullptr}, {"desktop", Json::array()}, {"spec", spec}}, R::escritorio},
      {{{"tipo", "ajustes"}, {"desktop", nullptr}, {"spec", spec}, {"previo", {{"existe", false}}}}, R::valor},
      {{{"tipo", "ajustes"}}, R::valor},
      {Json::array({1, 2}), R::valor},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustes_deshacer_rama(c.datos), c.rama) << c.datos.dump();
}

TEST(Deshacer, SoloDatosQueLaAppProduce) {
  const Json previo = {{"existe", false}};
  // absolute() gives a full path on either target; the game does not have to exist for its undo to
  // be accepted.
  const Json capas = {{"ruta", "HKCU:\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"},
                      {"nombre", std::filesystem::absolute("juego.exe").string()}};
  const Json audio = {{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render\\"
                               "{0a1b2c3d-4e5f-4a6b-8c9d-0e1f2a3b4c5d}\\FxProperties"},
                      {"nombre", "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5"}};
  // A real Windows key that no tweak writes to. It is used alone and put inside otherwise valid
  // lists.
  const Json ejecutar = {{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"}, {"nombre", "x"}};
  Json menu = Json::array();
  for (const Json& s : ajustes_menu_escritorio()) menu.push_back({{"spec", s}, {"previo", previo}});
  Json menu_ajeno = menu;
  // One foreign spec among the four is enough to refuse the whole record.
  menu_ajeno[1]["spec"] = ejecutar;
  Json energia = {{"habilitada", true}, {"tipo", 1}, {"porcentaje", nullptr}, {"items", Json::array()}};
  // The energy record keeps one previous reading for each of the suspension specs, so it is built
  // from the same list the app uses.
  for (const Json& s : ajustes_suspension_specs()) energia["items"].push_back({{"spec", s}, {"previo", previo}});
  Json energia_ajena = energia;
  energia_ajena["items"][0]["spec"] = ejecutar;
  // Adds the type shared by all the rows; the argument is a copy, so the JSON it is built from
  // stays unchanged.
  auto datos = [](Json extra) {
    extra["tipo"] = "ajustes";
    return extra;
  };
  // Where a spec sits matters as well as what it names: the graphics preference is refused as a
  // plain spec but accepted through gpu_previo. Service names are limited too, with WSearch
  // accepted and Spooler refused. A ruta that only begins like a known one, with "..\\" after it,
  // does not match.
  struct Caso {
    Json datos;
    bool confiable;
  } casos[] = {
      {datos({{"spec", *ajustes_spec("bsod")}, {"previo", previo}}), true},
      {datos({{"spec", capas}, {"previo", previo}}), true},
      {datos({{"spec", audio}, {"previo", previo}}), true},
      {datos({{"desktop", menu}}), true},
      {datos({{"energia_previo", energia}}), true},
      {datos({{"servicio", "WSearch"}, {"previo", {{"start", 2}}}}), true},
      {datos({{"gpu_previo", previo}, {"gpu_escrito", previo}}), true},
      {datos({{"input", "mouse"}, {"previo", {{"datos", {6, 10, 1}}}}}), true},
      {datos({{"compression", 1}}), true},
      {datos({{"spec", ejecutar}, {"previo", previo}}), false},
      {datos({{"spec", ajustes_grafico_spec()}, {"previo", previo}}), false},
      {datos({{"previo", previo}}), false},
      {datos({{"spec", {{"ruta", capas["ruta"]}, {"nombre", "juego.exe"}}}, {"previo", previo}}), false},
      {datos({{"spec", {{"ruta", "HKCU:\\Software\\Microsoft\\GameBar\\..\\..\\Run"}, {"nombre", "AutoGameModeEnabled"}}}}),
       false},
      {datos({{"desktop", menu_ajeno}}), false},
      {datos({{"desktop", {{"spec", ejecutar}}}}), false},
      {datos({{"energia_previo", energia_ajena}}), false},
      {datos({{"servicio", "Spooler"}, {"previo", {{"start", 2}}}}), false},
  };
  for (const auto& c : casos) {
    auto r = ajustes_deshacer_confiable(c.datos);
    EXPECT_EQ(r.has_value(), c.confiable) << c.datos.dump();
    // The refusal text is the same in every case and does not say which part was wrong.
    if (!r) {
      EXPECT_EQ(r.error(), "Ese cambio tiene datos que la app no reconoce; no se deshizo.");
    }
  }
}

// Every catalogue tweak has its reader, its apply and its revert.
TEST(Catalogo, CadaAjusteTieneLecturaAplicacionYReversion) {
  for (const auto& e : ajustes_catalogo()) {
    const std::string id(e.id);
    SCOPED_TRACE(id);
    auto spec = ajustes_spec(id);
    ASSERT_TRUE(spec);
    EXPECT_EQ(ajustes_items({id}), Json::array({{{"id", id}, {"spec", *spec}}}));
    // The way back must give the same id, so two tweaks with the same ruta and nombre would fail
    // here for at least one of them.
    EXPECT_EQ(ajustes_id_de_spec(*spec), id);
    // Only foreground may lack a list of choices; a new tweak without one fails here.
    EXPECT_EQ((*spec)["valores"].empty(), id == "foreground");
    // The apply knows the id: an unknown value is refused before any script.
    auto r = ajuste_aplicar({id, "no-es-un-valor", std::nullopt, std::nullopt});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Valor no permitido.");
    // Each choice on offer must convert to a value, otherwise a user could pick one that can't be
    // applied.
    for (const auto& v : (*spec)["valores"]) EXPECT_TRUE(ajustes_valor_objetivo(id, v.get<std::string>()));
    // The record of a tweak that had no value before. It must reach the plain value branch and
    // also pass the check of undo data.
    const Json undo = {{"tipo", "ajustes"}, {"spec", *spec}, {"previo", {{"existe", false}}}};
    EXPECT_EQ(ajustes_deshacer_rama(undo), RamaDeshacer::valor);
    EXPECT_TRUE(ajustes_deshacer_confiable(undo));
  }
  // The timer is not a catalogue tweak, so the error is about the id and not about the value "1".
  auto r = ajuste_aplicar({"timer", "1", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Ajuste automático no reconocido.");
}

}  // namespace
}  // namespace lumo

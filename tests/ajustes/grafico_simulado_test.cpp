// Graphics preferences, game layers, the desktop menu and the settings pages
// on the simulated Windows through the real runner: state, apply, state,
// revert.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ajustes/abrir.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/estado.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "comun/estado_simulado.hpp"
#include "historial/historial.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

using prueba::valor_dword;
using prueba::valor_texto;

// Runs the graphics, layer, menu and settings page tweaks end to end against a JSON machine state.
// A typical test writes the state, applies a tweak, checks the registry kept in that state, then
// hands the undo data of a history entry to ajustes_deshacer and checks the registry again. The
// history lists the newest change first, which the tests rely on to pick their undo. The Windows
// build is kept for the whole process, so a test that changes it must call ajustes_build_olvidar
// before the next read.
constexpr const char* DX = "HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences";
constexpr const char* DX_VALOR = "DirectXUserGlobalSettings";
constexpr const char* VERSION = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* CAPAS = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
constexpr const char* SHELL = "HKCU\\Software\\Classes\\DesktopBackground\\Shell";

class Grafico : public prueba::EstadoSimulado {
 protected:
  // Without forgetting the build, a test would see the one read by an earlier test in the same
  // process instead of the one it sets.
  void SetUp() override {
    EstadoSimulado::SetUp();
    ajustes_build_olvidar();
  }
  // A machine with this build and, when given, this preference text.
  void maquina(const std::string& build, std::optional<std::string> texto = std::nullopt) {
    // This does not forget a build already read; the caller does that when the build changes.
    // Without a text the DirectX key is left out entirely, so a test can check that undo removes
    // the key as well as the value.
    Json reg = {{VERSION, {{"CurrentBuildNumber", valor_texto(build)}}}};
    if (texto) reg[DX] = {{DX_VALOR, valor_texto(*texto)}};
    poner_estado({{"registro", reg}});
  }
  // Returns the undo data of the newest change. An empty history fails the test and gives null,
  // since front() on an empty list is undefined.
  Json ultimo_deshacer() {
    auto lista = historial_listar();
    EXPECT_FALSE(lista.empty());
    return lista.empty() ? Json() : lista.front().deshacer;
  }
  Json texto_dx() { return valor(DX, DX_VALOR); }
};

// The order of the steps is the test. "abc" fails and is not kept, so 22000 is read next; that
// success is kept, so 22631 goes unseen until the build is forgotten.
TEST_F(Grafico, BuildSeLeeUnaVezYUnFalloNoQueda) {
  maquina("abc");
  EXPECT_TRUE(ajustes_leer_build().error().find("abc") != std::string::npos);
  maquina("22000");
  EXPECT_EQ(ajustes_leer_build().value(), 22000u);
  maquina("22631");
  EXPECT_EQ(ajustes_leer_build().value(), 22000u);  // kept for the process
  // Needed before the -5 case: the kept 22000 would be returned and the bad value never read.
  ajustes_build_olvidar();
  poner_estado({{"registro", {{VERSION, {{"CurrentBuildNumber", valor_dword(-5)}}}}}});
  EXPECT_EQ(ajustes_leer_build().error(), TEXTO_BUILD_ILEGIBLE);
}

struct CasoLectura {
  const char* id;
  const char* build;
  std::optional<std::string> texto;
  // Holds either the reading or the failure text, so one comparison covers both kinds of row.
  Resultado<Json> esperado;
};

TEST_F(Grafico, LecturaDelEstado) {
  const Json no = {{"existe", false}};
  const Json uno = {{"existe", true}, {"valor", 1}};
  const Json cero = {{"existe", true}, {"valor", 0}};
  // The rows fix the minimum builds from both sides: vrr is refused on 18000 and read on 18362,
  // windowed is refused on 22000 and read on 22631. Only the exact texts "0" and "1" are
  // understood, so "01" and "true" are failures and not guesses. With repeated entries the last
  // one counts, which gives 1 in the third row.
  const CasoLectura casos[] = {
      {"vrr", "22631", std::nullopt, no},
      {"vrr", "22631", "AutoHDREnable=1;", no},
      {"vrr", "18362", "VRROptimizeEnable=0;vrroptimizeenable=1;", uno},
      {"windowed", "22631", "SwapEffectUpgradeEnable=0;", cero},
      {"windowed", "22000", "SwapEffectUpgradeEnable=0;", fallo(std::string(TEXTO_BUILD_VIEJA))},
      {"vrr", "18000", std::nullopt, fallo(std::string(TEXTO_BUILD_VIEJA))},
      {"vrr", "22631", "VRROptimizeEnable=01;", fallo(std::string(TEXTO_GRAFICO_DESCONOCIDO))},
      {"windowed", "22631", "SwapEffectUpgradeEnable=true;", fallo(std::string(TEXTO_GRAFICO_DESCONOCIDO))},
  };
  for (const auto& c : casos) {
    // Each row has its own build, so the one kept from the row before has to go first.
    ajustes_build_olvidar();
    maquina(c.build, c.texto);
    // The reading is passed in by hand and repeats the text put in the machine; the function under
    // test gets the build from the machine.
    Json estado = c.texto ? Json{{"existe", true}, {"clave", true}, {"tipo", "String"}, {"valor", *c.texto}}
                          : Json{{"existe", false}};
    EXPECT_EQ(ajustes_grafico_leer(c.id, estado), c.esperado) << c.id << " " << c.build << " " << c.texto.value_or("-");
  }
  // A DWORD in place of the text is never read as a list.
  EXPECT_EQ(ajustes_grafico_leer("vrr", {{"existe", true}, {"tipo", "DWord"}, {"valor", 1}}).error(), TEXTO_GRAFICO_TIPO);
}

TEST_F(Grafico, VrrSeAplicaYSeRevierteSinTocarOtrasEntradas) {
  maquina("22631", "AutoHDREnable=1;");
  // A list without the tweak's entry reads as not existing, even though the registry value itself
  // is there.
  ASSERT_EQ(ajustes_estado_leer().value()["vrr"], (Json{{"existe", false}}));

  auto r = ajuste_aplicar({"vrr", "1", {}, {}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(texto_dx(), valor_texto("AutoHDREnable=1;VRROptimizeEnable=1;"));
  EXPECT_EQ(ajustes_estado_leer().value()["vrr"], (Json{{"existe", true}, {"valor", 1}}));
  const Json d = ultimo_deshacer();
  // The undo data names the entry that was changed, so the revert can act on that entry alone.
  EXPECT_EQ(d["gpu_token"], "VRROptimizeEnable");

  // The entry was absent before, so undo takes it out and leaves "AutoHDREnable=1;" as it was.
  ASSERT_TRUE(ajustes_deshacer(d));
  EXPECT_EQ(texto_dx(), valor_texto("AutoHDREnable=1;"));
  EXPECT_EQ(ajustes_estado_leer().value()["vrr"], (Json{{"existe", false}}));
}

TEST_F(Grafico, VrrSinPreferenciaPreviaVuelveAQuedarSinValor) {
  maquina("22631");
  ASSERT_TRUE(ajuste_aplicar({"vrr", "1", {}, {}}));
  EXPECT_EQ(texto_dx(), valor_texto("VRROptimizeEnable=1;"));
  ASSERT_TRUE(ajustes_deshacer(ultimo_deshacer()));
  EXPECT_TRUE(texto_dx().is_null());
  // The key was created by the change, so undo removes it too and not just the value.
  EXPECT_FALSE(clave_existe(DX));
}

TEST_F(Grafico, VentanaRevierteSoloSuEntradaSiWindowsAgregoOtras) {
  maquina("22631", "SwapEffectUpgradeEnable=0;");
  ASSERT_TRUE(ajuste_aplicar({"windowed", "1", {}, {}}));
  EXPECT_EQ(texto_dx(), valor_texto("SwapEffectUpgradeEnable=1;"));
  // Windows adds an entry of its own after the change.
  Json e = estado();
  // The text now differs from what the tweak wrote, and putting the old text back whole would lose
  // AutoHDREnable=0. Undo instead drops SwapEffectUpgradeEnable=1 and appends the earlier
  // SwapEffectUpgradeEnable=0, which is why the order is reversed afterwards.
  e["registro"][DX][DX_VALOR] = valor_texto("SwapEffectUpgradeEnable=1;AutoHDREnable=0;");
  poner_estado(e);
  ASSERT_TRUE(ajustes_deshacer(ultimo_deshacer()));
  EXPECT_EQ(texto_dx(), valor_texto("AutoHDREnable=0;SwapEffectUpgradeEnable=0;"));
}

TEST_F(Grafico, VentanaNoSeApagaConAutoHdrNiEnWindowsViejo) {
  maquina("22631", "AutoHDREnable=1;SwapEffectUpgradeEnable=1;");
  EXPECT_EQ(ajuste_aplicar({"windowed", "0", {}, {}}).error(),
            "Auto HDR está activado y requiere estas optimizaciones. Desactivá Auto HDR antes de apagar esta opción.");
  // A build kept from the first attempt would hide the older Windows set on the next line.
  ajustes_build_olvidar();
  maquina("22000", "SwapEffectUpgradeEnable=1;");
  EXPECT_EQ(ajuste_aplicar({"windowed", "0", {}, {}}).error(), TEXTO_BUILD_VIEJA);
  // Covers both refusals: neither left a history entry, and the text below is still the one the
  // test set.
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_EQ(texto_dx(), valor_texto("SwapEffectUpgradeEnable=1;"));
}

class Capas : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    // The layer functions refuse a path unless an .exe file exists there, so the game has to be on
    // disk before any test runs.
    std::ofstream(carpeta / "juego.exe") << "MZ";
    exe = plataforma::ruta_a_texto(carpeta / "juego.exe");
  }
  Json estado_juego() { return tareas::esperar(ajustes_juego_estado(exe)).value(); }
  std::string exe;
};

TEST_F(Capas, PantallaCompletaSeAplicaYSeRevierte) {
  poner_estado(Json::object());
  // A game without layers reads as existing with value 0, unlike vrr, where a missing entry reads
  // as not existing.
  EXPECT_EQ(estado_juego(), (Json{{"existe", true}, {"valor", 0}}));

  auto r = ajuste_aplicar({"fullscreen", "1", exe, {}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(valor(CAPAS, exe), valor_texto("~ DISABLEDXMAXIMIZEDWINDOWEDMODE"));
  EXPECT_EQ(estado_juego(), (Json{{"existe", true}, {"valor", 1}}));
  // The path is added as a JSON string, so it has quotes around it and its backslashes are
  // doubled.
  EXPECT_EQ(historial_listar().front().descripcion, "Fullscreen Optimizations: " + Json(exe).dump());

  ASSERT_TRUE(ajustes_deshacer(historial_listar().front().deshacer));
  EXPECT_TRUE(valor(CAPAS, exe).is_null());
  EXPECT_FALSE(clave_existe(CAPAS));  // the key did not exist before either
  EXPECT_EQ(estado_juego(), (Json{{"existe", true}, {"valor", 0}}));
}

TEST_F(Capas, ApagarConservaLasOtrasCapasDelJuego) {
  poner_estado({{"registro", {{CAPAS, {{exe, valor_texto("~ RUNASADMIN disabledxmaximizedwindowedmode")}}}}}});
  EXPECT_EQ(estado_juego(), (Json{{"existe", true}, {"valor", 1}}));  // the check ignores case
  ASSERT_TRUE(ajuste_aplicar({"fullscreen", "0", exe, {}}));
  // Only the tweak's token goes, found in lower case here; "~" and RUNASADMIN stay.
  EXPECT_EQ(valor(CAPAS, exe), valor_texto("~ RUNASADMIN"));
  EXPECT_EQ(estado_juego(), (Json{{"existe", true}, {"valor", 0}}));
}

TEST_F(Capas, EstadoDeUnJuegoRequiereUnEjecutableValido) {
  // A bare file name is refused because the path must be absolute; the next case is a folder.
  EXPECT_EQ(tareas::esperar(ajustes_juego_estado("juego.exe")).error(), TEXTO_CAPAS_RUTA);
  EXPECT_EQ(tareas::esperar(ajustes_juego_estado(plataforma::ruta_a_texto(carpeta))).error(), TEXTO_CAPAS_RUTA);
}

class Menu : public prueba::EstadoSimulado {};

TEST_F(Menu, EntradasSeCreanSeBorranYSeRevierten) {
  // Another program's entry under the same base key.
  poner_estado({{"registro", {{std::string(SHELL) + "\\Otra", {{"MUIVerb", valor_texto("Otra")}}}}}});
  ASSERT_TRUE(ajuste_aplicar({"desktop", "1", {}, {}}));
  ASSERT_TRUE(ajuste_aplicar({"desktop", "1", {}, {}}));  // idempotent
  // The specs write the root as "HKCU:\\" while SHELL has "HKCU\\"; the loop relies on valor
  // accepting both.
  for (const Json& s : ajustes_menu_escritorio())
    EXPECT_EQ(valor(s["ruta"], s["nombre"]), valor_texto(s["valor"])) << s.dump();
  EXPECT_EQ(ajustes_estado_leer().value()["desktop"]["existe"], true);

  // "default" removes the entries just as "0" does in the next test, and the other program's key
  // beside them must survive.
  ASSERT_TRUE(ajuste_aplicar({"desktop", "default", {}, {}}));
  EXPECT_FALSE(clave_existe(std::string(SHELL) + "\\OmbrevaleRecovery"));
  EXPECT_FALSE(clave_existe(std::string(SHELL) + "\\OmbrevalePower"));
  EXPECT_EQ(valor(std::string(SHELL) + "\\Otra", "MUIVerb"), valor_texto("Otra"));

  // Undoing the switch-off puts the four values back; undoing the first
  // switch-on removes them again.
  auto lista = historial_listar();
  // Newest first: 0 is the switch-off, 1 the repeated switch-on and 2 the first switch-on. The
  // repeat changed no values but still has its own history entry.
  ASSERT_EQ(lista.size(), 3u);
  ASSERT_TRUE(ajustes_deshacer(lista[0].deshacer));
  EXPECT_EQ(valor(std::string(SHELL) + "\\OmbrevalePower\\command", ""), valor_texto("control.exe powercfg.cpl"));
  // Entry 1 would not do here: it recorded the four values as already present, while entry 2
  // recorded them as absent.
  ASSERT_TRUE(ajustes_deshacer(lista[2].deshacer));
  EXPECT_FALSE(clave_existe(std::string(SHELL) + "\\OmbrevaleRecovery"));
  EXPECT_TRUE(clave_existe(std::string(SHELL) + "\\Otra"));
}

TEST_F(Menu, ApagarConservaOtroValorDelUsuario) {
  ASSERT_TRUE(ajuste_aplicar({"desktop", "1", {}, {}}));
  Json e = estado();
  // A value the tweak did not write keeps this key from being empty. Switching off then removes
  // the command subkey and the tweak's values, but leaves the key with its Icon.
  e["registro"][std::string(SHELL) + "\\OmbrevalePower"]["Icon"] = valor_texto("powercfg.cpl");
  poner_estado(e);
  ASSERT_TRUE(ajuste_aplicar({"desktop", "0", {}, {}}));
  EXPECT_FALSE(clave_existe(std::string(SHELL) + "\\OmbrevaleRecovery"));
  EXPECT_FALSE(clave_existe(std::string(SHELL) + "\\OmbrevalePower\\command"));
  EXPECT_EQ(valor(std::string(SHELL) + "\\OmbrevalePower", "Icon"), valor_texto("powercfg.cpl"));
}

class Abrir : public prueba::EstadoSimulado {};

TEST_F(Abrir, AbreLaPaginaDeLaTablaYNadaMas) {
  poner_estado(Json::object());
  // Success carries no data, so the result is a JSON null.
  EXPECT_EQ(tareas::esperar(ajustes_abrir("hags")).value(), Json(nullptr));
  EXPECT_EQ(tareas::esperar(ajustes_abrir("bsod")).error(), TEXTO_SIN_PANTALLA);
  EXPECT_EQ(tareas::esperar(ajustes_abrir("VRR")).error(), TEXTO_SIN_PANTALLA);
  const Json lanzados = estado()["lanzados"];
  // One launch in total shows that the two refused ids started nothing.
  ASSERT_EQ(lanzados.size(), 1u);
  EXPECT_EQ(lanzados[0]["programa"], "ms-settings:display-advancedgraphics");
}

TEST_F(Abrir, FalloDePowerShellPasaSinCambios) {
  // The state file is no longer JSON, so the simulated run fails, and its message must reach the
  // caller of ajustes_abrir.
  std::ofstream(simulado) << "no es json";
  auto r = tareas::esperar(ajustes_abrir("audio"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("no es un objeto JSON válido"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace lumo

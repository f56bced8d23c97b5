// List rules of the DirectX preference, layer tokens, layer specs, desktop
// menu specs and the settings page table: pure functions, both targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ajustes/abrir.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "comun/carpeta_datos.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

// Checks the text and JSON rules behind the graphics tweaks, mostly with tables: a loop hands each
// row to one function and prints the row's input when the result differs. Finding an entry and
// editing the list both match the key without regard to case or outer spaces. Layer editing takes
// a registry reading and returns the value to write, or a deletion when nothing is left. The spec
// checks accept a registry location only as an exact ruta and nombre pair. Only the executable
// path test creates files.
struct CasoEntrada {
  const char* texto;
  const char* clave;
  // nullopt means there is no value to read: either no entry has this key, or the entry has no
  // "=".
  std::optional<std::string> esperado;
};

// The last entry with the key wins, so "VRROptimizeEnable=0;VRROptimizeEnable=1;" gives "1". The
// value starts after the first "=", which is why "VRROptimizeEnable=a=b" gives "a=b". The key must
// match as a whole: VRROptimizeEnableX is another key.
TEST(GraficoEntrada, ValorDeLaUltimaEntradaDeLaClave) {
  const CasoEntrada casos[] = {
      {"", "VRROptimizeEnable", std::nullopt},
      {"AutoHDREnable=1;", "VRROptimizeEnable", std::nullopt},
      {"VRROptimizeEnable=1;", "VRROptimizeEnable", "1"},
      {"VRROptimizeEnable=0;VRROptimizeEnable=1;", "VRROptimizeEnable", "1"},
      {"  vrroptimizeenable = 0 ;", "VRROptimizeEnable", "0"},
      {"VRROptimizeEnable;", "VRROptimizeEnable", std::nullopt},
      {"VRROptimizeEnable=a=b", "VRROptimizeEnable", "a=b"},
      {"AutoHDREnable=1;SwapEffectUpgradeEnable=0;", "SwapEffectUpgradeEnable", "0"},
      {"VRROptimizeEnableX=1;", "VRROptimizeEnable", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ajustes_grafico_entrada(c.texto, c.clave), c.esperado) << c.texto;
}

struct CasoEdicion {
  const char* texto;
  // Complete entries to append after the old ones are removed; an empty list makes the edit a
  // plain removal.
  std::vector<std::string> nuevas;
  const char* esperado;
};

// The key's old entries are dropped and the new ones go at the end, so an entry can change its
// place but never appears twice. Every kept or new entry is closed with ";", which turns "A=1"
// into "A=1;" even when nothing is added.
TEST(GraficoLista, EditaSoloLasEntradasDeLaClave) {
  const std::string k = "VRROptimizeEnable";
  const CasoEdicion casos[] = {
      {"", {"VRROptimizeEnable=1"}, "VRROptimizeEnable=1;"},
      {"AutoHDREnable=1;VRROptimizeEnable=0;", {"VRROptimizeEnable=1"}, "AutoHDREnable=1;VRROptimizeEnable=1;"},
      // both entries of the key go, one new one is appended
      {"VRROptimizeEnable=0;X=1;VRROptimizeEnable=0;", {"VRROptimizeEnable=1"}, "X=1;VRROptimizeEnable=1;"},
      {" VRROptimizeEnable=0;X=1;", {"VRROptimizeEnable=1"}, "X=1;VRROptimizeEnable=1;"},
      {"vrroptimizeenable=0;", {"VRROptimizeEnable=1"}, "VRROptimizeEnable=1;"},
      // an empty entry in the middle stays, the ones at the end go
      {"A=1;;B=2;;;", {"VRROptimizeEnable=1"}, "A=1;;B=2;VRROptimizeEnable=1;"},
      // kept entries are not trimmed; an entry without "=" is kept
      {" A = 1 ;suelta;VRROptimizeEnable=1", {}, " A = 1 ;suelta;"},
      {"VRROptimizeEnable=1;", {}, ""},
      {";;", {}, ""},
      {"A=1", {}, "A=1;"},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustes_lista_editar(c.texto, c.nuevas, k), c.esperado) << c.texto;
}

TEST(GraficoLista, EntradasDeUnaClaveSinCambios) {
  // The entries come back with their own spaces and case, as in " vrroptimizeenable =1". The bare
  // name at the end has no "=" and is left out.
  EXPECT_EQ(ajustes_grafico_entradas_de("VRROptimizeEnable=0; vrroptimizeenable =1;X=2;VRROptimizeEnable", "VRROptimizeEnable"),
            (std::vector<std::string>{"VRROptimizeEnable=0", " vrroptimizeenable =1"}));
  EXPECT_TRUE(ajustes_grafico_entradas_de("", "VRROptimizeEnable").empty());
}

TEST(GraficoTexto, SoloUnTextoDeTipoString) {
  // A missing value reads as an empty list, not as a failure, whether or not its key exists.
  EXPECT_EQ(ajustes_grafico_texto({{"existe", false}}), "");
  EXPECT_EQ(ajustes_grafico_texto({{"existe", false}, {"clave", true}}), "");
  EXPECT_EQ(ajustes_grafico_texto({{"existe", true}, {"clave", true}, {"tipo", "String"}, {"valor", "A=1;"}}), "A=1;");
  // A wrong registry type and a String whose value is not text are told apart by two different
  // errors.
  EXPECT_EQ(ajustes_grafico_texto({{"existe", true}, {"tipo", "DWord"}, {"valor", 1}}).error(), TEXTO_GRAFICO_TIPO);
  EXPECT_EQ(ajustes_grafico_texto({{"existe", true}, {"tipo", "String"}, {"valor", 5}}).error(), TEXTO_GRAFICO_INVALIDA);
}

TEST(GraficoSpec, SoloLaPreferenciaGlobal) {
  EXPECT_TRUE(ajustes_grafico_es_spec(ajustes_grafico_spec()));
  Json otro = ajustes_grafico_spec();
  otro["nombre"] = "AutoHDREnable";
  EXPECT_FALSE(ajustes_grafico_es_spec(otro));
  // JSON that is not an object must give false here.
  EXPECT_FALSE(ajustes_grafico_es_spec(Json::array()));
}

struct CasoCapa {
  Json estado;
  // True adds the DISABLEDXMAXIMIZEDWINDOWEDMODE token, so the tweak being on means that
  // fullscreen optimizations are off for the game.
  bool activar;
  Json esperado;
};

// capa builds a value as it is read, with "clave" saying that its key exists; objetivo builds a
// value to be written, without "clave". The comparison is on the whole JSON, so the two can't be
// swapped.
Json capa(const std::string& t) { return {{"existe", true}, {"clave", true}, {"tipo", "String"}, {"valor", t}}; }
Json objetivo(const std::string& t) { return {{"existe", true}, {"tipo", "String"}, {"valor", t}}; }

TEST(CapasReglas, EditaSoloLaCapaDelPrograma) {
  const std::string T = "DISABLEDXMAXIMIZEDWINDOWEDMODE";
  // Turning on puts "~" first, keeps the other layers in order and appends the token, so
  // "RUNASADMIN" becomes "~ RUNASADMIN DISABLEDXMAXIMIZEDWINDOWEDMODE". Turning off removes the
  // token, and if only "~" remains the value is deleted. Turning off does not add a missing "~".
  // Tabs and repeated spaces collapse to one space, and a DWord counts as having no layers.
  const CasoCapa casos[] = {
      {{{"existe", false}}, true, objetivo("~ " + T)},
      {capa("~ " + T), false, {{"existe", false}}},
      {capa("~ RUNASADMIN " + T), false, objetivo("~ RUNASADMIN")},
      {capa("~ RUNASADMIN"), true, objetivo("~ RUNASADMIN " + T)},
      {capa("RUNASADMIN"), true, objetivo("~ RUNASADMIN " + T)},
      {capa("RUNASADMIN"), false, objetivo("RUNASADMIN")},
      {capa("~  disabledxmaximizedwindowedmode\tHIGHDPIAWARE "), true, objetivo("~ HIGHDPIAWARE " + T)},
      {{{"existe", true}, {"tipo", "DWord"}, {"valor", 5}}, true, objetivo("~ " + T)},
      {{{"existe", false}}, false, {{"existe", false}}},
  };
  for (const auto& c : casos) EXPECT_EQ(ajustes_capas_escribir(c.estado, c.activar), c.esperado) << c.estado.dump();
}

TEST(CapasReglas, SoloUnEjecutableExistenteConRutaAbsoluta) {
  prueba::CarpetaDatos carpeta;
  const auto& dir = carpeta.carpeta;
  // A folder whose name ends in .exe shows that the extension alone is not enough.
  std::filesystem::create_directories(dir / "carpeta.exe");
  // juego.EXE must pass because the extension check ignores case; juego.exex must fail because the
  // extension has to match to its end.
  for (const char* f : {"juego.EXE", "juego.bat", "juego.exex"}) std::ofstream(dir / f) << "x";
  auto texto = [&](const char* f) { return plataforma::ruta_a_texto(dir / f); };

  auto bien = ajustes_capas_leer(texto("juego.EXE"));
  ASSERT_TRUE(bien) << bien.error();
  // The full path of the program is the value's name, so each game has its own value under the one
  // key.
  EXPECT_EQ(*bien, (Json{{"ruta", CAPAS_RUTA}, {"nombre", texto("juego.EXE")}}));
  for (const std::string& mala : {std::string("juego.EXE"), texto("carpeta.exe"), texto("falta.exe"),
                                  texto("juego.bat"), texto("juego.exex"), std::string()})
    EXPECT_EQ(ajustes_capas_leer(mala).error(), TEXTO_CAPAS_RUTA) << mala;
}

TEST(CapasReglas, ReconoceSoloSusPropiasSpecs) {
  // This file is never created: recognising a spec looks at its form only, while
  // ajustes_capas_leer also needs the file to exist.
  const std::string exe = plataforma::ruta_a_texto(std::filesystem::temp_directory_path() / "desinstalado.exe");
  EXPECT_TRUE(ajustes_capas_es_spec({{"ruta", CAPAS_RUTA}, {"nombre", exe}}));  // the game may be gone
  // The same subkey under HKLM is refused; only the user's own layers belong to the tweak.
  EXPECT_FALSE(ajustes_capas_es_spec({{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers"},
                                      {"nombre", exe}}));
  EXPECT_FALSE(ajustes_capas_es_spec({{"ruta", CAPAS_RUTA}, {"nombre", "juego.exe"}}));
  EXPECT_FALSE(ajustes_capas_es_spec({{"ruta", CAPAS_RUTA}, {"nombre", exe + ".dll"}}));
  // A missing or non-text nombre gives false.
  EXPECT_FALSE(ajustes_capas_es_spec({{"ruta", CAPAS_RUTA}}));
  EXPECT_FALSE(ajustes_capas_es_spec({{"ruta", CAPAS_RUTA}, {"nombre", 3}}));
}

TEST(MenuSpecs, CuatroValoresEnOrdenDeEscritura) {
  const Json specs = ajustes_menu_escritorio();
  const std::string base = "HKCU:\\Software\\Classes\\DesktopBackground\\Shell\\";
  // An empty nombre is the key's default value, where the shell looks for the command line. The
  // array comparison also fixes the order of the four.
  const Json esperado = Json::array({
      {{"ruta", base + "OmbrevaleRecovery"}, {"nombre", "MUIVerb"}, {"tipo", "String"}, {"valor", "Inicio avanzado (Ombrevale)"}},
      {{"ruta", base + "OmbrevaleRecovery\\command"}, {"nombre", ""}, {"tipo", "String"}, {"valor", "explorer.exe ms-settings:recovery"}},
      {{"ruta", base + "OmbrevalePower"}, {"nombre", "MUIVerb"}, {"tipo", "String"}, {"valor", "Planes de energía (Ombrevale)"}},
      {{"ruta", base + "OmbrevalePower\\command"}, {"nombre", ""}, {"tipo", "String"}, {"valor", "control.exe powercfg.cpl"}},
  });
  EXPECT_EQ(specs, esperado);
  for (const Json& s : specs) EXPECT_TRUE(ajustes_menu_es_spec({{"ruta", s["ruta"]}, {"nombre", s["nombre"]}}));
  // This ruta and the empty nombre each occur in the list, but not together, so the pair is
  // refused.
  EXPECT_FALSE(ajustes_menu_es_spec({{"ruta", base + "OmbrevalePower"}, {"nombre", ""}}));
  EXPECT_FALSE(ajustes_menu_es_spec({{"ruta", "HKCU:\\Software\\Classes\\DesktopBackground\\Shell"}, {"nombre", "MUIVerb"}}));
}

// Ids are matched with case, so "VRR" has no page although "vrr" has one. "bsod" is a real tweak
// without a settings page.
TEST(AbrirTabla, PaginaPorAjuste) {
  const std::pair<const char*, std::optional<std::string_view>> casos[] = {
      {"hags", "ms-settings:display-advancedgraphics"}, {"vrr", "ms-settings:display-advancedgraphics"},
      {"windowed", "ms-settings:display-advancedgraphics"}, {"fullscreen", "ms-settings:display-graphics"},
      {"sleep", "ms-settings:powersleep"},     {"standby", "ms-settings:powersleep"},
      {"mouse", "ms-settings:mousetouchpad"},  {"throttling", "ms-settings:mousetouchpad"},
      {"audio", "ms-settings:sound"},          {"sticky", "ms-settings:easeofaccess-keyboard"},
      {"ctfmon", "ms-settings:typing"},        {"gamebar", "ms-settings:gaming-gamebar"},
      {"gamemode", "ms-settings:gaming-gamemode"}, {"indexing", "ms-settings:search-permissions"},
      {"bsod", std::nullopt},                  {"VRR", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, pagina] : casos) EXPECT_EQ(ajustes_abrir_pagina(id), pagina) << id;
}

}  // namespace
}  // namespace lumo

// The commands find localconfig.vdf through Steam's values in the simulated
// registry (the signed-in account and SteamPath), as on Windows.
#include <gtest/gtest.h>

#include "comun/estado_simulado.hpp"
#include "lanzamiento/comandos.hpp"
#include "lanzamiento/lanzamiento.hpp"
#include "lanzamiento/vdf.hpp"

namespace lumo {
namespace {

// Every path in these tests hangs from a Steam folder placed under the base fixture's own folder.
// A test first writes the registry it wants, then asks for the path.
class LanzamientoSimulado : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    steam = carpeta / "Steam";
  }
  // Writes both values the lookup needs, the account as a DWORD and the Steam folder as text. It
  // creates nothing on disk, so a test that needs localconfig.vdf writes it afterwards.
  void con_cuenta(std::uint32_t cuenta) {
    poner_estado({{"registro",
                   {{"HKCU\\Software\\Valve\\Steam\\ActiveProcess", {{"ActiveUser", prueba::valor_dword(static_cast<int>(cuenta))}}},
                    {"HKCU\\Software\\Valve\\Steam", {{"SteamPath", prueba::valor_texto(plataforma::ruta_a_texto(steam))}}}}}});
  }
  std::filesystem::path steam;
};

TEST_F(LanzamientoSimulado, RutaDelUsuarioConectado) {
  con_cuenta(39734273);
  // No such file has been written: the path is built from the two values alone, with the account
  // number in decimal as the folder name.
  EXPECT_EQ(lanzamiento_ruta(), steam / "userdata" / "39734273" / "config" / "localconfig.vdf");
  EXPECT_EQ(steam_cuenta_numero(), 39734273u);
}

TEST_F(LanzamientoSimulado, SinCuentaNiSteamNoHayRuta) {
  poner_estado(Json::object());
  // With neither value there is no path, and both queries that depend on it answer null instead of
  // an empty list or false.
  EXPECT_FALSE(lanzamiento_ruta());
  EXPECT_TRUE(lanzamiento_opciones("cs2").is_null());
  EXPECT_TRUE(cs2_condebug().is_null());
  // A relative SteamPath is no Steam folder.
  poner_estado({{"registro",
                 {{"HKCU\\Software\\Valve\\Steam\\ActiveProcess", {{"ActiveUser", prueba::valor_dword(5)}}},
                  {"HKCU\\Software\\Valve\\Steam", {{"SteamPath", prueba::valor_texto("Steam")}}}}}});
  EXPECT_FALSE(lanzamiento_ruta());
}

TEST_F(LanzamientoSimulado, OpcionesYCondebugSegunElArchivo) {
  con_cuenta(7);
  auto ruta = *lanzamiento_ruta();
  // No file, then a file without the CS2 block: null, not false.
  EXPECT_TRUE(cs2_condebug().is_null());
  // The apps block holds an empty 1422450 and no 730. A game whose block exists without options
  // gives [], while one with no block gives null.
  escribir(ruta, "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
                 "\t\t\t\t\"apps\"\n\t\t\t\t{\n\t\t\t\t\t\"1422450\"\n\t\t\t\t\t{\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
  EXPECT_TRUE(cs2_condebug().is_null());
  EXPECT_TRUE(lanzamiento_opciones("cs2").is_null());
  EXPECT_EQ(lanzamiento_opciones("deadlock"), Json::array());

  // Added through the command (Steam does not run for this test's machine view).
  ASSERT_TRUE(lanzamiento_escribir(ruta, *lanzamiento_juego("deadlock"), {"-condebug"}));
  EXPECT_EQ(lanzamiento_opciones("deadlock"), Json::array({"-condebug"}));
  // Game ids are case sensitive: the option was just written for "deadlock", yet "Deadlock"
  // matches no game and gives null.
  EXPECT_EQ(lanzamiento_opciones("Deadlock"), nullptr);
}

TEST_F(LanzamientoSimulado, Cs2CondebugFalsoYVerdadero) {
  con_cuenta(8);
  auto ruta = *lanzamiento_ruta();
  // -condebugx starts with -condebug, so a plain substring search would wrongly answer true here.
  escribir(ruta, "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"apps\"\n{\n"
                 "\"730\"\n{\n\"LaunchOptions\"\t\t\"-novid -condebugx\"\n}\n}\n}\n}\n}\n}\n");
  EXPECT_EQ(cs2_condebug(), false);
  EXPECT_EQ(lanzamiento_opciones("cs2"), Json::array());
  ASSERT_TRUE(lanzamiento_escribir(ruta, *lanzamiento_juego("cs2"), {"-condebug"}));
  EXPECT_EQ(cs2_condebug(), true);
  // The new option is appended to the text already there, so options that the list does not
  // report, such as -novid, survive the write.
  EXPECT_NE(leer(ruta).find("\"-novid -condebugx -condebug\""), std::string::npos);
}

}  // namespace
}  // namespace lumo

// The commands find Deadlock's settings folder through Steam's values in the
// simulated registry, as on Windows.
#include <gtest/gtest.h>

#include "comun/estado_simulado.hpp"
#include "deadlock/comandos.hpp"
#include "deadlock/graficos.hpp"
#include "deadlock/video.hpp"

namespace lumo {
namespace {

// Adds a Steam folder and the registry values that lead to it. The paths are set up front but
// nothing is created, so a test decides whether the game's folder exists.
class DeadlockSimulado : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    steam = carpeta / "Steam";
    cfg = steam / "userdata" / "12" / "1422450" / "local" / "cfg";
  }
  // Both values are needed: the account number picks the folder below userdata and SteamPath says
  // where to start. Account 12 is the one that matches cfg.
  void con_cuenta(int cuenta) {
    poner_estado({{"registro",
                   {{"HKCU\\Software\\Valve\\Steam\\ActiveProcess", {{"ActiveUser", prueba::valor_dword(cuenta)}}},
                    {"HKCU\\Software\\Valve\\Steam", {{"SteamPath", prueba::valor_texto(plataforma::ruta_a_texto(steam))}}}}}});
  }
  std::filesystem::path steam, cfg;
};

TEST_F(DeadlockSimulado, SinCuentaNiCarpetaAmbosNulos) {
  poner_estado(Json::object());
  // Reading treats a missing account as a normal state and answers two nulls, not an error.
  EXPECT_EQ(deadlock_autoexec_leer(), (Json{{"carpeta", nullptr}, {"config", nullptr}}));
  // An account whose folder has no video.txt yet.
  con_cuenta(12);
  EXPECT_EQ(deadlock_autoexec_leer(), (Json{{"carpeta", nullptr}, {"config", nullptr}}));
  // Saving has nowhere to write, so the same situation is an error here, with a text telling the
  // user what to do.
  auto r = tareas::esperar(deadlock_autoexec_guardar(Json{{"fps_max", 0}, {"nivel", "carton"}}));
  EXPECT_EQ(r.error(), "No encontramos la configuración de Deadlock. Abrí el juego una vez con esta cuenta de Steam.");
}

TEST_F(DeadlockSimulado, GuardarYLeerPorElRegistro) {
  con_cuenta(12);
  escribir(cfg / "video.txt", "\"video.cfg\"\n{\n\t\"setting.r_low_latency\"\t\t\"0\"\n}\n");
  escribir(cfg / "machine_convars.vcfg", "\"convars\"\n{\n\t\"fps_max\"\t\t\"300\"\n}\n");
  EXPECT_EQ(deadlock_video_ruta(), cfg);
  // The folder is found now, but config stays null because no choice has been recorded.
  EXPECT_EQ(deadlock_autoexec_leer(), (Json{{"carpeta", plataforma::ruta_a_texto(cfg)}, {"config", nullptr}}));

  ASSERT_TRUE(tareas::esperar(deadlock_autoexec_guardar(Json{{"fps_max", 120}, {"nivel", "rendimiento"}})));
  // What comes back is the choice read from the record written by the save.
  EXPECT_EQ(deadlock_autoexec_leer()["config"], (Json{{"fps_max", 120}, {"nivel", "rendimiento"}}));
  // The cap also reached the game's file, where 300 was before.
  EXPECT_EQ(deadlock_clave_buscar(leer(cfg / "machine_convars.vcfg"), "fps_max"), "120");

  // A stored normal with no cap reads as no choice.
  escribir(cfg / "ombrevale_graficos.json", "{\"config\":{\"fps_max\":0,\"nivel\":\"normal\"},\"originales\":{}}");
  EXPECT_TRUE(deadlock_autoexec_leer()["config"].is_null());
}

}  // namespace
}  // namespace lumo

/*
 * Applies graphics presets and an FPS cap to a copy of the game's settings folder and checks that
 * they can be undone. An apply gathers the prior values, writes them to a record, and then edits
 * video.txt and machine_convars.vcfg. Later applies keep the values of that record instead of
 * taking the already changed ones, and normal with no cap puts them back and deletes it. That
 * order carries the whole undo: if the record cannot be written, the game's files must stay as
 * they were. The last tests cover the argument checks and the detection of a running game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "deadlock/comandos.hpp"
#include "deadlock/graficos.hpp"
#include "deadlock/video.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo {
namespace {

std::string fixture(const std::string& nombre) {
  return prueba::leer(std::filesystem::path(LUMO_FIXTURES_DEADLOCK) / nombre);
}

class Graficos : public prueba::EnCarpetaDatos {
 protected:
  // The same bytes go to disk and into two strings. The tests edit the disk and compare against
  // the strings, which stay as loaded.
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    cfg = carpeta / "cfg";
    video_original = fixture("video.txt");
    convars_original = fixture("machine_convars.vcfg");
    escribir(cfg / "video.txt", video_original);
    escribir(cfg / "machine_convars.vcfg", convars_original);
  }
  // Reads the disk on each call, so it shows the result of the latest apply.
  std::string video() const { return leer(cfg / "video.txt"); }
  std::string convars() const { return leer(cfg / "machine_convars.vcfg"); }
  std::filesystem::path respaldo() const { return cfg / "ombrevale_graficos.json"; }
  // A key that is not in the file gives nullopt, which is how the tests see that a line was never
  // added or was taken out again.
  std::optional<std::string> valor(const std::string& clave) const { return deadlock_clave_buscar(video(), clave); }

  std::filesystem::path cfg;
  std::string video_original, convars_original;
};

TEST_F(Graficos, CartonBajaTodoYNormalDevuelveCadaValor) {
  // A cap of 0 means the game's own limit stays, so this apply concerns video.txt alone.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::carton));
  for (const auto& f : deadlock_tabla_graficos()) EXPECT_EQ(valor(std::string(f.clave)), f.carton) << f.clave;
  // The missing setting.shaderquality went in before the closing brace.
  EXPECT_TRUE(video().ends_with("\t\"setting.shaderquality\"\t\t\"0\"\r\n}\r\n"));
  // The other settings and the file's CR LF stay.
  EXPECT_EQ(valor("setting.nowindowborder"), "1");
  // One copy for the loop, since video() would read the file again for each byte.
  const std::string v = video();
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == '\n') {
      // The test on i comes first because i is unsigned and i - 1 would wrap around at 0.
      ASSERT_TRUE(i > 0 && v[i - 1] == '\r') << "LF sin CR en el byte " << i;
    }
  EXPECT_EQ(leer(cfg / "video.txt.ombrevale"), video_original);
  EXPECT_EQ(convars(), convars_original);

  auto r = deadlock_respaldo_leer(cfg);
  EXPECT_EQ(r.config, (Autoexec{.fps_max = 0, .nivel = Nivel::carton}));
  EXPECT_EQ(r.originales.at("setting.r_citadel_ssao_quality"), "2");
  // An empty original marks a line that was not in the file. Going back to normal then removes the
  // line instead of writing some value.
  EXPECT_EQ(r.originales.at("setting.shaderquality"), std::nullopt);
  // The cap's prior value is recorded even though this apply sets none, so it is there if a later
  // one does.
  EXPECT_EQ(r.originales.at("fps_max"), "400");

  // Normal and no cap together leave nothing to remember, so the record goes away with the
  // restore.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::normal));
  EXPECT_FALSE(std::filesystem::exists(respaldo()));
  EXPECT_EQ(valor("setting.shaderquality"), std::nullopt);
  EXPECT_EQ(valor("setting.r_citadel_ssao_quality"), "2");
  // Back to the prior values, each line in the table's spelling and the
  // writer's form, under its own indentation.
  std::string esperado = video_original;
  // The ASSERT leaves just this lambda, but that is enough to skip the replace, which would throw
  // with npos as its position.
  auto cambiar = [&](const std::string& antes, const std::string& despues) {
    auto p = esperado.find(antes);
    ASSERT_NE(p, std::string::npos) << antes;
    esperado.replace(p, antes.size(), despues);
  };
  // The fixture spells this key in capitals. The value returns to what it was, but the line keeps
  // the table's spelling.
  cambiar("\"SETTING.R_DEPTH_OF_FIELD\"", "\"setting.r_depth_of_field\"");
  // Four spaces of indentation stay, while the two spaces between key and value become the
  // writer's two tabs.
  cambiar("    \"setting.r_citadel_shadow_quality\"  \"3\"", "    \"setting.r_citadel_shadow_quality\"\t\t\"3\"");
  EXPECT_EQ(video(), esperado);
}

TEST_F(Graficos, RendimientoSoloLasSietePrimerasPeroRecuerdaTodas) {
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::rendimiento));
  const auto& tabla = deadlock_tabla_graficos();
  for (std::size_t i = 0; i < tabla.size(); ++i) {
    const auto previo = deadlock_clave_buscar(video_original, std::string(tabla[i].clave));
    // The first seven rows are the ones this level sets, and the condition keeps the optional from
    // being opened for the others. From the eighth row on, the value must match the original file.
    EXPECT_EQ(valor(std::string(tabla[i].clave)), i < 7 ? std::optional<std::string>(*tabla[i].rendimiento) : previo)
        << tabla[i].clave;
  }
  // Not in the file: not inserted.
  EXPECT_EQ(valor("setting.shaderquality"), std::nullopt);
  auto r = deadlock_respaldo_leer(cfg);
  // One entry for each row of the table plus fps_max, including the rows this level does not
  // touch. A later change to carton can then still be undone in full.
  EXPECT_EQ(r.originales.size(), tabla.size() + 1);
  EXPECT_EQ(r.originales.at("setting.mat_viewportscale"), "1");
}

TEST_F(Graficos, DosVecesCartonGuardaLosValoresDeLaPrimera) {
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::carton));
  const std::string primero = leer(respaldo());
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::carton));
  // The second apply finds carton's values in video.txt. Had it recorded those, normal would
  // restore carton and the player's own settings would be lost.
  EXPECT_EQ(leer(respaldo()), primero);
  EXPECT_EQ(deadlock_respaldo_leer(cfg).originales.at("setting.r_low_latency"), "0");
  // The copy holds video.txt as it was right before the latest apply.
  EXPECT_EQ(leer(cfg / "video.txt.ombrevale"), video());
}

TEST_F(Graficos, LimiteConNormalDejaElRespaldo) {
  // The level changes nothing here, but the record must stay because it holds the 400 that the cap
  // of 144 replaced.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 144, Nivel::normal));
  EXPECT_EQ(deadlock_clave_buscar(convars(), "fps_max"), "144");
  // fps_max_ui begins with the same letters and keeps its 120: keys are compared whole.
  EXPECT_EQ(deadlock_clave_buscar(convars(), "fps_max_ui"), "120");
  EXPECT_EQ(deadlock_respaldo_leer(cfg).config, (Autoexec{.fps_max = 144, .nivel = Nivel::normal}));
  EXPECT_EQ(valor("setting.r_citadel_ssao_quality"), "2");
  // Cap back to 0: the game's own 400 returns and the record goes.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::normal));
  EXPECT_EQ(convars(), convars_original);
  EXPECT_FALSE(std::filesystem::exists(respaldo()));
}

TEST_F(Graficos, SinMachineConvarsElLimiteSeRechazaYNadaCambia) {
  std::filesystem::remove(cfg / "machine_convars.vcfg");
  // Both changes are asked for at once. The cap has nowhere to go, so the level is refused with it
  // instead of being applied by half.
  auto r = deadlock_graficos_aplicar(cfg, 144, Nivel::carton);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("machine_convars.vcfg"), std::string::npos);
  EXPECT_EQ(video(), video_original);
  EXPECT_FALSE(std::filesystem::exists(respaldo()));
  EXPECT_FALSE(std::filesystem::exists(cfg / "machine_convars.vcfg"));
  // Without a cap the presets still work, and the file is not created.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::carton));
  EXPECT_FALSE(std::filesystem::exists(cfg / "machine_convars.vcfg"));
  // Without the file there is no prior cap to record, and the key is left out instead of being
  // stored as null.
  EXPECT_FALSE(deadlock_respaldo_leer(cfg).originales.contains("fps_max"));
}

TEST_F(Graficos, RespaldoIlegibleSeIgnora) {
  // In turn: text that is not JSON, a null config, an original that is a number, a negative cap
  // and a repeated key. One bad part discards the whole record.
  for (const char* malo : {"{no es json", "{\"config\":null}", "{\"originales\":{\"k\":1}}",
                                 "{\"config\":{\"fps_max\":-1,\"nivel\":\"normal\"},\"originales\":{}}",
                                 "{\"originales\":{},\"originales\":{}}"}) {
    escribir(respaldo(), malo);
    EXPECT_EQ(deadlock_respaldo_leer(cfg), Respaldo{}) << malo;
  }
  // Carton written by hand as if it were the prior state: ignored, the
  // current values are taken.
  escribir(respaldo(), "{\"config\": {\"fps_max\": 0, \"nivel\": \"carton\"}, \"originales\": 3}");
  // The number in place of originales voids the record, its well-formed config included.
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 0, Nivel::rendimiento));
  EXPECT_EQ(deadlock_respaldo_leer(cfg).originales.at("setting.r_citadel_ssao_quality"), "2");
}

TEST_F(Graficos, ElRespaldoSeEscribeAntesQueLosArchivosDelJuego) {
  // A folder where the record goes: it cannot be written, and then neither
  // video.txt nor the cap may change (the prior values would be lost).
  std::filesystem::create_directories(respaldo() / "ocupado");
  // Both a cap and a level are asked for, so both game files would have changed had the apply gone
  // on.
  auto r = deadlock_graficos_aplicar(cfg, 60, Nivel::carton);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No pudimos guardar el respaldo de los gráficos.");
  EXPECT_EQ(video(), video_original);
  EXPECT_EQ(convars(), convars_original);
}

TEST_F(Graficos, FormatoDelRespaldo) {
  ASSERT_TRUE(deadlock_graficos_aplicar(cfg, 60, Nivel::rendimiento));
  const std::string t = leer(respaldo());
  // The layout is fixed to the byte: two spaces of indentation, and config ahead of originales.
  EXPECT_TRUE(t.starts_with("{\n  \"config\": {\n    \"fps_max\": 60,\n    \"nivel\": \"rendimiento\"\n  },\n  \"originales\": {\n"))
      << t;
  // Keys in ascending byte order: fps_max before the setting.* keys.
  EXPECT_LT(t.find("\"fps_max\": \"400\""), t.find("\"setting.mat_viewportscale\""));
  // A line the file lacked is stored as null, so it stays distinct from one with an empty value.
  EXPECT_NE(t.find("\"setting.shaderquality\": null"), std::string::npos);
  auto leido = deadlock_respaldo_desde_texto(t);
  ASSERT_TRUE(leido);
  // Reading the text and writing it again gives the same bytes, so nothing in the record is lost
  // on the way.
  EXPECT_EQ(deadlock_respaldo_texto(*leido), t);
}

TEST_F(Graficos, SinVideoTxtNoSeEscribeNada) {
  std::filesystem::remove(cfg / "video.txt");
  // The record is not created either, because there are no prior values to put in it.
  EXPECT_EQ(deadlock_graficos_aplicar(cfg, 0, Nivel::carton).error(), "No pudimos leer los gráficos de Deadlock.");
  EXPECT_FALSE(std::filesystem::exists(respaldo()));
  EXPECT_EQ(convars(), convars_original);
}

TEST(DeadlockComprobar, RangoDelLimiteYJuegoAbierto) {
  const std::string rango = "El límite de FPS tiene que estar entre 30 y 1000 (o 0 para dejar el del juego).";
  struct {
    std::uint32_t fps;
    bool pasa;
  } casos[] = {{0, true}, {29, false}, {30, true}, {144, true}, {1000, true}, {1001, false}, {UINT32_MAX, false}};
  // 0 stands apart from the range and passes. Both ends are tested from each side: 29 fails and 30
  // passes, 1000 passes and 1001 fails.
  for (const auto& c : casos) {
    auto r = deadlock_autoexec_comprobar({.fps_max = c.fps, .nivel = Nivel::carton}, false);
    EXPECT_EQ(r.has_value(), c.pasa) << c.fps;
    if (!r) {
      EXPECT_EQ(r.error(), rango);
    }
  }
  // The second argument says the game is open; 60 is within range, so that is the one reason to
  // refuse.
  EXPECT_EQ(deadlock_autoexec_comprobar({.fps_max = 60, .nivel = Nivel::normal}, true).error(),
            "Cerrá Deadlock y volvé a tocar Aplicar: el juego guarda sus gráficos al salir y pisaría los cambios.");
  // The range is checked first.
  EXPECT_EQ(deadlock_autoexec_comprobar({.fps_max = 5, .nivel = Nivel::normal}, true).error(), rango);
}

TEST(DeadlockConfig, LecturaEstrictaDelArgumento) {
  // An unknown key is ignored, while both known ones are required.
  EXPECT_EQ(autoexec_desde_json({{"fps_max", 60}, {"nivel", "carton"}, {"otra", 1}}),
            (Autoexec{.fps_max = 60, .nivel = Nivel::carton}));
  // Nothing is converted to make it fit. 4294967296 is one more than 32 bits hold and would wrap
  // to 0, which means no cap; 60.5 is not cut to 60, and the level's name must match in case.
  for (const Json& malo : {Json(nullptr), Json::array({60, "carton"}), Json{{"fps_max", 60}}, Json{{"nivel", "normal"}},
                           Json{{"fps_max", -1}, {"nivel", "normal"}}, Json{{"fps_max", 60.5}, {"nivel", "normal"}},
                           Json{{"fps_max", 4294967296ULL}, {"nivel", "normal"}},
                           Json{{"fps_max", "60"}, {"nivel", "normal"}}, Json{{"fps_max", 60}, {"nivel", "Carton"}}}) {
    auto r = autoexec_desde_json(malo);
    EXPECT_FALSE(r) << malo.dump();
  }
  // The command refuses before looking at the machine.
  prueba::CarpetaDatos c;
  // 29 fails on range, and that message arrives instead of the one about a missing settings
  // folder.
  auto r = tareas::esperar(deadlock_autoexec_guardar(Json{{"fps_max", 29}, {"nivel", "normal"}}));
  EXPECT_EQ(r.error(), "El límite de FPS tiene que estar entre 30 y 1000 (o 0 para dejar el del juego).");
  EXPECT_FALSE(tareas::esperar(deadlock_autoexec_guardar(Json("carton"))));
}

TEST(DeadlockAbierto, ConUnProcesoDeadlockDePrueba) {
  prueba::CarpetaDatos c;
  {
    // The child lives as long as this block. The check after the closing brace relies on it having
    // ended there.
    prueba::HijoDormido juego(c.carpeta / "bin", "deadlock.exe");
    // Bounded wait for the child to run its own program.
    bool visto = false;
    // At most 500 waits of 10 ms, about 5 seconds, and the loop ends as soon as the process is
    // seen.
    for (int i = 0; i < 500 && !visto; ++i) {
      visto = deadlock_abierto();
      if (!visto) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(visto);
  }
  // Nobody else names a process so on this machine.
  EXPECT_FALSE(deadlock_abierto());
}

}  // namespace
}  // namespace lumo

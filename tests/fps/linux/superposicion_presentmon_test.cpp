// The overlay's own PresentMon over the stand-in, following a real process
// of this machine (a sleep): started once per process, replaced for
// another, ended with its session by name when let go.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "fps/superposicion_cuadros.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/hijo.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

class SuperposicionPresentMon : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    sesiones = carpeta / "sesiones";
    const auto csv = carpeta / "juego.csv";
    std::ofstream f(csv);
    f << "Application,ProcessID,SwapChainAddress,MsBetweenPresents\n";
    // 50 frames of 8 ms make 400 ms, so the expected rate is 50 * 1000 / 400 = 125.
    for (int i = 0; i < 50; ++i) f << "juego,1,0xB,8.0\n";
    f.close();
    plataforma::entorno_poner("LUMO_PRESENTMON_SESIONES", plataforma::ruta_a_texto(sesiones));
    plataforma::entorno_poner("LUMO_PRESENTMON_CSV", plataforma::ruta_a_texto(csv));
    plataforma::entorno_poner("LUMO_PRESENTMON_RITMO", "0");
    plataforma::entorno_poner("LUMO_PRESENTMON_AL_TERMINAR", "");
    plataforma::entorno_poner("LUMO_PRESENTMON_ERROR", "");
    superposicion_soltada().store(false);
  }
  void TearDown() override {
    superposicion_soltar();
    superposicion_soltada().store(false);
    // A test may already have ended one of these itself, so both calls have to put up with a
    // second time.
    for (auto& j : juegos) {
      (void)j.terminar();
      j.esperar();
    }
    EnCarpetaDatos::TearDown();
  }
  std::uint32_t juego() {
    auto h = plataforma::Hijo::iniciar({"sleep", {"30"}, false, false});
    EXPECT_TRUE(h) << (h ? "" : h.error());
    juegos.push_back(std::move(*h));
    return juegos.back().pid();
  }
  // The running session's file (pid and arguments), once the stand-in wrote it.
  std::string sesion(const std::string& con = "") const {
    // Polls for up to 3 s. The final newline tells a finished line from one half written, and an
    // empty `con` accepts any finished one. On timeout the last text read is returned, for the
    // assertion to show.
    std::string t;
    for (int i = 0; i < 300; ++i) {
      t = leer(sesiones / "OmbrevaleLumoSuperposicion");
      if (t.find(con) != std::string::npos && t.ends_with("\n")) break;
      std::this_thread::sleep_for(10ms);
    }
    return t;
  }
  std::string registro() const { return leer(sesiones / "registro.txt"); }
  static std::optional<double> fps_esperado() {
    for (int i = 0; i < 300; ++i) {
      if (auto f = superposicion_fps_actual()) return f;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  std::filesystem::path sesiones;
  std::vector<plataforma::Hijo> juegos;
};

TEST_F(SuperposicionPresentMon, SigueAlJuegoYSeReemplazaYSeSuelta) {
  const auto a = juego();
  superposicion_presentmon_iniciar(a);
  auto fps = fps_esperado();
  ASSERT_TRUE(fps);
  EXPECT_DOUBLE_EQ(*fps, 125.0);
  const std::string primera = sesion();
  // The newline after the pid keeps 123 from matching 1234.
  EXPECT_NE(primera.find("--stop_existing_session --terminate_on_proc_exit --session_name OmbrevaleLumoSuperposicion "
                         "--process_id " + std::to_string(a) + "\n"),
            std::string::npos)
      << primera;
  // The same process again: PresentMon is left as it is.
  superposicion_presentmon_iniciar(a);
  EXPECT_EQ(sesion(), primera);
  EXPECT_EQ(superposicion_pid_seguido(), a);

  // Another process: the old one is ended, its session too, then a new one.
  const auto b = juego();
  superposicion_presentmon_iniciar(b);
  EXPECT_EQ(superposicion_pid_seguido(), b);
  EXPECT_NE(sesion("--process_id " + std::to_string(b)).find("--process_id " + std::to_string(b)), std::string::npos);
  EXPECT_NE(registro().find("terminar OmbrevaleLumoSuperposicion\nterminada OmbrevaleLumoSuperposicion\n"),
            std::string::npos)
      << registro();

  superposicion_soltar();
  // Checked without polling: the session must be gone by the time the release returns.
  EXPECT_FALSE(std::filesystem::exists(sesiones / "OmbrevaleLumoSuperposicion"));
  EXPECT_FALSE(superposicion_fps_actual());
  EXPECT_FALSE(superposicion_pid_seguido());
}

TEST_F(SuperposicionPresentMon, ElJuegoTerminaYSeVuelveAEmpezar) {
  const auto a = juego();
  superposicion_presentmon_iniciar(a);
  ASSERT_TRUE(fps_esperado());
  (void)juegos.back().terminar();
  // On Linux a child nobody has waited for keeps its pid as a zombie, and could still look alive
  // to whoever follows it.
  juegos.back().esperar();
  // The stand-in ends with the followed process (and closes its session).
  for (int i = 0; i < 300 && std::filesystem::exists(sesiones / "OmbrevaleLumoSuperposicion"); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(registro().find("cerrada OmbrevaleLumoSuperposicion"), std::string::npos) << registro();
  const auto b = juego();
  superposicion_presentmon_iniciar(b);
  EXPECT_EQ(superposicion_pid_seguido(), b);
}

TEST_F(SuperposicionPresentMon, SoltadaNoVuelveAEmpezar) {
  // Set by hand, without a release, to show that the flag alone stops a start.
  superposicion_soltada().store(true);
  superposicion_presentmon_iniciar(juego());
  EXPECT_FALSE(superposicion_pid_seguido());
  EXPECT_FALSE(std::filesystem::exists(sesiones / "registro.txt")) << "no PresentMon started";
}

}  // namespace
}  // namespace lumo

// The overlay's frame reader over lines from memory: the last second of
// frames per swap chain and the frame rate of the busiest one.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fps/superposicion_cuadros.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

class Superposicion : public ::testing::Test {
 protected:
  void SetUp() override {
    previa = superposicion_presentmon_ruta();
    // No PresentMon: a start only puts a fresh reader state in place.
    superposicion_presentmon_ruta() = [] { return Resultado<std::filesystem::path>(fallo("sin PresentMon")); };
    superposicion_presentmon_iniciar(1);
  }
  void TearDown() override {
    superposicion_soltar();
    superposicion_presentmon_ruta() = previa;
  }
  // Reads `texto` as PresentMon's output with every frame arriving at `cuando`.
  static void leer(const std::string& texto, Instante cuando) {
    std::size_t pos = 0;
    plataforma::LectorLineas lector([&](char* d, std::size_t n) -> Resultado<std::size_t> {
      const std::size_t k = std::min(n, texto.size() - pos);
      std::copy_n(texto.data() + pos, k, d);
      pos += k;
      return k;
    });
    superposicion_leer_lineas(lector, [cuando] { return cuando; });
  }
  std::function<Resultado<std::filesystem::path>()> previa;
  const Instante t0 = Instante{} + 100s;
};

std::string filas(int n, const char* ms, const char* cadena = "A") {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("Juego.exe,") + cadena + "," + ms + "\n";
  return s;
}

TEST_F(Superposicion, UnaVentanaDeUnSegundo) {
  leer("Application,SwapChainAddress,MsBetweenPresents\n" + filas(200, "10"), t0);
  // The window keeps at most 1000 ms: 100 frames of 10 ms.
  auto fps = superposicion_fps_en(t0);
  ASSERT_TRUE(fps);
  EXPECT_DOUBLE_EQ(*fps, 100.0);
}

TEST_F(Superposicion, FrameTimeSinCadenaYCuadrosMalos) {
  leer("Application,FrameTime\nJuego.exe,0\nJuego.exe,-4\nJuego.exe,NA\nJuego.exe,5000\nJuego.exe\n"
       "Juego.exe,20\nJuego.exe,30\n",
       t0);
  auto fps = superposicion_fps_en(t0);
  ASSERT_TRUE(fps);
  EXPECT_DOUBLE_EQ(*fps, 2 * 1000.0 / 50);
}

TEST_F(Superposicion, UnCuadroLargoVaciaLaVentana) {
  leer("Application,FrameTime\nJuego.exe,1500\n", t0);
  EXPECT_FALSE(superposicion_fps_en(t0)) << "1500 ms is accepted and dropped at once";
}

TEST_F(Superposicion, DosCadenasGanaLaDeMasCuadros) {
  leer("Application,SwapChainAddress,MsBetweenPresents\n" + filas(30, "33.3", "lanzador") + filas(60, "16", "juego"),
       t0);
  auto fps = superposicion_fps_en(t0);
  ASSERT_TRUE(fps);
  EXPECT_DOUBLE_EQ(*fps, 60 * 1000.0 / (60 * 16));
}

TEST_F(Superposicion, SinCuadrosRecientesNoHayValor) {
  leer("Application,FrameTime\nJuego.exe,16\n", t0);
  EXPECT_TRUE(superposicion_fps_en(t0 + 2s)) << "exactly 2 s still counts";
  EXPECT_FALSE(superposicion_fps_en(t0 + 2001ms));
}

TEST_F(Superposicion, UnaLineaQueNoEsUtf8NoTerminaLaLectura) {
  leer("Application,FrameTime\nJuego\xff.exe,10\nJuego.exe,10\n", t0);
  auto fps = superposicion_fps_en(t0);
  ASSERT_TRUE(fps);
  EXPECT_DOUBLE_EQ(*fps, 100.0) << "both frames counted";
}

TEST_F(Superposicion, ElLectorDeUnPresentMonReemplazadoNoSuma) {
  // What a replaced PresentMon's reader still finds in its pipe belongs to
  // another start than the current state's.
  std::size_t pos = 0;
  const std::string texto = "Application,FrameTime\nJuego.exe,10\n";
  plataforma::LectorLineas lector([&](char* d, std::size_t n) -> Resultado<std::size_t> {
    const std::size_t k = std::min(n, texto.size() - pos);
    std::copy_n(texto.data() + pos, k, d);
    pos += k;
    return k;
  });
  superposicion_leer_lineas(lector, [this] { return t0; }, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(superposicion_fps_en(t0));
}

TEST_F(Superposicion, SoltadaDescartaLosCuadros) {
  superposicion_soltar();
  leer("Application,FrameTime\nJuego.exe,10\n", t0);
  EXPECT_FALSE(superposicion_fps_en(t0));
  EXPECT_FALSE(superposicion_pid_seguido());
}

}  // namespace
}  // namespace lumo

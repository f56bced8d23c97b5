// The kept state of the simulated Windows: every change of its file shows
// at the next read, however it was made (even one that leaves its size, inode
// and time as they were), and a group of reads (one turn of the overlay loop)
// looks at it once: a change shows after the group, never in the middle of
// it, and only on the thread that opened it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../entorno.hpp"
#include "plataforma/escritorio.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/pantallas.hpp"

namespace lumo::prueba {
namespace {

using Agrupadas = EntornoPlataforma;

void poner(int x, std::uint32_t hz) {
  const Json estado = {
      {"escritorio", {{"cursor", {x, 10}}}},
      {"pantallas", {{{"dispositivo", "\\\\.\\DISPLAY1"}, {"actual", {{"ancho", 1920}, {"alto", 1080}, {"hz", hz}}}}}}};
  auto r = simulado::guardar(estado);
  ASSERT_TRUE(r) << r.error();
}

int cursor_x() {
  auto c = plataforma::cursor_posicion();
  return c ? c->x : -1;
}
std::uint32_t hz() {
  auto m = plataforma::pantalla_modo_actual("\\\\.\\DISPLAY1");
  return m ? m->hz : 0;
}

TEST_F(Agrupadas, UnCambioSeVeAlCerrarElGrupoYFueraDeElEnSeguida) {
  poner(1, 60);
  EXPECT_EQ(cursor_x(), 1);
  poner(2, 144);
  EXPECT_EQ(cursor_x(), 2) << "outside a group every read sees the file as it is";
  EXPECT_EQ(hz(), 144u);
  {
    const plataforma::LecturasAgrupadas exterior;
    EXPECT_EQ(cursor_x(), 2);
    poner(3, 240);
    EXPECT_EQ(cursor_x(), 2) << "the group's first look stands";
    EXPECT_EQ(hz(), 144u) << "for every reader of the state";
    {
      const plataforma::LecturasAgrupadas interior;
      EXPECT_EQ(cursor_x(), 2);
    }
    EXPECT_EQ(cursor_x(), 2) << "closing an inner group keeps the outer one's look";
    int en_otro_hilo = 0;
    std::thread([&] { en_otro_hilo = cursor_x(); }).join();
    EXPECT_EQ(en_otro_hilo, 3) << "another thread is not in the group";
  }
  EXPECT_EQ(cursor_x(), 3);
  EXPECT_EQ(hz(), 240u);
}

void escribir_en_el_lugar(const std::filesystem::path& ruta, const std::string& texto) {
  std::fstream f(ruta, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f);
  f.seekp(0);
  f << texto;
}

TEST_F(Agrupadas, CadaCambioDelArchivoSeVeEnLaLecturaSiguiente) {
  std::ofstream(simulado) << R"({"escritorio": {"cursor": [1, 10]}})";
  ASSERT_EQ(cursor_x(), 1);
  // Rewritten in place with a text of the same size, and its time put back:
  // nothing that stat shows has changed.
  struct stat antes {};
  ASSERT_EQ(::stat(simulado.c_str(), &antes), 0);
  escribir_en_el_lugar(simulado, R"({"escritorio": {"cursor": [7, 10]}})");
  const struct timespec tiempos[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, simulado.c_str(), tiempos, 0), 0);
  struct stat despues {};
  ASSERT_EQ(::stat(simulado.c_str(), &despues), 0);
  ASSERT_EQ(despues.st_size, antes.st_size);
  ASSERT_EQ(despues.st_ino, antes.st_ino);
  EXPECT_EQ(cursor_x(), 7);

  std::filesystem::remove(simulado);
  EXPECT_EQ(cursor_x(), -1) << "no file: the default machine, without a cursor";
  poner(8, 60);
  EXPECT_EQ(cursor_x(), 8);

  // Another file named by the environment is read at once.
  const auto otro = carpeta / "otro" / "estado.json";
  std::filesystem::create_directories(otro.parent_path());
  std::ofstream(otro) << R"({"escritorio": {"cursor": [9, 9]}})";
  plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", otro.string());
  EXPECT_EQ(cursor_x(), 9);
  // Its folder removed and made again: still followed.
  std::filesystem::remove_all(otro.parent_path());
  EXPECT_EQ(cursor_x(), -1);
  std::filesystem::create_directories(otro.parent_path());
  std::ofstream(otro) << R"({"escritorio": {"cursor": [4, 4]}})";
  EXPECT_EQ(cursor_x(), 4);
  std::ofstream(otro) << R"({"escritorio": {"cursor": [5, 5]}})";
  EXPECT_EQ(cursor_x(), 5);
  plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", simulado.string());
  EXPECT_EQ(cursor_x(), 8);
}

TEST_F(Agrupadas, UnGrupoQueEmpiezaSinArchivoVeLaMaquinaPorDefecto) {
  const plataforma::LecturasAgrupadas grupo;
  EXPECT_EQ(cursor_x(), -1);  // no file: no cursor
  poner(5, 60);
  EXPECT_EQ(cursor_x(), -1);
}

// The desktop's readers (keys, cursor, foreground window, monitors) keep
// what they read out of one state: every one of them sees the next state,
// on every thread.
TEST_F(Agrupadas, LoQueSeLeyoDelEscritorioSigueCadaCambio) {
  auto poner_escritorio = [](Json escritorio, Json primer_plano) {
    auto r = simulado::guardar(Json{{"primerPlano", primer_plano}, {"escritorio", std::move(escritorio)}});
    ASSERT_TRUE(r) << r.error();
  };
  const Json monitores = Json::array({
      {{"x", 0}, {"y", 0}, {"ancho", 1920}, {"alto", 1080}, {"dispositivo", "\\\\.\\DISPLAY1"}},
      {{"x", 1920}, {"y", 0}, {"ancho", 2560}, {"alto", 1440}, {"dispositivo", "\\\\.\\DISPLAY2"}, {"ventanas", {77}}},
  });
  poner_escritorio({{"teclas", {36}}, {"cursor", {5, 6}}, {"ventana", 77}, {"monitores", monitores}}, 4242);
  EXPECT_TRUE(plataforma::tecla_abajo(36));
  EXPECT_FALSE(plataforma::tecla_abajo(9));
  ASSERT_TRUE(plataforma::cursor_posicion());
  EXPECT_EQ(*plataforma::cursor_posicion(), (plataforma::Punto{5, 6}));
  auto fg = plataforma::ventana_primer_plano();
  ASSERT_TRUE(fg);
  EXPECT_EQ(fg->ventana, 77u);
  EXPECT_EQ(fg->pid, 4242u);
  auto m = plataforma::monitor_de_ventana(77);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->x, 1920) << "the monitor holding the window";
  EXPECT_EQ(m->dispositivo, "\\\\.\\DISPLAY2");
  m = plataforma::monitor_de_ventana(78);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->x, 0) << "a window on none of them: the first";
  EXPECT_FALSE(plataforma::monitor_de_ventana(0));

  // Everything changes at once: the next reads see all of it.
  const Json un_monitor = Json::array({{{"x", -1280}, {"y", 0}, {"ancho", 1280}, {"alto", 1024}, {"ventanas", {90}}}});
  poner_escritorio({{"teclas", {9, 0x100000000LL + 36}}, {"ventana", 90}, {"monitores", un_monitor}}, 5000);
  EXPECT_FALSE(plataforma::tecla_abajo(36)) << "a code beyond an int is no key, not 36 cut short";
  EXPECT_TRUE(plataforma::tecla_abajo(9));
  EXPECT_FALSE(plataforma::cursor_posicion()) << "no cursor: GetCursorPos fails";
  fg = plataforma::ventana_primer_plano();
  ASSERT_TRUE(fg);
  EXPECT_EQ(fg->ventana, 90u);
  EXPECT_EQ(fg->pid, 5000u);
  m = plataforma::monitor_de_ventana(90);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->x, -1280);
  EXPECT_EQ(m->dispositivo, "");

  // Another thread reads the same state for itself, and a later change.
  bool otro_tab = false;
  std::thread([&] { otro_tab = plataforma::tecla_abajo(9); }).join();
  EXPECT_TRUE(otro_tab);
  poner_escritorio({{"monitores", Json::array({{{"x", 1}, {"y", 2}}})}}, nullptr);
  std::thread([&] { otro_tab = plataforma::tecla_abajo(9); }).join();
  EXPECT_FALSE(otro_tab);
  EXPECT_FALSE(plataforma::tecla_abajo(9));
  EXPECT_FALSE(plataforma::ventana_primer_plano()) << "no foreground window";
  EXPECT_FALSE(plataforma::monitor_de_ventana(90)) << "a monitor without its size reads as none";
}

// Changes made by another process or another thread show at the next read,
// after any number of quiet ones.
TEST_F(Agrupadas, UnCambioDeOtroProcesoODeOtroHiloSeVeEnLaLecturaSiguiente) {
  poner(1, 60);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(cursor_x(), 1);
  const std::string orden = "printf '%s' '{\"escritorio\": {\"cursor\": [6, 10]}}' > '" + simulado.string() + "'";
  ASSERT_EQ(std::system(orden.c_str()), 0);
  EXPECT_EQ(cursor_x(), 6) << "written by another process";
  for (int i = 0; i < 5; ++i) ASSERT_EQ(cursor_x(), 6);
  std::thread([&] { std::ofstream(simulado) << R"({"escritorio": {"cursor": [7, 10]}})"; }).join();
  EXPECT_EQ(cursor_x(), 7) << "written by another thread";
  for (int i = 0; i < 3; ++i) {
    std::ofstream(simulado) << "{\"escritorio\": {\"cursor\": [" << 20 + i << ", 10]}}";
    EXPECT_EQ(cursor_x(), 20 + i) << "one change after another";
  }
}

}  // namespace
}  // namespace lumo::prueba

// The kept state of the simulated Windows: every change of its file shows
// at the next read, however it was made (even one that leaves its size, inode
// and time as they were), and a group of reads (one turn of the overlay loop)
// looks at it once: a change shows after the group, never in the middle of
// it, and only on the thread that opened it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace lumo::prueba

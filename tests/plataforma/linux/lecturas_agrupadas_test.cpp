// A group of reads (one turn of the overlay loop) looks at the simulated
// Windows once: a change of the state file shows after the group, never in
// the middle of it, and only on the thread that opened it.
#include <gtest/gtest.h>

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

TEST_F(Agrupadas, UnGrupoQueEmpiezaSinArchivoVeLaMaquinaPorDefecto) {
  const plataforma::LecturasAgrupadas grupo;
  EXPECT_EQ(cursor_x(), -1);  // no file: no cursor
  poner(5, 60);
  EXPECT_EQ(cursor_x(), -1);
}

}  // namespace
}  // namespace lumo::prueba

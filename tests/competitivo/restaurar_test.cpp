// The restore with nothing to restore, and the tasks of the program's start
// and exit (no script runs: these hold on both targets).
#include <gtest/gtest.h>

#include <filesystem>

#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "competitivo/restaurar.hpp"
#include "competitivo/sesion.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

TEST(Restaurar, SinSesionNiArchivoNoHayNadaQueRestaurar) {
  prueba::CarpetaDatos c;
  // A throttling file of an earlier run is cleared all the same.
  prueba::escribir(c.datos / "fondo.json", "[]");
  auto r = competitivo_restaurar(false, 0);
  EXPECT_FALSE(r.restaurado);
  EXPECT_TRUE(r.fallos.empty());
  EXPECT_FALSE(std::filesystem::exists(c.datos / "fondo.json"));
  EXPECT_FALSE(competitivo_restaurar(true, 42).restaurado);
  EXPECT_EQ(competitivo_estado(), Json({{"activo", false}}));
}

TEST(Restaurar, DetenerSinSesionNoAvisaNada) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador h;
  auto r = tareas::esperar(competitivo_detener(h));
  EXPECT_TRUE(r);
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Restaurar, LaTareaDeArranqueNoTerminaLaApp) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador h;
  tareas::esperar(competitivo_restaurar_tarea_arranque(h));
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Restaurar, LasTareasDeSalidaTerminanConCero) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador ventana, bandeja;
  tareas::esperar(competitivo_restaurar_tarea_ventana(ventana));
  tareas::esperar(competitivo_restaurar_tarea_bandeja(bandeja));
  EXPECT_EQ(ventana.llamadas(), std::vector<std::string>{"salir 0"});
  EXPECT_EQ(bandeja.llamadas(), std::vector<std::string>{"salir 0"});
}

}  // namespace
}  // namespace lumo

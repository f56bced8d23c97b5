// The competitive restore of a version without competitive mode.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "sistema/vecinos.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

TEST(Competitivo, SinSesionNoHayNadaQueRestaurar) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador h;
  EXPECT_FALSE(competitivo_restaurar(h, false, 0));
  EXPECT_FALSE(competitivo_restaurar(h, true, 42));
}

// The restore is not built: a session left in the file stays there for a
// version that can restore it, instead of being deleted as if restored.
TEST(Competitivo, UnaSesionEnElArchivoNoSeBorra) {
  prueba::CarpetaDatos c;
  const auto archivo = c.datos / "competitivo.json";
  prueba::escribir(archivo, R"({"plan":"381b4222-f694-41f0-9685-ff5bb260df2e","servicios":[]})");
  prueba::HostGrabador h;
  EXPECT_FALSE(competitivo_restaurar(h, false, 0));
  EXPECT_TRUE(std::filesystem::exists(archivo));
}

TEST(Competitivo, LaTareaDeArranqueNoTerminaLaApp) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador h;
  tareas::esperar(competitivo_restaurar_tarea_arranque(h));
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Competitivo, LasTareasDeSalidaTerminanConCero) {
  prueba::CarpetaDatos c;
  prueba::HostGrabador ventana, bandeja;
  tareas::esperar(competitivo_restaurar_tarea_ventana(ventana));
  tareas::esperar(competitivo_restaurar_tarea_bandeja(bandeja));
  EXPECT_EQ(ventana.llamadas(), std::vector<std::string>{"salir 0"});
  EXPECT_EQ(bandeja.llamadas(), std::vector<std::string>{"salir 0"});
}

}  // namespace
}  // namespace lumo

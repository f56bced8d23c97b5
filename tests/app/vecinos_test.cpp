// The competitive restore of a version without competitive mode.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "sistema/vecinos.hpp"
#include "host_prueba.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

TEST(Competitivo, SinSesionNoHayNadaQueRestaurar) {
  prueba::Carpetas c;
  prueba::HostPrueba h;
  EXPECT_FALSE(competitivo_restaurar(h, false, 0));
  EXPECT_FALSE(competitivo_restaurar(h, true, 42));
}

// The restore is not built: a session left in the file stays there for a
// version that can restore it, instead of being deleted as if restored.
TEST(Competitivo, UnaSesionEnElArchivoNoSeBorra) {
  prueba::Carpetas c;
  const auto archivo = c.datos() / "competitivo.json";
  std::ofstream(archivo) << R"({"plan":"381b4222-f694-41f0-9685-ff5bb260df2e","servicios":[]})";
  prueba::HostPrueba h;
  EXPECT_FALSE(competitivo_restaurar(h, false, 0));
  EXPECT_TRUE(std::filesystem::exists(archivo));
}

TEST(Competitivo, LaTareaDeArranqueNoTerminaLaApp) {
  prueba::Carpetas c;
  prueba::HostPrueba h;
  tareas::esperar(competitivo_restaurar_tarea_arranque(h));
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Competitivo, LasTareasDeSalidaTerminanConCero) {
  prueba::Carpetas c;
  prueba::HostPrueba ventana, bandeja;
  tareas::esperar(competitivo_restaurar_tarea_ventana(ventana));
  tareas::esperar(competitivo_restaurar_tarea_bandeja(bandeja));
  EXPECT_EQ(ventana.llamadas(), std::vector<std::string>{"salir 0"});
  EXPECT_EQ(bandeja.llamadas(), std::vector<std::string>{"salir 0"});
}

}  // namespace
}  // namespace lumo

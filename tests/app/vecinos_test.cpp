// The background threads' schedule, the state files they load, and the
// competitive restore of a version without competitive mode.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "app/vecinos.hpp"
#include "host_prueba.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct CasoPrograma {
  const char* nombre;
  vecinos::Programa programa;
  milliseconds primera, entre;
};

class Programa : public ::testing::TestWithParam<CasoPrograma> {};

// A fake sleep that records what the thread asked for and stops it on the
// fourth sleep: first wait, pass, wait, pass, wait, pass, stop.
TEST_P(Programa, PrimeraEsperaYLuegoCadaIntervalo) {
  std::vector<milliseconds> pedidos;
  int pasadas = 0;
  vecinos::hilo_periodico(
      GetParam().programa,
      [&](milliseconds d) {
        pedidos.push_back(d);
        return pedidos.size() < 4;
      },
      [&] { ++pasadas; });
  EXPECT_EQ(pedidos, (std::vector<milliseconds>{GetParam().primera, GetParam().entre, GetParam().entre,
                                                 GetParam().entre}));
  EXPECT_EQ(pasadas, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Hilos, Programa,
    ::testing::Values(CasoPrograma{"ram", vecinos::RAM, 5s, 5s}, CasoPrograma{"limpieza", vecinos::LIMPIEZA, 90s, 1800s},
                      CasoPrograma{"alertas", vecinos::ALERTAS, 10s, 10s},
                      CasoPrograma{"superposicion", vecinos::SUPERPOSICION, 50ms, 50ms},
                      CasoPrograma{"competitivo", vecinos::COMPETITIVO_AUTO, 8s, 2s},
                      CasoPrograma{"horas", vecinos::HORAS, 10s, 30s}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST(Programa, UnaPasadaQueLanzaNoTerminaElHilo) {
  int suenos = 0, pasadas = 0;
  vecinos::hilo_periodico(
      vecinos::RAM, [&](milliseconds) { return ++suenos < 3; },
      [&] {
        ++pasadas;
        throw std::runtime_error("falla");
      });
  EXPECT_EQ(pasadas, 2);
}

TEST(Programa, ElSuenoRealTerminaAlDetener) {
  auto dormir = vecinos::dormir_real();
  // detener() wakes every sleeper for good; the wait of an hour ends at once.
  vecinos::detener();
  EXPECT_FALSE(dormir(std::chrono::hours(1)));
}

struct CasoEstado {
  const char* nombre;
  std::optional<std::string> texto;
  Json esperado;
};

class Estado : public ::testing::TestWithParam<CasoEstado> {};

TEST_P(Estado, ArchivoSobreLosValoresPorDefecto) {
  prueba::Carpetas c;
  if (GetParam().texto) std::ofstream(c.datos() / "ram.json") << *GetParam().texto;
  const Json defectos = {{"activo", false}, {"umbralLibreMb", 1024}};
  EXPECT_EQ(vecinos::cargar_estado("ram.json", defectos), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Archivos, Estado,
    ::testing::Values(CasoEstado{"falta", std::nullopt, {{"activo", false}, {"umbralLibreMb", 1024}}},
                      CasoEstado{"parcial", R"({"activo":true})", {{"activo", true}, {"umbralLibreMb", 1024}}},
                      CasoEstado{"roto", R"({"activo":tr)", {{"activo", false}, {"umbralLibreMb", 1024}}},
                      CasoEstado{"lista", "[1,2]", {{"activo", false}, {"umbralLibreMb", 1024}}}),
    [](const auto& i) { return std::string(i.param.nombre); });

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

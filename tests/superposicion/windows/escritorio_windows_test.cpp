// The Win32 side of the overlay's platform calls, under Wine: the process
// path, the processor times, the monitor lookup of a missing window, and
// what a machine without NVIDIA's library or the PawnIO driver answers.
#include <gtest/gtest.h>

#include <thread>

#include "plataforma/contadores.hpp"
#include "plataforma/escritorio.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/sensores.hpp"

namespace lumo {
namespace {

TEST(EscritorioWindows, OwnProcessPath) {
  auto r = plataforma::proceso_ruta(plataforma::id_proceso());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ends_with("prueba_superposicion.exe")) << *r;
  EXPECT_FALSE(plataforma::proceso_ruta(0));
  EXPECT_FALSE(plataforma::monitor_de_ventana(0));
}

TEST(EscritorioWindows, ProcessorTimes) {
  auto a = plataforma::tiempos_sistema();
  ASSERT_TRUE(a);
  EXPECT_GE(a->nucleo, a->inactivo);
}

TEST(SensoresWindows, NoDriverNoLibrary) {
  auto p = plataforma::pawnio_abrir();
  EXPECT_EQ(p.dispositivo, nullptr);
  EXPECT_FALSE(p.denegado);
  EXPECT_EQ(plataforma::nvml_abrir(), nullptr);
  EXPECT_FALSE(plataforma::pawnio_modulo(plataforma::ModuloPawnio::amd));  // not beside the test program
}

TEST(SensoresWindows, NamedMutexIsSharedBetweenHolders) {
  auto a = plataforma::mutex_global("Local\\LumoPruebaSuperposicion");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->esperar(50), plataforma::MutexGlobal::Espera::obtenido);
  // Another thread opening the same name must wait while we hold it.
  plataforma::MutexGlobal::Espera otra{};
  std::thread([&] {
    auto b = plataforma::mutex_global("Local\\LumoPruebaSuperposicion");
    otra = b ? b->esperar(50) : plataforma::MutexGlobal::Espera::fallo;
  }).join();
  EXPECT_EQ(otra, plataforma::MutexGlobal::Espera::agotado);
  a->soltar();
}

}  // namespace
}  // namespace lumo

// What the Linux process layer adds: the nice values behind the priority
// classes (on every thread), and the simulated efficiency flag and
// foreground window.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "comun/estado_simulado.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo::plataforma {
namespace {

using C = ClasePrioridad;

TEST(ProcesosLinux, CadaClaseVuelveDeSuNiceYLosBordesCaenEnUnaClase) {
  for (C c : {C::inactiva, C::debajo_normal, C::normal, C::arriba_normal, C::alta, C::tiempo_real})
    EXPECT_EQ(clase_de_nice(nice_de_clase(c)), c);
  struct Caso {
    int nice;
    C clase;
  };
  const Caso bordes[] = {{19, C::inactiva},       {15, C::inactiva},   {14, C::debajo_normal}, {5, C::debajo_normal},
                         {4, C::normal},          {-2, C::normal},     {-3, C::arriba_normal}, {-7, C::arriba_normal},
                         {-8, C::alta},           {-15, C::alta},      {-16, C::tiempo_real},  {-20, C::tiempo_real}};
  for (const auto& b : bordes) EXPECT_EQ(clase_de_nice(b.nice), b.clase) << b.nice;
}

TEST(ProcesosLinux, LaClaseCubreTodosLosHilos) {
  // This process itself, with a second thread that waits.
  std::atomic<long> tid{0};
  std::atomic<bool> fin{false};
  std::thread otro([&] {
    tid = syscall(SYS_gettid);
    while (!fin) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  while (tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto p = proceso_abrir(static_cast<std::uint32_t>(getpid()));
  ASSERT_TRUE(p) << p.error();
  ASSERT_TRUE(p->prioridad_fijar(C::debajo_normal));
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())), 10);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 10);
  ASSERT_TRUE(p->prioridad_fijar(C::normal));
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())), 0);
  fin = true;
  otro.join();
}

class ProcesosSimulados : public prueba::EstadoSimulado {};

TEST_F(ProcesosSimulados, LaEficienciaQuedaLigadaAlProcesoYNoAlNumero) {
  prueba::HijoDormido hijo(carpeta / "bin", "eco.exe");
  auto p = proceso_abrir(hijo.pid());
  ASSERT_TRUE(p) << p.error();
  auto t = p->tiempos();
  ASSERT_TRUE(t);
  ASSERT_TRUE(p->eficiencia_fijar(true));
  Json lista = estado()["eficiencia"];
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0], std::to_string(hijo.pid()) + ":" + std::to_string(t->creado));
  // A second "on" does not repeat the entry; "off" removes it.
  ASSERT_TRUE(p->eficiencia_fijar(true));
  EXPECT_EQ(estado()["eficiencia"].size(), 1u);
  ASSERT_TRUE(p->eficiencia_fijar(false));
  EXPECT_TRUE(estado()["eficiencia"].empty());
  // An entry for the same id with another creation time is another process.
  poner_estado({{"eficiencia", {std::to_string(hijo.pid()) + ":1"}}});
  EXPECT_EQ(proceso_eficiencia(hijo.pid()), false);
}

TEST_F(ProcesosSimulados, VentanaDePrimerPlano) {
  EXPECT_EQ(proceso_primer_plano(), std::nullopt);
  poner_estado({{"primerPlano", 4242}});
  EXPECT_EQ(proceso_primer_plano(), 4242u);
  poner_estado({{"primerPlano", "4242"}});
  EXPECT_EQ(proceso_primer_plano(), std::nullopt);
}

}  // namespace
}  // namespace lumo::plataforma

// The process layer against real processes of this machine (under Wine for
// the Win32 build): snapshots, times, priority classes, efficiency mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo::plataforma {
namespace {

using C = ClasePrioridad;

class Procesos : public prueba::EnCarpetaDatos {};

const ProcesoVisto* buscar(const std::vector<ProcesoVisto>& v, std::uint32_t pid) {
  for (const auto& p : v)
    if (p.pid == pid) return &p;
  return nullptr;
}

// FILETIME of now, from the system clock.
std::uint64_t ahora_filetime() {
  using namespace std::chrono;
  auto desde_1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint64_t>(desde_1970) * 10 + 116444736000000000ULL;
}

TEST_F(Procesos, LaInstantaneaMuestraAlHijoConSuNombreYSuPadre) {
  prueba::HijoDormido hijo(carpeta / "bin", "Chrome.exe");
  ASSERT_NE(hijo.pid(), 0u);
  auto lista = procesos_instantanea();
  const ProcesoVisto* p = buscar(lista, hijo.pid());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->exe, "Chrome.exe");
  EXPECT_EQ(p->padre, static_cast<std::uint32_t>(id_proceso()));
  EXPECT_EQ(proceso_nombre_comparable(p->exe), "chrome");
  // Our own process is there too.
  EXPECT_NE(buscar(lista, static_cast<std::uint32_t>(id_proceso())), nullptr);
  // The names alone, as the watch reads them.
  auto nombres = procesos_nombres();
  EXPECT_NE(std::find(nombres.begin(), nombres.end(), "Chrome.exe"), nombres.end());
}

TEST(ProcesoNombre, MinusculasYUnSoloExeQuitado) {
  struct Caso {
    const char* exe;
    const char* nombre;
  };
  const Caso casos[] = {
      {"javaw.exe", "javaw"},
      {"STEAMWEBHELPER.EXE", "steamwebhelper"},
      {"Battle.net.exe", "battle.net"},
      {"doble.exe.exe", "doble.exe"},
      {"sinextension", "sinextension"},
      {"Sin Extension", "sin extension"},
      {".exe", ""},
      {"exe", "exe"},
      {"ÁRBOL.EXE", "árbol"},
      // Lowered with the name's ".exe" still on: the sigma is not final there.
      {"ΣΊΣΥΦΟΣ.exe", "σίσυφοσ"},
  };
  for (const auto& c : casos) EXPECT_EQ(proceso_nombre_comparable(c.exe), c.nombre) << c.exe;
}

TEST_F(Procesos, TiemposDeCreacionEstablesYRecientes) {
  prueba::HijoDormido hijo(carpeta / "bin", "tiempos.exe");
  auto a = proceso_abrir(hijo.pid());
  ASSERT_TRUE(a) << a.error();
  auto t1 = a->tiempos();
  ASSERT_TRUE(t1) << t1.error();
  auto b = proceso_abrir(hijo.pid());
  ASSERT_TRUE(b) << b.error();
  auto t2 = b->tiempos();
  ASSERT_TRUE(t2) << t2.error();
  // The creation time names the process: the same on every open.
  EXPECT_EQ(t1->creado, t2->creado);
  const std::uint64_t ahora = ahora_filetime();
  const std::uint64_t minuto = 60ULL * 10000000ULL;
  EXPECT_LE(t1->creado, ahora + minuto);
  EXPECT_GE(t1->creado + minuto, ahora);
}

TEST_F(Procesos, ClaseDePrioridadSeLeeYSeCambia) {
  prueba::HijoDormido hijo(carpeta / "bin", "prioridad.exe");
  auto p = proceso_abrir(hijo.pid());
  ASSERT_TRUE(p) << p.error();
  auto antes = p->prioridad();
  ASSERT_TRUE(antes) << antes.error();
  EXPECT_EQ(*antes, static_cast<std::uint32_t>(C::normal));
  for (C c : {C::debajo_normal, C::inactiva, C::arriba_normal, C::normal}) {
    auto r = p->prioridad_fijar(c);
    ASSERT_TRUE(r) << r.error();
    auto leida = p->prioridad();
    ASSERT_TRUE(leida) << leida.error();
    EXPECT_EQ(*leida, static_cast<std::uint32_t>(c));
  }
}

TEST_F(Procesos, UnProcesoTerminadoNoSeConfundeConOtro) {
  auto h = std::make_unique<prueba::HijoDormido>(carpeta / "bin", "corto.exe");
  const std::uint32_t pid = h->pid();
  std::uint64_t creado = 0;
  {
    auto abierto = proceso_abrir(pid);
    ASSERT_TRUE(abierto) << abierto.error();
    auto t = abierto->tiempos();
    ASSERT_TRUE(t) << t.error();
    creado = t->creado;
  }
  h.reset();  // ends and is reaped
  // Its id no longer opens, or names another process that took it since.
  // (Windows may keep an ended process' object, with its times, for a while
  // after the last handle we knew of closed: there the same time is the
  // same, ended process.)
  if (auto otra = proceso_abrir(pid)) {
    auto t = otra->tiempos();
#ifndef _WIN32
    if (t) {
      EXPECT_NE(t->creado, creado);
    }
#else
    (void)t, (void)creado;
#endif
  }
  EXPECT_FALSE(proceso_abrir(0));
}

TEST_F(Procesos, ModoEficienciaSePoneYSeDevuelve) {
  prueba::HijoDormido hijo(carpeta / "bin", "eficiencia.exe");
  auto p = proceso_abrir(hijo.pid());
  ASSERT_TRUE(p) << p.error();
  auto r = p->eficiencia_fijar(true);
#ifdef _WIN32
  if (!r) GTEST_SKIP() << "Este Windows (o Wine) no implementa ProcessPowerThrottling: " << r.error();
#endif
  ASSERT_TRUE(r) << r.error();
  auto e = proceso_eficiencia(hijo.pid());
  if (e) {
    EXPECT_TRUE(*e);
  }
  ASSERT_TRUE(p->eficiencia_fijar(false));
  e = proceso_eficiencia(hijo.pid());
  if (e) {
    EXPECT_FALSE(*e);
  }
#ifndef _WIN32
  // The simulated flag is always readable on Linux.
  EXPECT_TRUE(e.has_value());
#endif
}

}  // namespace
}  // namespace lumo::plataforma

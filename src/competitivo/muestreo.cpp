// The sampler thread and the metrics seam.
#include "competitivo/muestreo.hpp"

#include "competitivo/metricas.hpp"
#include "competitivo/sesion.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {
namespace {

// A static inside a function is built on first use, so a call made during another file's static
// initialization finds it ready.
std::mutex& cerrojo_ajustes() {
  static std::mutex m;
  return m;
}
FuenteMetricas& fuente() {
  static FuenteMetricas f;
  return f;
}
plataforma::Dormir& dormir() {
  static plataforma::Dormir d = plataforma::dormir_real();
  return d;
}

}  // namespace

void competitivo_metricas_fijar(FuenteMetricas f) {
  std::lock_guard l(cerrojo_ajustes());
  fuente() = std::move(f);
}

// Hands out a copy, so the three readers run without this lock and a source set meanwhile counts
// from the next pass.
FuenteMetricas competitivo_metricas() {
  std::lock_guard l(cerrojo_ajustes());
  return fuente();
}

// Reaches only threads started afterwards: a running sampler keeps the copy it was given.
void competitivo_dormir_fijar(plataforma::Dormir d) {
  std::lock_guard l(cerrojo_ajustes());
  dormir() = std::move(d);
}

plataforma::Dormir competitivo_dormir() {
  std::lock_guard l(cerrojo_ajustes());
  return dormir();
}

// The source is read before the samples' lock is taken, so a slow reading holds nobody up. Each
// metric has its own list and the lengths may differ: ten passes with two lacking fps leave eight
// fps samples, so equal positions need not be the same moment.
void competitivo_muestrear(MuestrasSesion& m) {
  const FuenteMetricas f = competitivo_metricas();
  const Json medidas = f.medir();
  const auto fps = f.fps();
  const auto ping = f.ping();
  std::lock_guard l(m.cerrojo);
  if (fps) m.muestras[Metrica::fps].push_back(*fps);
  if (ping) m.muestras[Metrica::ping].push_back(*ping);
  if (!medidas.is_object()) return;
  constexpr std::pair<const char*, Metrica> CLAVES[] = {{"cpu", Metrica::cpu},
                                                       {"gpu", Metrica::gpu},
                                                       {"ram", Metrica::ram},
                                                       {"tempCpu", Metrica::tempCpu},
                                                       {"tempGpu", Metrica::tempGpu}};
  // A missing or null metric adds nothing, since a zero would distort the figures.
  for (const auto& [clave, metrica] : CLAVES)
    if (auto it = medidas.find(clave); it != medidas.end() && it->is_number())
      m.muestras[metrica].push_back(it->get<double>());
}

// The parameter names the session; the member `inicio` is the wall clock now, and `comienzo` the
// monotonic time. The thread shares ownership of the samples, so they outlive whichever side ends
// first.
std::shared_ptr<MuestrasSesion> competitivo_muestreo_iniciar(std::uint64_t inicio) {
  auto m = std::make_shared<MuestrasSesion>();
  m->inicio = plataforma::ahora_ms();
  m->comienzo = std::chrono::steady_clock::now();
  const plataforma::Dormir d = competitivo_dormir();
  plataforma::hilo_lanzar("competitivo-muestreo", [m, inicio, d] {
    // Sleeps first: the first sample comes one interval after the start, and a shorter session has
    // none.
    while (d(MUESTREO_CADA)) {
      // Only while this session's game runs; the session lock is held for
      // the check alone, the samples' lock for the appends alone.
      if (!competitivo_sesion_jugando(inicio)) return;
      competitivo_muestrear(*m);
    }
  });
  return m;
}

}  // namespace lumo

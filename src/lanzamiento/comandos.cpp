/*
 * Answers the launch-option commands: a game key is resolved to its managed entry, then its
 * options are read at once or changed by a job on the blocking pool. Both adding commands share
 * that job, which runs lanzamiento_aplicar with the real environment.
 */
#include "lanzamiento/comandos.hpp"

#include "competitivo/prefs.hpp"
#include "lanzamiento/lanzamiento.hpp"

namespace lumo {

Json lanzamiento_opciones(const std::string& juegoId) {
  const auto* juego = lanzamiento_juego(juegoId);
  if (!juego) return nullptr;
  auto opciones = lanzamiento_leer(*juego);
  if (!opciones) return nullptr;
  return *opciones;
}

namespace {

// The job keeps a bare pointer, which is valid because games live in a static list; the options
// are moved into it.
tareas::Tarea<Resultado<void>> aplicar_en_pool(const JuegoLanzamiento* juego, std::vector<std::string> opciones) {
  auto trabajo = [juego, opciones = std::move(opciones)] {
    return lanzamiento_aplicar(*juego, opciones, lanzamiento_entorno_real());
  };
  co_return co_await tareas::bloqueante(std::move(trabajo));
}

}  // namespace

tareas::Tarea<Resultado<void>> lanzamiento_agregar(std::string juegoId, std::vector<std::string> opciones) {
  const auto* juego = lanzamiento_juego(juegoId);
  if (!juego) co_return fallo("Juego no soportado.");
  // Refuses unknown options before a pool job is started.
  for (const auto& o : opciones) {
    bool ok = false;
    for (auto p : juego->permitidas) ok = ok || p == o;
    if (!ok) co_return fallo("Opción de lanzamiento no permitida.");
  }
  co_return co_await aplicar_en_pool(juego, std::move(opciones));
}

Json cs2_condebug() {
  auto opciones = lanzamiento_leer(*lanzamiento_juego("cs2"));
  if (!opciones) return nullptr;
  // This game has a single managed option, so a non-empty list means -condebug is there.
  return !opciones->empty();
}

tareas::Tarea<Resultado<void>> cs2_condebug_agregar() {
  std::vector<std::string> opciones{"-condebug"};
  co_return co_await aplicar_en_pool(lanzamiento_juego("cs2"), std::move(opciones));
}

bool cs2_abierto() { return competitivo_procesos_abiertos().contains("cs2"); }

}  // namespace lumo

/*
 * Turns the graphics record and the game's settings folder into JSON answers, and a JSON request
 * into an apply. Reading finds the folder and reports the recorded choice. Saving goes through
 * shape, range and running-game checks in that order, and then leaves the file work to a blocking
 * job.
 */
#include "deadlock/comandos.hpp"

#include "competitivo/prefs.hpp"
#include "deadlock/graficos.hpp"
#include "deadlock/video.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {

bool deadlock_abierto() { return competitivo_procesos_abiertos().contains("deadlock"); }

Json deadlock_autoexec_leer() {
  auto carpeta = deadlock_video_ruta();
  if (!carpeta) return {{"carpeta", nullptr}, {"config", nullptr}};
  auto config = deadlock_respaldo_leer(*carpeta).config;
  Json c = nullptr;
  // Cap 0 with the normal level reads as null, like having no record; cap 0 with carton is still
  // reported.
  if (config && !(config->fps_max == 0 && config->nivel == Nivel::normal)) c = autoexec_a_json(*config);
  return {{"carpeta", plataforma::ruta_a_texto(*carpeta)}, {"config", c}};
}

tareas::Tarea<Resultado<void>> deadlock_autoexec_guardar(Json config) {
  auto a = autoexec_desde_json(config);
  if (!a) co_return fallo(std::move(a.error()));
  if (auto r = deadlock_autoexec_comprobar(*a, deadlock_abierto()); !r) co_return r;
  const Autoexec elegido = *a;
  // The choice is captured by value, so the job owns what it needs, and the folder lookup also
  // runs inside the job.
  auto trabajo = [elegido]() -> Resultado<void> {
    auto carpeta = deadlock_video_ruta();
    if (!carpeta)
      return fallo("No encontramos la configuración de Deadlock. Abrí el juego una vez con esta cuenta de Steam.");
    return deadlock_graficos_aplicar(*carpeta, elegido.fps_max, elegido.nivel);
  };
  co_return co_await tareas::bloqueante(std::move(trabajo));
}

}  // namespace lumo

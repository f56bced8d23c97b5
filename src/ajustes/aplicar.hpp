// Applying one tweak: the command `ajustes_aplicar` and its blocking body.
// Order inside every branch: check the value, then administrator rights, read
// what the change replaces, record the history entry, change and read back;
// then (catalogue tweaks and the two services) tell the guardian. The whole
// body holds the tweaks' lock.
#pragma once
#include <optional>
#include <string>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

struct SolicitudAjuste {
  std::string id;
  std::string valor;
  std::optional<std::string> ejecutable;   // fullscreen: the game's .exe
  std::optional<std::string> dispositivo;  // audio: "Render/{guid}" | "Capture/{guid}"
};

// Blocking; every script through ps_ejecutar.
[[nodiscard]] Resultado<void> ajuste_aplicar(const SolicitudAjuste& s);

// Command {id, valor, ejecutable, dispositivo}: null on success. The body runs
// on the pool of blocking jobs.
[[nodiscard]] tareas::Tarea<Resultado<Json>> ajustes_aplicar(
    std::string id, std::string valor, std::optional<std::string> ejecutable,
    std::optional<std::string> dispositivo);

}  // namespace lumo

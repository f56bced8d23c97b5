// The uninstaller page's commands: list the installed desktop programs and
// Store apps, fetch their icons, sizes and dates in batches, and uninstall
// one (answering, for a desktop program, the hint the leftover search
// starts from).
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo {

// Command `apps_listar`: the list script's array of installed apps.
[[nodiscard]] tareas::Tarea<Resultado<Json>> apps_listar();

// Command `apps_detalles` {items, que}: the details script's object, one
// member per item id.
[[nodiscard]] tareas::Tarea<Resultado<Json>> apps_detalles(std::vector<Json> items, std::string que);

// Command `app_desinstalar` {id, nombre}: the uninstall script's {ok, sigue,
// pista}. A history entry (which cannot be undone) when the app went away.
[[nodiscard]] tareas::Tarea<Resultado<Json>> app_desinstalar(std::string id, std::string nombre);

}  // namespace lumo

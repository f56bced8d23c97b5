// The power page's commands: list the plans, activate one, add the copy of
// Ultimate Performance, install the program's own plans, export, import and
// delete plans. Changes are recorded in the history with what undoes them;
// an activation puts the plan under the guardian's watch ("energia").
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The program's fixed GUID for its copy of Ultimate Performance.
inline constexpr std::string_view GUID_MAXIMO = "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b";

// Command `energia_listar`: the listing script's {planes, bateria}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_listar();

// Command `energia_activar` {guid, nombre}: null. A history entry when another
// plan was active before (its undo re-activates that one); the watch in any
// case. GUIDs are recorded in lower case, the form the plan list uses.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_activar(std::string guid, std::string nombre);

// Command `energia_agregar_maximo`: null; the copy is neither activated nor
// watched, and its history entry deletes it.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_agregar_maximo();

// Command `energia_instalar` {plan, activar}: the install script's
// {existia, anterior, anteriorNombre, fallidos}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_instalar(Json plan, bool activar);

// Command `energia_exportar` {guid, ruta}: {ok: true}; nothing recorded.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_exportar(std::string guid, std::string ruta);

// Command `energia_importar` {ruta}: the new plan's {guid, nombre}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_importar(std::string ruta);

// Command `energia_borrar` {guid, nombre}: null. The plan is first exported to
// respaldos/plan-<ms>.pow, whose import is the entry's undo; a plan whose
// backup failed is never deleted.
[[nodiscard]] tareas::Tarea<Resultado<Json>> energia_borrar(std::string guid, std::string nombre);

}  // namespace lumo

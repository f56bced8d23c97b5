// The leftovers of a desktop program: the hint of an installed program,
// the search for what it left behind, and the removal of the chosen finds
// (to the Recycle Bin, registry items exported first), recorded with the
// undo data that puts each removed thing back.
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo {

// An uninstaller script as PowerShell must receive it: the leftover head
// (search roots, untouchable names, DentroDeRaiz, ValidarClave,
// PistaPrograma), one line feed, then the script.
std::string restos_con_cabeza(const ps::Script& script);

// Command `app_pista` {id}: the Pista {nombre, editor, carpetas,
// claveDesinstalar, nombreClave} of a "win32:" Uninstall key.
[[nodiscard]] tareas::Tarea<Resultado<Json>> app_pista(std::string id);

// Command `restos_buscar` {pista, forzado}: the list of finds {tipo, ruta,
// seguro, detalle}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> restos_buscar(Json pista, bool forzado);

// Command `restos_borrar` {nombre, items, forzado}: {resultados, deshacer}.
// The backups go to respaldos/<ms>; one history entry when any item was
// removed, its undo {tipo "restos", entradas} when anything can be put back.
[[nodiscard]] tareas::Tarea<Resultado<Json>> restos_borrar(std::string nombre, std::vector<Json> items, bool forzado);

}  // namespace lumo

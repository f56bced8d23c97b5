// The program installer of the downloads page: what of its catalogue is
// installed, and the silent install of one program through winget (with
// its history entry, undone by uninstalling it through winget).
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// A winget package identifier the installer and its undo accept: letters,
// digits, ".", "+", "_" and "-", the first a letter or digit (so that it can
// never be taken for an option).
bool instalar_id_valido(std::string_view id);

// Command `descargas_estado`: {ids, nombres}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> descargas_estado();

// Command `descargas_instalar` {id, nombre}: {yaEstaba}. A fresh install is
// recorded ("Instalaste <nombre>", undo {tipo "winget_desinstalar", id});
// one winget found already there is not, so that the undo never removes a
// program the user had before.
[[nodiscard]] tareas::Tarea<Resultado<Json>> descargas_instalar(std::string id, std::string nombre);

}  // namespace lumo

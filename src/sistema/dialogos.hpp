// The window host's file dialogs for the pages: the page names the kind of
// file, the user picks the path. What a page then does with the path is
// checked again by the command that reads or writes the file.
#pragma once
#include <string>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// One existing file of the kind `extension` ("pow", letters and digits, at
// most 10) under the filter name `filtro`: its path, or null when the user
// cancelled. A chosen file of another kind is a failure.
[[nodiscard]] Resultado<Json> archivo_elegir_abrir(plataforma::Host& app, std::string filtro, std::string extension);

// Where to save a file of the kind `extension`, suggesting `nombre` (a bare
// file name): the path exactly as the dialog returned it, or null when
// cancelled. A returned path of another kind is a failure.
[[nodiscard]] Resultado<Json> archivo_elegir_guardar(plataforma::Host& app, std::string nombre, std::string filtro,
                                                     std::string extension);

}  // namespace lumo

// The commands of the frame-rate meter and of the measurements store.
#pragma once
#include <string>

#include "fps/medidor.hpp"
#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// The stored list, oldest first.
Json fps_mediciones();
// Removes the measurement with that id; a list without it is left as it is
// (nothing written).
[[nodiscard]] Resultado<void> fps_borrar(std::string id);
// Writes the page's PNG (Base64) to a file the user chose in the save dialog
// that this command opens (`ruta` only suggests its name); nothing is
// written when the user cancels. Answers the path written, or null.
[[nodiscard]] Resultado<Json> fps_guardar_imagen(plataforma::Host& app, std::string ruta, std::string png);

}  // namespace lumo

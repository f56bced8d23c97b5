// The commands of the frame-rate meter and of the measurements store.
#pragma once
#include <string>

#include "fps/medidor.hpp"
#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// The stored list, oldest first.
Json fps_mediciones();
// The store's ids are the decimal milliseconds of the measurement (at most
// 20 digits); a longer one names no measurement and is refused.
inline constexpr std::size_t FPS_ID_MAXIMO = 64;
// The image of the page: a 1200x630 canvas, whose PNG stays under 4 MiB even
// with no compression at all; twice that is refused before decoding.
inline constexpr std::size_t FPS_IMAGEN_MAXIMA = 8u << 20;
inline constexpr std::size_t FPS_IMAGEN_BASE64_MAXIMA = (FPS_IMAGEN_MAXIMA + 2) / 3 * 4;

// Removes the measurement with that id; a list without it is left as it is
// (nothing written).
[[nodiscard]] Resultado<void> fps_borrar(std::string id);
// Writes the page's PNG (Base64) to a file the user chose in the save dialog
// that this command opens (`ruta` only suggests its name); nothing is
// written when the user cancels, and nothing but the path the dialog
// returned is ever written (one that is not a .png is refused). Answers the
// path written, or null.
[[nodiscard]] Resultado<Json> fps_guardar_imagen(plataforma::Host& app, std::string ruta, std::string png);

}  // namespace lumo

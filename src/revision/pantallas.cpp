#include "revision/pantallas.hpp"

#include <string>

#include "plataforma/pantallas.hpp"

namespace lumo {

Resultado<std::uint32_t> revision_cambiar_frecuencia(std::string_view dispositivo, std::uint32_t hz) {
  const auto actual = plataforma::pantalla_modo_actual(dispositivo);
  if (!actual) return fallo("Esa pantalla ya no está conectada.");
  // The first progressive mode of the device's list with the current size and
  // depth at the requested rate.
  std::optional<plataforma::ModoPantalla> elegido;
  for (std::uint32_t i = 0;; ++i) {
    const auto m = plataforma::pantalla_modo(dispositivo, i);
    if (!m) break;
    if (!m->entrelazado && m->ancho == actual->ancho && m->alto == actual->alto && m->bits == actual->bits &&
        m->hz == hz) {
      elegido = m;
      break;
    }
  }
  if (!elegido) return fallo("La pantalla no ofrece esa frecuencia en la resolución actual.");
  const long r = plataforma::pantalla_cambiar(dispositivo, *elegido);
  if (r != 0) return fallo("Windows no aceptó el cambio (código " + std::to_string(r) + ").");
  return actual->hz;
}

}  // namespace lumo

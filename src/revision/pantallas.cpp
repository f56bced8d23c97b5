/*
 * Lists the desktop's screens and changes one screen's refresh rate. Both functions read the
 * current mode first, then walk the device's modes by index from 0 until an empty answer, keeping
 * to progressive modes of the same size and depth. No state is held between calls, so a change
 * checks the modes afresh.
 */
#include "revision/pantallas.hpp"

#include <algorithm>
#include <string>

#include "plataforma/pantallas.hpp"
#include "plataforma/texto.hpp"

namespace lumo {

Json revision_listar_pantallas() {
  const auto nombres = plataforma::pantallas_nombres_monitor();
  Json r = Json::array();
  for (const auto& d : plataforma::pantallas_dispositivos()) {
    if (!d.en_escritorio) continue;
    const auto actual = plataforma::pantalla_modo_actual(d.dispositivo);
    if (!actual) continue;
    // Starting at the current rate keeps hzMax valid when no mode matches: from 60, matches at 59
    // and 144 give 144, while an interlaced 165 is ignored.
    std::uint32_t hz_max = actual->hz;
    for (std::uint32_t i = 0;; ++i) {
      const auto m = plataforma::pantalla_modo(d.dispositivo, i);
      if (!m) break;
      if (!m->entrelazado && m->ancho == actual->ancho && m->alto == actual->alto && m->bits == actual->bits)
        hz_max = std::max(hz_max, m->hz);
    }
    std::string monitor;
    // A device with no match is still listed, with an empty monitor name.
    for (const auto& [gdi, amigable] : nombres)
      if (plataforma::ascii_iguales(gdi, d.dispositivo)) {
        monitor = amigable;
        break;
      }
    r.push_back({{"dispositivo", d.dispositivo},
                 {"monitor", monitor},
                 {"placa", d.placa},
                 {"principal", d.principal},
                 {"ancho", actual->ancho},
                 {"alto", actual->alto},
                 {"hz", actual->hz},
                 {"hzMax", hz_max}});
  }
  return r;
}

Resultado<std::uint32_t> revision_cambiar_frecuencia(std::string_view dispositivo, std::uint32_t hz) {
  const auto actual = plataforma::pantalla_modo_actual(dispositivo);
  if (!actual) return fallo("Esa pantalla ya no está conectada.");
  // The first progressive mode of the device's list with the current size and
  // depth at the requested rate.
  std::optional<plataforma::ModoPantalla> elegido;
  for (std::uint32_t i = 0;; ++i) {
    const auto m = plataforma::pantalla_modo(dispositivo, i);
    if (!m) break;
    // The rate must match exactly: a request for 60 does not take a mode listed at 59.
    if (!m->entrelazado && m->ancho == actual->ancho && m->alto == actual->alto && m->bits == actual->bits &&
        m->hz == hz) {
      elegido = m;
      break;
    }
  }
  if (!elegido) return fallo("La pantalla no ofrece esa frecuencia en la resolución actual.");
  const long r = plataforma::pantalla_cambiar(dispositivo, *elegido);
  if (r != 0) return fallo("Windows no aceptó el cambio (código " + std::to_string(r) + ").");
  // Read before the change, so this is still the old rate, which revision_hz records for the undo.
  return actual->hz;
}

}  // namespace lumo

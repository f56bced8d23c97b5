// The PC review: the undo of its page-file, Game Mode and refresh-rate fixes
// (each puts back the state recorded before the fix).
#include "revision/modulo.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "config/config.hpp"
#include "revision/pantallas.hpp"
#include "revision/scripts.hpp"

namespace lumo {
namespace {

namespace sc = scripts::revision;

// `hz` as an unsigned 32-bit rate; 0 when missing, negative, fractional,
// too large or not a number.
std::uint32_t leer_hz(const Json& deshacer) {
  auto it = deshacer.find("hz");
  if (it == deshacer.end()) return 0;
  constexpr auto MAX = std::numeric_limits<std::uint32_t>::max();
  if (it->is_number_unsigned()) {
    const auto n = it->get<std::uint64_t>();
    return n <= MAX ? static_cast<std::uint32_t>(n) : 0;
  }
  if (it->is_number_float()) {
    const double f = it->get<double>();
    return f >= 0 && f <= MAX && std::floor(f) == f ? static_cast<std::uint32_t>(f) : 0;
  }
  return 0;
}

Resultado<void> revertir_hz(const Json& d) {
  // The rate that was current before is of no use to an undo.
  auto r = revision_cambiar_frecuencia(json_leer_texto(d, "dispositivo"), leer_hz(d));
  if (!r) return fallo(r.error());
  return {};
}

const TipoDeshacer DESHACER[] = {
    {.tipo = "modo_juego", .script = &sc::modo_juego},
    {.tipo = "paginacion", .script = &sc::paginacion},
    {.tipo = "hz", .revertir = revertir_hz},
};

const Modulo MODULO{.nombre = "revision", .deshacer = DESHACER};

}  // namespace

const Modulo& revision_modulo() { return MODULO; }

}  // namespace lumo

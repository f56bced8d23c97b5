/*
 * Reads and changes two input preferences through the system parameters call. A change starts from
 * a backup rather than from the current setting, alters only the part the mode selects, writes it
 * and reads the system again to verify. The backup is validated in full before the write, so a
 * malformed one changes nothing.
 */
#include "ajustes_input/input.hpp"

#include <array>
#include <limits>
#include <string>

#include "plataforma/entrada.hpp"

namespace lumo {
namespace {

constexpr std::uint32_t TECLA_RAPIDA = 4;  // SKF_HOTKEYACTIVE: Shift pressed five times
constexpr std::uint32_t AL_ESCRIBIR = plataforma::SPIF_GUARDAR | plataforma::SPIF_AVISAR;

Fallo texto(std::string_view t) { return fallo(std::string(t)); }

bool es_entero(const Json& j) { return j.is_number_integer(); }

// A JSON integer taken as a 32-bit signed value (wrapping, as the system would).
std::int32_t a_32(const Json& j) {
  // Unsigned numbers are narrowed through 32 bits: 4294967295 becomes -1.
  if (j.is_number_unsigned()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(j.get<std::uint64_t>()));
  return static_cast<std::int32_t>(j.get<std::int64_t>());
}

}  // namespace

Resultado<void> ajustes_input_spi(std::uint32_t accion, std::uint32_t ui_param, void* datos, std::uint32_t win_ini) {
  auto r = plataforma::spi_llamar(accion, ui_param, datos, win_ini);
  if (!r) return fallo(std::string(TEXTO_INPUT_SPI) + r.error());
  return {};
}

Resultado<Json> ajustes_input_leer(std::string_view id) {
  if (id == "sticky") {
    // 8 is the byte size of the structure's two 32-bit fields; Windows expects it in the structure
    // before the call.
    plataforma::TeclasEspeciales t{8, 0};
    if (auto r = ajustes_input_spi(plataforma::SPI_LEER_TECLAS_ESPECIALES, 8, &t, 0); !r) return fallo(r.error());
    return Json{{"existe", true}, {"valor", (t.flags & TECLA_RAPIDA) ? 1 : 0}, {"flags", t.flags}};
  }
  if (id == "mouse") {
    std::array<std::int32_t, 3> m{0, 0, 0};
    if (auto r = ajustes_input_spi(plataforma::SPI_LEER_MOUSE, 0, m.data(), 0); !r) return fallo(r.error());
    return Json{{"existe", true}, {"valor", m[2] != 0 ? 1 : 0}, {"datos", {m[0], m[1], m[2]}}};
  }
  return texto(TEXTO_INPUT_DESCONOCIDA);
}

Resultado<void> ajustes_input_aplicar(std::string_view id, const Json& respaldo, ModoInput modo) {
  // The backup comes from the history file, which the user can edit: it is
  // checked before any system call.
  if (id == "sticky") {
    const Json f = respaldo.is_object() ? respaldo.value("flags", Json()) : Json();
    // Negatives are refused before the unsigned conversion, which would turn -1 into a huge
    // number.
    if (!es_entero(f) || (!f.is_number_unsigned() && f.get<std::int64_t>() < 0) ||
        f.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
      return texto("Respaldo de teclado inválido.");
    plataforma::TeclasEspeciales t{8, static_cast<std::uint32_t>(f.get<std::uint64_t>())};
    // Only bit 4 changes: flags 510 become 506 when switching off, and 506 becomes 510 when
    // switching on.
    if (modo == ModoInput::apagar) t.flags &= ~TECLA_RAPIDA;
    if (modo == ModoInput::encender) t.flags |= TECLA_RAPIDA;
    if (auto r = ajustes_input_spi(plataforma::SPI_PONER_TECLAS_ESPECIALES, 8, &t, AL_ESCRIBIR); !r) return r;
  } else if (id == "mouse") {
    const Json d = respaldo.is_object() ? respaldo.value("datos", Json()) : Json();
    if (!d.is_array() || d.size() != 3) return texto("Respaldo del mouse inválido.");
    if (!es_entero(d[0]) || !es_entero(d[1])) return texto("Umbral inválido");
    if (!es_entero(d[2])) return texto("Aceleración inválida");
    std::array<std::int32_t, 3> m{a_32(d[0]), a_32(d[1]), a_32(d[2])};
    // Restoring skips both assignments, so a third number such as 2 is written back as it was.
    if (modo == ModoInput::apagar) m[2] = 0;
    if (modo == ModoInput::encender) m[2] = 1;
    if (auto r = ajustes_input_spi(plataforma::SPI_PONER_MOUSE, 0, m.data(), AL_ESCRIBIR); !r) return r;
  } else {
    return texto(TEXTO_INPUT_DESCONOCIDA);
  }

  auto leido = ajustes_input_leer(id);
  if (!leido) return fallo(leido.error());
  // A restore compares the whole reading, so a backup whose `valor` disagrees with its own flags
  // or data fails here, after the write. The other modes compare `valor` with the enum's number,
  // so `apagar` must stay 0 and `encender` 1.
  if (modo == ModoInput::restaurar) {
    if (*leido != respaldo) return texto("No se pudo verificar la restauración de entrada.");
  } else if ((*leido)["valor"] != static_cast<int>(modo)) {
    return texto("Windows no conservó la preferencia.");
  }
  return {};
}

}  // namespace lumo

// One guardian pass: every watched change compared with Windows, one bulk
// read per kind of watch key through the kind's registration, the reverted
// ones re-applied when asked to repair, each entry's state and the event list
// updated, and the user told (the "guardian" event and a desktop notice).
//
// Lock order: the pass lock, then the guardian lock (only for the final
// update). No lock is held while a script runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::guardian {

// The text form in which watched tweak values are compared: null gives "",
// a text itself, anything else its compact JSON (so 1 and "1" are equal).
std::string texto_de(const Json& valor);

// Title and body of the notice after a pass that found `reparado` repaired and
// `revertido` reverted or failed entries.
std::pair<std::string, std::string> aviso_de(std::uint64_t reparado, std::uint64_t revertido);

// Reading the answers of the kinds' registrations, shared with the adoption:
// an integer that fits a signed 64-bit value; a JSON true (anything else,
// missing included, is false); the kind's bulk read, or nothing when the
// kind has no registration or its read failed (the runner logged it).
std::optional<std::int64_t> entero64(const Json& v);
bool verdadero(const Json& v);
std::optional<Json> leer_tipo(std::string_view tipo, const Json& arg);

// At most this many events are kept, newest first.
inline constexpr std::size_t EVENTOS_MAXIMOS = 40;

}  // namespace lumo::guardian

namespace lumo {

// Runs one pass now and answers {reparado, revertido}, or {omitido:
// "competitivo"} while a competitive session holds Windows changed (then
// nothing is read or written). Blocking; never fails.
Json guardian_revisar(plataforma::Host& app, bool reparar);

}  // namespace lumo

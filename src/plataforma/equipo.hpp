// This PC's hardware id, which tells the user's PCs apart where their names
// may be the same (two "DESKTOP-…" of a fresh Windows, a renamed PC).
//
// Windows keeps one in the registry (HKLM\SOFTWARE\Microsoft\Cryptography,
// value MachineGuid). On Linux the simulated Windows' copy of that value is
// read first; without one, the machine's own id (/etc/machine-id, else the
// DMI product UUID when it is readable).
//
// The raw id never leaves the PC: what the program hands out is derived
// from it with HMAC-SHA256 over a label of the program's own (the way
// systemd derives an application-specific machine id), so that the value
// stored in the hosted backend cannot be matched with other programs' copies
// of the machine id.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// The program's hardware id of this PC: 32 lower-case hex digits.
[[nodiscard]] Resultado<std::string> id_equipo();

// ---- The parts, for the tests ------------------------------------------

// One place an id may be kept: its text, nothing when it is not there, or a
// failure when it cannot be read.
struct FuenteIdEquipo {
  std::string nombre;  // for the failure text: "MachineGuid", "/etc/machine-id"
  std::function<Resultado<std::optional<std::string>>()> leer;
};

// The raw id a source's text holds, as 32 lower-case hex digits: a GUID
// (8-4-4-4-12, with or without braces) or 32 hex digits, with blanks and
// line ends around it. Empty text, or systemd's "uninitialized", is no id
// (nothing); anything else is a failure.
[[nodiscard]] Resultado<std::optional<std::string>> id_equipo_normalizar(std::string_view texto);

// The first source that holds an id decides: its id derived, or a failure
// when it is malformed (a broken id is not replaced by the next source's,
// which would change the PC's identity from one run to the next). No source
// with an id: a failure.
[[nodiscard]] Resultado<std::string> id_equipo_de(std::span<const FuenteIdEquipo> fuentes);

// HMAC-SHA256 of `mensaje` under `clave` (libsodium on Linux, libgcrypt on
// Windows); a failure when the library cannot start.
[[nodiscard]] Resultado<std::array<std::uint8_t, 32>> hmac_sha256(std::string_view clave, std::string_view mensaje);

}  // namespace lumo::plataforma

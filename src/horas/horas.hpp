// The play-hours store: per game, the time counted on this PC (`juegos`) and
// the part not yet uploaded to the user's account (`pendiente`). Loaded once
// from horas.json, kept in memory under one lock, written back whole
// (compact) after every change through a temporary file and a rename. A file
// that exists but cannot be read is moved aside before the first save, so
// hours that a bad value made unreadable are not lost.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

struct JuegoHoras {
  std::string nombre;
  std::uint64_t segundos = 0;
  std::uint32_t sesiones = 0;
  std::uint64_t ultima = 0;  // ms since the epoch of the last step that saw it running
  std::map<std::string, std::uint64_t> dias;  // "AAAA-MM-DD" -> seconds
  bool operator==(const JuegoHoras&) const = default;
};

struct Horas {
  std::map<std::string, JuegoHoras> juegos;
  std::map<std::string, JuegoHoras> pendiente;
  bool operator==(const Horas&) const = default;
};

// Strict readings: an object (unknown keys skipped, missing ones defaulted)
// or an array of the fields in order (at most five for a game, two for the
// whole); counts must be whole non-negative numbers in range; anything else,
// or a key repeated in one object (text form only), is an error.
[[nodiscard]] Resultado<JuegoHoras> juego_horas_desde_json(const Json& j);
[[nodiscard]] Resultado<Horas> horas_desde_json(const Json& j);
[[nodiscard]] Resultado<Horas> horas_desde_texto(std::string_view texto);
// Compact, keys in the file's order.
std::string horas_texto(const Horas& h);

[[nodiscard]] Resultado<std::filesystem::path> horas_ruta();

// One step's play added to one tally.
void horas_sumar(JuegoHoras& j, const std::string& nombre, std::uint64_t segundos, bool sesion_nueva,
                 std::uint64_t ahora_ms, const std::string& dia);

// Runs `f` on the loaded state under the hours lock; with `guardar` the
// state is written afterwards (its outcome ignored, as the callers do).
void horas_con_estado(const std::function<void(Horas&)>& f, bool guardar);
// Writes the state; a damaged file found at the load is moved aside first.
[[nodiscard]] Resultado<void> horas_guardar(const Horas& h);

// Commands.
Json horas_leer();
// {subido: game id -> JuegoHoras}: takes the uploaded amounts off `pendiente`.
[[nodiscard]] Resultado<void> horas_confirmar(const Json& subido);

// The games the tracker saw running at its last step (its own lock).
std::vector<std::string> horas_jugando();
void horas_jugando_poner(std::vector<std::string> ids);

// Forgets the memory state and the running list (tests).
void horas_descartar();

}  // namespace lumo

// The history of changes: historial.json (oldest first, two-space indent) and
// the folder respaldos for the copies that undoing needs. Every operation
// holds one process-wide lock from load to save.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

struct Cambio {
  std::string id;           // "<ms>-<entries before this one>"
  std::uint64_t fecha = 0;  // ms since the Unix epoch
  std::string tipo;
  std::string descripcion;
  Json deshacer = nullptr;  // what the undo needs; null when it cannot be undone
  bool deshecho = false;
};

// Keys in declared order: id, fecha, tipo, descripcion, deshacer, deshecho.
JsonOrdenado cambio_a_json(const Cambio& cambio);
// Every key but deshacer is required; unknown keys ignored.
[[nodiscard]] Resultado<Cambio> cambio_desde_json(const Json& valor);
JsonOrdenado historial_a_json(const std::vector<Cambio>& lista);

// <roaming data dir>/historial.json, creating the directory.
[[nodiscard]] Resultado<std::filesystem::path> historial_ruta();
// <roaming data dir>/respaldos, created when missing.
[[nodiscard]] Resultado<std::filesystem::path> historial_ruta_respaldos();

// The list in file order; empty when the file is missing, unreadable or
// malformed (one bad entry or a repeated key makes the whole file malformed).
std::vector<Cambio> historial_cargar();
// Writes the whole list atomically. A file there that is not a valid history
// is first moved aside as historial.json.danado-<ms>, so its entries survive.
[[nodiscard]] Resultado<void> historial_guardar(const std::vector<Cambio>& lista);

[[nodiscard]] Resultado<void> historial_agregar(std::string_view tipo, std::string_view descripcion,
                                                std::optional<Json> deshacer = std::nullopt);
// Marks the first entry with that id; saves even when none matched.
[[nodiscard]] Resultado<void> historial_marcar_deshecho(std::string_view id);
std::optional<Cambio> historial_buscar(std::string_view id);
// Newest first.
std::vector<Cambio> historial_listar();
// The command historial_listar: the list newest first as a JSON array.
JsonOrdenado historial_listar_json();

}  // namespace lumo

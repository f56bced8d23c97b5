// A module's registration: what the rest of the program must know of a
// feature module without linking it from below. The program lists the
// registrations explicitly, lowest module first (src/app/modulos.cpp); the
// undo of history entries, the guardian and the start-up walk that list.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::ps {
struct Script;
}

namespace lumo {

// One kind of undo data: the `tipo` that a history entry's `deshacer` names,
// and how that entry is reverted.
struct TipoDeshacer {
  std::string_view tipo = {};
  // Reverted by one stored script that gets the whole undo data as its $arg...
  const ps::Script* script = nullptr;
  // ... behind the backups library, with `respaldos` added to its argument.
  bool usa_respaldos = false;
  // The script reports failures of single items in its answer's `errores`.
  bool errores_parciales = false;
  // Or reverted by code, run on the pool of blocking jobs.
  Resultado<void> (*revertir)(const Json& deshacer) = nullptr;
  // The files of the backups folder that the revert imports or registers,
  // checked before anything runs.
  Resultado<void> (*archivos_confiables)(const Json& deshacer, const std::filesystem::path& respaldos) = nullptr;
  // The guardian's watch keys that the entry touches.
  std::vector<std::string> (*claves_guardian)(const Json& deshacer) = nullptr;
};

// One kind of the guardian's watch keys ("ajuste", "red", "servicio",
// "energia"), registered by the module that makes those changes: how the
// guardian reads the current state of all the entries of the kind at once
// and how it puts one back, with the very scripts or services of the
// applying command. The guardian builds the argument objects and judges the
// answers; the module only runs them.
struct TipoVigilado {
  std::string_view tipo = {};
  // The bulk read; `arg` is the guardian's argument (a list of ids, an
  // object with the service names, or null).
  Resultado<Json> (*leer)(const Json& arg) = nullptr;
  // The repair of one entry (of all the kind's reverted entries together
  // when the module's apply takes a list).
  Resultado<Json> (*reparar)(const Json& arg) = nullptr;
  // Adoption from the history (tweaks only): the catalogue id of a registry
  // spec stored in an undo, and the target value for an applied value text.
  std::optional<std::string> (*id_de_spec)(const Json& spec) = nullptr;
  std::optional<Json> (*valor_objetivo)(std::string_view id, std::string_view valor) = nullptr;
};

struct Modulo {
  std::string_view nombre = {};
  std::span<const TipoDeshacer> deshacer = {};
  std::span<const TipoVigilado> vigilados = {};
  // The state of a competitive session ({"activo": bool, ...}); the guardian
  // skips its passes while one is active. Only competitive mode sets it.
  Json (*competitivo_estado)() = nullptr;
  // A desktop notice under a key, which the module may hold back (switched
  // off, or the same key shown a moment ago). Only the alerts set it.
  void (*avisar)(plataforma::Host& app, std::string_view clave, const std::string& titulo,
                 const std::string& cuerpo) = nullptr;
  // Start-up: `arrancar` of every module in the list's order, after the tray
  // and the main window; then `lanzar` of every module (tasks started on the
  // runtime without waiting for them).
  void (*arrancar)(plataforma::Host&) = nullptr;
  void (*lanzar)(plataforma::Host&) = nullptr;
  // On the program's exit event.
  void (*al_salir)() = nullptr;
};

using ListaModulos = std::span<const Modulo* const>;

// The program's list, set once at start (tests set their own).
void modulos_fijar(ListaModulos lista);
ListaModulos modulos();

// The undo kind named `tipo` in the list, or null.
const TipoDeshacer* tipo_deshacer(std::string_view tipo);

// The guardian's watch kind named `tipo` in the list, or null.
const TipoVigilado* tipo_vigilado(std::string_view tipo);

}  // namespace lumo

// The registry tweak catalogue: which registry value each of the eighteen
// single-value tweaks changes, of which kind, which request values it takes,
// and how a request value maps to the value written. Plus the two registry
// operations the guardian uses (batch read, write-and-verify).
//
// Specs and registry states are JSON objects:
//   EspecRegistro  {ruta: "HKCU:\\..." | "HKLM:\\...", nombre, tipo, valores}
//   EstadoRegistro {existe: false} | {existe: false, clave: true}
//                  | {existe: true, clave: true, valor, tipo}
//   target value   {existe: false} | {existe: true, valor, tipo}
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"
#include "ps/script.hpp"

namespace lumo {

struct EntradaCatalogo {
  std::string_view id;
  std::string_view ruta;
  std::string_view nombre;  // "" = the key's default value
  std::string_view tipo;    // "DWord" or "String"
  std::span<const std::string_view> valores;  // empty: takes a number (foreground)
};

// The eighteen tweaks in their fixed order (the order of every walk).
std::span<const EntradaCatalogo> ajustes_catalogo();

inline constexpr std::string_view TEXTO_AJUSTE_DESCONOCIDO = "Ajuste automático no reconocido.";
inline constexpr std::string_view TEXTO_NO_CONSERVADO = "Windows no conservó el valor solicitado.";

// The tweak's EspecRegistro; exact, case-sensitive id.
[[nodiscard]] Resultado<Json> ajustes_spec(std::string_view id);

// The catalogue id whose spec has a JSON-equal `ruta` and `nombre` (a missing
// member compares as null), searched in table order.
std::optional<std::string> ajustes_id_de_spec(const Json& spec);

// The target value for a request value, or nothing when it cannot be mapped.
// Does not check the tweak's `valores` (the apply does that first).
std::optional<Json> ajustes_valor_objetivo(std::string_view id, std::string_view valor);

// Reads every catalogue id of the list with one PowerShell run: {id: EstadoRegistro}
// for the ids that have a spec. No lock.
[[nodiscard]] Resultado<Json> ajustes_leer_varios(const std::vector<std::string>& ids);

// Writes a catalogue tweak's target value and reads it back, under the
// tweaks' lock. Fails with TEXTO_NO_CONSERVADO when Windows did not keep it.
[[nodiscard]] Resultado<void> ajustes_escribir_verificar(std::string_view id, const Json& objetivo);

// A stored script that uses Leer / Escribir, as PowerShell must receive it:
// the registry library, one line feed, then the script.
std::string ajustes_con_biblioteca(const ps::Script& script);

}  // namespace lumo

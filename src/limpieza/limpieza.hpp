// Cleanup of leftover files in eight fixed categories (categorias.hpp): the
// analysis, the deletion by hand with its history entry, and the automatic
// cleanup that repeats the deletion every few days while the program runs.
//
// Automatic state: limpieza.json in the roaming data directory holds
// ConfigLimpieza; in memory one process-wide value behind one lock (absent
// until limpieza_auto_arrancar), held only to copy or update it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo::limpieza {

// The size text of the history entries: whole MB below 1024 MB, else GB with
// one decimal and a point.
std::string texto_tamano(std::uint64_t bytes);

// A cleanup script as PowerShell receives it: the shared definitions
// (categories, their folders, how they are measured), then the script.
std::string con_definiciones(const ps::Script& script);

struct ConfigLimpieza {
  bool activo = false;
  std::uint64_t cadaDias = 7;
  std::vector<std::string> ids{"temp", "tempWindows", "update", "errores", "entrega"};
  std::optional<std::uint64_t> ultima;          // ms since the epoch: start of the last automatic run
  std::optional<std::uint64_t> ultimoLiberado;  // bytes
  bool operator==(const ConfigLimpieza&) const = default;
};

// Days in ms stay inside 64 bits up to here.
inline constexpr std::uint64_t DIAS_MAXIMOS = UINT64_MAX / 86'400'000;
// What the page may set.
inline constexpr std::uint64_t DIAS_MINIMOS_PAGINA = 1, DIAS_MAXIMOS_PAGINA = 90;

// `activo`, `cadaDias`, `ids` (texts) required; `ultima`, `ultimoLiberado`
// absent or null; other keys ignored. A loaded `cadaDias` keeps its value
// (0 makes every check due) but never more than DIAS_MAXIMOS.
[[nodiscard]] Resultado<ConfigLimpieza> config_desde_json(const Json& j);
JsonOrdenado config_a_json(const ConfigLimpieza& c);

// The clock of the automatic cleanup (ms since the epoch), replaceable by
// tests; answers the one it replaces (empty: the system's).
std::function<std::uint64_t()> reloj_fijar(std::function<std::uint64_t()> reloj);

// The start-up before the thread: limpieza.json (the defaults when it cannot
// be used, silently) into a present state.
void cargar();

// One check of the automatic thread: answers whether a run took place. A run
// whose script failed is not one: it records nothing and the next check
// tries again.
bool ejecutar();
// The thread's body: a check after 90 s, then every 1800 s, until `dormir`
// answers false; a check that throws is a panic and the next one runs.
void hilo(const plataforma::Dormir& dormir);

// Tests: back to the state before limpieza_auto_arrancar.
void olvidar_estado();

}  // namespace lumo::limpieza

namespace lumo {

// [{id, bytes, archivos}] for the eight categories, in their order.
[[nodiscard]] tareas::Tarea<Resultado<Json>> limpieza_analizar();
// {liberado, detalle: [{id, liberado, quedan}]}; appends "Limpiaste <tamaño>
// de archivos residuales" to the history when at least 1 MiB was freed.
[[nodiscard]] tareas::Tarea<Resultado<Json>> limpieza_borrar(std::vector<std::string> ids);

// {config, proxima, ahora}.
JsonOrdenado limpieza_auto_estado();
[[nodiscard]] Resultado<JsonOrdenado> limpieza_auto_configurar(bool activo, std::uint32_t cadaDias,
                                                               std::vector<std::string> ids);
// Loads limpieza.json (the defaults when it cannot be used), makes the state
// present and starts the thread (`dormir` empty: the real sleep).
void limpieza_auto_arrancar(plataforma::Dormir dormir = {});

}  // namespace lumo

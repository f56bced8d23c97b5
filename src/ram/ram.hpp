// Release of the standby memory (the file and program pages Windows keeps in
// case they are used again), by hand and automatically.
//
// State: ram.json in the roaming data directory holds ConfigRam; in memory
// one process-wide EstadoRam (absent until ram_auto_arrancar) holds the
// settings, the time of the last release and the count of releases since
// start. The lock is held only to copy or update it, never across a reading
// of the memory or a release.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "plataforma/memoria.hpp"
#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::ram {

struct ConfigRam {
  bool activo = false;
  std::uint64_t umbralEsperaMb = 1024;
  std::uint64_t umbralLibreMb = 1024;
  std::uint64_t topeEsperaPct = 50;  // 0: rule A off
  bool operator==(const ConfigRam&) const = default;
};

// Largest values kept: a threshold in MiB times 1048576, and a percentage
// times a hundredth of any physical memory size, stay inside 64 bits. A
// percentage above 100 never fires anyway.
inline constexpr std::uint64_t UMBRAL_MAXIMO_MB = UINT64_MAX >> 20;
inline constexpr std::uint64_t TOPE_MAXIMO_PCT = 1000;

// `activo`, `umbralEsperaMb`, `umbralLibreMb` required; `topeEsperaPct` may be
// absent (then 0); other keys ignored; numbers must be non-negative whole
// numbers. Values are clamped to the maxima above.
[[nodiscard]] Resultado<ConfigRam> config_desde_json(const Json& j);
// The four keys in their order (ram.json is written compact from this).
JsonOrdenado config_a_json(const ConfigRam& c);
// Files written before the percentage existed: 0 becomes 25 for the old
// "2048 free / 512 standby" settings and 50 for "1024 / 1024".
ConfigRam migrar(ConfigRam c);

// What the module asks of the system, replaceable by tests.
struct Sistema {
  std::function<std::optional<plataforma::ListasMemoria>()> listas = plataforma::memoria_listas;
  std::function<std::optional<plataforma::EstadoMemoria>()> estado = plataforma::memoria_estado;
  std::function<bool()> privilegio = plataforma::memoria_privilegio;
  std::function<bool()> vaciar = plataforma::memoria_vaciar_espera;
  std::function<std::uint64_t()> reloj_ms;  // monotonic; empty: the system's tick
};
// Installs `s` and answers the one it replaces.
Sistema sistema_fijar(Sistema s);

// free = (zero + free pages) x 4096; standby = the 8 standby counts x 4096.
std::uint64_t bytes_libres(const plataforma::ListasMemoria& l);
std::uint64_t bytes_espera(const plataforma::ListasMemoria& l);

// Rule A: the percentage is on and standby >= pct x (total / 100);
// rule B: standby >= umbralEsperaMb MiB and free < umbralLibreMb MiB.
bool toca_liberar(const ConfigRam& c, std::uint64_t espera, std::uint64_t libres, std::uint64_t total);

// Steps of the start-up before the thread: ram.json (the defaults when it
// cannot be used, silently), migrated, into a fresh present state.
void cargar();

// One cycle of the automatic thread: answers whether it released.
bool pasada();
// The thread's body: the privilege once, then a cycle every 5 s until
// `dormir` answers false; a cycle that throws is a panic and the next runs.
void hilo(const plataforma::Dormir& dormir);

// Tests: back to the state before ram_auto_arrancar.
void olvidar_estado();

}  // namespace lumo::ram

namespace lumo {

// {totalMb, usadaMb, esperaMb, libreMb, puede, config, limpiezas, haceSegundos}. Never fails.
JsonOrdenado ram_estado();
// {liberadosMb}, or "Windows no dejó liberar la memoria: abrí la app como administrador."
[[nodiscard]] Resultado<JsonOrdenado> ram_limpiar();
// Stores the settings in ram.json and in memory; null or a Spanish text.
[[nodiscard]] Resultado<void> ram_configurar(const Json& config);
// Loads ram.json (the defaults when it cannot be used), makes the state
// present and starts the automatic thread (`dormir` empty: the real sleep).
void ram_auto_arrancar(plataforma::Dormir dormir = {});

}  // namespace lumo

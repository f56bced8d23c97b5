// The start-up routines of the background features that this version does
// not carry yet (automatic RAM release, automatic cleanup, temperature
// alerts, overlay loop, automatic competitive mode, play hours), and the
// competitive restore tasks. Each routine loads its feature's state file
// (its defaults when missing or unreadable) and starts the feature's
// long-lived thread, which keeps the feature's schedule; a pass does nothing
// because the feature's work is not built. Nothing here reports work it did
// not do.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

namespace vecinos {

// How a background thread sleeps between passes: answers false when it must
// stop. The program sleeps on a condition variable; tests pass their own.
using Dormir = std::function<bool(std::chrono::milliseconds)>;

struct Programa {
  std::chrono::milliseconds primera;  // first pass after this
  std::chrono::milliseconds entre;    // then a pass every this
};

inline constexpr Programa RAM{std::chrono::seconds(5), std::chrono::seconds(5)};
inline constexpr Programa LIMPIEZA{std::chrono::seconds(90), std::chrono::seconds(1800)};
inline constexpr Programa ALERTAS{std::chrono::seconds(10), std::chrono::seconds(10)};
inline constexpr Programa SUPERPOSICION{std::chrono::milliseconds(50), std::chrono::milliseconds(50)};
inline constexpr Programa COMPETITIVO_AUTO{std::chrono::seconds(8), std::chrono::seconds(2)};
inline constexpr Programa HORAS{std::chrono::seconds(10), std::chrono::seconds(30)};

// The body of every such thread: sleep `primera`, then pass and sleep
// `entre`, until `dormir` answers false. What a pass throws is reported as a
// panic and the thread goes on with its next pass.
void hilo_periodico(const Programa& programa, const Dormir& dormir, const std::function<void()>& pasada);

// The sleep of the program's threads: a condition variable that detener()
// wakes for good (the threads then end).
Dormir dormir_real();
void detener();

// The feature's state file read leniently: an object's members over the
// defaults; a missing, unreadable or non-object file gives the defaults.
Json cargar_estado(std::string_view archivo, const Json& defectos);

// The record that a routine loaded (null before it ran), and the routines
// that ran, in order ("ram_auto_arrancar", ...).
Json estado_cargado(std::string_view archivo);
std::vector<std::string> arrancados();

}  // namespace vecinos

void ram_auto_arrancar(plataforma::Host& app);
void limpieza_auto_arrancar(plataforma::Host& app);
void alertas_arrancar(plataforma::Host& app);
void superposicion_arrancar(plataforma::Host& app);
void competitivo_auto_arrancar(plataforma::Host& app);
void horas_arrancar(plataforma::Host& app);

// The memory purge is not built: answers its failure text.
[[nodiscard]] Resultado<Json> ram_limpiar();

// The overlay's PresentMon and the game-server tracker never start in this
// version: there is nothing to end or clear.
void superposicion_soltar();
void servidor_detener();

// Restores what a competitive session left changed. Competitive mode is not
// built, so no session is ever recorded in memory; a session that
// competitivo.json still holds cannot be restored by this version and its
// file is left in place (logged as AVISO). Answers whether it restored.
bool competitivo_restaurar(plataforma::Host& app, bool comprobar, std::uint64_t inicio);

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app);

}  // namespace lumo

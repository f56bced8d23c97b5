// The functions that answer the guardian's commands of the command table,
// the summary they answer and the guardian's thread.
#pragma once
#include <functional>

#include "guardian/adopcion.hpp"
#include "guardian/guardian.hpp"
#include "guardian/pasada.hpp"
#include "plataforma/host.hpp"
#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo::guardian {

// The thread's body: the one-time adoption (with a pass when it added
// entries), then after 120 s and every 1800 s a pass with repair when the
// guardian is on and watches anything, until `dormir` answers false. What
// escapes a step is reported as a panic and the thread goes on.
void hilo(plataforma::Host& app, const plataforma::Dormir& dormir);

}  // namespace lumo::guardian

namespace lumo {

// The state object of `guardian_estado`, after the one-time adoption (which
// the first call may have to run, pass included).
Json guardian_resumen(plataforma::Host& app);

// Command `guardian_estado`: the summary, built on the pool of blocking jobs.
[[nodiscard]] tareas::Tarea<Resultado<Json>> guardian_estado(plataforma::Host& app);
// Command `guardian_revisar` {reparar}: one pass on the pool of blocking jobs.
[[nodiscard]] tareas::Tarea<Resultado<Json>> guardian_revisar_tarea(plataforma::Host& app, bool reparar);
// Command `guardian_configurar` {activo}: switches the thread's passes (and
// the pass after an adoption) on or off. Wakes nothing.
void guardian_configurar(bool activo);

// Starts the guardian thread, detached, and returns at once.
void guardian_arrancar(plataforma::Host& app);

}  // namespace lumo

// One switch over hibernation, fast start-up and the Sleep item of the power
// menu (tweak `sleep`), with its own history entry and an automatic
// roll-back when the change fails half-way.
#pragma once
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_SUSPENSION_DESCRIPCION = "Hibernación, Inicio rápido y menú Suspender: ";

// The five values the switch touches, as {ruta, nombre} specs in their fixed
// order: HibernateEnabled, HiberFileType, HiberFileSizePercent,
// HiberbootEnabled, ShowSleepOption.
Json ajustes_suspension_specs();

// The hibernation state query: {existe: true, valor: 0|1|2, habilitada, tipo,
// porcentaje, items: [{spec, previo}]}. Blocking; one PowerShell run.
[[nodiscard]] Resultado<Json> ajustes_suspension_estado();

// Applies "0" or "1" (the apply has checked administrator rights and holds
// the tweaks' lock): state query, history entry, change, roll-back on failure.
[[nodiscard]] Resultado<void> ajustes_suspension(std::string_view valor);

// Whether undo data's `energia_previo` is a state this program produced: an
// object whose `items` are the five specs above, in order, each with an
// EstadoRegistro.
bool ajustes_suspension_es_previo(const Json& previo);

// The revert: puts a state taken by the query back (hibernation on or off
// with its type and size, then the five values), and verifies it.
// Refuses a `previo` that ajustes_suspension_es_previo rejects.
[[nodiscard]] Resultado<void> ajustes_suspension_restaurar(const Json& previo);

}  // namespace lumo

// Bindings: each command of the table is bound to a hand-written function that
// reads its keys with the argument reader and calls the owning module.
// Synchronous and table commands get an FnSync, task commands an FnTarea.
#pragma once
#include <span>
#include <string_view>

#include "comandos/argumentos.hpp"
#include "plataforma/host.hpp"
#include "plataforma/tareas.hpp"

namespace lumo::comandos {

using FnSync = Resultado<Json> (*)(plataforma::Host&, const Argumentos&);
using FnTarea = tareas::Tarea<Resultado<Json>> (*)(plataforma::Host&, Argumentos);

struct Enlace {
  std::string_view nombre;
  FnSync sync = nullptr;
  FnTarea tarea = nullptr;
};

// In the table's order; the table and the bindings are checked against each
// other at compile time (enlaces.cpp).
std::span<const Enlace> enlaces();

inline constexpr std::string_view NO_DISPONIBLE =
    "Esta función todavía no está disponible en esta versión.";

// For commands whose module is not part of this build yet.
Resultado<Json> no_disponible(plataforma::Host&, const Argumentos&);
tareas::Tarea<Resultado<Json>> no_disponible_tarea(plataforma::Host&, Argumentos);

// A command's result as the JSON the page gets; nothing answers null.
inline Resultado<Json> a_json(Resultado<void> r) {
  if (!r) return fallo(std::move(r.error()));
  return Json(nullptr);
}
template <class T>
Resultado<Json> a_json(Resultado<T> r) {
  if (!r) return fallo(std::move(r.error()));
  return Json(std::move(*r));
}

// Reads a key or returns its failure from the enclosing binding.
#define LUMO_LEER(var, expr)                       \
  auto var##_r = (expr);                           \
  if (!var##_r) return fallo(std::move(var##_r.error())); \
  auto var = std::move(*var##_r)
#define LUMO_LEER_CO(var, expr)                    \
  auto var##_r = (expr);                           \
  if (!var##_r) co_return fallo(std::move(var##_r.error())); \
  auto var = std::move(*var##_r)

// ---- bodies of this table (cuerpos.cpp)
Resultado<Json> e_pc_arranque(plataforma::Host&, const Argumentos&);
Resultado<Json> e_soltar_medidores(plataforma::Host&, const Argumentos&);
Resultado<Json> e_conexion_parar(plataforma::Host&, const Argumentos&);

// ---- application core (enlaces_app.cpp)
tareas::Tarea<Resultado<Json>> e_inicio_windows_estado(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_inicio_windows_configurar(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_es_admin(plataforma::Host&, Argumentos);
Resultado<Json> e_pc_reiniciar(plataforma::Host&, const Argumentos&);
Resultado<Json> e_abrir_restaurar_sistema(plataforma::Host&, const Argumentos&);
Resultado<Json> e_steam_cuenta(plataforma::Host&, const Argumentos&);
Resultado<Json> e_competitivo_avisar_reporte(plataforma::Host&, const Argumentos&);

// ---- configuration, log and history (enlaces_nucleo.cpp)
Resultado<Json> e_config_leer(plataforma::Host&, const Argumentos&);
Resultado<Json> e_config_guardar(plataforma::Host&, const Argumentos&);
Resultado<Json> e_historial_listar(plataforma::Host&, const Argumentos&);
Resultado<Json> e_registro_anotar(plataforma::Host&, const Argumentos&);
Resultado<Json> e_registro_abrir_carpeta(plataforma::Host&, const Argumentos&);

// ---- tweaks, guardian and undo (enlaces_ajustes.cpp)
tareas::Tarea<Resultado<Json>> e_ajustes_abrir(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_ajustes_aplicar(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_ajustes_audio_listar(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_ajustes_estado(plataforma::Host&, Argumentos);
tareas::Tarea<Resultado<Json>> e_ajustes_juego_estado(plataforma::Host&, Argumentos);
Resultado<Json> e_ajustes_timer(plataforma::Host&, const Argumentos&);
tareas::Tarea<Resultado<Json>> e_guardian_estado(plataforma::Host&, Argumentos);
Resultado<Json> e_guardian_olvidar(plataforma::Host&, const Argumentos&);
tareas::Tarea<Resultado<Json>> e_historial_deshacer(plataforma::Host&, Argumentos);

}  // namespace lumo::comandos

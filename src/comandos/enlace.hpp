// What the generated bindings (enlaces.cpp, from comandos.json) are made of:
// the binding record, the answer of commands not built yet, and the one place
// that turns whatever a command function returns into the page's JSON.
#pragma once
#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "comandos/argumentos.hpp"
#include "comandos/tabla.hpp"
#include "plataforma/host.hpp"
#include "plataforma/tareas.hpp"

namespace lumo::comandos {

using FnSync = Resultado<Json> (*)(plataforma::Host&, const Argumentos&);
using FnTarea = tareas::Tarea<Resultado<Json>> (*)(plataforma::Host&, Argumentos);

// Synchronous and table commands get an FnSync, the task kinds an FnTarea.
struct Enlace {
  std::string_view nombre;
  FnSync sync = nullptr;
  FnTarea tarea = nullptr;
};

// In the table's order.
std::span<const Enlace> enlaces();

inline constexpr std::string_view NO_DISPONIBLE = "Esta función todavía no está disponible en esta versión.";

// For commands whose module is not part of this build yet (module null).
inline Resultado<Json> no_disponible(plataforma::Host&, const Argumentos&) {
  return fallo(std::string(NO_DISPONIBLE));
}
inline tareas::Tarea<Resultado<Json>> no_disponible_tarea(plataforma::Host&, Argumentos) {
  co_return fallo(std::string(NO_DISPONIBLE));
}

// The bindings cover exactly the table's names, in its order, and each one
// runs the way its kind says: synchronous and table commands on the calling
// thread, the two task kinds on the runtime.
template <std::size_t N, std::size_t M>
constexpr bool cubre_la_tabla(const Enlace (&enlaces)[N], const Entrada (&tabla)[M]) {
  if (N != M) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const auto& e = enlaces[i];
    const auto& t = tabla[i];
    if (e.nombre != t.nombre) return false;
    const bool en_hilo = t.clase == Clase::sync || t.clase == Clase::tabla;
    if (en_hilo != (e.sync != nullptr) || en_hilo == (e.tarea != nullptr)) return false;
    // A command without a module answers NO_DISPONIBLE and nothing else does.
    const bool sin_modulo = e.sync == no_disponible || e.tarea == no_disponible_tarea;
    if (sin_modulo != t.modulo.empty()) return false;
  }
  return true;
}

// ---- results as the page's JSON: a failure stays the failure text, void and
// Resultado<void> answer null, an empty optional answers null, any other value
// goes through its to_json (records, lists, ordered JSON, numbers, texts).
inline Resultado<Json> a_json(Resultado<void> r) {
  if (!r) return fallo(std::move(r.error()));
  return Json(nullptr);
}
template <class T>
Resultado<Json> a_json(T v);
template <class T>
Resultado<Json> a_json(std::optional<T> v);
template <class T>
Resultado<Json> a_json(Resultado<T> r) {
  if (!r) return fallo(std::move(r.error()));
  return a_json(std::move(*r));
}
template <class T>
Resultado<Json> a_json(std::optional<T> v) {
  if (!v) return Json(nullptr);
  return a_json(std::move(*v));
}
template <class T>
Resultado<Json> a_json(T v) {
  return Json(std::move(v));
}

// The call of a synchronous binding, which may return void.
template <class F>
Resultado<Json> responder(F&& llamada) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    llamada();
    return Json(nullptr);
  } else {
    return a_json(llamada());
  }
}

// The task of a task binding, awaited and turned into the answer.
template <class T>
tareas::Tarea<Resultado<Json>> responder_tarea(tareas::Tarea<T> tarea) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(tarea);
    co_return Json(nullptr);
  } else {
    co_return a_json(co_await std::move(tarea));
  }
}

}  // namespace lumo::comandos

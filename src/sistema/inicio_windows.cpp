/*
 * Each operation on the logon entry runs a script through ps_ejecutar_async and hands its answer
 * or failure back. The start-up check chains the other two: it reads the entry, compares the
 * program path in it with the running program's, and registers again only when they differ.
 */
#include "sistema/inicio_windows.hpp"

#include <algorithm>

#include "sistema/scripts.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

namespace lumo {

tareas::Tarea<Resultado<Json>> inicio_windows_leer() {
  auto r = co_await ps_ejecutar_async(scripts::sistema::inicio_windows_leer);
  co_return r;
}

tareas::Tarea<Resultado<Json>> inicio_windows_registrar(bool activo, bool minimizada) {
  auto exe = plataforma::programa_propio();
  if (!exe) co_return fallo(std::move(exe.error()));
  Json arg = {
      {"activo", activo},
      {"exe", plataforma::ruta_a_texto(*exe)},
      {"argumentos", minimizada ? "--minimizada" : ""},
  };
  auto r = co_await ps_ejecutar_async(scripts::sistema::inicio_windows_registrar, std::move(arg));
  co_return r;
}

bool rutas_iguales_ascii(std::string_view a, std::string_view b) { return plataforma::ascii_iguales(a, b); }

tareas::Tarea<void> inicio_windows_verificar(plataforma::Host&) {
  auto estado = co_await inicio_windows_leer();
  if (!estado) co_return;
  auto exe = plataforma::programa_propio();
  if (!exe) co_return;
  const Json& e = *estado;
  if (!e.is_object()) co_return;
  auto activo = e.find("activo");
  // A missing or non-boolean activo counts as no entry, so an odd answer never creates a task.
  if (activo == e.end() || !activo->is_boolean() || !activo->get<bool>()) co_return;
  std::string registrado;
  if (auto x = e.find("exe"); x != e.end() && x->is_string()) registrado = x->get<std::string>();
  if (rutas_iguales_ascii(registrado, plataforma::ruta_a_texto(*exe))) co_return;
  // Registering replaces the whole entry, so the minimised start must be carried over from the old
  // one; anything but true means a normal start.
  auto m = e.find("minimizada");
  const bool minimizada = m != e.end() && m->is_boolean() && m->get<bool>();
  (void)co_await inicio_windows_registrar(true, minimizada);
}

}  // namespace lumo

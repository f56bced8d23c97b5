// Bindings of the application core's commands: start with Windows and the
// small system commands.
#include "sistema/inicio_windows.hpp"
#include "sistema/sistema.hpp"
#include "sistema/varios.hpp"
#include "comandos/enlaces.hpp"

namespace lumo::comandos {

// No a_json is needed where the awaited result already converts to the binding's answer type.
tareas::Tarea<Resultado<Json>> e_inicio_windows_estado(plataforma::Host&, Argumentos) {
  co_return co_await inicio_windows_leer();
}

tareas::Tarea<Resultado<Json>> e_inicio_windows_configurar(plataforma::Host&, Argumentos a) {
  // Both flags are required: if either read fails, the registration is left untouched.
  LUMO_LEER_CO(activo, a.leer<bool>("activo"));
  LUMO_LEER_CO(minimizada, a.leer<bool>("minimizada"));
  co_return co_await inicio_windows_registrar(activo, minimizada);
}

tareas::Tarea<Resultado<Json>> e_es_admin(plataforma::Host&, Argumentos) {
  // a_json passes a failure on as its text and wraps a value as JSON.
  co_return a_json(co_await es_admin());
}

Resultado<Json> e_pc_reiniciar(plataforma::Host&, const Argumentos&) { return a_json(pc_reiniciar()); }

Resultado<Json> e_abrir_restaurar_sistema(plataforma::Host&, const Argumentos&) {
  return a_json(abrir_restaurar_sistema());
}

Resultado<Json> e_steam_cuenta(plataforma::Host&, const Argumentos&) {
  auto id = steam_cuenta();
  // No account is a normal answer, null, and not a failure.
  return id ? Json(*id) : Json(nullptr);
}

// The three keys are read before the notice is raised, so a bad one means no notice at all. This
// binding passes the host on, since the notice needs it.
Resultado<Json> e_competitivo_avisar_reporte(plataforma::Host& app, const Argumentos& a) {
  LUMO_LEER(abrir, a.leer<bool>("abrir"));
  LUMO_LEER(titulo, a.leer<std::string>("titulo"));
  LUMO_LEER(texto, a.leer<std::string>("texto"));
  competitivo_avisar_reporte(app, abrir, titulo, texto);
  return Json(nullptr);
}

Resultado<Json> e_pc_arranque(plataforma::Host&, const Argumentos&) { return Json(pc_arranque()); }

Resultado<Json> e_soltar_medidores(plataforma::Host&, const Argumentos&) {
  // Has no result to report, so the page gets null as the sign that the call finished.
  soltar_medidores();
  return Json(nullptr);
}

Resultado<Json> e_conexion_parar(plataforma::Host&, const Argumentos&) {
  conexion_parar();
  return Json(nullptr);
}

}  // namespace lumo::comandos

// The Task Scheduler of the simulated Windows, for the start-with-Windows
// scripts. Area "tareas": { "\\<name>": task } with the parts the real
// registration sets: actions (Execute, Arguments), the logon trigger and its
// delay, the principal and the settings. "tareas_bloqueadas": true stands for
// a user without the rights to register at the highest run level: the
// scheduler refuses, and the task that was there stays.
#include <string>

#include "plataforma/linux/simulador/simulador.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

constexpr const char* NOMBRE = "Ombrevale Lumo";
constexpr const char* ACCESO_DENEGADO = "Acceso denegado.";

// An entry of the wrong type is replaced by an empty object, so callers can iterate and insert by
// key without a type error. The replacement happens in the loaded state only; it reaches the file
// only if a handler sets `cambiado`.
Json& tareas(Json& estado) {
  Json& t = simulado::area(estado, "tareas", Json::object());
  if (!t.is_object()) t = Json::object();
  return t;
}

// Task names are case-insensitive in the scheduler.
Json::iterator buscar(Json& t, const std::string& clave) {
  // A linear scan, because the JSON object's own lookup is case-sensitive: a task stored as
  // "\\OMBREVALE LUMO" must be found too.
  for (auto it = t.begin(); it != t.end(); ++it)
    if (plataforma::ascii_minusculas(it.key()) == plataforma::ascii_minusculas(clave)) return it;
  return t.end();
}

// Only a literal boolean true blocks; a missing member or the string "true" leaves registration
// open.
bool bloqueadas(const Json& estado) {
  auto it = estado.find("tareas_bloqueadas");
  return it != estado.end() && it->is_boolean() && it->get<bool>();
}

std::string identidad(const Json& estado) {
  auto it = estado.find("identidad");
  return it != estado.end() && it->is_string() ? it->get<std::string>() : "OMBREVALE-PC\\jugador";
}

// PowerShell's truthiness for the members of $arg the script tests.
bool verdadero(const Json& v) {
  // False, the empty string, 0 and null count as false. An absent member arrives here as null from
  // miembro, so it counts as false too.
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) return !v.get<std::string>().empty();
  if (v.is_number()) return v.get<double>() != 0;
  return !v.is_null();
}

// Inside this unnamed namespace it hides the header's function of the same name. It returns a
// copy, so callers may keep the result.
Json miembro(const Json& arg, const char* k) {
  if (!arg.is_object()) return nullptr;
  auto it = arg.find(k);
  return it == arg.end() ? Json(nullptr) : *it;
}

Registro leer{"sistema/inicio_windows_leer", [](Entorno& e) -> Json {
                Json& t = tareas(e.estado);
                auto it = buscar(t, std::string("\\") + NOMBRE);
                if (it == t.end()) return {{"activo", false}, {"minimizada", false}, {"exe", ""}};
                bool minimizada = false;
                std::string exe;
                // On a task without this member, operator[] adds a null to the loaded state, which
                // the is_array test then turns away.
                const Json& acciones = (*it)["acciones"];
                if (acciones.is_array()) {
                  for (const auto& a : acciones) {
                    auto arg = a.find("Arguments");
                    // The flag is looked for as a substring in every action, while the path below
                    // comes from the first action only. The null that registrar stores when there
                    // are no arguments fails the is_string test.
                    if (arg != a.end() && arg->is_string() &&
                        arg->get<std::string>().find("--minimizada") != std::string::npos)
                      minimizada = true;
                  }
                  if (!acciones.empty() && acciones[0].contains("Execute") && acciones[0]["Execute"].is_string())
                    exe = acciones[0]["Execute"].get<std::string>();
                }
                return {{"activo", true}, {"minimizada", minimizada}, {"exe", exe}};
              }};

Registro registrar{"sistema/inicio_windows_registrar", [](Entorno& e) -> Json {
                     Json& t = tareas(e.estado);
                     const std::string clave = std::string("\\") + NOMBRE;
                     auto it = buscar(t, clave);
                     // A missing $arg or "activo" reads as null, so it takes the removal branch.
                     if (verdadero(miembro(e.arg, "activo"))) {
                       Json exe = miembro(e.arg, "exe");
                       // Checked before the block, so an empty path gives the parameter error even
                       // on a blocked machine. Both throws come before any change, which keeps the
                       // old task in place.
                       if (!exe.is_string() || exe.get<std::string>().empty())
                         throw Error("No se puede validar el argumento del parámetro 'Execute'. El argumento es nulo o está vacío.");
                       if (bloqueadas(e.estado)) throw Error(ACCESO_DENEGADO);
                       const std::string usuario = identidad(e.estado);
                       Json accion = {{"Execute", exe}, {"Arguments", nullptr}};
                       if (Json a = miembro(e.arg, "argumentos"); verdadero(a)) accion["Arguments"] = a;
                       Json tarea = {
                           {"ruta", "\\"},
                           {"nombre", NOMBRE},
                           {"descripcion", "Abre Ombrevale Lumo al iniciar sesión"},
                           {"acciones", Json::array({accion})},
                           {"disparadores", Json::array({{{"tipo", "AtLogOn"}, {"usuario", usuario}, {"Delay", "PT10S"}}})},
                           {"principal", {{"UserId", usuario}, {"LogonType", "Interactive"}, {"RunLevel", "Highest"}}},
                           {"ajustes",
                            {{"AllowStartIfOnBatteries", true},
                             {"DontStopIfGoingOnBatteries", true},
                             {"ExecutionTimeLimit", "PT0S"}}},
                       };
                       // -Force: the new definition takes the old one's place.
                       if (it != t.end()) t.erase(it);
                       // `it` is no longer valid after the erase, so the task goes in by key.
                       // Without that erase, a task stored in another case would stay beside this
                       // one.
                       t[clave] = std::move(tarea);
                       e.cambiado = true;
                     } else if (it != t.end()) {
                       // Removal needs the same rights as registration. With no task stored,
                       // neither branch runs: the answer is still ok and nothing is saved.
                       if (bloqueadas(e.estado)) throw Error(ACCESO_DENEGADO);
                       t.erase(it);
                       e.cambiado = true;
                     }
                     return {{"ok", true}};
                   }};

}  // namespace
}  // namespace lumo::sim

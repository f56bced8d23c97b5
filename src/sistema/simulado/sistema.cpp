// The Task Scheduler of the simulated Windows, for the start-with-Windows
// scripts. The task ("\\Ombrevale Lumo" in the area "tareas") holds the parts
// the real registration sets: actions (Execute, Arguments), the logon trigger
// and its delay, the principal and the settings. "tareas_bloqueadas": true
// stands for a user without the rights to register at the highest run level:
// the scheduler refuses, and the task that was there stays.
#include <string>

#include "plataforma/linux/simulado/simulado.hpp"
#include "sistema/scripts.hpp"

namespace lumo::sim {
namespace {

constexpr const char* NOMBRE = "Ombrevale Lumo";
constexpr const char* ACCESO_DENEGADO = "Acceso denegado.";

bool bloqueadas(const Json& estado) { return miembro(estado, "tareas_bloqueadas") == true; }

std::string identidad(const Json& estado) {
  const Json& i = miembro(estado, "identidad");
  return i.is_string() ? i.get<std::string>() : "OMBREVALE-PC\\jugador";
}

Json leer(Entorno& e) {
  Json& t = tareas(e.estado);
  auto it = buscar_sin_mayus(t, std::string("\\") + NOMBRE);
  if (it == t.end()) return {{"activo", false}, {"minimizada", false}, {"exe", ""}};
  bool minimizada = false;
  std::string exe;
  const Json& acciones = miembro(*it, "acciones");
  if (acciones.is_array()) {
    for (const auto& a : acciones)
      if (ps_texto(miembro(a, "Arguments")).find("--minimizada") != std::string::npos) minimizada = true;
    if (!acciones.empty() && miembro(acciones[0], "Execute").is_string()) exe = acciones[0]["Execute"].get<std::string>();
  }
  return {{"activo", true}, {"minimizada", minimizada}, {"exe", exe}};
}

Json registrar(Entorno& e) {
  Json& t = tareas(e.estado);
  const std::string clave = std::string("\\") + NOMBRE;
  auto it = buscar_sin_mayus(t, clave);
  if (ps_verdadero(miembro(e.arg, "activo"))) {
    const Json& exe = miembro(e.arg, "exe");
    if (!exe.is_string() || exe.get<std::string>().empty())
      throw Error("No se puede validar el argumento del parámetro 'Execute'. El argumento es nulo o está vacío.");
    if (bloqueadas(e.estado)) throw Error(ACCESO_DENEGADO);
    const std::string usuario = identidad(e.estado);
    Json accion = {{"Execute", exe}, {"Arguments", nullptr}};
    if (const Json& a = miembro(e.arg, "argumentos"); ps_verdadero(a)) accion["Arguments"] = a;
    Json tarea = {
        {"ruta", "\\"},
        {"nombre", NOMBRE},
        {"descripcion", "Abre Ombrevale Lumo al iniciar sesión"},
        {"acciones", Json::array({accion})},
        {"disparadores", Json::array({{{"tipo", "AtLogOn"}, {"usuario", usuario}, {"Delay", "PT10S"}}})},
        {"principal", {{"UserId", usuario}, {"LogonType", "Interactive"}, {"RunLevel", "Highest"}}},
        {"ajustes",
         {{"AllowStartIfOnBatteries", true}, {"DontStopIfGoingOnBatteries", true}, {"ExecutionTimeLimit", "PT0S"}}},
    };
    // -Force: the new definition takes the old one's place.
    if (it != t.end()) t.erase(it);
    t[clave] = std::move(tarea);
    e.cambiado = true;
  } else if (it != t.end()) {
    if (bloqueadas(e.estado)) throw Error(ACCESO_DENEGADO);
    t.erase(it);
    e.cambiado = true;
  }
  return {{"ok", true}};
}

}  // namespace

void registrar_sistema_informacion(Tabla& t);

void registrar_sistema(Tabla& t) {
  registrar_sistema_informacion(t);
  t.agregar(scripts::sistema::inicio_windows_leer.nombre, leer);
  t.agregar(scripts::sistema::inicio_windows_registrar.nombre, registrar);
}

}  // namespace lumo::sim

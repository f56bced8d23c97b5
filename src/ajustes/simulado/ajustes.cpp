// Simulated Windows for the tweak scripts: the catalogue reads and writes,
// the desktop menu and single-value writes, the two services SysMain and
// WSearch (their running state in "servicios", their start type in the
// registry like on Windows) and memory compression, all through the registry
// library's simulation (ps/simulado/registro.hpp).
//
// Areas of the state used here besides the shared ones (maquina.hpp):
//   "memoria":   {"compresion": bool}
//   "ajustes":   {"sembrado": true} once the usual tweak values were seeded
//
// Every handler here reports to the test aids (sim::observar).
#include <algorithm>
#include <cstdint>
#include <string>

#include "ajustes/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "ps/simulado/registro.hpp"

namespace lumo::sim {
namespace {

// ---- the usual machine ---------------------------------------------------------

void sembrar(Json& estado) {
  // The mark makes the seeding happen once per state, so a value that a script deletes later is
  // not brought back by the next script. Values already present when the seeding runs are kept,
  // which lets a prepared state differ from the usual machine.
  if (estado.contains("ajustes")) return;
  estado["ajustes"] = {{"sembrado", true}};
  auto clave = [&](const char* c) { simulado::reg_crear_clave(estado, c); };
  auto valor = [&](const char* c, const char* n, const char* tipo, Json v) {
    if (!simulado::reg_valor(estado, c, n)) simulado::reg_poner(estado, c, n, tipo, std::move(v));
  };
  // Creates the key without a value, so a tweak stored under it starts out as not existing.
  clave("HKCU\\Control Panel\\Mouse");
  clave("HKCU\\Software\\Microsoft\\CTF");
  clave("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Power");
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode", "DWord", 2);
  clave("HKCU\\Software\\Microsoft\\GameBar");
  clave("HKLM\\SOFTWARE\\Microsoft\\Windows\\Dwm");
  valor("HKLM\\SOFTWARE\\Microsoft\\FTH", "Enabled", "DWord", 1);
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", "DWord", 2);
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
        "DisablePagingExecutive", "DWord", 0);
  valor("HKCU\\Control Panel\\Desktop", "MenuShowDelay", "String", "400");
  clave("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled", "DWord", 0);
  // "System managed, updates on": 0x80000002, read back as a negative Int32.
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsDisableLastAccessUpdate", "DWord",
        -2147483646);
  clave("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Schedule\\Maintenance");
  valor("HKLM\\SYSTEM\\CurrentControlSet\\Control\\CrashControl", "AutoReboot", "DWord", 1);
}

// The services area, with SysMain and WSearch running and started
// automatically on a machine that has none yet.
Json& servicios_usuales(Json& estado) {
  // A state that already has the area gets no registry values from here. Otherwise a Start value
  // already in the registry is kept, and WSearch gets its delayed start together with a new Start.
  if (!estado.contains("servicios")) {
    estado["servicios"] = {{"SysMain", {{"corriendo", true}}}, {"WSearch", {{"corriendo", true}}}};
    const std::string base = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
    if (!simulado::reg_valor(estado, base + "SysMain", "Start"))
      simulado::reg_poner(estado, base + "SysMain", "Start", "DWord", 2);
    if (!simulado::reg_valor(estado, base + "WSearch", "Start")) {
      simulado::reg_poner(estado, base + "WSearch", "Start", "DWord", 2);
      simulado::reg_poner(estado, base + "WSearch", "DelayedAutoStart", "DWord", 1);
    }
  }
  return servicios(estado);
}

// Replaces an area that is not an object or lacks the flag with compression on, so the caller can
// index "compresion" directly.
Json& memoria(Json& estado) {
  Json& m = simulado::area(estado, "memoria", {{"compresion", true}});
  if (!m.is_object() || !m.contains("compresion")) m = {{"compresion", true}};
  return m;
}

// ---- handlers ---------------------------------------------------------------

Json ok(Entorno& e) {
  // Handlers call this as their last step, so one whose check throws does not set the changed flag
  // here.
  e.cambiado = true;
  return {{"ok", true}};
}

// Escribir $arg.spec $v; $r = Leer $arg.spec; then the script's own check.
Json escribir_y_leer(Entorno& e, const Json& objetivo) {
  // The reading comes from the simulated registry and not from the request, so the checks of the
  // callers see what was really kept.
  registro_escribir(e.estado, miembro(e.arg, "spec"), objetivo);
  return registro_leer(e.estado, miembro(e.arg, "spec"));
}

Json leer(Entorno& e) { return registro_leer(e.estado, e.arg); }

// Answers with one object keyed by id, the shape that the state reader extends with its other
// answers. When an id appears twice the later reading replaces the earlier one, and an items
// member that is no list gives an empty object.
Json leer_varios(Entorno& e) {
  Json r = Json::object();
  const Json& items = miembro(e.arg, "items");
  if (items.is_array())
    for (const Json& i : items) r[ps_texto(miembro(i, "id"))] = registro_leer(e.estado, miembro(i, "spec"));
  return r;
}

// The catalogue rule: existence must match, and the data compared as text.
Json escribir_verificar(Entorno& e) {
  // When the request and the reading agree that the value is absent, the data is not compared, so
  // a deletion passes on existence alone.
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  bool existe = real["existe"].get<bool>();
  if (existe != ps_verdadero(miembro(v, "existe")) ||
      (existe && ps_distinto(ps_texto(real["valor"]), ps_texto(miembro(v, "valor")))))
    throw Error("Windows no conservó el valor solicitado.");
  return ok(e);
}

// Compares the data alone, as it stands: existence is not checked separately and nothing is turned
// into text first.
Json preferencia_escribir(Entorno& e) {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  if (ps_distinto(miembro(real, "valor"), miembro(v, "valor"))) throw Error("Windows no conservó la preferencia gráfica.");
  return ok(e);
}

// Stands between the two rules above: existence must agree, and the data of an existing value is
// compared without turning it into text. The caller passes the message to raise when they differ.
Json escribir_verificar_exacto(Entorno& e, const char* texto) {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  bool existe = real["existe"].get<bool>();
  if (existe != ps_verdadero(miembro(v, "existe")) || (existe && ps_distinto(real["valor"], miembro(v, "valor"))))
    throw Error(texto);
  return ok(e);
}

Json preferencia_restaurar(Entorno& e) {
  return escribir_verificar_exacto(e, "No se pudo verificar la restauración gráfica.");
}

Json juego_escribir(Entorno& e) { return escribir_verificar_exacto(e, "No se pudo verificar la configuración del juego."); }

// The value must exist after the write and match as a 32-bit number, so a request that leaves it
// absent ends in the error.
Json efectos_escribir(Entorno& e) {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  if (!real["existe"].get<bool>() || ps_int32(miembro(real, "valor")) != ps_int32(miembro(v, "valor")))
    throw Error("No se pudo verificar el estado de efectos de audio.");
  return ok(e);
}

// Writes the earlier reading back and reports success without reading the value again.
Json deshacer_valor(Entorno& e) {
  registro_escribir(e.estado, miembro(e.arg, "spec"), miembro(e.arg, "previo"));
  return ok(e);
}

// Each item pairs a spec with its reading before the change, which is the form that
// escritorio_deshacer takes back as its argument.
Json escritorio_leer(Entorno& e) {
  Json lista = Json::array();
  for (const Json& s : ps_lista(e.arg)) lista.push_back({{"spec", s}, {"previo", registro_leer(e.estado, s)}});
  return lista;
}

Json escritorio_escribir(Entorno& e) {
  Json a = ps_lista(miembro(e.arg, "specs"));
  // A valor of "1" adds the values in list order and anything else removes them in reverse. With
  // the four menu specs, removal starts at the last command subkey and ends at the first entry, so
  // a command goes before its entry.
  const bool poner = !ps_distinto(miembro(e.arg, "valor"), "1");
  if (!poner) std::reverse(a.begin(), a.end());
  for (const Json& s : a)
    registro_escribir(e.estado, s, {{"existe", poner}, {"valor", miembro(s, "valor")}, {"tipo", miembro(s, "tipo")}});
  return ok(e);
}

// Restores in the reverse of the order in which the values were read, so what was added last is
// put back first.
Json escritorio_deshacer(Entorno& e) {
  Json a = ps_lista(e.arg);
  std::reverse(a.begin(), a.end());
  for (const Json& i : a) registro_escribir(e.estado, miembro(i, "spec"), miembro(i, "previo"));
  return ok(e);
}

// One handler for both uses: with consultar it returns the state of the service, otherwise it
// applies the state in the argument. The query's start, corriendo and delayed have the names that
// a change expects in estado, so an earlier answer can be passed back to restore a service.
Json servicio(Entorno& e) {
  const std::string n = ps_texto(miembro(e.arg, "nombre"));
  if (n != "SysMain" && n != "WSearch") throw Error("Servicio no permitido.");
  const std::string ruta = "HKLM:\\SYSTEM\\CurrentControlSet\\Services\\" + n;
  Json& lista = servicios_usuales(e.estado);
  if (!lista.contains(n) || !lista[n].is_object()) throw Error("Cannot find any service with service name '" + n + "'.");
  Json& svc = lista[n];
  const Json demorado = {{"ruta", ruta}, {"nombre", "DelayedAutoStart"}};
  // Reads the registry again at each call, because the start type lives there and may differ after
  // a write or after the policies have run.
  auto start_actual = [&]() -> std::int32_t {
    const Json* s = simulado::reg_valor(e.estado, ruta, "Start");
    if (!s) throw Error("Property Start does not exist at path " + ruta + ".");
    return ps_int32(miembro(*s, "valor"));
  };
  if (ps_verdadero(miembro(e.arg, "consultar"))) {
    std::int32_t start = start_actual();
    // valor depends on the start type and not on whether the service runs: a stopped service with
    // start 3 gives 1, and start 4 gives 0.
    return {{"existe", true},
            {"valor", start != 4 ? 1 : 0},
            {"start", start},
            {"corriendo", svc.value("corriendo", false)},
            {"delayed", registro_leer(e.estado, demorado)}};
  }
  const Json& estado = miembro(e.arg, "estado");
  // The range and the administrator check both come before the first write, so a refused request
  // leaves the service as it was. A start outside 2 to 4 is reported even without administrator
  // rights.
  std::int32_t start = ps_int32(miembro(estado, "start"));
  if (start < 2 || start > 4) throw Error("Modo de inicio no permitido.");
  const bool correr = ps_verdadero(miembro(estado, "corriendo"));
  if (!es_admin(e.estado))
    throw Error("Service '" + n + " (" + n + ")' cannot be configured due to the following error: Access is denied");
  // Stopping comes before the start type is written and starting comes after it, since the start
  // is judged by the new type. Asking for start 4 with corriendo true therefore stores 4 and then
  // fails at the start.
  if (!correr) svc["corriendo"] = false;
  simulado::reg_poner(e.estado, ruta, "Start", "DWord", start);
  registro_escribir(e.estado, demorado, miembro(estado, "delayed"));
  if (correr) {
    if (start_actual() == 4)
      throw Error("Service '" + n + " (" + n + ")' cannot be started due to the following error: Cannot start service " +
                  n + " on computer '.'.");
    svc["corriendo"] = true;
  }
  // The policies run between the writes and the check, so a start type or running flag that they
  // change is reported as not kept.
  aplicar_politicas(e.estado);
  if (start_actual() != start || svc.value("corriendo", false) != correr)
    throw Error("Windows no conservó el estado del servicio.");
  return ok(e);
}

// A query needs no administrator rights, a change does. A valor whose text is "1" turns
// compression on, and any other turns it off.
Json compresion(Entorno& e) {
  Json& m = memoria(e.estado);
  if (ps_verdadero(miembro(e.arg, "consultar"))) return {{"existe", true}, {"valor", m["compresion"].get<bool>() ? 1 : 0}};
  if (!es_admin(e.estado)) throw Error("Access denied");
  m["compresion"] = !ps_distinto(ps_texto(miembro(e.arg, "valor")), "1");
  return ok(e);
}

// ---- graphics preferences, game layers and settings pages ----------------------

// [int](Get-ItemProperty ...).CurrentBuildNumber
Json grafico_build(Entorno& e) {
  // A missing key is an error, but a missing value gives build 0. The build reader accepts 0 as a
  // number, and being below both minimum builds it leads to the "not available" text and not to
  // the "could not be read" one.
  const std::string clave = "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  if (!simulado::reg_existe(e.estado, clave)) throw Error("Cannot find path '" + clave + "' because it does not exist.");
  const Json* v = simulado::reg_valor(e.estado, clave, "CurrentBuildNumber");
  if (!v) return {{"build", 0}};  // [int]$null
  return {{"build", ps_int32(miembro(*v, "valor"))}};
}

Json capas_estado(Entorno& e) {
  const Json spec = {{"ruta", miembro(e.arg, "ruta")}, {"nombre", ps_texto(miembro(e.arg, "nombre"))}};
  std::string texto;
  // A missing key or value leaves the text empty, so the answer is valor 0 while existe stays
  // true.
  if (simulado::reg_existe(e.estado, ps_texto(spec["ruta"]))) {
    Json leido = registro_leer(e.estado, spec);
    if (leido["existe"] == true) texto = ps_texto(leido["valor"]);
  }
  // -split '\s+' then -contains, which ignores case.
  int activa = 0;
  std::size_t i = 0;
  auto blanco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < texto.size()) {
    while (i < texto.size() && blanco(texto[i])) ++i;
    // The text between i and j is one whole word: "~ DISABLEDXMAXIMIZEDWINDOWEDMODE" gives 1,
    // while a longer word that merely contains the name does not count. Blanks at the end leave j
    // equal to i, and that empty word is skipped.
    std::size_t j = i;
    while (j < texto.size() && !blanco(texto[j])) ++j;
    if (j > i && igual_sin_mayus(texto.substr(i, j - i), "DISABLEDXMAXIMIZEDWINDOWEDMODE")) activa = 1;
    i = j;
  }
  return {{"existe", true}, {"valor", activa}};
}

// Start-Process of an address: the simulated desktop records what it opened.
Json abrir_pagina(Entorno& e) {
  // An empty or non-text destination fails before anything is recorded as opened.
  const Json& destino = miembro(e.arg, "destino");
  if (!destino.is_string() || destino.get<std::string>().empty())
    throw Error("Cannot validate argument on parameter 'FilePath'. The argument is null or empty.");
  anotar_lanzado(e.estado, destino, Json::array());
  e.cambiado = true;
  return {{"ok", true}};
}

}  // namespace

void registrar_ajustes(Tabla& t) {
  namespace s = scripts::ajustes;
  // Each handler reports to the test aids and sees the usual machine.
  auto con_maquina = [&t](const ps::Script& script, Json (*cuerpo)(Entorno&)) {
    // The order matters: the test aids hear of the script before the state is touched, and the
    // seeding is done before the body reads or writes the registry.
    t.agregar(script.nombre, [nombre = script.nombre, cuerpo](Entorno& e) -> Json {
      observar(nombre);
      sembrar(e.estado);
      return cuerpo(e);
    });
  };
  con_maquina(s::leer, leer);
  con_maquina(s::leer_varios, leer_varios);
  con_maquina(s::escribir_verificar, escribir_verificar);
  con_maquina(s::preferencia_escribir, preferencia_escribir);
  con_maquina(s::preferencia_restaurar, preferencia_restaurar);
  con_maquina(s::juego_escribir, juego_escribir);
  con_maquina(s::efectos_escribir, efectos_escribir);
  con_maquina(s::deshacer_valor, deshacer_valor);
  con_maquina(s::escritorio_leer, escritorio_leer);
  con_maquina(s::escritorio_escribir, escritorio_escribir);
  con_maquina(s::escritorio_deshacer, escritorio_deshacer);
  con_maquina(s::servicio, servicio);
  con_maquina(s::compresion, compresion);
  // These three were simulated beside the graphics pages, without the seeding.
  t.agregar(s::grafico_build.nombre, grafico_build);
  t.agregar(s::capas_estado.nombre, capas_estado);
  t.agregar(s::abrir_pagina.nombre, abrir_pagina);
}

}  // namespace lumo::sim

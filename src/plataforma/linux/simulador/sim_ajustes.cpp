// Simulated Windows for the tweak scripts: the registry library (Leer /
// Escribir) on the shared simulated registry, the catalogue reads and writes,
// the desktop menu and single-value writes, the two services SysMain and
// WSearch (area "servicios" for their running state, their start type in the
// registry like on Windows) and memory compression (area "memoria").
//
// Areas of the state used here besides "registro":
//   "servicios": {"SysMain": {"corriendo": bool}, ...}   a missing service is absent
//   "memoria":   {"compresion": bool}
//   "politicas": [{"clave", "nombre", "valor": {tipo, valor} | null}]
//                values Windows puts back right after any write (like a group
//                policy), so a write can be seen not to stick
//   "ajustes":   {"sembrado": true} once the usual tweak values were seeded
//
// Test aids (environment): LUMO_SIM_TRAZA=<file> appends the name of every
// script answered here; LUMO_SIM_DEMORA="<script>=<ms>[,...]" makes those
// scripts take that long.
#include "plataforma/linux/simulador/sim_ajustes.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "plataforma/linux/simulador/simulador.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/linux/windows_simulado.hpp"

namespace lumo::sim {

namespace {

// Called by manejar before the script's body runs, so a script that later fails is traced and
// delayed as well.
void observar(std::string_view nombre) {
  // An empty variable counts as unset. Append mode lets successive runs add their lines to one
  // trace.
  if (const char* traza = std::getenv("LUMO_SIM_TRAZA"); traza && *traza) {
    std::ofstream f(traza, std::ios::app);
    f << nombre << '\n';
  }
  const char* demora = std::getenv("LUMO_SIM_DEMORA");
  if (!demora) return;
  std::string_view resto(demora);
  while (!resto.empty()) {
    // Takes one "<script>=<ms>" part per turn. With "ajustes/leer=200,ajustes/servicio=50" the
    // service script skips the first part and sleeps 50 ms.
    auto coma = resto.find(',');
    std::string_view parte = resto.substr(0, coma);
    resto = coma == std::string_view::npos ? std::string_view{} : resto.substr(coma + 1);
    auto igual = parte.find('=');
    if (igual == std::string_view::npos || parte.substr(0, igual) != nombre) continue;
    // Text that is not a number gives 0 and so no wait. A name listed twice waits for both times.
    long ms = std::strtol(std::string(parte.substr(igual + 1)).c_str(), nullptr, 10);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// A missing "admin", or one that is not a boolean, means administrator. A test must store false to
// see access errors.
bool es_admin(const Json& estado) {
  const Json& a = miembro(estado, "admin");
  return a.is_boolean() ? a.get<bool>() : true;
}

// Shared by ajustes_leer and ajustes_escribir, so a spec without a path fails in both before the
// registry is looked at. Null and empty text get different messages, as in PowerShell's parameter
// binding.
std::string ruta_de(const Json& spec) {
  const Json& r = miembro(spec, "ruta");
  if (r.is_null()) throw Error("Cannot bind argument to parameter 'LiteralPath' because it is null.");
  std::string ruta = ps_texto(r);
  if (ruta.empty())
    throw Error("Cannot bind argument to parameter 'LiteralPath' because it is an empty string.");
  return ruta;
}

// Used when a value is to be set. Reading and deleting call reg_normalizar themselves, because
// there an unknown path simply means that nothing exists.
std::string clave_canonica(const std::string& ruta) {
  auto c = simulado::reg_normalizar(ruta);
  // Only registry paths are simulated; the library is never meant for files.
  if (!c) throw Error("El Windows simulado solo tiene registro en HKCU: y HKLM: (" + ruta + ").");
  return *c;
}

// Expects the canonical path, since the prefix test is case-sensitive. Only HKLM asks for an
// administrator; other paths pass.
void exigir_escritura(const Json& estado, const std::string& canonica) {
  if (canonica.starts_with("HKLM") && !es_admin(estado))
    throw Error("Requested registry access is not allowed.");
}

// Brings every accepted kind to a double and checks the range once at the end, with the early
// returns for null (0) and booleans (0 or 1). Examples: 2.5 gives 2, "12 " gives 12, and "0x10" is
// refused because base 10 stops at the x.
std::int32_t a_int32(const Json& v) {
  auto no_convierte = [&](const std::string& detalle) {
    return Error("Cannot convert value \"" + ps_texto(v) + "\" to type \"System.Int32\". Error: \"" +
                 detalle + "\"");
  };
  constexpr double min = std::numeric_limits<std::int32_t>::min();
  constexpr double max = std::numeric_limits<std::int32_t>::max();
  double d = 0;
  if (v.is_null()) return 0;
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // Must come before the signed read below: 18446744073709551615 read as a signed 64-bit number
    // would be -1 and pass the range check.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
      throw no_convierte("Value was either too large or too small for an Int32.");
    d = static_cast<double>(v.get<std::int64_t>());
  } else if (v.is_number_float()) {
    d = std::nearbyint(v.get<double>());  // [int] rounds half to even
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    char* fin = nullptr;
    errno = 0;
    // strtoll skips leading blanks itself. On overflow it returns the nearest 64-bit limit, which
    // the range check at the end refuses.
    long long n = std::strtoll(s.c_str(), &fin, 10);
    while (fin && (*fin == ' ' || *fin == '\t')) ++fin;
    if (s.empty() || !fin || *fin != '\0') throw no_convierte("Input string was not in a correct format.");
    d = static_cast<double>(n);
  } else {
    throw no_convierte("Invalid cast.");
  }
  // Applied after rounding, so 2147483647.5 has become 2147483648 and is refused.
  if (d < min || d > max) throw no_convierte("Value was either too large or too small for an Int32.");
  return static_cast<std::int32_t>(d);
}

// [Microsoft.Win32.RegistryValueKind]$v.tipo, in its canonical spelling.
std::string tipo_registro(const Json& tipo) {
  // Returning the spelling from this list lets the code that follows compare types with ==:
  // "dword" comes back as "DWord".
  static const char* kinds[] = {"String", "ExpandString", "Binary", "DWord", "MultiString", "QWord"};
  std::string t = ps_texto(tipo);
  for (const char* k : kinds)
    if (plataforma::ascii_minusculas(t) == plataforma::ascii_minusculas(k)) return k;
  throw Error("Cannot convert value \"" + t + "\" to type \"Microsoft.Win32.RegistryValueKind\".");
}

// Runs at the end of ajustes_escribir and again in the service script, before the read that
// verifies the write. It goes straight to the registry store, with no administrator check and no
// type conversion. An entry whose "valor" is not an object deletes the value, so a policy can also
// make a write vanish.
void aplicar_politicas(Json& estado) {
  const Json& politicas = miembro(estado, "politicas");
  if (!politicas.is_array()) return;
  for (const Json& p : politicas) {
    std::string clave = ps_texto(miembro(p, "clave"));
    std::string nombre = ps_texto(miembro(p, "nombre"));
    const Json& valor = miembro(p, "valor");
    if (valor.is_object())
      simulado::reg_poner(estado, clave, nombre, ps_texto(miembro(valor, "tipo")), miembro(valor, "valor"));
    else
      simulado::reg_borrar_valor(estado, clave, nombre);
  }
}

// ---- the usual machine ---------------------------------------------------------

void sembrar(Json& estado) {
  // The marker makes this happen once per saved state, so a value that a script deletes later is
  // not put back. Nothing here sets `cambiado`: after a script that only reads, the seeds may go
  // unsaved, and the next run makes the same ones again.
  if (estado.contains("ajustes")) return;
  estado["ajustes"] = {{"sembrado", true}};
  // A key without a value lets ajustes_leer answer "clave": true with "existe": false, so undoing
  // a write there removes the value but keeps the key.
  auto clave = [&](const char* c) { simulado::reg_crear_clave(estado, c); };
  // A value already in the state is kept, so a test can prepare its own before the first script
  // runs.
  auto valor = [&](const char* c, const char* n, const char* tipo, Json v) {
    if (!simulado::reg_valor(estado, c, n)) simulado::reg_poner(estado, c, n, tipo, std::move(v));
  };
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

// Fills in both services only when the whole area is missing. An area that is already there is
// taken as it is, and a service absent from it counts as not installed.
Json& servicios(Json& estado) {
  if (!estado.contains("servicios")) {
    estado["servicios"] = {{"SysMain", {{"corriendo", true}}}, {"WSearch", {{"corriendo", true}}}};
    const std::string base = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
    if (!simulado::reg_valor(estado, base + "SysMain", "Start"))
      simulado::reg_poner(estado, base + "SysMain", "Start", "DWord", 2);
    // DelayedAutoStart is written only together with a new Start, so a start type prepared by a
    // test is not turned into a delayed one.
    if (!simulado::reg_valor(estado, base + "WSearch", "Start")) {
      simulado::reg_poner(estado, base + "WSearch", "Start", "DWord", 2);
      simulado::reg_poner(estado, base + "WSearch", "DelayedAutoStart", "DWord", 1);
    }
  }
  Json& s = estado["servicios"];
  // An area of another kind becomes empty, and the service script then reports that the service
  // cannot be found.
  if (!s.is_object()) s = Json::object();
  return s;
}

// Returns an object that has "compresion", with true as the default, so the handler can index it
// directly.
Json& memoria(Json& estado) {
  Json& m = simulado::area(estado, "memoria", {{"compresion", true}});
  if (!m.is_object() || !m.contains("compresion")) m = {{"compresion", true}};
  return m;
}

// ---- handlers ---------------------------------------------------------------

Json manejar(Entorno& e, std::string_view nombre, Json (*cuerpo)(Entorno&)) {
  observar(nombre);
  // Comes before the body so that even the first script on an empty state reads the usual values.
  sembrar(e.estado);
  return cuerpo(e);
}

// Defines one namespace-scope Registro holding the script's name and a handler that goes through
// manejar. The body is taken as __VA_ARGS__ because commas outside parentheses in a lambda would
// otherwise split it into several macro arguments. The body must capture nothing, since manejar
// takes a plain function pointer.
#define SIM_AJUSTES(var, nombre, ...) \
  Registro var{nombre, [](Entorno& e) -> Json { return manejar(e, nombre, __VA_ARGS__); }}

// Called last, after the checks, so a handler that throws has not marked the state as changed.
Json ok(Entorno& e) {
  e.cambiado = true;
  return {{"ok", true}};
}

// Escribir $arg.spec $v; $r = Leer $arg.spec; then the script's own check.
Json escribir_y_leer(Entorno& e, const Json& objetivo) {
  // The write ends by applying the policies, so the read below sees what really stayed and not
  // just what was asked for.
  ajustes_escribir(e.estado, miembro(e.arg, "spec"), objetivo);
  return ajustes_leer(e.estado, miembro(e.arg, "spec"));
}

// Here $arg itself is the spec, while the writing scripts carry it in the member "spec".
SIM_AJUSTES(r_leer, "ajustes/leer", [](Entorno& e) -> Json { return ajustes_leer(e.estado, e.arg); });

SIM_AJUSTES(r_leer_varios, "ajustes/leer_varios", [](Entorno& e) -> Json {
  // Answers are keyed by the item's id, so a repeated id keeps the last one. One spec without a
  // path fails the whole batch.
  Json r = Json::object();
  const Json& items = miembro(e.arg, "items");
  if (items.is_array())
    for (const Json& i : items) r[ps_texto(miembro(i, "id"))] = ajustes_leer(e.estado, miembro(i, "spec"));
  return r;
});

// The catalogue rule: existence must match, and the data compared as text.
SIM_AJUSTES(r_escribir_verificar, "ajustes/escribir_verificar", [](Entorno& e) -> Json {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  // Existence is compared first, and the data only when the value exists, so a requested deletion
  // passes once the value is gone. As text, a stored 1 matches a requested "1".
  bool existe = real["existe"].get<bool>();
  if (existe != ps_verdadero(miembro(v, "existe")) ||
      (existe && ps_distinto(ps_texto(real["valor"]), ps_texto(miembro(v, "valor")))))
    throw Error("Windows no conservó el valor solicitado.");
  return ok(e);
});

SIM_AJUSTES(r_preferencia, "ajustes/preferencia_escribir", [](Entorno& e) -> Json {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  // Does not look at "existe": a value that is gone reads as null. A deletion therefore verifies
  // only if the request has no "valor" or a null one.
  if (ps_distinto(miembro(real, "valor"), miembro(v, "valor")))
    throw Error("Windows no conservó la preferencia gráfica.");
  return ok(e);
});

// Existence must agree, then the data is compared without turning it into text first. The value
// read back stands on the left, so its kind decides how the requested one is compared. `texto` is
// the message of the script that calls it.
Json escribir_verificar_exacto(Entorno& e, const char* texto) {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  bool existe = real["existe"].get<bool>();
  if (existe != ps_verdadero(miembro(v, "existe")) ||
      (existe && ps_distinto(real["valor"], miembro(v, "valor"))))
    throw Error(texto);
  return ok(e);
}

SIM_AJUSTES(r_preferencia_restaurar, "ajustes/preferencia_restaurar", [](Entorno& e) -> Json {
  return escribir_verificar_exacto(e, "No se pudo verificar la restauración gráfica.");
});

SIM_AJUSTES(r_juego, "ajustes/juego_escribir", [](Entorno& e) -> Json {
  return escribir_verificar_exacto(e, "No se pudo verificar la configuración del juego.");
});

SIM_AJUSTES(r_efectos, "ajustes/efectos_escribir", [](Entorno& e) -> Json {
  const Json& v = miembro(e.arg, "valor");
  Json real = escribir_y_leer(e, v);
  // A value must be there after the write, and both sides are compared as Int32, so "1" and 1
  // agree. A requested value that is not a whole number throws the conversion error instead.
  if (!real["existe"].get<bool>() || a_int32(miembro(real, "valor")) != a_int32(miembro(v, "valor")))
    throw Error("No se pudo verificar el estado de efectos de audio.");
  return ok(e);
});

SIM_AJUSTES(r_deshacer_valor, "ajustes/deshacer_valor", [](Entorno& e) -> Json {
  // `previo` has the shape that ajustes_leer returns. Its "clave" says whether the key existed
  // before, which decides if an emptied key is deleted. Nothing is read back afterwards.
  ajustes_escribir(e.estado, miembro(e.arg, "spec"), miembro(e.arg, "previo"));
  return ok(e);
});

// A list of one can arrive as the bare element, and an empty one as null, so the desktop scripts
// accept all three forms.
Json como_lista(const Json& v) {
  if (v.is_array()) return v;
  if (v.is_null()) return Json::array();
  return Json::array({v});
}

SIM_AJUSTES(r_escritorio_leer, "ajustes/escritorio_leer", [](Entorno& e) -> Json {
  Json lista = Json::array();
  // Each pair of spec and previous value is what the undo script takes back as its argument.
  for (const Json& s : como_lista(e.arg)) lista.push_back({{"spec", s}, {"previo", ajustes_leer(e.estado, s)}});
  return lista;
});

SIM_AJUSTES(r_escritorio_escribir, "ajustes/escritorio_escribir", [](Entorno& e) -> Json {
  Json a = como_lista(miembro(e.arg, "specs"));
  const bool poner = !ps_distinto(miembro(e.arg, "valor"), "1");
  // Removal goes backwards so that a subkey listed after its parent is emptied first. With Menu
  // and then Menu\command, deleting command first leaves Menu without subkeys, and it can be
  // deleted too.
  if (!poner) std::reverse(a.begin(), a.end());
  // The target carries no "clave", so on removal ajustes_escribir also deletes each key left
  // without values and subkeys.
  for (const Json& s : a)
    ajustes_escribir(e.estado, s,
                     {{"existe", poner}, {"valor", miembro(s, "valor")}, {"tipo", miembro(s, "tipo")}});
  return ok(e);
});

SIM_AJUSTES(r_escritorio_deshacer, "ajustes/escritorio_deshacer", [](Entorno& e) -> Json {
  Json a = como_lista(e.arg);
  // Undone in the opposite order, for the same reason as the removal: inner keys must be gone
  // before outer ones can be deleted.
  std::reverse(a.begin(), a.end());
  for (const Json& i : a) ajustes_escribir(e.estado, miembro(i, "spec"), miembro(i, "previo"));
  return ok(e);
});

SIM_AJUSTES(r_servicio, "ajustes/servicio", [](Entorno& e) -> Json {
  const std::string n = ps_texto(miembro(e.arg, "nombre"));
  // Compared exactly, including case, before the name becomes part of a registry path.
  if (n != "SysMain" && n != "WSearch") throw Error("Servicio no permitido.");
  const std::string ruta = "HKLM:\\SYSTEM\\CurrentControlSet\\Services\\" + n;
  // Fetched before any start type is read, because the first call may also create the Start
  // values.
  Json& lista = servicios(e.estado);
  if (!lista.contains(n) || !lista[n].is_object())
    throw Error("Cannot find any service with service name '" + n + "'.");
  Json& svc = lista[n];
  const Json demorado = {{"ruta", ruta}, {"nombre", "DelayedAutoStart"}};
  // Reads the registry anew at each call, since the writes and the policies below can change the
  // value in between.
  auto start_actual = [&]() -> std::int32_t {
    const Json* s = simulado::reg_valor(e.estado, ruta, "Start");
    if (!s) throw Error("Property Start does not exist at path " + ruta + ".");
    return a_int32(miembro(*s, "valor"));
  };
  // A query returns before the administrator check and without setting `cambiado`. "valor" is 1
  // for every start type except 4, which is disabled.
  if (ps_verdadero(miembro(e.arg, "consultar"))) {
    std::int32_t start = start_actual();
    return {{"existe", true},
            {"valor", start != 4 ? 1 : 0},
            {"start", start},
            {"corriendo", svc.value("corriendo", false)},
            {"delayed", ajustes_leer(e.estado, demorado)}};
  }
  const Json& estado = miembro(e.arg, "estado");
  std::int32_t start = a_int32(miembro(estado, "start"));
  // Of the Windows start types only 2 (automatic), 3 (manual) and 4 (disabled) are accepted; 0 and
  // 1 belong to drivers.
  if (start < 2 || start > 4) throw Error("Modo de inicio no permitido.");
  const bool correr = ps_verdadero(miembro(estado, "corriendo"));
  // Stands before the first change, so a refused request leaves both the service and the registry
  // as they were.
  if (!es_admin(e.estado))
    throw Error("Service '" + n + " (" + n + ")' cannot be configured due to the following error: Access is denied");
  // The order is stop, set the start type, then start. A disabled service that is to run must
  // first get its new type, or the test for 4 below would refuse it.
  if (!correr) svc["corriendo"] = false;
  simulado::reg_poner(e.estado, ruta, "Start", "DWord", start);
  ajustes_escribir(e.estado, demorado, miembro(estado, "delayed"));
  if (correr) {
    // Refuses a request for type 4 with the service running. ajustes_escribir has applied the
    // policies by now, so a policy that forces 4 is noticed here as well.
    if (start_actual() == 4)
      throw Error("Service '" + n + " (" + n + ")' cannot be started due to the following error: Cannot start service " +
                  n + " on computer '.'.");
    svc["corriendo"] = true;
  }
  aplicar_politicas(e.estado);
  // Both the start type and the running state must match the request. If a policy sets Start to 3
  // when 2 was asked for, the script fails here.
  if (start_actual() != start || svc.value("corriendo", false) != correr)
    throw Error("Windows no conservó el estado del servicio.");
  return ok(e);
});

SIM_AJUSTES(r_compresion, "ajustes/compresion", [](Entorno& e) -> Json {
  Json& m = memoria(e.estado);
  // Asking needs no administrator; only the change below does.
  if (ps_verdadero(miembro(e.arg, "consultar")))
    return {{"existe", true}, {"valor", m["compresion"].get<bool>() ? 1 : 0}};
  if (!es_admin(e.estado)) throw Error("Access denied");
  // The value is compared as text, so 1 and "1" both turn compression on, and 0 turns it off.
  m["compresion"] = !ps_distinto(ps_texto(miembro(e.arg, "valor")), "1");
  return ok(e);
});

}  // namespace

// ---- the library ---------------------------------------------------------------

bool ps_verdadero(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  // An array of one has its element's truth, so [0] is false, while [0, 0] is true because it has
  // more than one.
  if (v.is_array()) return !v.empty() && (v.size() > 1 || ps_verdadero(v[0]));
  return true;
}

std::string ps_texto(const Json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 400.0 gives "400", as PowerShell prints it, and 2.5 keeps its fraction. Below 1e15 the cast
    // to long long is exact.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  if (v.is_array()) {
    std::string t;
    for (const Json& x : v) t += (t.empty() ? "" : " ") + ps_texto(x);
    return t;
  }
  return "System.Collections.Hashtable";
}

bool ps_distinto(const Json& a, const Json& b) {
  // The kind of `a` decides the comparison, so the sides cannot be swapped: null differs from "",
  // but "" does not differ from null.
  if (a.is_null()) return !b.is_null();
  if (a.is_boolean()) return a.get<bool>() != ps_verdadero(b);
  if (a.is_number() && b.is_number()) return a.get<double>() != b.get<double>();
  return plataforma::ascii_minusculas(ps_texto(a)) != plataforma::ascii_minusculas(ps_texto(b));
}

// Gives one of three answers: no key, a key without the value, or the value with its type. The
// difference between the first two is kept in "clave" for a later undo.
Json ajustes_leer(const Json& estado, const Json& spec) {
  const std::string ruta = ruta_de(spec);
  auto canonica = simulado::reg_normalizar(ruta);
  // A path outside the simulated registry is answered like a missing key, not as an error.
  if (!canonica || !simulado::reg_existe(estado, *canonica)) return {{"existe", false}};
  const Json* v = simulado::reg_valor(estado, *canonica, ps_texto(miembro(spec, "nombre")));
  if (!v) return {{"existe", false}, {"clave", true}};
  std::string tipo = ps_texto(miembro(*v, "tipo"));
  Json valor = miembro(*v, "valor");
  if (tipo == "DWord" && valor.is_number_integer()) {
    std::int64_t n = valor.get<std::int64_t>();
    // A DWord stored unsigned is given back as the signed Int32 that PowerShell shows: 2147483650
    // minus 4294967296 is -2147483646, and 4294967295 becomes -1.
    if (n > std::numeric_limits<std::int32_t>::max() && n <= 0xFFFFFFFFll) valor = n - 0x100000000ll;
  }
  return {{"existe", true}, {"clave", true}, {"valor", std::move(valor)}, {"tipo", tipo}};
}

// Sets the value when `objetivo` has a true "existe", otherwise deletes it, so an earlier answer
// of ajustes_leer can be passed back to restore it. The caller sets `cambiado`; this function does
// not.
void ajustes_escribir(Json& estado, const Json& spec, const Json& objetivo) {
  const std::string ruta = ruta_de(spec);
  const std::string nombre = ps_texto(miembro(spec, "nombre"));
  if (ps_verdadero(miembro(objetivo, "existe"))) {
    const std::string canonica = clave_canonica(ruta);
    // The path, the access, the type and the data are all checked before reg_poner, so a write
    // refused by these checks leaves the registry unchanged.
    exigir_escritura(estado, canonica);
    const std::string tipo = tipo_registro(miembro(objetivo, "tipo"));
    const Json& bruto = miembro(objetivo, "valor");
    Json dato;
    // The data is brought to the form its type needs before it is stored. A DWord must fit a
    // signed Int32, so 4294967295 is refused and -1 has to be given instead.
    if (tipo == "DWord") dato = a_int32(bruto);
    else if (tipo == "QWord") dato = bruto.is_number() ? bruto : Json(a_int32(bruto));
    else if (tipo == "MultiString") {
      dato = Json::array();
      // A single text becomes a list of one, null an empty list, and numbers are stored as text.
      for (const Json& x : como_lista(bruto)) dato.push_back(ps_texto(x));
    } else if (tipo == "Binary") {
      if (!bruto.is_array()) throw Error("The type of the value object did not match the specified RegistryValueKind or the object could not be properly converted.");
      dato = bruto;
    } else dato = ps_texto(bruto);
    simulado::reg_poner(estado, canonica, nombre, tipo, std::move(dato));
  } else {
    auto canonica = simulado::reg_normalizar(ruta);
    // Deleting from a missing key succeeds silently, even without administrator rights, and
    // returns before the policies are applied.
    if (!canonica || !simulado::reg_existe(estado, *canonica)) return;
    exigir_escritura(estado, *canonica);
    simulado::reg_borrar_valor(estado, *canonica, nombre);
    // The key goes too if the target does not say it existed, it is not the root of a hive (no
    // backslash in its path), and it has no values or subkeys left. Without the last condition,
    // data that other settings keep there would be lost.
    if (!ps_verdadero(miembro(objetivo, "clave")) && canonica->find('\\') != std::string::npos &&
        simulado::reg_valores(estado, *canonica).empty() && simulado::reg_subclaves(estado, *canonica).empty())
      simulado::reg_borrar_clave(estado, *canonica);
  }
  // Comes after the write or the deletion, so a policy for the same value has the last word.
  aplicar_politicas(estado);
}

}  // namespace lumo::sim

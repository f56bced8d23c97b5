// Simulated Windows for the undo script of the services: start types in the
// registry, running state in "servicios". Area "servicios_bloqueados":
// ["<key>"], keys whose Start cannot be written (sc.exe fails too, code 5).
// Also the read of the start types.
#include <regex>
#include <string>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"
#include "servicios/scripts.hpp"

namespace lumo::sim {
namespace {

// ---- Services ---------------------------------------------------------------

const std::string SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services";

// Serves both applying and undoing: each change names a service and its wanted start, and
// `previos` returns records of the same {nombre, start, delayed} shape, so feeding them back as
// `cambios` restores the earlier state. One failing change goes to `errores` and the loop carries
// on with the next.
Json deshacer(Entorno& e) {
  static const std::regex forma("^[A-Za-z0-9_]+$");
  const auto todas = simulado::reg_subclaves(e.estado, SERVICIOS);
  const Json& bloqueados = miembro(e.estado, "servicios_bloqueados");
  auto bloqueado = [&](const std::string& k) {
    for (const auto& b : ps_lista(bloqueados))
      if (igual_sin_mayus(ps_texto(b), k)) return true;
    return false;
  };
  Json previos = Json::array(), errores = Json::array();
  for (const auto& c : ps_lista(miembro(e.arg, "cambios"))) {
    const std::string n = ps_texto(miembro(c, "nombre"));
    // The name becomes part of a registry path, so one with a backslash, space or other character
    // is passed over, with no entry in `previos` or `errores`.
    if (!std::regex_match(n, forma)) continue;
    const Json* start_previo = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "Start");
    // A service without a Start value is skipped just as quietly, so servicios_aplicar neither
    // records nor watches it.
    if (!start_previo) continue;
    // Must be read before the writes below, which overwrite these same values.
    const Json previo = {{"nombre", n},
                         {"start", ps_entero(miembro(*start_previo, "valor"))},
                         {"delayed", [&] {
                            const Json* d = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "DelayedAutostart");
                            return d && ps_entero(miembro(*d, "valor")) == 1;
                          }()}};
    std::vector<std::string> claves;
    // The base service plus its per-user copies: "Abc" takes "abc" and "Abc_1f2e" but not
    // "AbcHost", because the underscore is required.
    for (const auto& k : todas)
      if (igual_sin_mayus(k, n) || plataforma::ascii_minusculas(k).starts_with(plataforma::ascii_minusculas(n) + "_"))
        claves.push_back(k);
    const int delayed = ps_verdadero(miembro(c, "delayed")) ? 1 : 0;
    try {
      static const std::regex tipos("^[234]$");
      // Checked as text before the conversion to a number: "2", "3" and "4" pass, while "1", "23"
      // or an empty text throw before anything is written.
      if (!std::regex_match(ps_texto(miembro(c, "start")), tipos)) throw Error("Tipo de inicio inválido.");
      const long long start = ps_entero(miembro(c, "start"));
      // Only start 4 touches the running state; 2 and 3 leave a service running or stopped as it
      // was.
      if (start == 4) {
        Json& corriendo = servicios(e.estado);
        for (const auto& k : claves)
          for (auto& [nombre, s] : corriendo.items())
            if (igual_sin_mayus(nombre, k) && s.is_object()) s["corriendo"] = false;
      }
      for (const auto& k : claves) {
        // The registry write and sc.exe both fail on a protected key.
        if (bloqueado(k)) throw Error("Windows no dejó cambiarlo (código 5).");
        simulado::reg_poner(e.estado, SERVICIOS + "\\" + k, "Start", "DWord", start);
        // With start 3 or 4 a stored DelayedAutostart stays untouched, so `delayed` can read true
        // for a service that is not automatic.
        if (start == 2) simulado::reg_poner(e.estado, SERVICIOS + "\\" + k, "DelayedAutostart", "DWord", delayed);
      }
      // Reached only when no key threw, so a change never lands in both lists.
      previos.push_back(previo);
    } catch (const Error& f) {
      errores.push_back(n + ": " + f.what());
    }
    // Set after a failure too, since services may have been stopped or keys written before the
    // throw.
    e.cambiado = true;
  }
  return {{"previos", previos}, {"errores", errores}};
}

// The read: Start and DelayedAutostart from the registry, running from the
// "servicios" area (the base service or a per-user copy <name>_<code>).
// Area "appx": ["<package name>"], the installed Store packages.
Json leer(Entorno& e) {
  Json r = Json::object();
  for (const auto& nombre : ps_lista(miembro(e.arg, "nombres"))) {
    const std::string n = ps_texto(nombre);
    const Json* start = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "Start");
    if (!start) {
      // Null tells the caller that the service has no Start value, as opposed to one that is
      // disabled.
      r[n] = nullptr;
      continue;
    }
    const Json* d = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "DelayedAutostart");
    bool corriendo = false;
    const std::string copia = plataforma::ascii_minusculas(n) + "_";
    for (const auto& [k, s] : servicios(e.estado).items())
      if ((igual_sin_mayus(k, n) || plataforma::ascii_minusculas(k).starts_with(copia)) &&
          ps_verdadero(miembro(s, "corriendo")))
        corriendo = true;
    r[n] = {{"start", ps_entero(miembro(*start, "valor"))},
            {"delayed", d && ps_entero(miembro(*d, "valor")) == 1},
            {"corriendo", corriendo}};
  }
  // Either sign is enough: the installed package or the games folder.
  bool xbox = false;
  for (const auto& p : ps_lista(miembro(e.estado, "appx")))
    if (igual_sin_mayus(ps_texto(p), "Microsoft.GamingServices")) xbox = true;
  for (const auto& a : ps_lista(miembro(e.estado, "archivos")))
    if (igual_sin_mayus(ps_texto(a), "C:\\XboxGames")) xbox = true;
  return {{"servicios", r}, {"xbox", xbox}};
}

}  // namespace

void registrar_servicios(Tabla& t) {
  t.agregar(scripts::servicios::deshacer.nombre, deshacer);
  t.agregar(scripts::servicios::leer.nombre, leer);
}

}  // namespace lumo::sim

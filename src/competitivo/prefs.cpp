// The competitive preferences and the small routines drawn from them and
// from the detected-games list.
#include "competitivo/prefs.hpp"

#include <array>
#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>

#include "competitivo/juegos.hpp"
#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

constexpr std::string_view ARCHIVO = "competitivo-auto.json";
// The position is the contract: `poner` switches on it and the array form is read in this order,
// so a key moved here must move in both.
constexpr std::array<std::string_view, 7> CLAVES = {"automatico", "apagados",      "configs", "procesos",
                                                    "manuales",   "planJuegoGuid", "migrado"};

std::mutex cerrojo_copia;
// Empty until the first read. When both locks are needed, cerrojo_guardado is taken first and this
// one's only for the final assignment.
std::optional<Prefs> copia;
// Saves one at a time, file and copy together, so that two saves that
// overlap leave both holding the same record.
std::mutex cerrojo_guardado;

Fallo tipo(std::string_view clave, std::string_view esperado) {
  return fallo("Preferencias inválidas: \"" + std::string(clave) + "\" tiene que ser " + std::string(esperado) + ".");
}

// One element of another type refuses the whole list; nothing is skipped silently.
Resultado<std::vector<std::string>> textos(const Json& v, std::string_view clave) {
  if (!v.is_array()) return tipo(clave, "una lista de textos");
  std::vector<std::string> r;
  for (const auto& e : v) {
    if (!e.is_string()) return tipo(clave, "una lista de textos");
    r.push_back(e.get<std::string>());
  }
  return r;
}

// One value into its member; `i` is its place in the record.
Resultado<void> poner(Prefs& p, std::size_t i, const Json& v) {
  const std::string_view clave = CLAVES[i];
  // Callers keep `i` below the seven keys. On an error `p` may be half filled, which does no harm
  // because prefs_desde_json then drops it.
  switch (i) {
    case 0:
    case 6:
      if (!v.is_boolean()) return tipo(clave, "true o false");
      (i == 0 ? p.automatico : p.migrado) = v.get<bool>();
      return {};
    case 1:
    case 4: {
      auto t = textos(v, clave);
      if (!t) return fallo(t.error());
      (i == 1 ? p.apagados : p.manuales) = std::move(*t);
      return {};
    }
    case 2:
      if (!v.is_object()) return tipo(clave, "un objeto");
      p.configs.clear();
      for (auto it = v.begin(); it != v.end(); ++it) p.configs[it.key()] = it.value();
      return {};
    case 3:
      if (!v.is_object()) return tipo(clave, "un objeto de textos");
      p.procesos.clear();
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.value().is_string()) return tipo(clave, "un objeto de textos");
        std::string n = it.value().get<std::string>();
        // An empty name is let through on purpose: it is a valid override that takes the game out
        // of competitivo_juegos_superposicion.
        if (!n.empty() && !competitivo_nombre_proceso_valido(n))
          return fallo("Preferencias inválidas: \"" + n + "\" no es un nombre de proceso válido.");
        p.procesos[it.key()] = std::move(n);
      }
      return {};
    case 5:
      if (!v.is_string()) return tipo(clave, "un texto");
      p.planJuegoGuid = v.get<std::string>();
      if (!p.planJuegoGuid.empty() && !competitivo_guid_valido(p.planJuegoGuid))
        return fallo("Preferencias inválidas: el plan de energía para jugar no es un GUID.");
      return {};
  }
  return {};
}

// Replaces the cause with a text that tells the user the preferences were not saved.
Resultado<std::filesystem::path> ruta_o_fallo() {
  auto r = competitivo_config_ruta();
  if (!r) return fallo("No se encontró la carpeta de datos de la app, así que las preferencias no se guardaron.");
  return r;
}

}  // namespace

bool competitivo_nombre_proceso_valido(std::string_view n) {
  if (n.empty() || n.size() > 255 || n == "." || n == "..") return false;
  // Walks the bytes as unsigned: with a signed char, the bytes of an accented letter would be
  // negative, fall below 0x20 and be refused.
  for (unsigned char c : n)
    if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?[]\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

bool competitivo_guid_valido(std::string_view g) {
  if (g.size() != 36) return false;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const char c = g[i];
    // The hyphens follow from the groups: 8 digits put the first at 8, then 8+1+4 = 13, 18 and 23,
    // and the last twelve digits fill 24 to 35. Braces around the GUID make it 38 long and are
    // refused.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

Resultado<Prefs> prefs_desde_json(const Json& valor) {
  Prefs p;
  if (valor.is_array()) {
    // A shorter array is fine and the rest keeps its defaults: [false, ["a"]] sets automatico and
    // apagados only.
    if (valor.size() > CLAVES.size()) return fallo("Preferencias inválidas: sobran valores en la lista.");
    for (std::size_t i = 0; i < valor.size(); ++i)
      if (auto r = poner(p, i, valor[i]); !r) return fallo(r.error());
    return p;
  }
  if (!valor.is_object()) return fallo("Preferencias inválidas: tienen que ser un objeto.");
  // Looks up the known keys instead of walking the object, which is why unknown ones pass
  // unnoticed.
  for (std::size_t i = 0; i < CLAVES.size(); ++i) {
    auto it = valor.find(CLAVES[i]);
    if (it == valor.end()) continue;
    if (auto r = poner(p, i, *it); !r) return fallo(r.error());
  }
  return p;
}

Resultado<Prefs> prefs_desde_texto(std::string_view texto) {
  // Repeated keys have to be caught while parsing, because the parsed object holds each key once.
  auto v = json_analizar(texto, Duplicadas::malformado);
  if (!v) return fallo("Preferencias inválidas: el texto no es JSON válido o repite una clave.");
  return prefs_desde_json(*v);
}

JsonOrdenado prefs_a_json(const Prefs& p) {
  JsonOrdenado configs = JsonOrdenado::object();
  // The saved settings go through text to turn the plain JSON type into the one that keeps key
  // order.
  for (const auto& [k, v] : p.configs) configs[k] = JsonOrdenado::parse(v.dump());
  JsonOrdenado procesos = JsonOrdenado::object();
  for (const auto& [k, v] : p.procesos) procesos[k] = v;
  JsonOrdenado j = JsonOrdenado::object();
  j["automatico"] = p.automatico;
  j["apagados"] = p.apagados;
  j["configs"] = std::move(configs);
  j["procesos"] = std::move(procesos);
  j["manuales"] = p.manuales;
  j["planJuegoGuid"] = p.planJuegoGuid;
  j["migrado"] = p.migrado;
  return j;
}

void to_json(Json& j, const Prefs& p) { j = Json::parse(prefs_a_json(p).dump()); }

// `p` is assigned only after the whole record was accepted, so a throw leaves it as it was.
void from_json(const Json& j, Prefs& p) {
  auto r = prefs_desde_json(j);
  if (!r) throw std::invalid_argument(r.error());
  p = std::move(*r);
}

Resultado<std::filesystem::path> competitivo_config_ruta() { return estado_ruta(ARCHIVO); }

// The lock is held while the file is read, so callers that arrive together wait and share one
// reading. A missing or refused file leaves the defaults in the copy, and they stay until a save
// or a discard.
Prefs competitivo_auto_leer() {
  std::lock_guard l(cerrojo_copia);
  if (!copia) {
    Prefs leidas;
    if (auto ruta = competitivo_config_ruta()) {
      if (auto texto = plataforma::leer_archivo(*ruta)) {
        if (auto p = prefs_desde_texto(*texto)) leidas = std::move(*p);
      }
    }
    copia = std::move(leidas);
  }
  return *copia;
}

Resultado<void> competitivo_config_guardar(const Prefs& prefs) {
  // What could not be read back is not written.
  if (auto v = prefs_desde_json(Json(prefs)); !v) return fallo(v.error());
  // Taken after the validation and kept to the end. Readers are not blocked by the writing: they
  // get the previous copy until the new one is in place.
  std::lock_guard g(cerrojo_guardado);
  auto ruta = ruta_o_fallo();
  if (!ruta) return fallo(ruta.error());
  // A file that is JSON but no valid record (a repeated key, a wrong type)
  // is kept aside rather than lost.
  if (auto texto = plataforma::leer_archivo(*ruta); texto && !prefs_desde_texto(*texto)) {
    // If the old file cannot be set aside the save stops here, before anything overwrites it.
    if (auto a = estado_apartar(ARCHIVO); !a) return fallo("No se pudieron guardar las preferencias: " + a.error());
  }
  if (auto r = estado_guardar(ARCHIVO, prefs_a_json(prefs), Sangria::compacta,
                              "No se pudieron guardar las preferencias: ");
      !r)
    return fallo(r.error());
  // Reached only once the file is written, so the copy never runs ahead of the disk.
  std::lock_guard l(cerrojo_copia);
  copia = prefs;
  return {};
}

Resultado<void> competitivo_auto_guardar(const Prefs& prefs) { return competitivo_config_guardar(prefs); }

// An empty text is accepted and clears the chosen plan. The other members are carried over from
// the current record, which is then validated and saved whole.
Resultado<void> competitivo_plan_juego(const std::string& guid) {
  if (!guid.empty() && !competitivo_guid_valido(guid)) return fallo("Ese plan de energía no es válido.");
  Prefs p = competitivo_auto_leer();
  p.planJuegoGuid = guid;
  return competitivo_config_guardar(p);
}

void competitivo_prefs_descartar_cache() {
  std::lock_guard l(cerrojo_copia);
  copia.reset();
}

std::set<std::string> competitivo_procesos_abiertos() {
  std::set<std::string> r;
  // Several processes of one program collapse into a single entry, in the form
  // proceso_nombre_comparable gives.
  for (const auto& n : plataforma::procesos_nombres()) r.insert(plataforma::proceso_nombre_comparable(n));
  return r;
}

void competitivo_config_refrescar() {
  const auto ahora = std::chrono::steady_clock::now();
  // The mark is set before the script runs and a failure does not take it back: the old list stays
  // and the next attempt waits an hour.
  if (!juegos_marcar_si_vencida(ahora, std::chrono::seconds(3600))) return;
  (void)competitivo_juegos_detectar(competitivo_auto_leer().manuales);
}

// Draws on the detected list, not on the `manuales` preference. A game whose name or executable is
// null is left out.
std::vector<std::pair<std::string, std::string>> competitivo_manuales_leer() {
  std::vector<std::pair<std::string, std::string>> r;
  for (const auto& j : juegos_detectados())
    if (j.nombre.is_string() && j.exe.is_string()) r.emplace_back(j.nombre.get<std::string>(), j.exe.get<std::string>());
  return r;
}

std::vector<JuegoSuperposicion> competitivo_juegos_superposicion() {
  const Prefs prefs = competitivo_auto_leer();
  std::vector<JuegoSuperposicion> r;
  for (const auto& j : juegos_detectados()) {
    if (!j.id.is_string()) continue;
    const std::string id = j.id.get<std::string>();
    std::string proceso;
    // The user's override wins over the detected name, even when it is empty: with "" saved for a
    // game detected as "juego", the game is dropped below. Without an override or a detected text
    // there is nothing to match, and the game is skipped.
    if (auto o = prefs.procesos.find(id); o != prefs.procesos.end()) {
      proceso = o->second;
    } else if (j.proceso.is_string()) {
      proceso = j.proceso.get<std::string>();
    } else {
      continue;
    }
    proceso = plataforma::minusculas_unicode(proceso);
    if (proceso.empty()) continue;
    // A missing title does not drop the game; it goes in with an empty one.
    r.push_back({id, j.nombre.is_string() ? j.nombre.get<std::string>() : std::string(), std::move(proceso)});
  }
  return r;
}

}  // namespace lumo

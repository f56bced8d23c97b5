// The guardian's state file and watch list.
#include "guardian/guardian.hpp"

#include <exception>

#include "plataforma/archivos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tiempo.hpp"
#include "registro/registro.hpp"

namespace lumo::guardian {
namespace {

// Built on the first call, so it is ready whatever the order in which static objects are
// initialised.
std::mutex& candado() {
  static std::mutex m;
  return m;
}

// Reading is all or nothing: a member of the wrong type anywhere makes the
// whole file unreadable, and the caller falls back to the defaults.
struct Malformado {};

// These three readers reject by throwing Malformado, which datos_desde_texto catches. Nothing is
// converted: 1 is no boolean and "5" is no number.
bool leer_bool(const Json& j) {
  if (!j.is_boolean()) throw Malformado{};
  return j.get<bool>();
}

std::uint64_t leer_u64(const Json& j) {
  if (!j.is_number_unsigned()) throw Malformado{};
  return j.get<std::uint64_t>();
}

std::string leer_texto(const Json& j) {
  if (!j.is_string()) throw Malformado{};
  return j.get<std::string>();
}

// Answers a reference into `objeto`, valid only while that object lives unchanged. A member that
// is present but null is answered too: the typed readers then refuse it, while `datos` accepts it.
const Json& requerido(const Json& objeto, const char* clave) {
  auto it = objeto.find(clave);
  if (it == objeto.end()) throw Malformado{};
  return *it;
}

// `datos` is copied as it stands, since its shape depends on the kind of watch key. Only `estado`
// may be missing, and it then stays empty.
Vigilado leer_vigilado(const Json& j) {
  if (!j.is_object()) throw Malformado{};
  Vigilado v;
  v.nombre = leer_texto(requerido(j, "nombre"));
  v.datos = requerido(j, "datos");
  v.desde = leer_u64(requerido(j, "desde"));
  if (auto it = j.find("estado"); it != j.end()) v.estado = leer_texto(*it);
  return v;
}

Evento leer_evento(const Json& j) {
  if (!j.is_object()) throw Malformado{};
  Evento e;
  e.fecha = leer_u64(requerido(j, "fecha"));
  e.clave = leer_texto(requerido(j, "clave"));
  e.nombre = leer_texto(requerido(j, "nombre"));
  e.accion = leer_texto(requerido(j, "accion"));
  return e;
}

JsonOrdenado ordenado(const Json& j) { return JsonOrdenado::parse(j.dump()); }

}  // namespace

// Text that is not JSON stops at the first `try`, a wrong member at the second. A missing
// top-level member keeps its default, so "{}" reads as a valid state, switched on and with no
// entries, whereas {"reparados": -1} gives nothing.
std::optional<Datos> datos_desde_texto(std::string_view texto) {
  Json j;
  try {
    j = Json::parse(texto);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  try {
    if (!j.is_object()) return std::nullopt;
    Datos d;
    if (auto it = j.find("activo"); it != j.end()) d.activo = leer_bool(*it);
    if (auto it = j.find("vigilados"); it != j.end()) {
      if (!it->is_object()) return std::nullopt;
      for (const auto& [clave, valor] : it->items()) d.vigilados[clave] = leer_vigilado(valor);
    }
    if (auto it = j.find("eventos"); it != j.end()) {
      if (!it->is_array()) return std::nullopt;
      for (const auto& e : *it) d.eventos.push_back(leer_evento(e));
    }
    // datos_a_texto writes null while there is no last pass, so null must read as no value and not
    // as a wrong type.
    if (auto it = j.find("ultima"); it != j.end() && !it->is_null()) d.ultima = leer_u64(*it);
    if (auto it = j.find("reparados"); it != j.end()) d.reparados = leer_u64(*it);
    if (auto it = j.find("adoptado"); it != j.end()) d.adoptado = leer_bool(*it);
    return d;
  } catch (const Malformado&) {
    return std::nullopt;
  }
}

std::string datos_a_texto(const Datos& d) {
  JsonOrdenado vigilados = JsonOrdenado::object();
  for (const auto& [clave, v] : d.vigilados) {
    JsonOrdenado e = JsonOrdenado::object();
    e["nombre"] = v.nombre;
    e["datos"] = ordenado(v.datos);
    e["desde"] = v.desde;
    e["estado"] = v.estado;
    vigilados[clave] = std::move(e);
  }
  JsonOrdenado eventos = JsonOrdenado::array();
  for (const auto& ev : d.eventos) {
    JsonOrdenado e = JsonOrdenado::object();
    e["fecha"] = ev.fecha;
    e["clave"] = ev.clave;
    e["nombre"] = ev.nombre;
    e["accion"] = ev.accion;
    eventos.push_back(std::move(e));
  }
  JsonOrdenado o = JsonOrdenado::object();
  o["activo"] = d.activo;
  o["vigilados"] = std::move(vigilados);
  o["eventos"] = std::move(eventos);
  o["ultima"] = d.ultima ? JsonOrdenado(*d.ultima) : JsonOrdenado(nullptr);
  o["reparados"] = d.reparados;
  o["adoptado"] = d.adoptado;
  // Invalid UTF-8 inside a name or datos must not make the save throw.
  return o.dump(2, ' ', false, JsonOrdenado::error_handler_t::replace) + "\n";
}

// The lock passes to the caller and lasts until the returned object is destroyed. The mutex is not
// recursive: code that holds it may call guardian_cargar and guardian_guardar, but not
// guardian_vigilar or guardian_olvidar, which lock it themselves.
std::unique_lock<std::mutex> bloquear() { return std::unique_lock<std::mutex>(candado()); }

// Without a colon `find` answers npos and `substr` takes the whole key, as for "energia";
// "red:a:b" gives "red". The result points into the argument's text and must not outlive it.
std::string_view tipo_de_clave(std::string_view clave) {
  return clave.substr(0, clave.find(':'));
}

std::vector<std::string> claves_de_cambio(const Json& deshacer) {
  if (!deshacer.is_object()) return {};
  auto tipo = deshacer.find("tipo");
  if (tipo == deshacer.end() || !tipo->is_string()) return {};
  // The module that owns the kind knows which keys its data touches.
  const TipoDeshacer* t = tipo_deshacer(tipo->get_ref<const std::string&>());
  if (!t || !t->claves_guardian) return {};
  return t->claves_guardian(deshacer);
}

}  // namespace lumo::guardian

namespace lumo {

using guardian::Datos;

std::optional<std::filesystem::path> guardian_ruta() {
  auto dir = plataforma::dir_datos();
  if (!dir) return std::nullopt;
  return *dir / "guardian.json";
}

Datos guardian_cargar() {
  auto ruta = guardian_ruta();
  if (!ruta) return {};
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return {};
  return guardian::datos_desde_texto(*texto).value_or(Datos{});
}

void guardian_guardar(const Datos& datos) {
  auto ruta = guardian_ruta();
  if (!ruta) return;
  // A file that exists but does not read as the guardian's state is kept
  // aside instead of being overwritten, so its entries can still be looked at.
  if (auto viejo = plataforma::leer_archivo(*ruta); viejo && !guardian::datos_desde_texto(*viejo)) {
    std::error_code ec;
    auto aparte = *ruta;
    // `+=` extends the file name itself, where `/` would add a path level; at clock value 1000 the
    // result is guardian.json.danado-1000.
    aparte += ".danado-" + std::to_string(plataforma::ahora_ms());
    std::filesystem::rename(*ruta, aparte, ec);
    if (ec) {
      // Writing now would destroy the only copy of those entries.
      registro_escribir("ERROR", "guardian",
                        "No se pudo apartar el archivo dañado " + plataforma::ruta_a_texto(*ruta) + " (" +
                            plataforma::descripcion_error(ec) + "); no se guardan los cambios del guardián.");
      return;
    }
  }
  // Save failures are not reported to anybody: the next save tries again.
  (void)plataforma::escribir_atomico(*ruta, guardian::datos_a_texto(datos));
}

// Assigning over an old entry also restarts its `desde` and puts its state back to "ok", so a
// reversal found later counts as a new event.
void guardian_vigilar(std::string clave, std::string nombre, Json datos) {
  guardian::Vigilado v{std::move(nombre), std::move(datos), plataforma::ahora_ms(), "ok"};
  // Held from the load to the save: without it two threads could load the same state, and the
  // later save would drop the other's change.
  auto candado = guardian::bloquear();
  auto d = guardian_cargar();
  d.vigilados.insert_or_assign(std::move(clave), std::move(v));
  guardian_guardar(d);
}

void guardian_olvidar(std::string_view clave) {
  auto candado = guardian::bloquear();
  auto d = guardian_cargar();
  if (auto it = d.vigilados.find(std::string(clave)); it != d.vigilados.end()) d.vigilados.erase(it);
  guardian_guardar(d);
}

void guardian_olvidar_cambio(const Json& deshacer) {
  // Keys are derived before the lock: the catalogue lookup must not run
  // under the guardian lock.
  auto claves = guardian::claves_de_cambio(deshacer);
  // Unlike guardian_olvidar, this leaves the file untouched when there is nothing to forget.
  if (claves.empty()) return;
  auto candado = guardian::bloquear();
  auto d = guardian_cargar();
  for (const auto& c : claves) d.vigilados.erase(c);
  guardian_guardar(d);
}

// Answers copies, so the entries stay usable whatever happens to `datos`. Kinds are compared
// whole: "red" does not match a key "redes:x".
std::vector<std::pair<std::string, guardian::Vigilado>> guardian_claves_de_tipo(
    const Datos& datos, std::string_view tipo) {
  std::vector<std::pair<std::string, guardian::Vigilado>> r;
  for (const auto& [clave, v] : datos.vigilados)
    if (guardian::tipo_de_clave(clave) == tipo) r.emplace_back(clave, v);
  return r;
}

}  // namespace lumo

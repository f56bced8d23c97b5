// The restore: takes the session (or the file a crash left), gives throttled
// programs their priority back, runs the restore script and keeps in
// competitivo.json only what could not be put back.
#include "competitivo/restaurar.hpp"

#include <regex>
#include <set>

#include "competitivo/fondo.hpp"
#include "competitivo/scripts.hpp"
#include "competitivo/sesion.hpp"
#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::competitivo;

// Ends in a backslash, so what follows it in a saved path is the key's own name.
constexpr std::string_view RAIZ_IFEO = "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\";

// The only services a session ever stops.
const std::set<std::string, std::less<>> SERVICIOS = {"DiagTrack", "SysMain", "MapsBroker", "WerSvc",
                                                      "Spooler",   "PcaSvc",  "DoSvc",      "WSearch"};

std::mutex& cerrojo_omitidos() {
  static std::mutex m;
  return m;
}
std::set<std::string>& omitidos() {
  static std::set<std::string> s;
  return s;
}

// The pattern is compiled once, on the first call, and has to match the whole text.
bool es_guid(const std::string& t) {
  static const std::regex r("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  return std::regex_match(t, r);
}

// A plain file-name stem: no separators, wildcards or quotes, not "." or "..".
bool es_nombre_simple(std::string_view t) {
  if (t.empty() || t == "." || t == ".." || t.size() > 255) return false;
  for (unsigned char c : t)
    if (c < 0x20 || std::string_view("\\/:*?[]\"<>|").find(char(c)) != std::string_view::npos) return false;
  return true;
}

// The minimum of 8 is the length of the shortest valid path, "C:\a.exe", and it also makes the
// fixed positions and the four-character tail below readable. Relative and network paths fail the
// drive test.
bool es_ruta_exe(const std::string& t) {
  if (t.size() < 8 || t.size() > 1024) return false;
  for (unsigned char c : t)
    if (c < 0x20) return false;
  const bool absoluta = std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' && t[2] == '\\';
  return absoluta && plataforma::ascii_minusculas(t.substr(t.size() - 4)) == ".exe";
}

// Whole numbers from 0 to 4294967295, the range of a registry DWORD. Null is valid too; 2.0 is
// refused because it is stored as a floating-point number.
bool es_dword_o_nulo(const Json& v) {
  return v.is_null() || (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 0xFFFFFFFFll);
}

// `exe` does not count, since alone it leaves nothing to put back. Each key is tested with
// `contains` first because reading a missing key of a const object is undefined.
bool algo_pendiente(const Json& p) {
  return p.is_object() && ((p.contains("plan") && !p["plan"].is_null()) ||
                           (p.contains("servicios") && p["servicios"].is_array() && !p["servicios"].empty()) ||
                           (p.contains("ifeo") && !p["ifeo"].is_null()) || (p.contains("gpu") && !p["gpu"].is_null()));
}

// Runs the restore script on a validated Previo and leaves the file holding
// what is still to restore, or no file.
Restauracion restaurar_previo(const Json& crudo) {
  Restauracion r;
  // Means that a restore was attempted, not that it went well; `fallos` tells the rest.
  r.restaurado = true;
  auto v = competitivo_previo_validar(crudo);
  r.fallos = v.descartados;
  auto respuesta = ps_ejecutar(sc::restaurar, v.previo);
  if (!respuesta) {
    // Nothing was put back for sure: keep it all for the next try.
    r.fallos.push_back("No se pudo restaurar la PC: " + respuesta.error());
    // Saves the validated record, so what was discarded above is not reported again at the next
    // try.
    if (auto g = estado_guardar(COMPETITIVO_ARCHIVO, v.previo, Sangria::compacta); !g) r.fallos.push_back(g.error());
    return r;
  }
  const Json pendiente = respuesta->is_object() ? respuesta->value("pendiente", Json(nullptr)) : Json(nullptr);
  // A missing "fallos" reads as null here and fails the array test.
  if (respuesta->is_object() && (*respuesta)["fallos"].is_array())
    for (const auto& f : (*respuesta)["fallos"])
      if (f.is_string()) r.fallos.push_back(f.get<std::string>());
  if (algo_pendiente(pendiente)) {
    // The file is replaced by the remainder alone: if only the plan failed, the next run has only
    // the plan to restore.
    if (auto g = estado_guardar(COMPETITIVO_ARCHIVO, pendiente, Sangria::compacta); !g)
      r.fallos.push_back("No se pudo guardar lo que falta restaurar: " + g.error());
  } else if (auto ruta = competitivo_previo_ruta()) {
    std::error_code ec;
    // The error_code overload does not throw, and a file that is already gone is no error.
    std::filesystem::remove(*ruta, ec);
  }
  return r;
}

// No path, no readable file and text that does not parse all give an empty answer, which callers
// take as nothing to restore.
std::optional<Json> previo_del_archivo() {
  auto ruta = competitivo_previo_ruta();
  if (!ruta) return std::nullopt;
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return std::nullopt;
  return json_analizar(*texto);
}

}  // namespace

// Builds a fresh record and copies into it only what passes, because the restore script acts on
// these values. All five keys are present in the result whatever the input, and each refused part
// adds a text to `descartados` while the others go on.
PrevioValidado competitivo_previo_validar(const Json& p) {
  PrevioValidado v;
  auto& o = v.previo;
  o = {{"plan", nullptr}, {"servicios", Json::array()}, {"ifeo", nullptr}, {"gpu", nullptr}, {"exe", ""}};
  if (!p.is_object()) {
    // Null means nothing was saved, so it gives the blank record without a complaint.
    if (!p.is_null()) v.descartados.push_back("Se descartó lo guardado para restaurar porque no tenía la forma esperada.");
    return v;
  }
  if (auto it = p.find("plan"); it != p.end() && !it->is_null()) {
    if (it->is_string() && es_guid(it->get<std::string>())) o["plan"] = plataforma::ascii_minusculas(it->get<std::string>());
    else v.descartados.push_back("Se descartó el plan de energía guardado porque no es un GUID válido.");
  }
  if (auto it = p.find("servicios"); it != p.end() && !it->is_null()) {
    // A single service may come as a bare value; it is wrapped so that "Spooler" is handled like
    // ["Spooler"].
    for (const auto& s : it->is_array() ? *it : Json::array({*it})) {
      // The comparison is exact, capitals included: "spooler" is discarded.
      if (s.is_string() && SERVICIOS.contains(s.get<std::string>())) o["servicios"].push_back(s);
      else v.descartados.push_back("Se descartó un servicio guardado que la sesión no pudo haber detenido.");
    }
  }
  // Settled before `gpu`, which is only accepted with a valid executable. A bad path adds no text
  // of its own.
  std::string exe;
  if (auto it = p.find("exe"); it != p.end() && it->is_string() && es_ruta_exe(it->get<std::string>()))
    exe = it->get<std::string>();
  o["exe"] = exe;
  if (auto it = p.find("ifeo"); it != p.end() && !it->is_null()) {
    const Json& i = *it;
    // The object test must come first, since `value` throws on other types. A missing key reads as
    // null: that refuses `base` and the two booleans, but is accepted for `cpu` and `es`.
    bool ok = i.is_object() && i.value("base", Json()).is_string() && i.value("existiaBase", Json()).is_boolean() &&
              i.value("existiaPerf", Json()).is_boolean() && es_dword_o_nulo(i.value("cpu", Json())) &&
              es_dword_o_nulo(i.value("es", Json()));
    if (ok) {
      const std::string base = i["base"].get<std::string>();
      // At least one character must stand between the root and ".exe". For the root plus
      // "juego.exe" the name checked is "juego"; a further backslash in it is refused, so the key
      // is always a direct child of the root. Root and ending ignore case, as registry key names
      // do.
      ok = base.size() > RAIZ_IFEO.size() + 4 &&
           plataforma::ascii_minusculas(base.substr(0, RAIZ_IFEO.size())) == plataforma::ascii_minusculas(RAIZ_IFEO) &&
           plataforma::ascii_minusculas(base.substr(base.size() - 4)) == ".exe" &&
           es_nombre_simple(std::string_view(base).substr(RAIZ_IFEO.size(), base.size() - RAIZ_IFEO.size() - 4));
    }
    if (ok)
      o["ifeo"] = {{"base", i["base"]}, {"existiaBase", i["existiaBase"]}, {"existiaPerf", i["existiaPerf"]},
                   {"cpu", i.value("cpu", Json())}, {"es", i.value("es", Json())}};
    else
      v.descartados.push_back("Se descartó la prioridad guardada del juego porque su clave del registro no es válida.");
  }
  if (auto it = p.find("gpu"); it != p.end() && !it->is_null()) {
    const Json valor = it->is_object() ? it->value("valor", Json()) : Json();
    // A null `valor`, or none at all, is kept as null and still counts as something to restore; a
    // text may have up to 1024 bytes.
    if (it->is_object() && !exe.empty() && (valor.is_null() || (valor.is_string() && valor.get<std::string>().size() <= 1024)))
      o["gpu"] = {{"valor", valor}};
    else
      v.descartados.push_back("Se descartó la placa de video guardada del juego porque sus datos no son válidos.");
  }
  return v;
}

std::string competitivo_texto_fallos(const std::vector<std::string>& fallos) {
  std::string t;
  for (const auto& f : fallos) t += (t.empty() ? "" : " ") + f;
  return t;
}

namespace detalle {
// Works from the file alone: it takes neither the session nor the transition lock, and leaves
// throttled programs as they are.
Restauracion restaurar_archivo() {
  auto previo = previo_del_archivo();
  if (!previo) return {};
  return restaurar_previo(*previo);
}
}  // namespace detalle

// With `comprobar` true it acts only if sesion_tomar hands over a session; with false it falls
// back to the file a crash left.
Restauracion competitivo_restaurar(bool comprobar, std::uint64_t inicio) {
  // Held until the file is gone (or holds the rest): a start waits for it.
  std::lock_guard t(detalle::cerrojo_transicion());
  bool otra = false;
  auto tomada = detalle::sesion_tomar(comprobar, inicio, otra);
  // Leaves before touching anything, so the throttled programs and the file of a session that was
  // not taken stay as they are.
  if (!tomada && (otra || comprobar)) return {};
  std::optional<Json> previo;
  if (tomada) previo = tomada->previo;
  else previo = previo_del_archivo();
  // Runs even when there is no record to restore, because throttled programs have a file of their
  // own that may be left over.
  fondo_restaurar();
  if (!previo) return {};
  return restaurar_previo(*previo);
}

tareas::Tarea<Resultado<void>> competitivo_detener(plataforma::Host& app) {
  auto r = co_await tareas::bloqueante(
      []() -> Resultado<Restauracion> { return competitivo_restaurar(false, 0); });
  if (!r) co_return fallo(r.error());
  if (r->restaurado) {
    // The event goes out even when parts failed, because the session is over either way; the
    // failures travel in `avisos` and again in the error below.
    Json p = {{"estado", "terminado"}};
    if (!r->fallos.empty()) p["avisos"] = r->fallos;
    app.emitir_todas("competitivo", p);
  }
  if (!r->fallos.empty())
    co_return fallo("La sesión terminó, pero no se pudo dejar todo como estaba: " + competitivo_texto_fallos(r->fallos) +
                    " Se va a reintentar la próxima vez que abras la app.");
  co_return Resultado<void>{};
}

// An empty name is ignored. Names are compared exactly as given, so callers must use one same form
// here and in competitivo_proceso_omitido.
void competitivo_omitir_proceso(const std::string& proceso) {
  if (proceso.empty()) return;
  std::lock_guard l(cerrojo_omitidos());
  omitidos().insert(proceso);
}

bool competitivo_proceso_omitido(const std::string& proceso) {
  std::lock_guard l(cerrojo_omitidos());
  return omitidos().contains(proceso);
}

// `sigue` is called with the lock held: it must not call the other functions of this set, or the
// thread would block on itself.
void competitivo_omitidos_filtrar(const std::function<bool(const std::string&)>& sigue) {
  std::lock_guard l(cerrojo_omitidos());
  std::erase_if(omitidos(), [&](const std::string& n) { return !sigue(n); });
}

namespace {
// The outcome is dropped, as no one is there to read it; what could not be put back waits in the
// file.
tareas::Tarea<void> restaurar_en_tarea() {
  co_await tareas::bloqueante(
      []() -> Resultado<Restauracion> { return competitivo_restaurar(false, 0); });
}
}  // namespace

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host&) { co_await restaurar_en_tarea(); }

tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app) {
  co_await restaurar_en_tarea();
  // Only after the restore has finished: leaving earlier could end the process halfway through the
  // script.
  app.salir(0);
}

tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app) {
  co_await restaurar_en_tarea();
  app.salir(0);
}

}  // namespace lumo

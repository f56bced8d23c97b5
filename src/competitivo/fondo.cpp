// Background throttling: EcoQoS and below-normal priority for the usual
// background programs while a game plays, recorded so that the restore
// undoes exactly that.
#include "competitivo/fondo.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/procesos.hpp"

namespace lumo {
namespace {

namespace pl = plataforma;

constexpr std::string_view ARCHIVO = "fondo.json";
constexpr std::uint32_t NORMAL = static_cast<std::uint32_t>(pl::ClasePrioridad::normal);
constexpr std::uint32_t DEBAJO_NORMAL = static_cast<std::uint32_t>(pl::ClasePrioridad::debajo_normal);

// Store clients and their web processes, browsers, chat, cloud sync.
constexpr std::array<std::string_view, 23> CANDIDATOS = {
    "epicgameslauncher", "epicwebhelper", "steamwebhelper", "eadesktop", "battle.net", "ubisoftconnect",
    "upc",               "galaxyclient",  "chrome",         "msedge",    "firefox",    "opera",
    "opera_gx",          "brave",         "vivaldi",        "ms-teams",  "msteams",    "slack",
    "whatsapp",          "telegram",      "onedrive",       "dropbox",   "googledrivefs"};

// The throttling lock: held across the whole of a pass or a restore.
std::mutex cerrojo;
bool fondo_activo = false;
std::vector<Frenado> frenados;
std::mutex cerrojo_filtro;
std::function<bool(std::uint32_t)> filtro;

// Lower-cased with every trailing ".exe" removed ("a.exe.exe" -> "a").
std::string nombre_candidato(std::string_view exe) {
  std::string n = pl::minusculas_unicode(exe);
  while (n.size() >= 4 && n.ends_with(".exe")) n.resize(n.size() - 4);
  return n;
}

void escribir_archivo(const std::vector<Frenado>& lista) {
  JsonOrdenado a = JsonOrdenado::array();
  for (const auto& f : lista) a.push_back(frenado_a_json(f));
  // A failed write leaves the records in memory only; the session goes on.
  (void)estado_guardar(ARCHIVO, a, Sangria::compacta);
}

// The records of a leftover file; any element that is not a valid record
// voids the whole file (it is user-writable while we run elevated).
std::vector<Frenado> leer_archivo_frenados() {
  auto ruta = fondo_ruta();
  if (!ruta) return {};
  auto texto = pl::leer_archivo(*ruta);
  if (!texto) return {};
  auto v = json_analizar(*texto, Duplicadas::malformado);
  if (!v || !v->is_array()) return {};
  std::vector<Frenado> r;
  for (const auto& e : *v) {
    auto f = frenado_desde_json(e);
    if (!f) return {};
    r.push_back(*f);
  }
  return r;
}

template <class T>
std::optional<T> entero(const Json& o, const char* clave) {
  auto it = o.find(clave);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(v);
  }
  auto v = it->get<std::int64_t>();
  if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(v);
}

bool clase_conocida(std::uint32_t c) {
  using C = pl::ClasePrioridad;
  for (auto k : {C::inactiva, C::debajo_normal, C::normal, C::arriba_normal, C::alta, C::tiempo_real})
    if (c == static_cast<std::uint32_t>(k)) return true;
  return false;
}

}  // namespace

JsonOrdenado frenado_a_json(const Frenado& f) {
  JsonOrdenado j = JsonOrdenado::object();
  j["pid"] = f.pid;
  j["creado"] = f.creado;
  j["prioridad"] = f.prioridad;
  return j;
}

Resultado<Frenado> frenado_desde_json(const Json& v) {
  if (!v.is_object()) return fallo("Registro de proceso frenado inválido.");
  auto pid = entero<std::uint32_t>(v, "pid");
  auto creado = entero<std::uint64_t>(v, "creado");
  auto prioridad = entero<std::uint32_t>(v, "prioridad");
  // Process 0 is the system's idle process; a creation time of 0 or an
  // unknown class were never written by us.
  if (!pid || !creado || !prioridad || *pid == 0 || *creado == 0 || !clase_conocida(*prioridad))
    return fallo("Registro de proceso frenado inválido.");
  return Frenado{*pid, *creado, *prioridad};
}

Resultado<std::filesystem::path> fondo_ruta() { return estado_ruta(ARCHIVO); }

std::vector<std::pair<std::uint32_t, std::string>> fondo_procesos_listar() {
  std::vector<std::pair<std::uint32_t, std::string>> r;
  std::function<bool(std::uint32_t)> f;
  {
    std::lock_guard l(cerrojo_filtro);
    f = filtro;
  }
  for (const auto& p : pl::procesos_instantanea())
    if (!f || f(p.pid)) r.emplace_back(p.pid, nombre_candidato(p.exe));
  return r;
}

bool fondo_es_candidato(std::string_view nombre) {
  return std::find(CANDIDATOS.begin(), CANDIDATOS.end(), nombre) != CANDIDATOS.end();
}

std::optional<Frenado> fondo_frenar_proceso(std::uint32_t pid) {
  auto p = pl::proceso_abrir(pid);
  if (!p) return std::nullopt;
  auto t = p->tiempos();
  if (!t) return std::nullopt;
  auto clase = p->prioridad();
  if (!clase) return std::nullopt;
  if (!p->eficiencia_fijar(true)) return std::nullopt;
  if (*clase == NORMAL) (void)p->prioridad_fijar(pl::ClasePrioridad::debajo_normal);
  return Frenado{pid, t->creado, *clase};
}

void fondo_restaurar_proceso(const Frenado& f) {
  auto p = pl::proceso_abrir(f.pid);
  if (!p) return;
  auto t = p->tiempos();
  if (!t || t->creado != f.creado) return;  // the id belongs to another process now
  (void)p->eficiencia_fijar(false);
  // Only our own lowering is undone: a class someone changed since stays.
  if (f.prioridad == NORMAL) {
    if (auto c = p->prioridad(); c && *c == DEBAJO_NORMAL) (void)p->prioridad_fijar(pl::ClasePrioridad::normal);
  }
}

std::size_t fondo_frenar() {
  std::lock_guard l(cerrojo);
  if (!fondo_activo) return 0;
  std::set<std::uint32_t> ya;
  for (const auto& f : frenados) ya.insert(f.pid);
  std::vector<Frenado> nuevos;
  for (const auto& [pid, nombre] : fondo_procesos_listar()) {
    if (!fondo_es_candidato(nombre) || ya.contains(pid)) continue;
    if (auto f = fondo_frenar_proceso(pid)) {
      nuevos.push_back(*f);
      ya.insert(pid);
    }
  }
  if (!nuevos.empty()) {
    frenados.insert(frenados.end(), nuevos.begin(), nuevos.end());
    escribir_archivo(frenados);
  }
  return frenados.size();
}

void fondo_restaurar() {
  std::lock_guard l(cerrojo);
  fondo_activo = false;
  std::vector<Frenado> lista;
  lista.swap(frenados);
  if (lista.empty()) lista = leer_archivo_frenados();  // nothing in memory: a crash left the file
  for (const auto& f : lista) fondo_restaurar_proceso(f);
  if (auto ruta = fondo_ruta()) {
    std::error_code e;
    std::filesystem::remove(*ruta, e);
  }
}

void fondo_hilo(std::uint64_t, const std::function<bool()>& jugando, const plataforma::Dormir& dormir) {
  if (jugando()) {
    {
      std::lock_guard l(cerrojo);
      fondo_activo = true;
    }
    fondo_frenar();
  }
  // A pass every 60 s of play, checking the session every 2 s.
  while (jugando()) {
    for (int i = 0; i < 30; ++i) {
      if (!dormir(std::chrono::seconds(2)) || !jugando()) return;
    }
    fondo_frenar();
  }
}

void fondo_filtro_pruebas(std::function<bool(std::uint32_t)> f) {
  std::lock_guard l(cerrojo_filtro);
  filtro = std::move(f);
}

std::vector<Frenado> fondo_frenados() {
  std::lock_guard l(cerrojo);
  return frenados;
}

}  // namespace lumo

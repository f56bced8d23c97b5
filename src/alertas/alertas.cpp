/*
 * Watches temperatures on a background thread and delivers notices, keeping the on/off switch and
 * the recent notices in a JSON file. The loop measures, VigiaTemperaturas decides what is an
 * alert, and alertas_notificar applies the switch and the cooldown before showing and recording
 * it. Notices from other callers join that path through alertas_avisar. The file is loaded again
 * for each operation under one lock; the cooldown has its own lock and lives only in memory.
 */
#include "alertas/alertas.hpp"

#include <cmath>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/parada.hpp"
#include "plataforma/tiempo.hpp"
#include "superposicion/medir.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view ARCHIVO = "alertas.json";
constexpr auto ENFRIAMIENTO = 1800s;
constexpr auto CADA = 10s;

// The alert state's lock: around every load-modify-save and every read.
std::mutex& cerrojo_estado() {
  static std::mutex m;
  return m;
}

// Shared by the whole process and never saved, so after a restart a key can pass at once.
Enfriamiento& enfriamiento() {
  static Enfriamiento e;
  return e;
}

std::optional<Aviso> aviso_de_json(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto f = j.find("fecha"), t = j.find("titulo"), x = j.find("texto");
  if (f == j.end() || t == j.end() || x == j.end()) return std::nullopt;
  if (!f->is_number_unsigned() || !t->is_string() || !x->is_string()) return std::nullopt;
  return Aviso{f->get<std::uint64_t>(), t->get<std::string>(), x->get<std::string>()};
}

// Kept apart from the state because a save treats the cases differently: an absent file is simply
// created, an unreadable one must first be moved away.
enum class Lectura { ausente, legible, ilegible };

// Under the lock.
std::pair<EstadoAlertas, Lectura> cargar_sin_cerrojo() {
  auto ruta = estado_ruta(ARCHIVO);
  if (!ruta) return {EstadoAlertas{}, Lectura::ausente};
  std::error_code ec;
  if (!std::filesystem::exists(*ruta, ec)) return {EstadoAlertas{}, Lectura::ausente};
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return {EstadoAlertas{}, Lectura::ilegible};
  auto j = json_analizar(*texto);
  if (!j) return {EstadoAlertas{}, Lectura::ilegible};
  auto e = alertas_de_json(*j);
  if (!e) return {EstadoAlertas{}, Lectura::ilegible};
  return {std::move(*e), Lectura::legible};
}

// Under the lock. A file the alerts could not read is moved aside first:
// the defaults never take its place. Failures are silent, as the notices'
// bookkeeping must never stop a notice.
void guardar_sin_cerrojo(const EstadoAlertas& e, Lectura previa) {
  // If the move fails nothing is saved, and the unreadable file stays where it is.
  if (previa == Lectura::ilegible && !estado_apartar(ARCHIVO)) return;
  (void)estado_guardar(ARCHIVO, alertas_a_json(e), Sangria::dos_espacios);
}

// Rounds to whole degrees, halves away from zero: 95.5 gives "96".
std::string grados_texto(double v) { return std::to_string(static_cast<long long>(std::round(v))); }

}  // namespace

// Missing members keep their defaults, but a member of the wrong type rejects everything. One bad
// entry in `recientes` makes the whole file unreadable, so it is set aside instead of being
// rewritten without that entry.
std::optional<EstadoAlertas> alertas_de_json(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  EstadoAlertas e;
  if (auto a = j.find("activo"); a != j.end()) {
    if (!a->is_boolean()) return std::nullopt;
    e.activo = a->get<bool>();
  }
  if (auto r = j.find("recientes"); r != j.end()) {
    if (!r->is_array()) return std::nullopt;
    for (const auto& x : *r) {
      auto aviso = aviso_de_json(x);
      if (!aviso) return std::nullopt;
      e.recientes.push_back(std::move(*aviso));
    }
  }
  return e;
}

JsonOrdenado alertas_a_json(const EstadoAlertas& e) {
  JsonOrdenado r = JsonOrdenado::object();
  r["activo"] = e.activo;
  r["recientes"] = JsonOrdenado::array();
  for (const auto& a : e.recientes) {
    JsonOrdenado x = JsonOrdenado::object();
    x["fecha"] = a.fecha;
    x["titulo"] = a.titulo;
    x["texto"] = a.texto;
    r["recientes"].push_back(std::move(x));
  }
  return r;
}

EstadoAlertas alertas_cargar() {
  std::lock_guard l(cerrojo_estado());
  return cargar_sin_cerrojo().first;
}

bool alertas_activo() { return alertas_cargar().activo; }

JsonOrdenado alertas_estado() { return alertas_a_json(alertas_cargar()); }

void alertas_configurar(bool activo) {
  // The lock spans load and save; otherwise a notice recorded between them would be overwritten.
  std::lock_guard l(cerrojo_estado());
  auto [e, lectura] = cargar_sin_cerrojo();
  e.activo = activo;
  guardar_sin_cerrojo(e, lectura);
}

Resultado<void> alertas_avisar(plataforma::Host& app, const std::string& clave, const std::string& titulo,
                               const std::string& texto) {
  // Limits count bytes, so an accented letter in UTF-8 takes two. A refused notice does not start
  // a cooldown. Success means the request was accepted: with alerts off or the key cooling down,
  // nothing is shown.
  if (clave.size() > ALERTA_CLAVE_MAXIMA) return fallo("La clave del aviso es demasiado larga.");
  if (titulo.size() > ALERTA_TITULO_MAXIMO) return fallo("El título del aviso es demasiado largo.");
  if (texto.size() > ALERTA_TEXTO_MAXIMO) return fallo("El texto del aviso es demasiado largo.");
  alertas_notificar(app, clave, titulo, texto);
  return {};
}

// Test and stamp happen under one lock, so two threads with the same key cannot both pass. A
// refusal leaves the stamp alone: after passing at second 0, a key is refused at 1799 and passes
// at 1800, however often it was tried.
bool Enfriamiento::pasar(std::string_view clave, Instante ahora) {
  std::lock_guard l(m_);
  auto it = ultimos_.find(clave);
  if (it != ultimos_.end() && std::chrono::duration_cast<std::chrono::seconds>(ahora - it->second) < ENFRIAMIENTO)
    return false;
  if (it == ultimos_.end()) {
    ultimos_.emplace(std::string(clave), ahora);
  } else {
    it->second = ahora;
  }
  return true;
}

void alertas_notificar(plataforma::Host& app, std::string_view clave, const std::string& titulo,
                       const std::string& texto) {
  // The switch is tested before the cooldown, so a notice dropped while alerts are off does not
  // use up its key's 1800 seconds.
  if (!alertas_activo()) return;
  if (!enfriamiento().pasar(clave, std::chrono::steady_clock::now())) return;
  (void)app.notificar(titulo, texto);  // a notice the system refuses is lost; it is still recorded
  Aviso aviso{plataforma::ahora_ms(), titulo, texto};
  // Taken only after the system call, so a slow notification does not block other users of the
  // file. The state is loaded again because it may have changed since the switch was read.
  std::lock_guard l(cerrojo_estado());
  auto [e, lectura] = cargar_sin_cerrojo();
  e.recientes.insert(e.recientes.begin(), std::move(aviso));
  // New notices go in at the front, so cutting the end drops the oldest.
  if (e.recientes.size() > MAXIMO_RECIENTES) e.recientes.resize(MAXIMO_RECIENTES);
  guardar_sin_cerrojo(e, lectura);
}

std::vector<AlertaTemperatura> VigiaTemperaturas::lectura(const Json& muestra) {
  struct Sensor {
    const char* miembro;
    double umbral;
    const char* clave;
    const char* titulo;
    // Refers to a counter of the object: the table is rebuilt on each call, the count survives.
    unsigned& cuenta;
  };
  Sensor sensores[] = {
      {"tempCpu", 95, "temp-cpu", "El procesador está", cpu_},
      {"tempGpu", 87, "temp-gpu", "La placa de video está", gpu_},
  };
  std::vector<AlertaTemperatura> r;
  for (auto& s : sensores) {
    const Json* v = nullptr;
    if (muestra.is_object())
      if (auto it = muestra.find(s.miembro); it != muestra.end()) v = &*it;
    // A missing, non-numeric or cooler reading ends the episode and resets the count. Exactly 95
    // for the processor still counts as hot.
    if (!v || !v->is_number() || v->get<double>() < s.umbral) {
      s.cuenta = 0;
      continue;
    }
    // Readings of 95, 96 and 97 alert on the third; a fourth raises the count to 4 and stays
    // silent until a reset.
    if (++s.cuenta != 3) continue;  // one alert per hot episode
    r.push_back({s.clave, std::string(s.titulo) + " a " + grados_texto(v->get<double>()) + " °C",
                 "Hace un rato que está por encima de " + grados_texto(s.umbral) +
                     " °C: así baja el rendimiento para no recalentarse. Revisá que entre aire, el polvo y la pasta "
                     "térmica."});
  }
  return r;
}

void alertas_hilo(const plataforma::Dormir& dormir, const FuentesAlertas& f) {
  VigiaTemperaturas vigia;
  for (;;) {
    // Sleeps before the first measurement; a false answer from `dormir` ends the thread.
    if (!dormir(CADA)) return;
    // While alerts are off nothing is measured, and the switch is looked at again every 10
    // seconds.
    while (!f.activo())
      if (!dormir(CADA)) return;
    plataforma::proteger([&] {
      for (const auto& a : vigia.lectura(f.medir())) f.avisar(a);
    });
  }
}

static plataforma::Parada& parada() {
  static plataforma::Parada* p = new plataforma::Parada;  // the thread may outlive static destruction
  return *p;
}

// An empty `dormir` means the real sleep. The thread keeps a reference to `app`, which must stay
// alive for as long as notices can be sent.
void alertas_arrancar(plataforma::Host& app, plataforma::Dormir dormir) {
  if (!dormir) dormir = plataforma::dormir_real();
  plataforma::hilo_lanzar("alertas", [&app, dormir = parada().dormir(std::move(dormir))] {
    FuentesAlertas f;
    f.medir = superposicion_medir;
    f.avisar = [&app](const AlertaTemperatura& a) {
      parada().pasada([&] { alertas_notificar(app, a.clave, a.titulo, a.texto); });
    };
    alertas_hilo(dormir, f);
  });
}

// Acts on the same Parada that wraps the thread's sleep and its notices.
void alertas_detener() { parada().detener(); }

}  // namespace lumo

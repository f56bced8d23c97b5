// The session record, the start and the session task.
#include "competitivo/sesion.hpp"

#include <algorithm>
#include <atomic>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>

#include "competitivo/fondo.hpp"
#include "competitivo/muestreo.hpp"
#include "competitivo/restaurar.hpp"
#include "competitivo/scripts.hpp"
#include "config/estado.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"
#include "ps/ps.hpp"
#include "reporte/reporte.hpp"

namespace lumo {
namespace {

namespace sc = scripts::competitivo;

// What a page may send as a game or a session's settings: a detected game's
// few keys, a settings record of a dozen.
constexpr std::size_t ARGUMENTO_MAXIMO = 64 * 1024;

std::mutex& cerrojo_sesion() {
  static std::mutex m;
  return m;
}
std::optional<SesionCompetitiva>& sesion() {
  static std::optional<SesionCompetitiva> s;
  return s;
}

std::atomic<int>& en_curso() {
  static std::atomic<int> n{0};
  return n;
}
// Counted up by the start before the task is handed to the runtime, down
// when the task's frame goes.
struct FinDeTarea {
  FinDeTarea() = default;
  ~FinDeTarea() { --en_curso(); }
  FinDeTarea(const FinDeTarea&) = delete;
  FinDeTarea& operator=(const FinDeTarea&) = delete;
};

std::string texto_o(const Json& objeto, const char* clave, std::string defecto) {
  if (objeto.is_object())
    if (auto it = objeto.find(clave); it != objeto.end() && it->is_string()) return it->get<std::string>();
  return defecto;
}

Json avisos_de(const Json& objeto) {
  if (objeto.is_object())
    if (auto it = objeto.find("avisos"); it != objeto.end() && it->is_array() && !it->empty()) return *it;
  return nullptr;
}

Resultado<void> argumentos_validos(const Json& juego, const Json& config) {
  if (!juego.is_object()) return fallo("Juego inválido.");
  if (!config.is_object()) return fallo("La configuración de la sesión no es válida.");
  if (juego.dump().size() > ARGUMENTO_MAXIMO || config.dump().size() > ARGUMENTO_MAXIMO)
    return fallo("Los datos de la sesión son demasiado grandes.");
  return {};
}

// Argument objects and event payloads are built outside the coroutine: g++ 12
// cannot keep braced JSON initialisers of literals in a coroutine frame.
Json arg_subir(std::uint32_t pid, const std::string& proceso, const Json& config) {
  return {{"pid", pid}, {"proceso", proceso}, {"config", config}};
}
// The game's id as the raise answered it; 0 when the process it was given
// had ended (or its id belonged to another program by then).
std::int64_t pid_de(const Json& subida) {
  if (!subida.is_object()) return 0;
  auto it = subida.find("pid");
  return it != subida.end() && it->is_number_integer() && it->get<std::int64_t>() > 0 ? it->get<std::int64_t>() : 0;
}
Json arg_pid(std::int64_t pid) { return {{"pid", pid}}; }
Json carga_jugando(const std::string& nombre, const Json& espera) {
  return {{"juego", nombre}, {"avisos", avisos_de(espera)}};
}
Json carga_error(const std::string& nombre, const std::string& error, bool automatico,
                 const std::vector<std::string>& avisos) {
  Json p = {{"estado", "error"}, {"juego", nombre}, {"error", error}, {"automatico", automatico}};
  if (!avisos.empty()) p["avisos"] = avisos;
  return p;
}
Json carga_terminado(const std::string& nombre, bool automatico, const std::optional<JsonOrdenado>& reporte,
                     const std::vector<std::string>& avisos) {
  Json p = {{"estado", "terminado"}, {"juego", nombre}, {"automatico", automatico},
            {"reporte", reporte ? Json(*reporte) : Json(nullptr)}};
  if (!avisos.empty()) p["avisos"] = avisos;
  return p;
}
// A run that failed counts as the game's end, as does any answer but "still running".
bool termino(const Resultado<Json>& salida) {
  return !salida || !salida->is_object() || salida->value("termino", true) != false;
}

Resultado<Restauracion> restaurar_sesion(std::uint64_t inicio) { return competitivo_restaurar(true, inicio); }

// The session started at `inicio` is still the recorded one.
bool sesion_es(std::uint64_t inicio) {
  std::lock_guard l(cerrojo_sesion());
  return sesion() && sesion()->inicio == inicio;
}

// One look for the game among the running processes.
Resultado<std::optional<std::uint32_t>> juego_abierto(const std::string& proceso) {
  for (const auto& p : plataforma::procesos_instantanea())
    if (plataforma::proceso_nombre_comparable(p.exe) == proceso) return p.pid;
  return std::optional<std::uint32_t>();
}

// Raises the game found as `arg.pid`, unless its session ended meanwhile
// (nothing). Under the transition lock: a stop waits for the raise, and a
// raise that comes after a stop finds no session and changes nothing.
Resultado<std::optional<Json>> subir_juego(std::uint64_t inicio, const Json& arg) {
  std::lock_guard t(detalle::cerrojo_transicion());
  if (!sesion_es(inicio)) return std::optional<Json>();
  auto r = ps_ejecutar(sc::subir, arg);
  if (!r) return fallo(r.error());
  return std::optional<Json>(std::move(*r));
}

// Waits for the game and raises it: the raise's answer {pid, avisos}; nothing
// when the session ended before the game was raised; a failure text when
// the wait or the raise failed.
tareas::Tarea<Resultado<std::optional<Json>>> esperar_y_subir(std::string proceso, Json config,
                                                              std::uint64_t inicio) {
  if (proceso.empty()) co_return fallo("No se sabe qué proceso es el juego.");
  std::function<bool()> vigente = [inicio] { return sesion_es(inicio); };
  const RelojEspera reloj = competitivo_reloj();
  const auto hallado = co_await detalle::esperar_juego(proceso, vigente, reloj);
  if (hallado.fin == detalle::FinEspera::detenida) co_return std::optional<Json>();
  if (hallado.fin == detalle::FinEspera::vencida)
    co_return fallo("El juego no se abrió en 3 minutos; se dejó todo como estaba.");
  if (!co_await detalle::pausar(ESPERA_ASENTAR, vigente, reloj)) co_return std::optional<Json>();
  auto trabajo = [inicio, arg = arg_subir(hallado.pid, proceso, config)] { return subir_juego(inicio, arg); };
  co_return co_await tareas::bloqueante(std::move(trabajo));
}

// The session task: waits for the game, follows it while it runs, has the
// report built and restores Windows when it closes.
tareas::Tarea<void> competitivo_sesion(plataforma::Host& app, Json config, std::string nombre, std::string proceso,
                                       std::uint64_t inicio, bool frenar, bool automatico) {
  FinDeTarea fin;
  auto espera = co_await esperar_y_subir(proceso, config, inicio);
  if (!espera) {
    auto r = co_await tareas::bloqueante([inicio] { return restaurar_sesion(inicio); });
    if (r && r->restaurado) app.emitir_todas("competitivo", carga_error(nombre, espera.error(), automatico, r->fallos));
    co_return;
  }
  // Stopped (or replaced) before its game was raised: nothing follows it.
  if (!*espera) co_return;
  const Json subida = std::move(**espera);
  // A session stopped right after the raise gets no "jugando" either.
  if (!competitivo_emitir(app, inicio, "jugando", carga_jugando(nombre, subida), true)) co_return;
  if (frenar)
    plataforma::hilo_lanzar("competitivo-fondo", [inicio] {
      fondo_hilo(inicio, [inicio] { return competitivo_sesion_jugando(inicio); }, competitivo_dormir());
    });
  auto muestras = competitivo_muestreo_iniciar(inicio);

  // A game that closed before it could be raised has nothing to wait for.
  if (const auto id = pid_de(subida); id > 0) {
    const Json pid = arg_pid(id);
    while (!termino(co_await ps_ejecutar_async(sc::esperar_salida, pid))) {
    }
  }

  auto trabajo = [muestras, nombre]() -> Resultado<ReporteArmado> { return reporte_armar(*muestras, nombre); };
  auto armado = co_await tareas::bloqueante(std::move(trabajo));
  std::optional<JsonOrdenado> reporte;
  std::vector<std::string> avisos;
  if (armado) {
    reporte = armado->reporte;
    if (armado->fallo_guardar) avisos.push_back(*armado->fallo_guardar);
  }
  auto r = co_await tareas::bloqueante([inicio] { return restaurar_sesion(inicio); });
  if (r && r->restaurado) {
    avisos.insert(avisos.end(), r->fallos.begin(), r->fallos.end());
    app.emitir_todas("competitivo", carga_terminado(nombre, automatico, reporte, avisos));
  } else if (reporte) {
    app.emitir_todas("competitivo-reporte", Json(*reporte));
  }
}

}  // namespace

namespace detalle {

std::mutex& cerrojo_transicion() {
  static std::mutex m;
  return m;
}

std::optional<SesionCompetitiva> sesion_tomar(bool comprobar, std::uint64_t inicio, bool& otra) {
  std::lock_guard l(cerrojo_sesion());
  otra = false;
  auto& s = sesion();
  if (!s) return std::nullopt;
  if (comprobar && s->inicio != inicio) {
    otra = true;
    return std::nullopt;
  }
  auto tomada = std::move(s);
  s.reset();
  // Stopped by the user or at exit while the game may go on: the automatic
  // mode must not start it again right away.
  if (!comprobar) competitivo_omitir_proceso(tomada->proceso);
  return tomada;
}

tareas::Tarea<bool> pausar(std::chrono::milliseconds d, std::function<bool()> vigente, RelojEspera reloj) {
  auto real = reloj.pausa(d);
  asio::steady_timer reloj_real(co_await asio::this_coro::executor);
  while (real > std::chrono::milliseconds::zero()) {
    if (!vigente()) co_return false;
    const auto tramo = std::min(real, ESPERA_TRAMO);
    reloj_real.expires_after(tramo);
    asio::error_code ec;  // nothing cancels it; a wait that fails only cuts this slice short
    co_await reloj_real.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    real -= tramo;
  }
  co_return true;
}

tareas::Tarea<EsperaJuego> esperar_juego(std::string proceso, std::function<bool()> vigente, RelojEspera reloj) {
  EsperaJuego r;
  const auto comienzo = reloj.ahora();
  for (int mirada = 1;; ++mirada) {
    if (!vigente()) {
      r.fin = FinEspera::detenida;
      co_return r;
    }
    // A walk over the processes, so it leaves the runtime for the pool.
    auto mirar = [&proceso] { return juego_abierto(proceso); };
    if (auto pid = co_await tareas::bloqueante(mirar); pid && *pid) {
      r.fin = FinEspera::aparecio;
      r.pid = **pid;
      co_return r;
    }
    const auto ahora = reloj.ahora();
    if (mirada >= ESPERA_MIRADAS || ahora - comienzo >= ESPERA_TOPE) {
      r.fin = FinEspera::vencida;
      co_return r;
    }
    // The looks keep to whole seconds from the start, however long each took.
    const auto proxima = comienzo + mirada * ESPERA_CADA;
    if (proxima > ahora && !co_await pausar(proxima - ahora, vigente, reloj)) {
      r.fin = FinEspera::detenida;
      co_return r;
    }
  }
}

}  // namespace detalle

namespace {
std::mutex& cerrojo_reloj() {
  static std::mutex m;
  return m;
}
RelojEspera& reloj_fijado() {
  static RelojEspera r = competitivo_reloj_real();
  return r;
}
}  // namespace

RelojEspera competitivo_reloj_real() {
  RelojEspera r;
  r.ahora = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
  r.pausa = [](std::chrono::milliseconds d) { return d; };
  return r;
}

RelojEspera competitivo_reloj_acelerado(unsigned veces) {
  if (veces <= 1) return competitivo_reloj_real();
  RelojEspera r;
  r.ahora = [veces] {
    return veces * std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch());
  };
  r.pausa = [veces](std::chrono::milliseconds d) { return d / veces; };
  return r;
}

void competitivo_reloj_fijar(RelojEspera reloj) {
  std::lock_guard l(cerrojo_reloj());
  reloj_fijado() = std::move(reloj);
}

RelojEspera competitivo_reloj() {
  std::lock_guard l(cerrojo_reloj());
  return reloj_fijado();
}

std::optional<SesionCompetitiva> competitivo_sesion_copia() {
  std::lock_guard l(cerrojo_sesion());
  return sesion();
}

bool competitivo_sesion_jugando(std::uint64_t inicio) {
  std::lock_guard l(cerrojo_sesion());
  return sesion() && sesion()->inicio == inicio && sesion()->estado == "jugando";
}

std::optional<std::string> competitivo_juego_actual() {
  std::lock_guard l(cerrojo_sesion());
  if (sesion() && sesion()->estado == "jugando") return sesion()->proceso;
  return std::nullopt;
}

Resultado<std::filesystem::path> competitivo_previo_ruta() { return estado_ruta(COMPETITIVO_ARCHIVO); }

bool competitivo_emitir(plataforma::Host& app, std::uint64_t inicio, const std::string& estado, Json payload,
                        bool solo_si_coincide) {
  bool automatico = false, coincide = false;
  {
    std::lock_guard l(cerrojo_sesion());
    if (sesion() && sesion()->inicio == inicio) {
      sesion()->estado = estado;
      automatico = sesion()->automatico;
      coincide = true;
    }
  }
  if (!coincide && solo_si_coincide) return false;
  if (!payload.is_object()) payload = Json::object();
  payload["estado"] = estado;
  payload["automatico"] = automatico;
  app.emitir_todas("competitivo", payload);
  return coincide;
}

int competitivo_sesiones_en_curso() { return en_curso().load(); }

Json competitivo_estado() {
  std::lock_guard l(cerrojo_sesion());
  if (!sesion()) return {{"activo", false}};
  return {{"activo", true}, {"juego", sesion()->juego}, {"estado", sesion()->estado},
          {"automatico", sesion()->automatico}};
}

Resultado<Json> competitivo_aplicar(plataforma::Host& app, const Json& juego, const Json& config, bool automatico) {
  if (auto v = argumentos_validos(juego, config); !v) return fallo(v.error());
  const std::string nombre = texto_o(juego, "nombre", "el juego");
  const std::string proceso = plataforma::proceso_nombre_comparable(texto_o(juego, "proceso", ""));
  Json previo;
  std::uint64_t inicio = 0;
  {
    // From the check until competitivo.json holds this session's Previo: a
    // second start, or a restore, waits here.
    std::lock_guard t(detalle::cerrojo_transicion());
    if (competitivo_sesion_copia()) return fallo("Ya hay un Modo Competitivo en marcha.");
    // A restore that could not finish left its rest in the file: put that
    // back first, or this session would record it as the state to return to.
    if (auto pendiente = detalle::restaurar_archivo(); !pendiente.fallos.empty())
      return fallo("Quedó sin restaurar parte de la sesión anterior, así que no se empezó otra. " +
                   competitivo_texto_fallos(pendiente.fallos));
    auto r = ps_ejecutar(sc::aplicar, Json{{"juego", juego}, {"config", config}});
    if (!r) return fallo(r.error());
    previo = r->is_object() ? *r : Json::object();
    inicio = plataforma::ahora_ms();
    {
      std::lock_guard l(cerrojo_sesion());
      sesion() = SesionCompetitiva{nombre, proceso, "esperando", previo, inicio, automatico};
    }
    if (auto g = estado_guardar(COMPETITIVO_ARCHIVO, previo, Sangria::compacta); !g) {
      // The session runs, but a crash could not be repaired: say so.
      if (!previo["avisos"].is_array()) previo["avisos"] = Json::array();
      previo["avisos"].push_back("No se pudo guardar lo que hay que restaurar si la app se cierra de golpe: " +
                                 g.error());
    }
  }
  if (!automatico) {
    if (auto l = ps_ejecutar(sc::lanzar, Json{{"juego", juego}}); !l) {
      auto r = competitivo_restaurar(true, inicio);
      if (!r.fallos.empty()) return fallo(l.error() + " " + competitivo_texto_fallos(r.fallos));
      return fallo(l.error());
    }
    competitivo_emitir(app, inicio, "esperando", {{"juego", nombre}});
  }
  const bool frenar = !(config.contains("frenarFondo") && config["frenarFondo"] == false);
  ++en_curso();
  tareas::lanzar(competitivo_sesion(app, config, nombre, proceso, inicio, frenar, automatico));
  return Json{{"avisos", avisos_de(previo)}};
}

tareas::Tarea<Resultado<Json>> competitivo_iniciar(plataforma::Host& app, Json juego, Json config) {
  auto trabajo = [&app, juego = std::move(juego), config = std::move(config)]() -> Resultado<Json> {
    return competitivo_aplicar(app, juego, config, false);
  };
  co_return co_await tareas::bloqueante(std::move(trabajo));
}

}  // namespace lumo

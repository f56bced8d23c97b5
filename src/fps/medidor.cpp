/*
 * Runs one PresentMon child at a time and turns its lines into a stored measurement. fps_iniciar
 * checks the request, starts the child under the slot's lock and hands its pipes to a detached
 * thread. That thread gives the lines to LecturaMedidor, which waits, pauses or records, until it
 * answers false or the output ends; it then ends the child and the session, frees the slot, and
 * only afterwards builds, stores and announces the result. fps_detener just sets the run's flag
 * and terminates the child, leaving the cleaning up to the thread. LecturaMedidor needs no lock
 * because only that thread uses it.
 */
#include "fps/medidor.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "fps/presentmon.hpp"
#include "plataforma/hijo.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/teclado.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"
#include "ps/ps.hpp"
#include "revision/pantallas.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// The meter slot: the child of the running measurement. `ocupado` stays set
// after the meter thread took the child out, until it has also ended the
// PresentMon session: a new run, which uses the same session name, waits for
// that, so an old run can never end the new run's session.
struct Ranura {
  // Guards the other members; `libre` is notified once `ocupado` has gone back to false.
  std::mutex m;
  std::condition_variable libre;
  std::optional<plataforma::Hijo> hijo;
  bool ocupado = false;
  // Each run gets its own flag, shared with its thread. A thread still finishing after it freed
  // the slot reads its own flag, not that of the run that followed.
  std::shared_ptr<std::atomic<bool>> cancelada;
};

Ranura& ranura() {
  static Ranura r;
  return r;
}

// Strips repeated endings too: a process given as "Juego.exe" becomes "Juego.exe.exe" in
// fps_nombres_presentmon and must still end up as "juego".
std::string minusculas_sin_exe(std::string n) {
  n = plataforma::ascii_minusculas(n);
  while (n.ends_with(".exe")) n.resize(n.size() - 4);
  return n;
}

double redondear(double x) { return std::round(x); }  // halves away from zero

}  // namespace

VecinosMedidor& fps_vecinos() {
  static VecinosMedidor v{
      [] { return ps_es_admin(); },
      [] { return fps_hz_pantalla(); },
      [] { return fps_presentmon_ruta(); },
      [](std::vector<std::string> propios) { return fps_muestreo_iniciar(std::move(propios)); },
  };
  return v;
}

// With proceso "juego", the path "C:\x\Juego-Win64.exe" adds "Juego-Win64.exe" as a second name,
// while "C:\x\JUEGO.EXE" adds nothing. An empty path, or one ending in a separator, leaves only
// the first name.
std::vector<std::string> fps_nombres_presentmon(std::string_view proceso, std::string_view exe) {
  std::vector<std::string> nombres{std::string(proceso) + ".exe"};
  const auto barra = exe.find_last_of("/\\");
  const std::string_view archivo = barra == std::string_view::npos ? exe : exe.substr(barra + 1);
  if (!archivo.empty() && plataforma::utf8_valido(archivo) &&
      plataforma::ascii_minusculas(archivo).ends_with(".exe") && !plataforma::ascii_iguales(archivo, nombres[0]))
    nombres.emplace_back(archivo);
  return nombres;
}

std::vector<std::string> fps_nombres_propios(const std::vector<std::string>& nombres) {
  std::vector<std::string> propios{"presentmon"};
  for (const auto& n : nombres) propios.push_back(minusculas_sin_exe(n));
  return propios;
}

// 5 gives 10, 45 stays 45 and 900 gives 600, so the target is never zero for a run begun by
// fps_iniciar.
std::uint32_t fps_segundos_acotar(std::uint32_t s) { return s < 11 ? 10 : std::min<std::uint32_t>(s, 600); }

// ---------------------------------------------------------------- reading

LecturaMedidor::LecturaMedidor(EntornoMedidor entorno, std::uint32_t segundos)
    : e_(std::move(entorno)), total_(segundos), objetivo_(static_cast<double>(segundos) * 1000.0) {
  if (!e_.ahora) e_.ahora = [] { return std::chrono::steady_clock::now(); };
  // The key's state at the start is the baseline: F9 already held down now is not a press until it
  // is released and pushed again.
  f9_abajo_ = e_.f9_abajo ? e_.f9_abajo() : false;
  const auto ahora = e_.ahora();
  ultimo_f9_ = ahora;
  ultimo_frente_ = ahora - 1s;  // the first accepted frame checks at once
}

// The pointer leads into the map of chains, so it is valid only as long as this object.
const CadenaCuadros* LecturaMedidor::principal() const {
  const CadenaCuadros* mejor = nullptr;
  for (const auto& [clave, c] : cadenas_) {
    // Of equal sums the one visited later wins.
    if (!mejor || !(c.suma < mejor->suma)) mejor = &c;
  }
  return mejor;
}

bool LecturaMedidor::linea(std::string_view linea) {
  // Lines are taken as the header until one sets the columns; no frame can be read before that.
  if (!columnas_) {
    columnas_ = fps_csv_encabezado(linea);
    return true;
  }
  const CamposLinea campos = fps_csv_campos(linea, *columnas_);
  if (!campos.cuadro) return true;
  const auto ms = fps_csv_numero(*campos.cuadro);
  // An unreadable or invalid frame time is skipped here, before the clocks and sums, so it counts
  // neither as waiting nor as measured time.
  if (!ms || !fps_cuadro_valido(*ms)) return true;

  const auto ahora = e_.ahora();
  // Frames may come hundreds of times a second, so the foreground window is asked for at most
  // every 200 ms. A change of window can therefore go unnoticed for that long.
  if (ahora - ultimo_frente_ >= 200ms) {
    frente_ = e_.primer_plano ? e_.primer_plano() : 0;
    ultimo_frente_ = ahora;
  }
  if (ahora - ultimo_f9_ >= 30ms) {
    const bool abajo = e_.f9_abajo ? e_.f9_abajo() : false;
    // Only the change from up to down counts, so holding the key is one press. The press is
    // remembered until a frame of the game in front uses it or another window's frame clears it.
    if (abajo && !f9_abajo_) f9_pulsada_ = true;
    f9_abajo_ = abajo;
    ultimo_f9_ = ahora;
  }
  std::optional<std::uint32_t> proceso;
  // Without a process field, or with no known foreground window (0), `proceso` stays empty and the
  // frame is accepted: the measurement pauses only when another process is known to be in front.
  if (campos.proceso && !campos.proceso->empty() && frente_ != 0) proceso = fps_csv_u32(*campos.proceso);
  if (proceso && *proceso != frente_) {
    if (midiendo_) {
      // Paused: the frame is dropped; one event per pause.
      if (!pausa_) {
        // The seconds are those of the last progress event, not the exact sum so far, and the rate
        // is shown as 0.
        e_.emitir({{"estado", "midiendo"}, {"segundos", ultima_suma_ / 1000.0}, {"total", total_}, {"fps", 0},
                   {"pausada", true}});
        pausa_ = true;
      }
    } else {
      f9_pulsada_ = false;  // F9 pressed in another window does not count
    }
    return true;
  }
  if (!midiendo_) {
    esperando(*ms);
    return true;
  }
  // Frames without a chain field share the empty key and so count as one chain.
  return registrar(*ms, campos.cadena.value_or(std::string_view{}), ahora);
}

// Gathers frame rates over windows of at least one second of frame time and decides when the
// measured span begins. At 16.7 ms a frame the window closes on the 60th frame, with 1002 ms, and
// adds 60 × 1000 / 1002 = 59.88 to the ring.
void LecturaMedidor::esperando(double ms) {
  if (!preparado_) {
    e_.emitir({{"estado", "preparado"}});
    preparado_ = true;
  }
  ++ventana_cuadros_;
  ventana_suma_ += ms;
  if (ventana_suma_ >= 1000.0) {
    anillo_.push_back(static_cast<double>(ventana_cuadros_) * 1000.0 / ventana_suma_);
    // Keeps the newest ten, the number fps_estable judges, so an uneven start such as a loading
    // screen drops out after ten more windows.
    if (anillo_.size() > 10) anillo_.erase(anillo_.begin());
    ventana_cuadros_ = 0;
    ventana_suma_ = 0;
  }
  esperado_ += ms;
  // F9 begins at once. The automatic start needs 60000 ms of accepted frame time, not of clock
  // time, so time spent in another window does not count towards it.
  if (!(f9_pulsada_ || (esperado_ >= 60000.0 && fps_estable(anillo_)))) return;
  const bool automatico = !f9_pulsada_;
  // The sampler starts before the first recorded frame, so that its samples can cover stutters
  // from the beginning of the span.
  if (e_.muestreo_iniciar) muestreo_ = e_.muestreo_iniciar();
  if (e_.pitido) e_.pitido(880);
  e_.emitir({{"estado", "midiendo"}, {"segundos", 0}, {"total", total_}, {"fps", 0}, {"pausada", false},
             {"auto", automatico}});
  midiendo_ = true;  // the frame that began the span is not recorded
}

// Files the frame under its swap chain and answers false once the main chain reaches the target.
// Times and instants grow together, so one index means the same frame in both; fps_tirones_armar
// relies on that.
bool LecturaMedidor::registrar(double ms, std::string_view clave, Instante ahora) {
  CadenaCuadros* c = cadena_previa_;
  // Consecutive frames mostly share a chain, so the last one is remembered to spare building a
  // string and looking it up for each frame.
  if (!c || clave != clave_previa_) {
    c = &cadenas_[std::string(clave)];  // references into the map stay valid
    cadena_previa_ = c;
    clave_previa_.assign(clave);
  }
  c->tiempos.push_back(ms);
  c->suma += ms;
  c->instantes.push_back(ahora);  // the moment the frame's line was read
  // With a single chain it is the main one, without a walk over the map.
  const CadenaCuadros* p = cadenas_.size() == 1 ? c : principal();
  if (p->suma - ultima_suma_ >= 1000.0) {
    // The rate covers only the frames since the last event: 60 frames in 1002 ms give 59.88, sent
    // as 60.
    const double fps = redondear(1000.0 * static_cast<double>(p->tiempos.size() - ultima_cuenta_) /
                                 (p->suma - ultima_suma_));
    e_.emitir({{"estado", "midiendo"}, {"segundos", p->suma / 1000.0}, {"total", total_}, {"fps", fps},
               {"pausada", false}});
    ultima_cuenta_ = p->tiempos.size();
    ultima_suma_ = p->suma;
  }
  if (p->suma >= objetivo_) {
    if (e_.pitido) e_.pitido(660);
    return false;
  }
  // The game is in front again, so the next pause sends its own event.
  pausa_ = false;
  return true;
}

// ---------------------------------------------------------------- result

Resultado<Medicion> fps_medicion_armar(const LecturaMedidor& lectura, const Cierre& cierre,
                                       std::span<const MuestraProcesos> muestras) {
  const CadenaCuadros* p = lectura.principal();
  double medido = 0;
  if (p)
    for (double x : p->tiempos) medido += x;
  // For a 10 s target, 9000 ms are enough: a game closed just before the end still gives a result.
  // Below that, a refused trace is reported first, since it explains the missing frames better
  // than the two texts after it.
  if (!p || medido < 0.9 * lectura.objetivo_ms()) {
    if (cierre.errores.find("access denied") != std::string::npos)
      return fallo("Windows no dejó medir: abrí la app como administrador.");
    if (p && !p->tiempos.empty()) return fallo("El juego se cerró antes de terminar la medición.");
    return fallo("El medidor se cerró antes de que el juego mostrara imágenes.");
  }
  const auto& t = p->tiempos;
  // The target is above zero, so passing the check means at least one frame, and fps_resumen has a
  // value.
  auto resumen = fps_resumen(t);
  const auto& est = resumen->estadisticas;
  const auto& tir = resumen->tirones;
  std::vector<double> acumulados(t.size());
  double c = 0;
  // Running sums give the time at which each frame ended: 10, 20 and 15 ms become 10, 30 and 45.
  // They place each stutter in seconds of measured time.
  for (std::size_t i = 0; i < t.size(); ++i) acumulados[i] = c += t[i];
  Medicion m;
  m.juego = cierre.juego;
  m.proceso = cierre.proceso;
  m.etapa = cierre.etapa;
  m.segundos = medido / 1000.0;
  m.cuadros = t.size();
  m.fps = est.fps;
  m.low1 = est.low1;
  m.low01 = est.low01;
  m.mediana = tir.mediana;
  m.grafico = std::move(resumen->grafico);
  m.tirones = fps_tirones_armar(tir.posiciones, acumulados, t, p->instantes, muestras);
  return m;
}

// The first monitor stands until one marked as main replaces it. A missing, negative or fractional
// rate gives 0, as an empty list does.
std::uint32_t fps_hz_de(const Json& pantallas) {
  if (!pantallas.is_array() || pantallas.empty()) return 0;
  const Json* elegida = &pantallas[0];
  for (const auto& p : pantallas)
    if (p.is_object() && p.contains("principal") && p["principal"] == true) {
      elegida = &p;
      break;
    }
  if (!elegida->is_object()) return 0;
  auto it = elegida->find("hz");
  if (it == elegida->end() || !(it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)))
    return 0;
  return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

std::uint32_t fps_hz_pantalla() { return fps_hz_de(revision_listar_pantallas()); }

// ---------------------------------------------------------------- thread

namespace {

// What the thread owns for one run. `app` is the exception: the host must outlive the detached
// thread.
struct TrabajoMedidor {
  plataforma::Host* app = nullptr;
  std::vector<std::string> propios;
  std::filesystem::path presentmon;
  std::string juego, proceso, etapa;
  std::optional<plataforma::LecturaTubo> salida;
  std::optional<plataforma::LecturaTubo> error;
  std::uint32_t segundos = 10;
  std::shared_ptr<std::atomic<bool>> cancelada;
};

// Collects PresentMon's standard error until its end or a read error; a
// line that is not UTF-8 is kept with replacement, so that what follows it
// (the "access denied" of a refused trace) is still seen.
std::string fps_lector_hilo(std::optional<plataforma::LecturaTubo> tubo) {
  if (!tubo) return {};
  std::string texto;
  plataforma::LectorLineas lector(std::move(*tubo));
  while (auto l = lector.siguiente()) {
    texto.append(plataforma::utf8_valido(*l) ? std::string(*l) : plataforma::utf8_reparar(*l));
    texto.push_back('\n');
  }
  return texto;
}

void emitir(plataforma::Host& app, const Json& payload) { app.emitir_todas("fps", payload); }

void fps_medidor_hilo(TrabajoMedidor trabajo) {
  plataforma::Host& app = *trabajo.app;
  std::future<std::string> errores;
  try {
    // Standard error is read on a second thread while this one reads the output: with one left
    // unread, its pipe could fill up and block PresentMon.
    errores = std::async(std::launch::async, fps_lector_hilo, std::move(trabajo.error));
  } catch (...) {
    // Without the reader the error text is empty: the run goes on.
  }
  EntornoMedidor entorno;
  entorno.ahora = [] { return std::chrono::steady_clock::now(); };
  // No foreground process becomes 0, which LecturaMedidor::linea takes as no reason to pause.
  entorno.primer_plano = [] { return plataforma::proceso_primer_plano().value_or(0); };
  entorno.f9_abajo = [] { return plataforma::tecla_abajo(plataforma::VK_F9_TECLA); };
  entorno.pitido = [](std::uint32_t hz) {
    // A beep that cannot start is skipped; the measurement goes on.
    try {
      // The beep sounds on a thread of its own so that reading the next lines does not wait for
      // it.
      std::thread([hz] {
        plataforma::hilo_nombrar("fps_pitido");
        (void)plataforma::pitido(hz, 160);
      }).detach();
    } catch (...) {
    }
  };
  entorno.emitir = [&app](const Json& j) { emitir(app, j); };
  entorno.muestreo_iniciar = [propios = trabajo.propios] { return fps_vecinos().muestreo_iniciar(propios); };

  LecturaMedidor lectura(std::move(entorno), trabajo.segundos);
  {
    // A line that is not UTF-8 is read with replacement: it is one more line
    // to skip, not the end of the game.
    plataforma::LectorLineas lector(std::move(*trabajo.salida));
    std::string reparada;
    while (auto l = lector.siguiente()) {
      std::string_view linea = *l;
      if (!plataforma::utf8_valido(linea)) {
        reparada = plataforma::utf8_reparar(linea);
        linea = reparada;
      }
      // Leaving on false means the target was reached while PresentMon still runs; the block below
      // ends it. When the game or fps_detener ended the output, the loop stops by itself.
      if (!lectura.linea(linea)) break;
    }
  }  // the reader and the pipe are closed here

  auto& r = ranura();
  {
    std::lock_guard l(r.m);
    // The child is already in the slot: fps_iniciar holds this lock from before the thread exists
    // until it has stored the child.
    if (r.hijo) {
      (void)r.hijo->terminar();
      r.hijo->esperar();
      r.hijo.reset();
    }
  }
  fps_presentmon_terminar(trabajo.presentmon, SESION_MEDIDOR);
  {
    std::lock_guard l(r.m);
    // Freed before the result is built and saved, so a new run may start meanwhile; the store has
    // a lock of its own.
    r.ocupado = false;
  }
  r.libre.notify_all();

  std::vector<MuestraProcesos> muestras;
  // Null when the measured span never began, or when the sampler could not start; the stutters
  // then carry no culprit.
  if (auto m = lectura.tomar_muestreo()) muestras = m->detener_y_juntar();
  std::string texto_error;
  if (errores.valid()) {
    try {
      // Waits for the reader, which ends because the child, the writer of that pipe, was ended
      // above. Asking earlier could wait on a PresentMon that is still running.
      texto_error = errores.get();
    } catch (...) {
    }
  }
  // Cancelling wins over a finished reading: even a span that reached its target is neither stored
  // nor reported as an error.
  if (trabajo.cancelada->load()) {
    emitir(app, {{"estado", "cancelado"}});
    return;
  }
  auto medicion = fps_medicion_armar(lectura, {trabajo.juego, trabajo.proceso, trabajo.etapa, texto_error}, muestras);
  if (!medicion) {
    emitir(app, {{"estado", "error"}, {"error", medicion.error()}});
    return;
  }
  medicion->id = std::to_string(plataforma::ahora_ms());
  medicion->fecha = plataforma::ahora_ms();
  medicion->hz = fps_vecinos().hz_pantalla();
  // Held until the function returns, so "listo" goes out before another holder of the lock can
  // change the list.
  std::lock_guard cerrojo(fps_mediciones_cerrojo());
  auto lista = fps_mediciones_cargar();
  fps_mediciones_anexar(lista, *medicion);
  if (auto g = fps_mediciones_guardar(lista); !g) {
    emitir(app, {{"estado", "error"}, {"error", g.error()}});
    return;
  }
  // The ordered record goes through its text to become the plain Json that the event takes.
  emitir(app, {{"estado", "listo"}, {"medicion", Json::parse(medicion_json(*medicion).dump())}});
}

}  // namespace

// ---------------------------------------------------------------- commands

Resultado<void> fps_iniciar(plataforma::Host& app, std::string juego, std::string proceso, std::string exe,
                            std::string etapa, std::uint32_t segundos) {
  // Oversized texts are refused before anything else: the name travels in
  // every event and is stored with the measurement.
  if (juego.size() > FPS_JUEGO_MAXIMO) return fallo("El nombre del juego es demasiado largo.");
  if (plataforma::utf16_largo(proceso) > plataforma::NOMBRE_ARCHIVO_MAXIMO)
    return fallo("El nombre del proceso del juego es demasiado largo.");
  if (plataforma::utf16_largo(exe) > plataforma::RUTA_MAXIMA)
    return fallo("La ruta del ejecutable del juego es demasiado larga.");
  auto& v = fps_vecinos();
  if (!v.es_admin()) return fallo("Para medir FPS la app tiene que estar abierta como administrador.");
  // The name becomes a file name in PresentMon's arguments, so quotes and path separators are
  // refused.
  if (proceso.empty() || proceso.find_first_of("\"/\\") != std::string::npos) return fallo("Juego inválido.");
  if (etapa != "antes" && etapa != "despues") return fallo("Etapa inválida.");
  const auto nombres = fps_nombres_presentmon(proceso, exe);
  auto propios = fps_nombres_propios(nombres);
  auto ruta = v.presentmon_ruta();
  if (!ruta) return fallo(ruta.error());

  auto& r = ranura();
  // Held until the end, so that two starts at once cannot both find the slot free, and fps_detener
  // cannot come between the start of the child and its storing.
  std::lock_guard l(r.m);
  if (r.ocupado) return fallo("Ya hay una medición en curso.");
  const std::uint32_t total = fps_segundos_acotar(segundos);
  plataforma::OrdenHijo orden{plataforma::ruta_a_texto(*ruta), fps_presentmon_args_medidor(nombres), true, true};
  auto hijo = plataforma::Hijo::iniciar(orden);
  if (!hijo) return fallo("No se pudo iniciar el medidor: " + hijo.error());
  // For failures after the child has started: ends it, waits for it and closes its session, so the
  // slot stays free and the next start finds nothing left over.
  auto descartar = [&] {
    (void)hijo->terminar();
    hijo->esperar();
    fps_presentmon_terminar(*ruta, SESION_MEDIDOR);
  };
  auto salida = hijo->tomar_salida();
  if (!salida) {
    descartar();
    return fallo("No se pudo leer el medidor.");
  }
  TrabajoMedidor trabajo;
  trabajo.app = &app;
  trabajo.propios = std::move(propios);
  trabajo.presentmon = *ruta;
  trabajo.juego = juego;
  trabajo.proceso = std::move(proceso);
  trabajo.etapa = std::move(etapa);
  trabajo.salida = std::move(salida);
  trabajo.error = hijo->tomar_error();
  trabajo.segundos = total;
  trabajo.cancelada = std::make_shared<std::atomic<bool>>(false);
  auto cancelada = trabajo.cancelada;
  // Sent before the thread exists, so that "esperando" precedes every event of the thread.
  emitir(app, {{"estado", "esperando"}, {"juego", juego}});
  std::thread hilo;
  try {
    hilo = std::thread([t = std::move(trabajo)]() mutable {
      plataforma::hilo_nombrar("fps_medidor");
      plataforma::proteger([&] { fps_medidor_hilo(std::move(t)); });
    });
  } catch (const std::exception& e) {
    descartar();
    return fallo(std::string("No se pudo iniciar el medidor: ") + e.what());
  }
  // Nothing after the thread's creation may leave the slot unfilled: the thread takes the child
  // from here and clears `ocupado` when done.
  r.hijo = std::move(*hijo);
  r.ocupado = true;
  r.cancelada = cancelada;
  hilo.detach();
  return {};
}

// Answers null whether or not a run was in progress.
Json fps_detener() {
  auto& r = ranura();
  std::lock_guard l(r.m);
  // Set before the child is terminated: the thread wakes when the output ends and must then find
  // the flag, or it would report an error instead of "cancelado".
  if (r.cancelada) r.cancelada->store(true);
  // The child stays in the slot for the meter thread to collect.
  if (r.hijo) (void)r.hijo->terminar();
  return nullptr;
}

bool fps_detener_y_esperar(std::chrono::milliseconds plazo) {
  (void)fps_detener();
  auto& r = ranura();
  std::unique_lock l(r.m);
  // Returns true at once when nothing runs and false when the time is up. The wait releases the
  // lock, which the meter thread needs to collect the child and free the slot.
  return r.libre.wait_for(l, plazo, [&] { return !r.ocupado; });
}

}  // namespace lumo

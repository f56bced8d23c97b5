/*
 * Follows the game in front and keeps one overlay window in step with it. superposicion_arrancar
 * loads the settings and starts the thread that calls vuelta; vuelta refreshes the settings,
 * handles keys and cursor, and calls pasada when enough time has gone by. pasada resolves the
 * game, starts or lets go of the readers, then hides the window or places it and sends the
 * payload. The loop object's members carry no lock and belong to that thread; the hide flag is
 * atomic and reachable from outside.
 */
#include "superposicion/bucle.hpp"

#include <charconv>
#include <cmath>

#include "competitivo/sesion.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/pantallas.hpp"
#include "plataforma/parada.hpp"
#include "plataforma/procesos.hpp"
#include "superposicion/medir.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

constexpr int TECLA_TAB = 9;
constexpr auto TURNO = 50ms;
constexpr auto ENTRE_PASADAS = 400ms;
// Checked only inside a pass: with passes exactly 400 ms apart, 800 is too early and the metrics
// go out at 1200.
constexpr auto ENTRE_METRICAS = 900ms;
constexpr auto GRACIA = 20s;

const std::string ETIQUETA(ETIQUETA_SUPERPOSICION);

Json juego_evento(const JuegoConfig& j) {
  Json r = Json::object();
  r["proceso"] = j.proceso;
  r["activo"] = j.activo;
  // Copied last, so a key in `otros` named like one of the two fields above replaces it.
  for (const auto& [k, v] : j.otros) r[k] = v;
  return r;
}

}  // namespace

std::optional<int> superposicion_tecla_vk(std::string_view n) {
  if (n == "Home") return 36;
  if (n == "End") return 35;
  if (n == "Insert") return 45;
  if (n == "PageUp") return 33;
  if (n == "PageDown") return 34;
  // The length test also guarantees that the character read after the F exists.
  if (n.size() < 2 || n[0] != 'F') return std::nullopt;
  std::string_view numero = n.substr(1);
  if (numero[0] == '+') numero.remove_prefix(1);
  if (numero.empty()) return std::nullopt;
  for (char c : numero)
    if (c < '0' || c > '9') return std::nullopt;
  while (numero.size() > 1 && numero[0] == '0') numero.remove_prefix(1);
  unsigned v = 0;
  // With the leading zeros gone, more than two digits is out of range anyway, and two cannot
  // overflow `v`.
  if (numero.size() > 2 || std::from_chars(numero.data(), numero.data() + numero.size(), v).ec != std::errc())
    return std::nullopt;
  if (v < 1 || v > 12 || v == 9) return std::nullopt;
  // F1 to F12 have the consecutive codes 112 to 123: "F+05" is reduced to 5 and gives 116.
  return 111 + static_cast<int>(v);
}

std::string superposicion_proceso_nombre(std::string_view ruta) {
  const auto barra = ruta.find_last_of("\\/");
  std::string_view archivo = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
  // The empty name means no game to pasada; a path ending in a separator lands here too.
  if (archivo.empty() || archivo == "." || archivo == "..") return {};
  const auto punto = archivo.rfind('.');
  // Only the last extension goes ("a.b.exe" gives "a.b"), and a name whose only dot comes first
  // stays whole.
  if (punto != std::string_view::npos && punto > 0) archivo = archivo.substr(0, punto);
  return plataforma::minusculas_unicode(archivo);
}

bool superposicion_widgets_tiene(const JuegoConfig& juego, std::initializer_list<std::string_view> cuales) {
  auto it = juego.otros.find("widgets");
  // A missing or malformed list asks for nothing, so it starts no reader.
  if (it == juego.otros.end() || !it->second.is_array()) return false;
  for (const auto& w : it->second) {
    if (!w.is_string()) continue;
    const auto& t = w.get_ref<const std::string&>();
    for (auto c : cuales)
      if (t == c) return true;
  }
  return false;
}

std::optional<JuegoSuperposicion> superposicion_juego_buscar(const std::vector<JuegoSuperposicion>& juegos,
                                                             std::string_view nombre) {
  // An exact comparison: pasada passes a lower-cased name, so an entry with capitals would not
  // match.
  for (const auto& j : juegos)
    if (j.proceso == nombre) return j;
  return std::nullopt;
}

std::optional<std::string_view> superposicion_juego_conocido(std::string_view nombre) {
  // Keys must be lower-case and without extension, the form superposicion_proceso_nombre gives.
  // The views returned point at literals and stay valid for the whole run.
  static constexpr std::pair<std::string_view, std::string_view> TABLA[] = {
      {"fortniteclient-win64-shipping", "Fortnite"},
      {"valorant-win64-shipping", "VALORANT"},
      {"league of legends", "League of Legends"},
      {"cs2", "Counter-Strike 2"},
      {"deadlock", "Deadlock"},
      {"dota2", "Dota 2"},
      {"r5apex", "Apex Legends"},
      {"r5apex_dx12", "Apex Legends"},
      {"rocketleague", "Rocket League"},
      {"tslgame", "PUBG"},
      {"overwatch", "Overwatch 2"},
      {"cod", "Call of Duty"},
      {"rainbowsix", "Rainbow Six Siege"},
      {"marvelrivals-win64-shipping", "Marvel Rivals"},
      {"gta5", "GTA V"},
      {"gta5_enhanced", "GTA V"},
      {"rustclient", "Rust"},
      {"discovery", "The Finals"},
      {"escapefromtarkov", "Escape from Tarkov"},
      {"robloxplayerbeta", "Roblox"},
  };
  for (const auto& [proceso, nombre_juego] : TABLA)
    if (proceso == nombre) return nombre_juego;
  return std::nullopt;
}

JuegoConfig superposicion_juego_datos(std::string_view proceso, std::string_view nombre) {
  JuegoConfig j;
  j.proceso = std::string(proceso);
  j.activo = true;
  j.otros["nombre"] = std::string(nombre);
  // Both lists hold "fps" and "ping", so a game with default settings asks for the frame reader
  // and for server tracking.
  j.otros["widgets"] = proceso == "deadlock" ? Json{"fps", "cpu", "gpu", "ram", "ping", "rango", "sesion"}
                                             : Json{"fps", "cpu", "gpu", "ram", "ping"};
  j.otros["x"] = 0.01;
  j.otros["y"] = 0.02;
  j.otros["escala"] = 1;
  j.otros["opacidad"] = 0.9;
  j.otros["horizontal"] = false;
  j.otros["panelTab"] = true;
  return j;
}

std::atomic<bool>& superposicion_oculta() {
  static std::atomic<bool> oculta{false};
  return oculta;
}

plataforma::DefinicionVentana superposicion_ventana_definicion() {
  plataforma::DefinicionVentana d;
  d.etiqueta = ETIQUETA;
  d.pagina = "index.html";
  d.titulo = "Ombrevale Lumo - Superposición";
  d.visible = false;
  d.superpuesta = true;
  return d;
}

EntornoBucle superposicion_entorno() {
  EntornoBucle e;
  e.hz = [](const std::string& d) -> std::optional<std::uint32_t> {
    auto m = plataforma::pantalla_modo_actual(d);
    if (!m) return std::nullopt;
    return m->hz;
  };
  e.medir = superposicion_medir;
  e.config_generacion = superposicion_config_generacion;
  e.juego_competitivo = competitivo_juego_actual;
  e.juegos_competitivos = competitivo_juegos_superposicion;
  e.piezas = superposicion_piezas();
  return e;
}

BucleSuperposicion::BucleSuperposicion(plataforma::Host& app, EntornoBucle entorno)
    : app_(app), e_(std::move(entorno)) {
  const auto ahora = e_.ahora();
  // Set back further than both gaps (400 and 900 ms), so the first turn makes a full pass at once.
  ultimo_pesado_ = ahora - 1s;
  ultimas_metricas_ = ahora - 1s;
}

void BucleSuperposicion::tab_poner(bool abajo) {
  // Only changes are sent: one event for the press and one for the release.
  if (abajo == tab_abajo_) return;
  tab_abajo_ = abajo;
  app_.emitir(ETIQUETA, "superposicion-tab", Json(abajo));
}

void BucleSuperposicion::config_al_dia() {
  if (e_.config_generacion) {
    // Read before the settings: a change that lands between the two reads leaves the older number
    // stored, and the next turn reads again.
    const auto g = e_.config_generacion();
    if (cfg_ && g == cfg_generacion_) return;
    cfg_generacion_ = g;
  }
  cfg_ = e_.config();
  // Tells pasada that an index found earlier may now stand for different contents.
  ++cfg_vez_;
  vk_ = superposicion_tecla_vk(cfg_->tecla);
  procesos_.clear();
  // Keeps the order and length of `juegos`, because pasada uses an index found here on that list.
  for (const auto& j : cfg_->juegos) procesos_.push_back(plataforma::minusculas_unicode(j.proceso));
}

void BucleSuperposicion::vuelta() {
  // Every reading of this turn looks at the machine once.
  const plataforma::LecturasAgrupadas lecturas;
  const auto ahora = e_.ahora();
  config_al_dia();
  const ConfigSuperposicion& cfg = *cfg_;

  // Show/hide key: one flip per press, and only while a game is in front.
  if (vk_) {
    // Recorded below even without a game, so a key already held when a game arrives does not flip
    // the overlay.
    const bool abajo = e_.tecla_abajo(*vk_);
    if (juego_ && abajo && !tecla_abajo_) {
      // An atomic flip: the flag is also cleared by the pass.
      bool v = superposicion_oculta().load();
      // A failed exchange, even a spurious one, reloads `v`, so the next try inverts the value
      // held by then.
      while (!superposicion_oculta().compare_exchange_weak(v, !v)) {
      }
      // Makes the pass due in this same turn, so the key takes effect without waiting out the 400
      // ms.
      ultimo_pesado_ = ahora - 1s;
    }
    tecla_abajo_ = abajo;
  }

  // Uses the state the last pass left. Losing the game or hiding the overlay sends the release
  // even while TAB is still down.
  tab_poner(juego_ && mostrada_ && e_.tecla_abajo(TECLA_TAB));

  // While TAB is held the page follows the cursor, relative to the monitor
  // the overlay covers; a position is sent only when it changed.
  bool con_raton = false;
  if (tab_abajo_) {
    if (auto c = e_.cursor(); c && origen_) {
      // With the monitor's corner at (1920, 0), a cursor at (2000, 300) is sent as (80, 300).
      const plataforma::Punto p{c->x - origen_->x, c->y - origen_->y};
      if (!raton_ || !(*raton_ == p)) app_.emitir(ETIQUETA, "superposicion-mouse", Json{{"x", p.x}, {"y", p.y}});
      raton_ = p;
      con_raton = true;
    }
  }
  // Forgotten once following stops, so the next hold sends a position even if the cursor has not
  // moved.
  if (!con_raton) raton_.reset();

  if (ahora - ultimo_pesado_ < ENTRE_PASADAS) return;
  ultimo_pesado_ = ahora;
  pasada(ahora, cfg);
}

void BucleSuperposicion::juego_poner(std::optional<JuegoConfig> juego) {
  if (!juego && !juego_) return;
  juego_ = std::move(juego);
  // Worked out once per change of game, sparing each pass a walk through the widget list.
  quiere_fps_ = juego_ && superposicion_widgets_tiene(*juego_, {"fps"});
  quiere_red_ = juego_ && superposicion_widgets_tiene(*juego_, {"ping", "servidor", "jitter", "perdida"});
  evento_juego_ = false;
}

bool BucleSuperposicion::ventana_crear() {
  // Asked on every pass that needs the window, so one that has gone is created again.
  if (app_.existe_ventana(ETIQUETA)) return true;
  return app_.crear_ventana(superposicion_ventana_definicion()).has_value();
}

std::optional<plataforma::Punto> BucleSuperposicion::ventana_ubicar() {
  auto m = e_.monitor(ventana_juego_);
  if (!m) return std::nullopt;
  // A failed placement is tried again on the next pass.
  (void)app_.ventana_ubicar(ETIQUETA, plataforma::Rectangulo{m->x, m->y, m->ancho, m->alto});
  // Returned even if the placement failed; vuelta measures the cursor from this corner.
  return plataforma::Punto{m->x, m->y};
}

Json BucleSuperposicion::datos_armar() {
  // The base that the readers below add to, overwriting keys of the same name.
  Json datos = e_.medir ? e_.medir() : Json::object();
  if (!datos.is_object()) datos = Json::object();
  if (e_.piezas.fps_actual) {
    if (auto fps = e_.piezas.fps_actual()) datos["fps"] = static_cast<std::int64_t>(std::round(*fps));
  }
  if (e_.hz) {
    if (auto m = e_.monitor(ventana_juego_)) {
      // Windows reports 0 or 1 for a display's default rate, which is not a real frequency.
      if (auto hz = e_.hz(m->dispositivo); hz && *hz >= 2) datos["hz"] = *hz;
    }
  }
  if (e_.piezas.servidor_estado) {
    if (auto s = e_.piezas.servidor_estado()) {
      // Null says the tracker answered without a full location; with no answer the key is left
      // untouched.
      datos["servidor"] = s->ciudad && s->pais ? Json{{"ciudad", *s->ciudad}, {"pais", *s->pais}} : Json(nullptr);
      datos["ping"] = s->ping ? Json(*s->ping) : Json(nullptr);
    }
  }
  if (e_.piezas.servidor_estadisticas) {
    if (auto s = e_.piezas.servidor_estadisticas()) {
      datos["jitter"] = s->jitter;
      datos["perdida"] = s->perdida;
    }
  }
  return datos;
}

void BucleSuperposicion::pasada(Instante ahora, const ConfigSuperposicion& cfg) {

  // The game in front: the process is looked up again only when it changed.
  bool con_ventana = false;
  // With no window in front the last pid and name stay. `con_ventana` then prevents a game from
  // being resolved, but the tracking below can still match the old name.
  if (auto fg = e_.primer_plano(); fg && fg->pid != 0) {
    con_ventana = true;
    ventana_juego_ = fg->ventana;
    if (fg->pid != pid_) {
      pid_ = fg->pid;
      ruta_ = e_.proceso_ruta(pid_);
      nombre_ = ruta_ ? superposicion_proceso_nombre(*ruta_) : std::string();
    }
  }

  // The game: the first entry of the settings for this process, else a
  // competitive game's or a well-known game's default entry. A pass that
  // finds the same one as the last keeps it without copying or building it.
  std::ptrdiff_t indice = -1;
  std::optional<std::string> visible;
  if (con_ventana && cfg.activo && !nombre_.empty()) {
    for (std::size_t i = 0; i < procesos_.size(); ++i) {
      if (procesos_[i] == nombre_) {
        indice = static_cast<std::ptrdiff_t>(i);
        break;
      }
    }
    if (indice < 0 && e_.juegos_competitivos) {
      if (auto c = superposicion_juego_buscar(e_.juegos_competitivos(), nombre_)) visible = std::move(c->nombre);
    }
    if (indice < 0 && !visible) {
      if (auto conocido = superposicion_juego_conocido(nombre_)) visible = std::string(*conocido);
    }
  }
  if (indice >= 0) {
    // A fresh read of the settings counts as a change even at the same index, since the entry may
    // have been edited.
    if (!juego_ || origen_indice_ != indice || origen_vez_ != cfg_vez_) {
      juego_poner(cfg.juegos[static_cast<std::size_t>(indice)]);
      origen_indice_ = indice;
      origen_vez_ = cfg_vez_;
    }
  } else if (visible) {
    // The process is compared too because two can share a display name: "r5apex" and "r5apex_dx12"
    // both give "Apex Legends".
    if (!juego_ || origen_indice_ != -1 || origen_visible_ != *visible || juego_->proceso != nombre_) {
      juego_poner(superposicion_juego_datos(nombre_, *visible));
      origen_indice_ = -1;
      origen_visible_ = std::move(*visible);
    }
  } else {
    // Clears the hidden state, so the next game starts with the overlay shown.
    superposicion_oculta().store(false);
    juego_poner(std::nullopt);
  }

  // Game-server tracking, also for a competitive session's game while the
  // overlay itself is off; it outlives the game by 20 s (Alt+Tab).
  const bool competitivo = e_.juego_competitivo && !nombre_.empty() && e_.juego_competitivo() == nombre_;
  const bool quiere_servidor =
      !nombre_.empty() && (competitivo || (juego_ && quiere_red_));
  if (quiere_servidor) {
    if (e_.piezas.servidor_iniciar) e_.piezas.servidor_iniciar(pid_, ruta_);
    // Each pass that wants tracking moves the limit on: last wanted at 100 s, it ends on the first
    // pass from 120 s. Resetting the limit then makes the stop happen once.
    limite_servidor_ = ahora + GRACIA;
  } else if (limite_servidor_ && ahora >= *limite_servidor_) {
    if (e_.piezas.servidor_detener) e_.piezas.servidor_detener();
    limite_servidor_.reset();
  }

  // The hide flag is not consulted, so the reader keeps running under a hidden overlay.
  if (juego_ && quiere_fps_) {
    if (e_.piezas.presentmon_iniciar) e_.piezas.presentmon_iniciar(app_, pid_);
    limite_presentmon_ = ahora + GRACIA;
  } else if (limite_presentmon_ && ahora >= *limite_presentmon_) {
    if (e_.piezas.soltar) e_.piezas.soltar();
    limite_presentmon_.reset();
  }

  // Comes after the reader steps because they must also run when there is nothing to show.
  if (!juego_ || superposicion_oculta().load()) {
    if (mostrada_ && app_.existe_ventana(ETIQUETA)) (void)app_.ventana_ocultar(ETIQUETA);
    // Makes the next appearance send its data at once instead of waiting for the metrics gap.
    mostrada_ = false;
    return;
  }

  if (!ventana_crear()) return;
  // When the monitor cannot be found, the previous corner stays in use.
  if (auto esquina = ventana_ubicar()) origen_ = esquina;

  if (!mostrada_ || ahora - ultimas_metricas_ >= ENTRE_METRICAS) {
    ultimas_metricas_ = ahora;
    if (!evento_juego_) {
      evento_["juego"] = juego_evento(*juego_);
      evento_juego_ = true;
    }
    evento_["datos"] = datos_armar();
    app_.emitir(ETIQUETA, "superposicion", evento_);
  }
  // Set only after the payload has gone out, so TAB and cursor events wait for the first one.
  mostrada_ = true;
}

namespace {
plataforma::Parada& parada() {
  static plataforma::Parada* p = new plataforma::Parada;  // the thread may outlive static destruction
  return *p;
}
}  // namespace

void superposicion_arrancar(plataforma::Host& app, plataforma::Dormir dormir) {
  // Done before the thread exists, so its first turn already finds the settings loaded.
  superposicion_cargar();
  if (!dormir) dormir = plataforma::dormir_real();
  // `app` is captured by reference and must outlive the loop.
  plataforma::hilo_lanzar("superposicion", [&app, dormir = parada().dormir(std::move(dormir))] {
    BucleSuperposicion bucle(app, superposicion_entorno());
    plataforma::periodico_correr({TURNO, TURNO}, dormir, [&bucle] { parada().pasada([&bucle] { bucle.vuelta(); }); });
  });
}

void superposicion_detener() { parada().detener(); }

}  // namespace lumo

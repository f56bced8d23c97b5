// The overlay loop: one long-lived thread that decides which game is in
// front, creates, places, shows and hides the transparent window "superposicion",
// starts and lets go of the overlay's frame reader and the game-server
// tracking, and pushes the events "superposicion", "superposicion-tab" and
// "superposicion-mouse" to that window. Every 50 ms it reads only keys and
// the cursor; the full pass runs at most every 400 ms and the metrics at
// most every 900 ms.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "competitivo/prefs.hpp"
#include "plataforma/escritorio.hpp"
#include "plataforma/host.hpp"
#include "plataforma/periodico.hpp"
#include "superposicion/config.hpp"
#include "superposicion/piezas.hpp"

namespace lumo {

inline constexpr std::string_view ETIQUETA_SUPERPOSICION = "superposicion";

// The show/hide key's virtual-key code for its name: "Home", "End",
// "Insert", "PageUp", "PageDown", "F1".."F12" but F9 (the frame-rate meter's
// key); the number may carry a plus sign and leading zeros. Letter case
// counts.
std::optional<int> superposicion_tecla_vk(std::string_view nombre);

// The lower-case file stem of an executable path ("C:\\x\\CS2.exe" -> "cs2").
std::string superposicion_proceso_nombre(std::string_view ruta);

// Whether the entry's `widgets` list holds one of `cuales`.
bool superposicion_widgets_tiene(const JuegoConfig& juego, std::initializer_list<std::string_view> cuales);

// The first competitive game whose process is exactly `nombre`.
std::optional<JuegoSuperposicion> superposicion_juego_buscar(const std::vector<JuegoSuperposicion>& juegos,
                                                             std::string_view nombre);

// The display name of a well-known game, by its process name.
std::optional<std::string_view> superposicion_juego_conocido(std::string_view nombre);

// The entry given to a game that has none in the settings.
JuegoConfig superposicion_juego_datos(std::string_view proceso, std::string_view nombre);

// Set and cleared by the show/hide key; cleared whenever no game is in front.
std::atomic<bool>& superposicion_oculta();

// The overlay window's definition: transparent, frameless, click-through,
// on top, no focus, no taskbar entry; created hidden.
plataforma::DefinicionVentana superposicion_ventana_definicion();

// What the loop reads of the machine and of the other features.
struct EntornoBucle {
  std::function<std::chrono::steady_clock::time_point()> ahora = std::chrono::steady_clock::now;
  std::function<bool(int vk)> tecla_abajo = plataforma::tecla_abajo;
  std::function<std::optional<plataforma::Punto>()> cursor = plataforma::cursor_posicion;
  std::function<std::optional<plataforma::VentanaPrimerPlano>()> primer_plano = plataforma::ventana_primer_plano;
  std::function<std::optional<std::string>(std::uint32_t)> proceso_ruta = plataforma::proceso_ruta;
  std::function<std::optional<plataforma::Monitor>(std::uint64_t)> monitor = plataforma::monitor_de_ventana;
  // The refresh rate of a display device's current mode.
  std::function<std::optional<std::uint32_t>(const std::string& dispositivo)> hz;
  std::function<Json()> medir;
  std::function<ConfigSuperposicion()> config = superposicion_config;
  // When set, the settings' generation (superposicion_config_generacion):
  // the loop keeps its copy of the settings and asks `config` again only when
  // this moved. Unset, it asks every turn.
  std::function<std::uint64_t()> config_generacion;
  std::function<std::optional<std::string>()> juego_competitivo;
  std::function<std::vector<JuegoSuperposicion>()> juegos_competitivos;
  PiezasSuperposicion piezas;
};

// The machine's and the program's own.
EntornoBucle superposicion_entorno();

class BucleSuperposicion {
 public:
  BucleSuperposicion(plataforma::Host& app, EntornoBucle entorno);
  // One 50 ms turn, after its sleep.
  void vuelta();

 private:
  using Instante = std::chrono::steady_clock::time_point;
  void config_al_dia();
  void pasada(Instante ahora, const ConfigSuperposicion& cfg);
  void juego_poner(std::optional<JuegoConfig> juego);
  bool ventana_crear();
  std::optional<plataforma::Punto> ventana_ubicar();
  Json datos_armar();
  void tab_poner(bool abajo);

  plataforma::Host& app_;
  EntornoBucle e_;
  Instante ultimo_pesado_;
  Instante ultimas_metricas_;
  std::uint32_t pid_ = 0;
  std::optional<std::string> ruta_;
  std::string nombre_;
  std::uint64_t ventana_juego_ = 0;
  std::optional<JuegoConfig> juego_;
  bool mostrada_ = false;
  std::optional<plataforma::Punto> origen_;
  bool tecla_abajo_ = false;
  bool tab_abajo_ = false;
  std::optional<plataforma::Punto> raton_;
  std::optional<Instante> limite_servidor_;
  std::optional<Instante> limite_presentmon_;

  // The settings as last read and what follows from them: the show/hide
  // key and each entry's process, lower-cased. `cfg_vez_` counts the reads.
  std::optional<ConfigSuperposicion> cfg_;
  std::uint64_t cfg_generacion_ = 0;
  std::uint64_t cfg_vez_ = 0;
  std::optional<int> vk_;
  std::vector<std::string> procesos_;
  // Where `juego_` came from: the entry of settings read `origen_vez_` at
  // `origen_indice_`, or (index -1) the default entry for `origen_visible_`.
  // A pass that resolves the same game keeps it as it is.
  std::uint64_t origen_vez_ = 0;
  std::ptrdiff_t origen_indice_ = -1;
  std::string origen_visible_;
  // What the game's widgets ask for, and the "superposicion" payload, whose
  // `juego` is built again only when the game changed.
  bool quiere_fps_ = false;
  bool quiere_red_ = false;
  Json evento_;
  bool evento_juego_ = false;
};

// Start-up: loads the settings and starts the loop's thread.
void superposicion_arrancar(plataforma::Host& app, plataforma::Dormir dormir = {});
// At exit, before the host goes: the loop ends after its current turn.
void superposicion_detener();

}  // namespace lumo

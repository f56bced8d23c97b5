// The frame-rate meter: runs the program's PresentMon restricted to one
// game, waits for the game's frames, begins the measured span on F9 or by
// itself once the frame rate has settled after a minute of play, pauses while
// the game is not in front, and stores the result. Every step goes to the
// pages as the event "fps".
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fps/csv.hpp"
#include "fps/estadisticas.hpp"
#include "fps/mediciones.hpp"
#include "fps/muestreo.hpp"
#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// The names PresentMon follows: proceso + ".exe", then the file name of
// `exe` when it ends in ".exe" and is another name (ASCII case ignored).
std::vector<std::string> fps_nombres_presentmon(std::string_view proceso, std::string_view exe);
// The names the process sampler ignores: "presentmon" and those names
// lower-cased without their trailing ".exe".
std::vector<std::string> fps_nombres_propios(const std::vector<std::string>& nombres);
// 10..600.
std::uint32_t fps_segundos_acotar(std::uint32_t segundos);

struct CadenaCuadros {
  std::vector<double> tiempos;
  double suma = 0;
  std::vector<Instante> instantes;
};

// What the meter's reading needs of the world; each stands for a system call
// in tests and benchmarks.
struct EntornoMedidor {
  std::function<Instante()> ahora;
  std::function<std::uint32_t()> primer_plano;  // pid of the foreground window, 0 for none
  std::function<bool()> f9_abajo;
  std::function<void(std::uint32_t hz)> pitido;
  std::function<void(const Json&)> emitir;      // the payload of an "fps" event
  std::function<std::unique_ptr<Muestreo>()> muestreo_iniciar;  // may answer null
};

// The meter's reading of PresentMon's output, one line at a time.
class LecturaMedidor {
 public:
  LecturaMedidor(EntornoMedidor entorno, std::uint32_t segundos);
  // False once the main swap chain reached the target (the loop ends).
  bool linea(std::string_view linea);

  bool midiendo() const { return midiendo_; }
  // The swap chain with the largest summed frame time; null when no frame
  // was recorded.
  const CadenaCuadros* principal() const;
  double objetivo_ms() const { return objetivo_; }
  std::unique_ptr<Muestreo> tomar_muestreo() { return std::move(muestreo_); }

 private:
  void esperando(double ms);
  bool registrar(double ms, std::string_view cadena, Instante ahora);

  EntornoMedidor e_;
  std::uint32_t total_;
  double objetivo_;
  std::optional<ColumnasPresentMon> columnas_;
  bool midiendo_ = false, preparado_ = false, pausa_ = false;
  bool f9_pulsada_ = false, f9_abajo_ = false;
  Instante ultimo_f9_, ultimo_frente_;
  std::uint32_t frente_ = 0;
  std::size_t ventana_cuadros_ = 0;
  double ventana_suma_ = 0, esperado_ = 0;
  std::vector<double> anillo_;
  std::size_t ultima_cuenta_ = 0;
  double ultima_suma_ = 0;
  std::unordered_map<std::string, CadenaCuadros> cadenas_;
  std::string clave_previa_;
  CadenaCuadros* cadena_previa_ = nullptr;
  std::unique_ptr<Muestreo> muestreo_;
};

// Steps 10 to 11 of a run that was not cancelled: the failure text when less
// than 90 % of the target was measured, otherwise the measurement (without
// id, date and refresh rate).
struct Cierre {
  std::string juego, proceso, etapa;
  std::string errores;  // PresentMon's standard error
};
Resultado<Medicion> fps_medicion_armar(const LecturaMedidor& lectura, const Cierre& cierre,
                                       std::span<const MuestraProcesos> muestras);

// The refresh rate of the main monitor (the first one when none is main),
// 0 when the list gives none. `pantallas` is the monitor list.
std::uint32_t fps_hz_de(const Json& pantallas);
std::uint32_t fps_hz_pantalla();

// The longest game name a measurement takes, in bytes: far beyond any real
// title, small enough for the events and the store.
inline constexpr std::size_t FPS_JUEGO_MAXIMO = 1024;

// The commands. fps_iniciar answers once PresentMon runs and the meter
// thread has started; a game name over FPS_JUEGO_MAXIMO, a process name
// over 260 UTF-16 units or an executable path over 32767 is refused first.
[[nodiscard]] Resultado<void> fps_iniciar(plataforma::Host& app, std::string juego, std::string proceso,
                                          std::string exe, std::string etapa, std::uint32_t segundos);
Json fps_detener();

// For the exit: cancels a running measurement, waits (at most `plazo`) for
// its thread to end PresentMon and its session, and answers whether none is
// left running.
bool fps_detener_y_esperar(std::chrono::milliseconds plazo);

// Where the meter's checks are answered from (tests replace them).
struct VecinosMedidor {
  std::function<bool()> es_admin;
  std::function<std::uint32_t()> hz_pantalla;
  std::function<Resultado<std::filesystem::path>()> presentmon_ruta;
  std::function<std::unique_ptr<Muestreo>(std::vector<std::string>)> muestreo_iniciar;
};
VecinosMedidor& fps_vecinos();

}  // namespace lumo

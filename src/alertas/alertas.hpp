// The program's desktop notices go through one gate: the alerts switch, a
// cooldown of 1800 s per key and the list of the 20 most recent notices in
// alertas.json. The temperature thread samples the live metrics every 10 s
// and warns once per hot episode of the processor or the graphics card.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

struct Aviso {
  std::uint64_t fecha = 0;  // ms since the epoch
  std::string titulo;
  std::string texto;
};

struct EstadoAlertas {
  bool activo = true;
  std::vector<Aviso> recientes;  // newest first, at most 20
};

inline constexpr std::size_t MAXIMO_RECIENTES = 20;

// The file's rules: missing members take their defaults; every Aviso needs
// its three members. Nothing when the value cannot be read.
std::optional<EstadoAlertas> alertas_de_json(const Json& j);
JsonOrdenado alertas_a_json(const EstadoAlertas& e);

// The stored state (the defaults when the file is missing or cannot be
// read), read under the state's lock.
EstadoAlertas alertas_cargar();
bool alertas_activo();

// The commands.
JsonOrdenado alertas_estado();
void alertas_configurar(bool activo);
// The interface's reminders: an oversized key, title or body (over the
// limits below, in bytes) is refused before anything is shown or recorded.
inline constexpr std::size_t ALERTA_CLAVE_MAXIMA = 4096;  // "revision-" + several problem ids
inline constexpr std::size_t ALERTA_TITULO_MAXIMO = 1024;
inline constexpr std::size_t ALERTA_TEXTO_MAXIMO = 16384;  // several problem titles joined
[[nodiscard]] Resultado<void> alertas_avisar(plataforma::Host& app, const std::string& clave,
                                             const std::string& titulo, const std::string& texto);

// Shows a notice unless the alerts are off or the same key was shown less
// than 1800 whole seconds ago; a notice shown is recorded. Any thread.
void alertas_notificar(plataforma::Host& app, std::string_view clave, const std::string& titulo,
                       const std::string& texto);

// The cooldown table: whether a notice under `clave` may go out at `ahora`
// (and, when it may, `ahora` becomes the key's last notice).
class Enfriamiento {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  bool pasar(std::string_view clave, Instante ahora);

 private:
  std::mutex m_;
  std::map<std::string, Instante, std::less<>> ultimos_;
};

struct AlertaTemperatura {
  std::string clave;
  std::string titulo;
  std::string texto;
};

// The two counters of the temperature thread: three readings in a row at or
// above the threshold (processor 95 °C, card 87 °C) give one alert; the
// episode ends with a reading below it, a missing one or a null.
class VigiaTemperaturas {
 public:
  std::vector<AlertaTemperatura> lectura(const Json& muestra);

 private:
  unsigned cpu_ = 0;
  unsigned gpu_ = 0;
};

// The temperature thread's body and its start-up.
struct FuentesAlertas {
  std::function<Json()> medir;
  std::function<bool()> activo = alertas_activo;
  std::function<void(const AlertaTemperatura&)> avisar;
};
void alertas_hilo(const plataforma::Dormir& dormir, const FuentesAlertas& fuentes);
void alertas_arrancar(plataforma::Host& app, plataforma::Dormir dormir = {});
// At exit, before the host goes: no notice of the thread reaches it after this.
void alertas_detener();

}  // namespace lumo

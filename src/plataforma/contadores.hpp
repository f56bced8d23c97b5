// System-wide processor times and performance counters.
//
// Windows: GetSystemTimes, and PDH (PdhOpenQueryW, PdhAddEnglishCounterW,
// PdhCollectQueryData, PdhGetFormattedCounterArrayW with PDH_FMT_DOUBLE).
// Linux: /proc/stat for the processor times (the first "cpu" line, USER_HZ
// ticks turned into 100 ns units). Of the counters, two paths are known:
//   "\Thermal Zone Information(*)\High Precision Temperature": the real
//     thermal zones of /sys/class/thermal (thermal_zone*/temp in millidegrees
//     Celsius, answered in tenths of a kelvin as Windows does); the simulated
//     Windows' state may name another folder laid out the same way:
//       "contadores": {"zonasCarpeta": "/tmp/zonas"}
//   "\GPU Engine(*)\Utilization Percentage": Linux has no counterpart, so the
//     simulated state stands in:
//       "contadores": {"gpu": [{"instancia": "pid_1_luid_0x0_0x1_phys_0_eng_0_engtype_3D",
//                               "valor": 40.5, "estado": 0}]}
//     (missing: adding the counter fails, as on a machine without one).
// Any other path cannot be added.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// In 100 ns units since start-up; `nucleo` includes the idle time, as
// GetSystemTimes gives it.
struct TiemposSistema {
  std::uint64_t inactivo = 0;
  std::uint64_t nucleo = 0;
  std::uint64_t usuario = 0;
};
std::optional<TiemposSistema> tiempos_sistema();

// One instance of a counter with a wildcard, as PDH formats it.
struct ItemContador {
  std::string instancia;  // UTF-8; empty when PDH gave no name
  double valor = 0;
  std::uint32_t estado = 0;  // CStatus: 0 = valid
};

// A PDH query holding one counter. Closed when destroyed.
class ConsultaContador {
 public:
  ConsultaContador(ConsultaContador&&) noexcept;
  ConsultaContador& operator=(ConsultaContador&&) noexcept;
  ConsultaContador(const ConsultaContador&) = delete;
  ConsultaContador& operator=(const ConsultaContador&) = delete;
  ~ConsultaContador();

  // PdhCollectQueryData; false on failure.
  bool recolectar();
  // The formatted array of the last two collections (the size asked first,
  // then the buffer); nothing on failure.
  std::optional<std::vector<ItemContador>> items();

  struct Datos;

 private:
  friend Resultado<ConsultaContador> contador_abrir(std::string_view ruta_ingles);
  explicit ConsultaContador(std::unique_ptr<Datos> d);
  std::unique_ptr<Datos> datos_;
};

// Opens a query and adds the counter by its English path. Failure: a Spanish
// text with the system's code.
[[nodiscard]] Resultado<ConsultaContador> contador_abrir(std::string_view ruta_ingles);

}  // namespace lumo::plataforma

// Processor and graphics-card temperatures: NVML for the card; the
// processor's own thermal registers through the PawnIO driver, else the
// hottest plausible ACPI thermal zone. The processor sensor's state goes
// with every reading, so the page can offer the driver.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "plataforma/contadores.hpp"
#include "plataforma/sensores.hpp"

namespace lumo {

struct Temperaturas {
  std::optional<double> cpu;  // °C, whole
  std::optional<double> gpu;  // °C, whole
  // 0 a sensor works, 1 no driver (or it cannot be opened), 2 the driver
  // refused access, 3 processor not supported or the driver failed.
  std::uint8_t estado = 1;
};

enum class TipoPawnio : std::uint8_t { amd = 0, intel = 1, ninguno = 2 };

struct LectorPawnio {
  TipoPawnio tipo = TipoPawnio::ninguno;
  double constante = 0;  // AMD: the Tctl offset; Intel: TjMax
  std::unique_ptr<plataforma::Pawnio> dispositivo;
  std::unique_ptr<plataforma::MutexGlobal> mutex;  // AMD only; may be missing
};

// Kept between readings; guarded by the live metrics' lock.
struct EstadoSensores {
  bool nvml_probada = false;
  std::unique_ptr<plataforma::Nvml> nvml;
  std::uint8_t estado_cpu = 255;  // 255: never detected
  LectorPawnio pawnio;
  std::optional<plataforma::ConsultaContador> zonas;
};

// The Tctl offset of the AMD processors that report it raised.
double desplazamiento_tctl(std::string_view marca);

// One processor reading through the driver. An AMD register is read only
// while the shared mutex "Global\Access_PCI" is held: another tool may be
// in the middle of its own access to the same index register.
struct LecturaPawnio {
  std::optional<double> grados;
  bool mutex_ocupado = false;  // AMD: skipped because the mutex was not obtained
};
LecturaPawnio temperatura_cpu_pawnio(LectorPawnio& lector);

// The hottest plausible zone of a thermal-zone counter array (tenths of a
// kelvin): 20..125 °C and not the 27.8 °C that idle firmware reports.
std::optional<double> temperatura_zonas_elegir(const std::vector<plataforma::ItemContador>& items);
std::optional<double> temperatura_cpu_zonas(plataforma::ConsultaContador& consulta);

// Never fails: whatever cannot be read is absent.
Temperaturas temperaturas_leer(EstadoSensores& estado);

}  // namespace lumo

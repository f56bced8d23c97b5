// Processes of this machine: snapshots (id, executable name, parent),
// creation and CPU times, priority classes, power throttling (EcoQoS) and the
// process of the foreground window.
//
// Windows: Toolhelp32 snapshots, OpenProcess with
// PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_SET_INFORMATION, GetProcessTimes,
// Get/SetPriorityClass, SetProcessInformation(ProcessPowerThrottling),
// GetForegroundWindow + GetWindowThreadProcessId.
// Linux: /proc and getpriority/setpriority for the real processes of this
// machine, the priority classes mapped to nice values (see nice_de_clase);
// what Linux has no counterpart for (the EcoQoS flag, the foreground window)
// lives in the simulated Windows' state.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct ProcesoVisto {
  std::uint32_t pid = 0;
  std::uint32_t padre = 0;
  std::string exe;  // executable file name as the system gives it ("Chrome.exe"), UTF-8
};

// One walk over the running processes, in the system's order; empty when the
// snapshot cannot be taken.
std::vector<ProcesoVisto> procesos_instantanea();

// Full Unicode lower-casing of UTF-8 text (invalid bytes become U+FFFD).
std::string minusculas_unicode(std::string_view texto);

// Only the executable names of the running processes (what a watch every
// few seconds needs), in the snapshot's order; cheaper than a snapshot on
// Linux, the same walk on Windows.
std::vector<std::string> procesos_nombres();

// The name as the competitive features compare it: lower-cased (full
// Unicode) and with one trailing ".exe" removed ("Javaw.EXE" -> "javaw").
std::string proceso_nombre_comparable(std::string_view exe);

// Priority classes with the values GetPriorityClass answers.
enum class ClasePrioridad : std::uint32_t {
  inactiva = 0x40,
  debajo_normal = 0x4000,
  normal = 0x20,
  arriba_normal = 0x8000,
  alta = 0x80,
  tiempo_real = 0x100,
};

// Linux: the nice value that stands for a class, and the class a nice value
// falls in.
int nice_de_clase(ClasePrioridad clase);
ClasePrioridad clase_de_nice(int nice);

struct TiemposProceso {
  std::uint64_t creado = 0;  // FILETIME: 100 ns intervals since 1601-01-01 UTC
  std::uint64_t nucleo = 0;  // CPU time in kernel mode, 100 ns units
  std::uint64_t usuario = 0; // CPU time in user mode, 100 ns units
};

// An open process, with the rights to query it and to change its priority
// and power throttling. Closed when destroyed.
class ProcesoAbierto {
 public:
  ProcesoAbierto(ProcesoAbierto&&) noexcept;
  ProcesoAbierto& operator=(ProcesoAbierto&&) noexcept;
  ProcesoAbierto(const ProcesoAbierto&) = delete;
  ProcesoAbierto& operator=(const ProcesoAbierto&) = delete;
  ~ProcesoAbierto();

  std::uint32_t pid() const;
  [[nodiscard]] Resultado<TiemposProceso> tiempos() const;
  [[nodiscard]] Resultado<std::uint32_t> prioridad() const;  // a ClasePrioridad value
  [[nodiscard]] Resultado<void> prioridad_fijar(ClasePrioridad clase);
  // EcoQoS on (execution speed throttled) or handed back to the system.
  [[nodiscard]] Resultado<void> eficiencia_fijar(bool activa);

  struct Datos;

 private:
  friend Resultado<ProcesoAbierto> proceso_abrir(std::uint32_t pid);
  explicit ProcesoAbierto(std::unique_ptr<Datos> datos);
  std::unique_ptr<Datos> datos_;
};

// Fails (with the system's description) when the process does not exist or
// may not be changed by us.
[[nodiscard]] Resultado<ProcesoAbierto> proceso_abrir(std::uint32_t pid);

// Whether the system keeps the process in efficiency mode (EcoQoS) because
// we asked; nothing when it cannot be told.
std::optional<bool> proceso_eficiencia(std::uint32_t pid);

// The process of the foreground window, or nothing.
std::optional<std::uint32_t> proceso_primer_plano();

}  // namespace lumo::plataforma

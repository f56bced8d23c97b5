// What reading temperatures needs of the machine: the processor's identity
// (CPUID), NVIDIA's NVML library, the PawnIO driver with its two modules,
// and a named mutex shared with other hardware tools.
//
// Windows: CPUID; NVML loaded only by full path (the System32 folder, then
// NVIDIA's own install folder under Program Files), never through the DLL
// search order; the device "\\?\GLOBALROOT\Device\PawnIO" with its two I/O
// controls; CreateMutexW / WaitForSingleObject / ReleaseMutex. The PawnIO
// modules are files beside the program: recursos/pawnio/amd.bin and
// recursos/pawnio/intel.bin.
// Linux: the real CPUID of this machine unless the simulated Windows' state
// gives one; NVML, the PawnIO device and its modules and the mutex, which
// Linux does not have, stand in on that state:
//   "sensores": {
//     "cpu": {"fabricante": "AuthenticAMD", "familia": 23, "marca": "AMD Ryzen 7 1800X"},
//     "nvml": {"codigoInit": 0, "codigoDispositivo": 0, "codigo": 0, "temperatura": 64}
//             (missing: the library is not installed),
//     "pawnio": {"instalado": true, "denegado": false (the open fails with
//                access denied), "msr": {"418": 6553600}, "smn": {"366592": 0},
//                (register number in decimal -> 64-bit answer; a missing
//                register fails the call), "mutexOcupado": false,
//                "falloCarga": false}}
//   A module loads when it is one of the two the program carries (the
//   stand-in knows them by their bytes); "ioctl_read_msr" then answers only
//   after the Intel module was loaded, "ioctl_read_smn" only after the AMD one.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct IdentidadCpu {
  std::string fabricante;  // CPUID leaf 0: EBX, EDX, ECX
  unsigned familia = 0;    // leaf 1: bits 8-11 of EAX, plus bits 20-27 when those are 15
  std::string marca;       // leaves 80000002h-80000004h, UTF-8, NUL and blanks trimmed
};
IdentidadCpu cpu_identidad();

// NVML with device 0 open. Kept loaded until the process ends.
class Nvml {
 public:
  virtual ~Nvml() = default;
  // nvmlDeviceGetTemperature(device, NVML_TEMPERATURE_GPU): its return code
  // and the temperature it wrote.
  struct Lectura {
    int codigo = -1;
    unsigned grados = 0;
  };
  virtual Lectura temperatura() = 0;
};
// Loads the library, finds "nvmlInit_v2", "nvmlDeviceGetHandleByIndex_v2" and
// "nvmlDeviceGetTemperature", initialises it and takes device 0; nothing when
// any step fails.
std::unique_ptr<Nvml> nvml_abrir();

enum class ModuloPawnio { amd, intel };

// The module's bytes as the program carries them. Failure: Spanish text.
[[nodiscard]] Resultado<std::string> pawnio_modulo(ModuloPawnio cual);

// The open PawnIO device. Closed when destroyed.
class Pawnio {
 public:
  virtual ~Pawnio() = default;
  // I/O control A1B22084 with the module's bytes.
  virtual bool cargar(std::string_view modulo) = 0;
  // I/O control A1B22104: the function name zero-padded to 32 bytes and one
  // 64-bit argument; one 64-bit answer.
  virtual std::optional<std::uint64_t> llamar(std::string_view funcion, std::uint64_t argumento) = 0;
};

struct AperturaPawnio {
  std::unique_ptr<Pawnio> dispositivo;  // null: not opened
  bool denegado = false;                // the open failed with ERROR_ACCESS_DENIED
};
AperturaPawnio pawnio_abrir();

// A named mutex (created or opened, not owned at first). Closed when destroyed.
class MutexGlobal {
 public:
  enum class Espera { obtenido, abandonado, agotado, fallo };
  virtual ~MutexGlobal() = default;
  virtual Espera esperar(std::uint32_t ms) = 0;
  virtual void soltar() = 0;
};
// Nothing when it cannot be created.
std::unique_ptr<MutexGlobal> mutex_global(std::string_view nombre);

}  // namespace lumo::plataforma

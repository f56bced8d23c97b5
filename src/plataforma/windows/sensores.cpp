// CPUID, NVML by full path, the PawnIO device and named mutexes.
#include "plataforma/sensores.hpp"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>

#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/interno.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

constexpr DWORD IOCTL_CARGAR = 0xA1B22084;
constexpr DWORD IOCTL_LLAMAR = 0xA1B22104;

using FnInit = int (*)();
using FnHandle = int (*)(unsigned, void**);
using FnTemp = int (*)(void*, int, unsigned*);

// Owns neither the library nor the device handle. Its function pointer stays valid because
// nvml_abrir never unloads the library.
class NvmlWin final : public Nvml {
 public:
  NvmlWin(FnTemp temp, void* dispositivo) : temp_(temp), dispositivo_(dispositivo) {}
  Lectura temperatura() override {
    unsigned t = 0;
    const int c = temp_(dispositivo_, 0, &t);  // NVML_TEMPERATURE_GPU
    // The NVML code travels with the value and has to be looked at first: after a failure the
    // temperature may just be the initial 0.
    return {c, t};
  }

 private:
  FnTemp temp_;
  void* dispositivo_;
};

// Only by full path: the System32 copy the driver installs, then NVIDIA's
// own folder. A bare "nvml.dll" would be looked for in the program's and the
// working folder first, where anybody could have put one.
HMODULE nvml_cargar() {
  wchar_t sistema[MAX_PATH];
  const UINT n = GetSystemDirectoryW(sistema, MAX_PATH);
  // On success n is the length without the NUL; when the buffer is too small it is the size
  // needed, so n of MAX_PATH or more means there is no usable path.
  if (n > 0 && n < MAX_PATH) {
    const std::wstring ruta = std::wstring(sistema, n) + L"\\nvml.dll";
    // With this flag, and an absolute path, the DLL's own dependencies are searched for starting
    // in its folder instead of the program's.
    if (HMODULE h = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return h;
  }
  PWSTR programas = nullptr;
  HMODULE h = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &programas) == S_OK) {
    const std::wstring ruta = std::wstring(programas) + L"\\NVIDIA Corporation\\NVSMI\\nvml.dll";
    h = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  // Needed whether or not the call succeeded; null is accepted.
  CoTaskMemFree(programas);
  return h;
}

// Takes over an open device handle and closes it on destruction. A module has to be loaded with
// cargar before llamar can reach its functions through the same handle.
class PawnioWin final : public Pawnio {
 public:
  explicit PawnioWin(HANDLE h) : h_(h) {}
  ~PawnioWin() override { CloseHandle(h_); }
  bool cargar(std::string_view modulo) override {
    DWORD devueltos = 0;
    // The const_cast only meets the signature, which takes the input buffer as non-const.
    return DeviceIoControl(h_, IOCTL_CARGAR, const_cast<char*>(modulo.data()), static_cast<DWORD>(modulo.size()),
                           nullptr, 0, &devueltos, nullptr) != 0;
  }
  // The request is 40 bytes: the function name padded with zeros to 32, then the argument in 8.
  // The answer is a single 64-bit value.
  std::optional<std::uint64_t> llamar(std::string_view funcion, std::uint64_t arg) override {
    // At most 31 characters, so that at least one zero ends the name within its 32 bytes.
    if (funcion.size() > 31) return std::nullopt;
    unsigned char entrada[40] = {};
    std::memcpy(entrada, funcion.data(), funcion.size());
    // Lowest byte first: 0x0102 puts 02 in entrada[32] and 01 in entrada[33].
    for (int i = 0; i < 8; ++i) entrada[32 + i] = static_cast<unsigned char>(arg >> (8 * i));
    unsigned char salida[8] = {};
    DWORD devueltos = 0;
    // An answer shorter than 8 bytes counts as a failure, so a partly filled value is never
    // returned.
    if (!DeviceIoControl(h_, IOCTL_LLAMAR, entrada, sizeof entrada, salida, sizeof salida, &devueltos, nullptr) ||
        devueltos < sizeof salida)
      return std::nullopt;
    std::uint64_t v = 0;
    // Rebuilt from the highest byte down: salida starting 02 01, with the rest zero, gives 0x0102,
    // or 258.
    for (int i = 7; i >= 0; --i) v = (v << 8) | salida[i];
    return v;
  }

 private:
  HANDLE h_;
};

// Destruction closes the handle but does not release the mutex, so soltar has to come first when
// it is held.
class MutexWin final : public MutexGlobal {
 public:
  explicit MutexWin(HANDLE h) : h_(h) {}
  ~MutexWin() override { CloseHandle(h_); }
  Espera esperar(std::uint32_t ms) override {
    switch (WaitForSingleObject(h_, ms)) {
      case WAIT_OBJECT_0: return Espera::obtenido;
      // The caller owns the mutex here as well and must release it. The previous owner's thread
      // ended while holding it, so whatever it guards may be half changed.
      case WAIT_ABANDONED: return Espera::abandonado;
      case WAIT_TIMEOUT: return Espera::agotado;
      default: return Espera::fallo;
    }
  }
  // Windows lets only the owning thread release a mutex, so this must run on the thread whose
  // esperar obtained it.
  void soltar() override { ReleaseMutex(h_); }

 private:
  HANDLE h_;
};

}  // namespace

IdentidadCpu cpu_identidad() {
  return interno::cpu_identidad_cpuid();
}

// Returns null if any step fails: library, functions, initialization or device. Only the device
// with index 0 is used.
std::unique_ptr<Nvml> nvml_abrir() {
  HMODULE h = nvml_cargar();
  if (!h) return nullptr;
  auto init = reinterpret_cast<FnInit>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlInit_v2")));
  auto handle = reinterpret_cast<FnHandle>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlDeviceGetHandleByIndex_v2")));
  auto temp = reinterpret_cast<FnTemp>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlDeviceGetTemperature")));
  // nvmlInit_v2 has to succeed before any other NVML call, and it runs only if all three functions
  // were found.
  if (!init || !handle || !temp || init() != 0) return nullptr;
  void* dispositivo = nullptr;
  if (handle(0, &dispositivo) != 0) return nullptr;
  // The library stays loaded for the rest of the process.
  return std::make_unique<NvmlWin>(temp, dispositivo);
}

Resultado<std::string> pawnio_modulo(ModuloPawnio cual) {
  auto propio = programa_propio();
  if (!propio) return fallo(propio.error());
  // Built from the executable's folder, so the working directory does not matter. A value other
  // than amd selects the Intel module.
  const auto ruta = propio->parent_path() / "recursos" / "pawnio" / (cual == ModuloPawnio::amd ? "amd.bin" : "intel.bin");
  auto bytes = leer_archivo(ruta);
  if (!bytes) return fallo("No se pudo leer el módulo de PawnIO: " + bytes.error());
  if (bytes->empty()) return fallo("El módulo de PawnIO está vacío.");
  return bytes;
}

AperturaPawnio pawnio_abrir() {
  // GLOBALROOT reaches the device by its kernel name, without needing a symbolic link among the
  // DOS device names.
  HANDLE h = CreateFileW(L"\\\\?\\GLOBALROOT\\Device\\PawnIO", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The flag separates a device that refused access from other failures, such as one that is not
  // there.
  if (h == INVALID_HANDLE_VALUE) return {nullptr, GetLastError() == ERROR_ACCESS_DENIED};
  return {std::make_unique<PawnioWin>(h), false};
}

std::unique_ptr<MutexGlobal> mutex_global(std::string_view nombre) {
  const std::wstring w = win::a_utf16(nombre);
  // Creates the mutex or opens the one that already has this name; both give a usable handle.
  // FALSE means it is not owned yet, so esperar is still needed.
  HANDLE h = CreateMutexW(nullptr, FALSE, w.c_str());
  if (!h) return nullptr;
  return std::make_unique<MutexWin>(h);
}

}  // namespace lumo::plataforma

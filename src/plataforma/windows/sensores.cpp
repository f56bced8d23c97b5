// CPUID, NVML by full path, the PawnIO device and named mutexes.
#include "plataforma/sensores.hpp"

#include <windows.h>
#include <shlobj.h>
#include <cpuid.h>

#include <cstring>
#include <filesystem>

#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

constexpr DWORD IOCTL_CARGAR = 0xA1B22084;
constexpr DWORD IOCTL_LLAMAR = 0xA1B22104;

using FnInit = int (*)();
using FnHandle = int (*)(unsigned, void**);
using FnTemp = int (*)(void*, int, unsigned*);

class NvmlWin final : public Nvml {
 public:
  NvmlWin(FnTemp temp, void* dispositivo) : temp_(temp), dispositivo_(dispositivo) {}
  Lectura temperatura() override {
    unsigned t = 0;
    const int c = temp_(dispositivo_, 0, &t);  // NVML_TEMPERATURE_GPU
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
  if (n > 0 && n < MAX_PATH) {
    const std::wstring ruta = std::wstring(sistema, n) + L"\\nvml.dll";
    if (HMODULE h = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return h;
  }
  PWSTR programas = nullptr;
  HMODULE h = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &programas) == S_OK) {
    const std::wstring ruta = std::wstring(programas) + L"\\NVIDIA Corporation\\NVSMI\\nvml.dll";
    h = LoadLibraryExW(ruta.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  CoTaskMemFree(programas);
  return h;
}

class PawnioWin final : public Pawnio {
 public:
  explicit PawnioWin(HANDLE h) : h_(h) {}
  ~PawnioWin() override { CloseHandle(h_); }
  bool cargar(std::string_view modulo) override {
    DWORD devueltos = 0;
    return DeviceIoControl(h_, IOCTL_CARGAR, const_cast<char*>(modulo.data()), static_cast<DWORD>(modulo.size()),
                           nullptr, 0, &devueltos, nullptr) != 0;
  }
  std::optional<std::uint64_t> llamar(std::string_view funcion, std::uint64_t arg) override {
    if (funcion.size() > 31) return std::nullopt;
    unsigned char entrada[40] = {};
    std::memcpy(entrada, funcion.data(), funcion.size());
    for (int i = 0; i < 8; ++i) entrada[32 + i] = static_cast<unsigned char>(arg >> (8 * i));
    unsigned char salida[8] = {};
    DWORD devueltos = 0;
    if (!DeviceIoControl(h_, IOCTL_LLAMAR, entrada, sizeof entrada, salida, sizeof salida, &devueltos, nullptr) ||
        devueltos < sizeof salida)
      return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | salida[i];
    return v;
  }

 private:
  HANDLE h_;
};

class MutexWin final : public MutexGlobal {
 public:
  explicit MutexWin(HANDLE h) : h_(h) {}
  ~MutexWin() override { CloseHandle(h_); }
  Espera esperar(std::uint32_t ms) override {
    switch (WaitForSingleObject(h_, ms)) {
      case WAIT_OBJECT_0: return Espera::obtenido;
      case WAIT_ABANDONED: return Espera::abandonado;
      case WAIT_TIMEOUT: return Espera::agotado;
      default: return Espera::fallo;
    }
  }
  void soltar() override { ReleaseMutex(h_); }

 private:
  HANDLE h_;
};

}  // namespace

IdentidadCpu cpu_identidad() {
  IdentidadCpu r;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return r;
  char fab[13] = {};
  std::memcpy(fab, &b, 4);
  std::memcpy(fab + 4, &d, 4);
  std::memcpy(fab + 8, &c, 4);
  r.fabricante = fab;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    r.familia = (a >> 8) & 0xF;
    if (r.familia == 15) r.familia += (a >> 20) & 0xFF;
  }
  if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000004) {
    char marca[48] = {};
    for (unsigned i = 0; i < 3; ++i) {
      unsigned regs[4] = {};
      __get_cpuid(0x80000002 + i, &regs[0], &regs[1], &regs[2], &regs[3]);
      std::memcpy(marca + i * 16, regs, 16);
    }
    std::string texto = utf8_reparar(std::string_view(marca, 48));
    const auto ini = texto.find_first_not_of(std::string_view(" \0", 2));
    const auto fin = texto.find_last_not_of(std::string_view(" \0", 2));
    r.marca = ini == std::string::npos ? std::string() : texto.substr(ini, fin - ini + 1);
  }
  return r;
}

std::unique_ptr<Nvml> nvml_abrir() {
  HMODULE h = nvml_cargar();
  if (!h) return nullptr;
  auto init = reinterpret_cast<FnInit>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlInit_v2")));
  auto handle = reinterpret_cast<FnHandle>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlDeviceGetHandleByIndex_v2")));
  auto temp = reinterpret_cast<FnTemp>(reinterpret_cast<void*>(GetProcAddress(h, "nvmlDeviceGetTemperature")));
  if (!init || !handle || !temp || init() != 0) return nullptr;
  void* dispositivo = nullptr;
  if (handle(0, &dispositivo) != 0) return nullptr;
  // The library stays loaded for the rest of the process.
  return std::make_unique<NvmlWin>(temp, dispositivo);
}

Resultado<std::string> pawnio_modulo(ModuloPawnio cual) {
  auto propio = programa_propio();
  if (!propio) return fallo(propio.error());
  const auto ruta = propio->parent_path() / "recursos" / "pawnio" / (cual == ModuloPawnio::amd ? "amd.bin" : "intel.bin");
  auto bytes = leer_archivo(ruta);
  if (!bytes) return fallo("No se pudo leer el módulo de PawnIO: " + bytes.error());
  if (bytes->empty()) return fallo("El módulo de PawnIO está vacío.");
  return bytes;
}

AperturaPawnio pawnio_abrir() {
  HANDLE h = CreateFileW(L"\\\\?\\GLOBALROOT\\Device\\PawnIO", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {nullptr, GetLastError() == ERROR_ACCESS_DENIED};
  return {std::make_unique<PawnioWin>(h), false};
}

std::unique_ptr<MutexGlobal> mutex_global(std::string_view nombre) {
  const std::wstring w = win::a_utf16(nombre);
  HANDLE h = CreateMutexW(nullptr, FALSE, w.c_str());
  if (!h) return nullptr;
  return std::make_unique<MutexWin>(h);
}

}  // namespace lumo::plataforma

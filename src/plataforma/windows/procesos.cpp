// Processes on Windows: Toolhelp32 snapshots, OpenProcess with the rights to
// query and to set information, GetProcessTimes, Get/SetPriorityClass,
// SetProcessInformation(ProcessPowerThrottling) and the foreground window.
#include "plataforma/procesos.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "plataforma/texto.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

// Owns the process handle: the destructor closes it, so the unique_ptr inside ProcesoAbierto
// decides how long it stays open. While a handle is open Windows does not give the pid to another
// process, so pid and h keep meaning the same one even after it exits.
struct ProcesoAbierto::Datos {
  std::uint32_t pid = 0;
  HANDLE h = nullptr;
  ~Datos() {
    if (h) CloseHandle(h);
  }
};

namespace {

// Declared here: older MinGW headers lack the power-throttling information
// class and its flags.
constexpr int CLASE_POWER_THROTTLING = 4;  // ProcessPowerThrottling
constexpr ULONG POWER_THROTTLING_VERSION = 1;
constexpr ULONG POWER_THROTTLING_EXECUTION_SPEED = 0x1;
// Passed to Windows by address together with its size, so the order and width of the fields are
// fixed: three 4-byte ULONGs without padding, 12 bytes.
struct EstadoThrottling {
  ULONG version;
  ULONG mascara_control;
  ULONG mascara_estado;
};
static_assert(sizeof(EstadoThrottling) == 12);

using SetProcessInformationFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using GetProcessInformationFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

// Windows 8 and later have both; looked up so that a system without them
// fails the one call, not the program's start.
template <class F>
F funcion_kernel32(const char* nombre) {
  // kernel32.dll is already loaded in a Win32 process, so this takes no reference and there is
  // nothing to free.
  HMODULE k = GetModuleHandleW(L"kernel32.dll");
  return k ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(k, nombre))) : nullptr;
}

std::string error_win(DWORD e) {
  wchar_t* buf = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of the pointer, hence the cast.
  // IGNORE_INSERTS leaves marks such as %1 as text, because no arguments are passed for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, e, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  // A code with no system text still gives a message: 1234 becomes "error 1234".
  std::string t = n ? win::a_utf8(std::wstring_view(buf, n)) : "error " + std::to_string(e);
  if (buf) LocalFree(buf);
  return std::string(recortar(t));
}

std::uint64_t de_filetime(const FILETIME& f) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301 units of 100 ns.
  return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

// szExeFile up to its first NUL, or all of it when there is none.
std::string nombre_de(const PROCESSENTRY32W& e) {
  std::size_t n = 0;
  const std::size_t max = sizeof(e.szExeFile) / sizeof(e.szExeFile[0]);
  while (n < max && e.szExeFile[n] != L'\0') ++n;
  return win::a_utf8(std::wstring_view(e.szExeFile, n));
}

}  // namespace

std::string minusculas_unicode(std::string_view texto) {
  // Pure ASCII needs no conversion. The cast matters where char is signed: a byte such as 0xC3
  // would be negative there and would pass as less than 0x80.
  if (std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_minusculas(texto);
  std::wstring w = win::a_utf16(utf8_reparar(texto));
  if (w.empty()) return {};
  int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, w.data(), static_cast<int>(w.size()), nullptr, 0,
                        nullptr, nullptr, 0);
  // If Windows cannot map the text, at least its ASCII letters are lowered.
  if (n <= 0) return ascii_minusculas(texto);
  std::wstring m(static_cast<std::size_t>(n), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, w.data(), static_cast<int>(w.size()), m.data(), n, nullptr,
                nullptr, 0);
  return win::a_utf8(m);
}

// The list is a picture of one moment: a process in it may have ended, and its pid may have been
// reused, before the caller acts on it. A failed snapshot gives an empty list, not an error.
std::vector<ProcesoVisto> procesos_instantanea() {
  std::vector<ProcesoVisto> r;
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (s == INVALID_HANDLE_VALUE) return r;
  PROCESSENTRY32W e{};
  // Process32FirstW fails unless dwSize holds the size of the structure.
  e.dwSize = sizeof(e);
  if (Process32FirstW(s, &e)) {
    do {
      r.push_back({static_cast<std::uint32_t>(e.th32ProcessID), static_cast<std::uint32_t>(e.th32ParentProcessID),
                   nombre_de(e)});
      e.dwSize = sizeof(e);
    } while (Process32NextW(s, &e));
  }
  CloseHandle(s);
  return r;
}

std::vector<std::string> procesos_nombres() {
  std::vector<std::string> r;
  // The names can be moved out because the list is a temporary that lives until the loop ends.
  for (auto& p : procesos_instantanea()) r.push_back(std::move(p.exe));
  return r;
}

ProcesoAbierto::ProcesoAbierto(std::unique_ptr<Datos> datos) : datos_(std::move(datos)) {}
// A moved-from object has a null datos_, and the other methods dereference it unchecked, so it may
// only be destroyed or assigned to.
ProcesoAbierto::ProcesoAbierto(ProcesoAbierto&&) noexcept = default;
ProcesoAbierto& ProcesoAbierto::operator=(ProcesoAbierto&&) noexcept = default;
ProcesoAbierto::~ProcesoAbierto() = default;

std::uint32_t ProcesoAbierto::pid() const { return datos_->pid; }

Resultado<TiemposProceso> ProcesoAbierto::tiempos() const {
  // GetProcessTimes wants all four addresses. The exit time has no defined value while the process
  // runs, so it is dropped.
  FILETIME creado{}, salida{}, nucleo{}, usuario{};
  if (!GetProcessTimes(datos_->h, &creado, &salida, &nucleo, &usuario)) return fallo(error_win(GetLastError()));
  return TiemposProceso{de_filetime(creado), de_filetime(nucleo), de_filetime(usuario)};
}

Resultado<std::uint32_t> ProcesoAbierto::prioridad() const {
  DWORD c = GetPriorityClass(datos_->h);
  // No priority class has the value 0, so 0 can only mean failure.
  if (c == 0) return fallo(error_win(GetLastError()));
  return static_cast<std::uint32_t>(c);
}

Resultado<void> ProcesoAbierto::prioridad_fijar(ClasePrioridad clase) {
  // The enum value goes to Windows unchanged, so the values of ClasePrioridad have to be the
  // Windows class constants.
  if (!SetPriorityClass(datos_->h, static_cast<DWORD>(clase))) return fallo(error_win(GetLastError()));
  return {};
}

Resultado<void> ProcesoAbierto::eficiencia_fijar(bool activa) {
  auto set = funcion_kernel32<SetProcessInformationFn>("SetProcessInformation");
  // A failed lookup is reported under a fixed code, so the caller gets an ordinary error text.
  if (!set) return fallo(error_win(ERROR_CALL_NOT_IMPLEMENTED));
  // On: execution speed under our control and throttled. Off: both masks
  // empty, which hands the decision back to Windows.
  EstadoThrottling e{POWER_THROTTLING_VERSION, activa ? POWER_THROTTLING_EXECUTION_SPEED : 0,
                     activa ? POWER_THROTTLING_EXECUTION_SPEED : 0};
  if (!set(datos_->h, CLASE_POWER_THROTTLING, &e, sizeof(e))) return fallo(error_win(GetLastError()));
  return {};
}

Resultado<ProcesoAbierto> proceso_abrir(std::uint32_t pid) {
  // Both rights are asked for at once, so a process that may be queried but not changed fails here
  // and not at a later setter.
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_SET_INFORMATION, FALSE, pid);
  if (!h) return fallo(error_win(GetLastError()));
  auto d = std::make_unique<ProcesoAbierto::Datos>();
  d->pid = pid;
  d->h = h;
  return ProcesoAbierto(std::move(d));
}

// Opens its own short-lived handle with the query right alone, so it can answer for processes that
// proceso_abrir cannot open. An empty result means unknown, which is different from false.
std::optional<bool> proceso_eficiencia(std::uint32_t pid) {
  auto get = funcion_kernel32<GetProcessInformationFn>("GetProcessInformation");
  if (!get) return std::nullopt;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return std::nullopt;
  EstadoThrottling e{POWER_THROTTLING_VERSION, 0, 0};
  BOOL ok = get(h, CLASE_POWER_THROTTLING, &e, sizeof(e));
  CloseHandle(h);
  if (!ok) return std::nullopt;
  // Both bits are needed: control without state means throttling was explicitly turned off, and no
  // control bit means Windows decides. Both cases give false.
  return (e.mascara_control & POWER_THROTTLING_EXECUTION_SPEED) && (e.mascara_estado & POWER_THROTTLING_EXECUTION_SPEED);
}

std::optional<std::uint32_t> proceso_primer_plano() {
  HWND w = GetForegroundWindow();
  // There is no foreground window at some moments, for example while activation passes from one
  // window to another.
  if (!w) return std::nullopt;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == 0) return std::nullopt;
  return static_cast<std::uint32_t>(pid);
}

}  // namespace lumo::plataforma

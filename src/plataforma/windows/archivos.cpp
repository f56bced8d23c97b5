// Windows files: W functions, shared opens, write-through rename.
#include "plataforma/archivos.hpp"

#include <windows.h>

#include <atomic>

#include "plataforma/interno.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// Call it straight after the failing call: any Win32 call in between may replace the last error.
Fallo fallo_ultimo() { return fallo(descripcion_error(static_cast<int>(GetLastError()))); }

// The folder of a process's executable; nothing when it cannot be asked.
std::optional<std::filesystem::path> carpeta_de_ejecutable(HANDLE proceso) {
  // Room for the longest path Windows handles, so one call is enough. largo goes in as the
  // capacity and comes back as the length without the terminator.
  std::wstring ruta(32768, L'\0');
  DWORD largo = static_cast<DWORD>(ruta.size());
  if (!QueryFullProcessImageNameW(proceso, 0, ruta.data(), &largo)) return std::nullopt;
  ruta.resize(largo);
  return std::filesystem::path(ruta).parent_path();
}

}  // namespace

namespace interno {

// A pid may have been reused by another program, so being alive is not enough: the process must
// also run from the same folder as this one.
bool proceso_propio_vivo(unsigned long pid) {
  if (pid == 0) return false;
  if (pid == pid_propio()) return true;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // No such process, or one we may not even query: not one of ours.
  if (!h) return false;
  DWORD codigo = 0;
  // A process that has ended can still be opened while someone holds a handle to it, so the exit
  // code has to be looked at too.
  bool vivo = GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE;
  bool propio = false;
  if (vivo) {
    auto suya = carpeta_de_ejecutable(h);
    auto nuestra = carpeta_de_ejecutable(GetCurrentProcess());
    propio = suya && nuestra && *suya == *nuestra;
  }
  CloseHandle(h);
  return propio;
}

}  // namespace interno

unsigned long pid_propio() { return GetCurrentProcessId(); }

// The system allocates the message buffer, which is why LocalFree must release it. Inserts such as
// %1 stay as they are, since no arguments are supplied.
std::string descripcion_error(int codigo) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(codigo), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::string texto;
  if (n && buf) {
    texto = win::a_utf8(std::wstring_view(buf, n));
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
      texto.pop_back();
  }
  if (buf) LocalFree(buf);
  // The cast prints codes with the high bit set as positive numbers: -2147024891 becomes
  // 2147942405.
  if (texto.empty()) texto = "Error del sistema " + std::to_string(static_cast<unsigned>(codigo));
  return texto;
}

// Only system_category values are Win32 codes here; a value of another category would find the
// text of an unrelated error.
std::string descripcion_error(const std::error_code& ec) {
  if (ec.category() == std::system_category()) return descripcion_error(ec.value());
  return ec.message();
}

// Writes a temporary file beside the destination and renames it over it, so readers see the old
// content or the new, not a half-written file. Being in the same folder keeps the rename within
// one volume.
Resultado<void> escribir_atomico(const std::filesystem::path& destino, std::string_view contenido) {
  static std::atomic<unsigned> serie{0};
  std::error_code ec;
  auto carpeta = destino.parent_path();
  if (!carpeta.empty()) {
    std::filesystem::create_directories(carpeta, ec);
    if (ec) return fallo(descripcion_error(ec));
  }
  auto temporal = destino;
  // The pid separates processes and the counter separates calls within one, for example
  // "x.tmp-4321-0" and then "x.tmp-4321-1". CREATE_NEW refuses a name that exists already.
  temporal += L".tmp-" + std::to_wstring(pid_propio()) + L"-" + std::to_wstring(serie++);
  HANDLE h = CreateFileW(temporal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fallo_ultimo();
  DWORD error = 0;
  std::string_view resto = contenido;
  while (!error && !resto.empty()) {
    DWORD escritos = 0;
    DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(resto.size(), 1u << 30));
    if (!WriteFile(h, resto.data(), pedir, &escritos, nullptr)) error = GetLastError();
    resto.remove_prefix(escritos);
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on incomplete content.
  if (!error && !FlushFileBuffers(h)) error = GetLastError();
  CloseHandle(h);
  if (!error && !MoveFileExW(temporal.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error) {
    // On failure the destination has not been replaced and only the temporary file is left to
    // remove.
    DeleteFileW(temporal.c_str());
    return fallo(descripcion_error(static_cast<int>(error)));
  }
  return {};
}

Resultado<std::string> leer_archivo(const std::filesystem::path& ruta) {
  HANDLE h = CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fallo_ultimo();
  std::string datos;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      // The error text is taken before CloseHandle, which could change the last error.
      auto f = fallo_ultimo();
      CloseHandle(h);
      return f;
    }
    if (n == 0) break;
    datos.append(buf, n);
  }
  CloseHandle(h);
  return datos;
}

// FILE_APPEND_DATA without general write access makes the system put each write at the current end
// of the file. A missing file is created, a missing folder is not.
Resultado<void> anexar_archivo(const std::filesystem::path& ruta, std::string_view contenido) {
  HANDLE h = CreateFileW(ruta.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fallo_ultimo();
  DWORD escritos = 0;
  // One write, so that lines of concurrent writers never interleave.
  BOOL ok = WriteFile(h, contenido.data(), static_cast<DWORD>(contenido.size()), &escritos, nullptr);
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (error) return fallo(descripcion_error(static_cast<int>(error)));
  return {};
}

}  // namespace lumo::plataforma

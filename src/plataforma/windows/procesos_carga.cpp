// Process loads: Toolhelp32, GetProcessTimes, GetProcessIoCounters.
#include "plataforma/procesos_carga.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

std::uint64_t de_filetime(const FILETIME& f) {
  return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

}  // namespace

// Times and bytes are totals since each process started, so a load comes from the difference
// between two calls. Processes that cannot be opened or timed are left out.
std::vector<CargaVista> procesos_cargas() {
  std::vector<CargaVista> salida;
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (s == INVALID_HANDLE_VALUE) return salida;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL hay = Process32FirstW(s, &e); hay; hay = Process32NextW(s, &e)) {
    // Pid 0 is the idle pseudo-process, which OpenProcess refuses.
    if (e.th32ProcessID == 0) continue;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID);
    if (!h) continue;
    FILETIME creado{}, fin{}, nucleo{}, usuario{};
    if (!GetProcessTimes(h, &creado, &fin, &nucleo, &usuario)) {
      CloseHandle(h);
      continue;
    }
    IO_COUNTERS io{};
    // Stays 0 when the counters cannot be read; the process is still listed for its CPU time.
    std::uint64_t bytes = 0;
    if (GetProcessIoCounters(h, &io)) bytes = io.ReadTransferCount + io.WriteTransferCount;
    CloseHandle(h);
    // Guarantees an end for the conversion below, which reads up to a NUL.
    e.szExeFile[MAX_PATH - 1] = L'\0';
    // The creation time goes along with the pid so that a reused pid can be told from the earlier
    // process.
    salida.push_back({e.th32ProcessID, de_filetime(creado), win::a_utf8(e.szExeFile),
                      de_filetime(nucleo) + de_filetime(usuario), bytes});
  }
  CloseHandle(s);
  return salida;
}

unsigned procesadores_logicos() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  // At least 1, so that a caller can divide by the result.
  return si.dwNumberOfProcessors > 0 ? si.dwNumberOfProcessors : 1;
}

}  // namespace lumo::plataforma

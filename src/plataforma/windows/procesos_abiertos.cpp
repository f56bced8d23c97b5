// Running processes from a Toolhelp32 snapshot.
#include "plataforma/procesos_abiertos.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

// Several processes with the same normalized name leave one entry. A failed snapshot gives an
// empty set, the same as finding no process.
std::set<std::string> procesos_abiertos() {
  std::set<std::string> r;
  HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (h == INVALID_HANDLE_VALUE) return r;
  PROCESSENTRY32W p{};
  // Has to be set before Process32FirstW, which otherwise fails.
  p.dwSize = sizeof(p);
  for (BOOL ok = Process32FirstW(h, &p); ok; ok = Process32NextW(h, &p))
    r.insert(nombre_proceso_normalizado(win::a_utf8(p.szExeFile)));
  CloseHandle(h);
  return r;
}

}  // namespace lumo::plataforma

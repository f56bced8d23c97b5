// Memory on Windows: the memory-list record and the standby purge through
// ntdll (resolved at run time: the two calls are not in the import
// libraries), GlobalMemoryStatusEx, and the profiling privilege the memory
// lists need.
#include "plataforma/memoria.hpp"

#include <windows.h>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

constexpr ULONG CLASE_LISTAS_MEMORIA = 80;      // SystemMemoryListInformation
constexpr ULONG ORDEN_VACIAR_ESPERA = 4;        // MemoryPurgeStandbyList
constexpr std::size_t CUENTAS = 22;             // pointer-sized counts of the record

using NtQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using NtSet = LONG(WINAPI*)(ULONG, PVOID, ULONG);

FARPROC de_ntdll(const char* nombre) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? GetProcAddress(ntdll, nombre) : nullptr;
}

}  // namespace

std::optional<ListasMemoria> memoria_listas() {
  auto consulta = reinterpret_cast<NtQuery>(reinterpret_cast<void*>(de_ntdll("NtQuerySystemInformation")));
  if (!consulta) return std::nullopt;
  ULONG_PTR registro[CUENTAS] = {};
  static_assert(sizeof(registro) == 176);
  ULONG largo = 0;
  if (consulta(CLASE_LISTAS_MEMORIA, registro, sizeof(registro), &largo) != 0) return std::nullopt;
  ListasMemoria l;
  l.paginas_cero = registro[0];
  l.paginas_libres = registro[1];
  for (std::size_t i = 0; i < 8; ++i) l.espera[i] = registro[5 + i];
  return l;
}

std::optional<EstadoMemoria> memoria_estado() {
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof(m);
  static_assert(sizeof(MEMORYSTATUSEX) == 64);
  if (!GlobalMemoryStatusEx(&m)) return std::nullopt;
  return EstadoMemoria{m.ullTotalPhys, m.ullAvailPhys};
}

bool memoria_privilegio() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  bool ok = false;
  TOKEN_PRIVILEGES tp{};
  const std::wstring nombre = win::a_utf16("SeProfileSingleProcessPrivilege");
  if (LookupPrivilegeValueW(nullptr, nombre.c_str(), &tp.Privileges[0].Luid)) {
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // A call that succeeds without assigning the privilege sets
    // ERROR_NOT_ALL_ASSIGNED: that is a failure too.
    ok = AdjustTokenPrivileges(token, FALSE, &tp, sizeof(tp), nullptr, nullptr) && GetLastError() == 0;
  }
  CloseHandle(token);
  return ok;
}

bool memoria_vaciar_espera() {
  auto poner = reinterpret_cast<NtSet>(reinterpret_cast<void*>(de_ntdll("NtSetSystemInformation")));
  if (!poner) return false;
  ULONG orden = ORDEN_VACIAR_ESPERA;
  return poner(CLASE_LISTAS_MEMORIA, &orden, sizeof(orden)) == 0;
}

}  // namespace lumo::plataforma

// Memory counters and the purge of the standby list.
//
// Windows: the memory-list record of NtQuerySystemInformation (class 80,
// SystemMemoryListInformation), GlobalMemoryStatusEx, the privilege
// SeProfileSingleProcessPrivilege and NtSetSystemInformation with the
// memory-list command MemoryPurgeStandbyList.
// Linux: /proc/meminfo (free pages from MemFree, the clean file cache as the
// standby list) and /proc/sys/vm/drop_caches, which empties the page cache
// the way the purge empties the standby list (root only).
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace lumo::plataforma {

// Page counts, as the memory-list record gives them.
struct ListasMemoria {
  std::uint64_t paginas_cero = 0;
  std::uint64_t paginas_libres = 0;
  std::array<std::uint64_t, 8> espera{};  // standby pages by priority 0..7
};

// Physical memory in bytes.
struct EstadoMemoria {
  std::uint64_t total = 0;
  std::uint64_t disponible = 0;
};

// Nothing when the lists cannot be read (on Windows that needs the privilege
// below).
std::optional<ListasMemoria> memoria_listas();
// Nothing when the call fails.
std::optional<EstadoMemoria> memoria_estado();
// Enables the privilege that managing the memory lists needs; false when the
// process cannot have it (not an administrator).
bool memoria_privilegio();
// Empties the standby list; false when Windows refused.
bool memoria_vaciar_espera();

}  // namespace lumo::plataforma

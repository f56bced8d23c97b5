// The load of every process at one moment, for a sampler that compares two
// such snapshots: CPU time and transferred bytes since each process began.
// Windows: Toolhelp32, OpenProcess with PROCESS_QUERY_LIMITED_INFORMATION,
// GetProcessTimes and GetProcessIoCounters. Linux: /proc (CPU times as the
// process listing reads them; bytes from /proc/<pid>/io, 0 where we may not
// read it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lumo::plataforma {

struct CargaVista {
  std::uint32_t pid = 0;
  std::uint64_t creado = 0;  // FILETIME of the creation, 100 ns units
  std::string exe;           // executable file name, UTF-8 (invalid units replaced)
  std::uint64_t cpu = 0;     // kernel + user time, 100 ns units
  std::uint64_t bytes = 0;   // read + write transfer counts
};

// Every process but id 0 that could be opened and whose times could be
// read; empty when no snapshot can be taken.
std::vector<CargaVista> procesos_cargas();

// The number of logical processors; 1 when it cannot be told.
unsigned procesadores_logicos();

}  // namespace lumo::plataforma

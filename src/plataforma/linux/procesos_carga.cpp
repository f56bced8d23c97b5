// Process loads from /proc.
#include "plataforma/procesos_carga.hpp"

#include <fstream>
#include <string_view>
#include <thread>

#include "plataforma/procesos.hpp"

namespace lumo::plataforma {
namespace {

// rchar + wchar of /proc/<pid>/io (all reads and writes, as Windows' transfer
// counts are); 0 when the file cannot be read.
std::uint64_t bytes_de(std::uint32_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/io");
  std::string clave;
  std::uint64_t valor = 0, total = 0;
  while (f >> clave >> valor)
    if (clave == "rchar:" || clave == "wchar:") total += valor;
  return total;
}

}  // namespace

std::vector<CargaVista> procesos_cargas() {
  std::vector<CargaVista> salida;
  for (const auto& p : procesos_instantanea()) {
    if (p.pid == 0) continue;
    auto abierto = proceso_abrir(p.pid);
    if (!abierto) continue;
    auto t = abierto->tiempos();
    if (!t) continue;
    salida.push_back({p.pid, t->creado, p.exe, t->nucleo + t->usuario, bytes_de(p.pid)});
  }
  return salida;
}

unsigned procesadores_logicos() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace lumo::plataforma

// Memory on Linux: /proc/meminfo for the figures, /proc/sys/vm/drop_caches
// for the purge. The clean page cache (Active(file) + Inactive(file)) is what
// Windows calls the standby list: file pages kept only in case they are read
// again. It is reported as standby priority 0.
#include "plataforma/memoria.hpp"

#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace lumo::plataforma {
namespace {

constexpr std::uint64_t PAGINA = 4096;

// The "<name>: <n> kB" lines of /proc/meminfo, in bytes.
std::optional<std::map<std::string, std::uint64_t>> meminfo() {
  std::ifstream f("/proc/meminfo");
  if (!f) return std::nullopt;
  std::map<std::string, std::uint64_t> r;
  std::string linea;
  while (std::getline(f, linea)) {
    std::istringstream s(linea);
    std::string nombre, unidad;
    std::uint64_t n = 0;
    if (!(s >> nombre >> n)) continue;
    s >> unidad;
    if (nombre.ends_with(':')) nombre.pop_back();
    r[nombre] = unidad == "kB" ? n * 1024 : n;
  }
  return r;
}

}  // namespace

std::optional<ListasMemoria> memoria_listas() {
  auto m = meminfo();
  if (!m || !m->contains("MemFree")) return std::nullopt;
  ListasMemoria l;
  l.paginas_libres = (*m)["MemFree"] / PAGINA;
  l.espera[0] = ((*m)["Active(file)"] + (*m)["Inactive(file)"]) / PAGINA;
  return l;
}

std::optional<EstadoMemoria> memoria_estado() {
  auto m = meminfo();
  if (!m || !m->contains("MemTotal")) return std::nullopt;
  EstadoMemoria e{(*m)["MemTotal"], m->contains("MemAvailable") ? (*m)["MemAvailable"] : (*m)["MemFree"]};
  return e;
}

bool memoria_privilegio() { return ::access("/proc/sys/vm/drop_caches", W_OK) == 0; }

bool memoria_vaciar_espera() {
  std::ofstream f("/proc/sys/vm/drop_caches");
  if (!f) return false;
  f << "1\n";  // the clean page cache only; dirty pages stay
  f.flush();
  return static_cast<bool>(f);
}

}  // namespace lumo::plataforma

// Memory on Linux: /proc/meminfo for the figures, /proc/sys/vm/drop_caches
// for the purge. The clean page cache (Active(file) + Inactive(file)) is what
// Windows calls the standby list: file pages kept only in case they are read
// again. It is reported as standby priority 0.
#include "plataforma/memoria.hpp"

#include <unistd.h>

#include <fstream>
#include <string_view>

#include "plataforma/linux/archivo_proc.hpp"

namespace lumo::plataforma {
namespace {

constexpr std::uint64_t PAGINA = 4096;

// Read about once a second by the live metrics: kept open.
linux_::ArchivoProc meminfo_archivo("/proc/meminfo");

// /proc/meminfo is about 1.5 KiB.
template <class F>
auto con_meminfo(F&& f) -> decltype(f(std::string_view())) {
  char buf[8192];
  auto texto = meminfo_archivo.leer(buf);
  if (!texto) return std::nullopt;
  return f(*texto);
}

}  // namespace

std::optional<ListasMemoria> memoria_listas() {
  return con_meminfo([](std::string_view t) -> std::optional<ListasMemoria> {
    const auto libre = linux_::meminfo_campo(t, "MemFree");
    if (!libre) return std::nullopt;
    ListasMemoria l;
    l.paginas_libres = *libre / PAGINA;
    l.espera[0] = (linux_::meminfo_campo(t, "Active(file)").value_or(0) +
                   linux_::meminfo_campo(t, "Inactive(file)").value_or(0)) /
                  PAGINA;
    return l;
  });
}

std::optional<EstadoMemoria> memoria_estado() {
  return con_meminfo([](std::string_view t) -> std::optional<EstadoMemoria> {
    const auto total = linux_::meminfo_campo(t, "MemTotal");
    if (!total) return std::nullopt;
    auto disponible = linux_::meminfo_campo(t, "MemAvailable");
    if (!disponible) disponible = linux_::meminfo_campo(t, "MemFree");
    return EstadoMemoria{*total, disponible.value_or(0)};
  });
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

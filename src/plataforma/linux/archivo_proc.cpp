#include "plataforma/linux/archivo_proc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace lumo::plataforma::linux_ {

std::optional<std::string_view> ArchivoProc::leer(std::span<char> buf) {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) {
    const int nuevo = ::open(ruta_, O_RDONLY | O_CLOEXEC);
    if (nuevo < 0) return std::nullopt;
    // Two threads may open it at once: one descriptor stays, the other goes.
    if (fd_.compare_exchange_strong(fd, nuevo, std::memory_order_acq_rel)) {
      fd = nuevo;
    } else {
      ::close(nuevo);
    }
  }
  ssize_t n;
  do {
    n = ::pread(fd, buf.data(), buf.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return std::string_view(buf.data(), static_cast<std::size_t>(n));
  // A failed read answers nothing and keeps the descriptor: another thread
  // may be reading through it right now, and a descriptor closed under it
  // could be reused by the kernel for another file. It is closed only at exit.
  return std::nullopt;
}

std::optional<std::uint64_t> meminfo_campo(std::string_view texto, std::string_view nombre) {
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    auto fin = texto.find('\n', inicio);
    if (fin == std::string_view::npos) fin = texto.size();
    std::string_view linea = texto.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (!linea.starts_with(nombre) || linea.size() <= nombre.size() || linea[nombre.size()] != ':') continue;
    linea.remove_prefix(nombre.size() + 1);
    while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t')) linea.remove_prefix(1);
    std::uint64_t n = 0;
    const auto r = std::from_chars(linea.data(), linea.data() + linea.size(), n);
    if (r.ec != std::errc()) continue;
    std::string_view unidad(r.ptr, static_cast<std::size_t>(linea.data() + linea.size() - r.ptr));
    while (!unidad.empty() && (unidad.front() == ' ' || unidad.front() == '\t')) unidad.remove_prefix(1);
    while (!unidad.empty() && (unidad.back() == ' ' || unidad.back() == '\t' || unidad.back() == '\r'))
      unidad.remove_suffix(1);
    return unidad == "kB" ? n * 1024 : n;
  }
  return std::nullopt;
}

std::optional<std::array<std::uint64_t, 8>> stat_cpu(std::string_view texto) {
  if (!texto.starts_with("cpu ")) return std::nullopt;
  const auto fin = texto.find('\n');
  std::string_view linea = texto.substr(4, fin == std::string_view::npos ? std::string_view::npos : fin - 4);
  std::array<std::uint64_t, 8> v{};
  for (auto& x : v) {
    while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t')) linea.remove_prefix(1);
    const auto r = std::from_chars(linea.data(), linea.data() + linea.size(), x);
    if (r.ec != std::errc()) {
      x = 0;
      break;  // like a stream that failed: the rest stay 0
    }
    linea.remove_prefix(static_cast<std::size_t>(r.ptr - linea.data()));
  }
  return v;
}

}  // namespace lumo::plataforma::linux_

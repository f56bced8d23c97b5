// Linux files: POSIX calls so that the flush and the rename are real.
#include "plataforma/archivos.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "plataforma/interno.hpp"

namespace lumo::plataforma {
namespace {

Fallo fallo_errno(int e) { return fallo(descripcion_error(e)); }

bool escribir_todo(int fd, std::string_view datos) {
  while (!datos.empty()) {
    ssize_t n = ::write(fd, datos.data(), datos.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    datos.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The folder of a process's executable, from /proc/<pid>/exe (" (deleted)"
// is what the kernel adds after an upgrade replaced the file).
std::optional<std::filesystem::path> carpeta_de_ejecutable(const std::string& proc) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink(proc + "/exe", ec);
  if (ec) return std::nullopt;
  std::string texto = exe.string();
  constexpr std::string_view BORRADO = " (deleted)";
  if (texto.ends_with(BORRADO)) texto.resize(texto.size() - BORRADO.size());
  return std::filesystem::path(texto).parent_path();
}

}  // namespace

namespace interno {

bool proceso_propio_vivo(unsigned long pid) {
  if (pid == 0) return false;
  if (pid == pid_propio()) return true;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (!std::filesystem::exists(proc, ec)) return false;
  // A zombie has finished: its save can no longer complete.
  if (auto stat = leer_archivo(proc + "/stat")) {
    auto cierre = stat->rfind(')');
    if (cierre != std::string::npos && cierre + 2 < stat->size() && (*stat)[cierre + 2] == 'Z') return false;
  }
  auto suya = carpeta_de_ejecutable(proc);
  auto nuestra = carpeta_de_ejecutable("/proc/self");
  // A process whose executable cannot be read is another user's: not ours.
  return suya && nuestra && *suya == *nuestra;
}

}  // namespace interno

unsigned long pid_propio() { return static_cast<unsigned long>(::getpid()); }

std::string descripcion_error(int codigo) {
  char buf[256];
  // GNU strerror_r answers a pointer that may or may not be `buf`.
  return ::strerror_r(codigo, buf, sizeof buf);
}

std::string descripcion_error(const std::error_code& ec) { return ec.message(); }

Resultado<void> escribir_atomico(const std::filesystem::path& destino, std::string_view contenido) {
  static std::atomic<unsigned> serie{0};
  std::error_code ec;
  auto carpeta = destino.parent_path();
  if (!carpeta.empty()) {
    std::filesystem::create_directories(carpeta, ec);
    if (ec) return fallo(descripcion_error(ec));
  }
  auto temporal = destino;
  temporal += ".tmp-" + std::to_string(pid_propio()) + "-" + std::to_string(serie++);
  int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fallo_errno(errno);
  int error = 0;
  if (!escribir_todo(fd, contenido)) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporal.c_str(), destino.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporal.c_str());
    return fallo_errno(error);
  }
  // Make the rename itself durable.
  int dfd = ::open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Resultado<std::string> leer_archivo(const std::filesystem::path& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fallo_errno(errno);
  std::string datos;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fallo_errno(e);
    }
    if (n == 0) break;
    datos.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return datos;
}

Resultado<void> anexar_archivo(const std::filesystem::path& ruta, std::string_view contenido) {
  int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fallo_errno(errno);
  // One write, so that lines of concurrent writers never interleave.
  ssize_t n = ::write(fd, contenido.data(), contenido.size());
  int e = errno;
  ::close(fd);
  if (n < 0) return fallo_errno(e);
  if (static_cast<std::size_t>(n) != contenido.size()) return fallo_errno(EIO);
  return {};
}

}  // namespace lumo::plataforma

/*
 * Reads a file's size, modification time or a range of its bytes through a descriptor opened for
 * that one call. The two functions share no state, so the file may change between them. System
 * errors come back as failure text, and the descriptor is closed on every return path.
 */
#include "plataforma/archivo_compartido.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumo::plataforma {
namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string error_de(int e) { return std::strerror(e); }

}  // namespace

Resultado<DatosArchivo> archivo_compartido_datos(const std::filesystem::path& ruta) {
  Descriptor d{::open(ruta.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) return fallo(error_de(errno));
  struct stat st{};
  if (::fstat(d.fd, &st) != 0) return fallo(error_de(errno));
  DatosArchivo r;
  r.tamano = static_cast<std::uint64_t>(st.st_size);
  // A time before 1970 would wrap to a huge unsigned number, so the field keeps its default.
  // 1700000000 s and 250000000 ns give 1700000000250.
  if (st.st_mtim.tv_sec >= 0)
    r.modificado_ms = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
                      static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
  return r;
}

Resultado<std::string> archivo_compartido_leer(const std::filesystem::path& ruta, std::uint64_t desde,
                                               std::size_t maximo) {
  Descriptor d{::open(ruta.c_str(), O_RDONLY | O_CLOEXEC)};
  if (d.fd < 0) return fallo(error_de(errno));
  std::string r(maximo, '\0');
  std::size_t leidos = 0;
  while (leidos < maximo) {
    const ssize_t n = ::pread(d.fd, r.data() + leidos, maximo - leidos, static_cast<off_t>(desde + leidos));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fallo(error_de(errno));
    }
    // End of file: a range running past it yields a shorter text, possibly empty, and not a
    // failure.
    if (n == 0) break;
    leidos += static_cast<std::size_t>(n);
  }
  r.resize(leidos);
  return r;
}

}  // namespace lumo::plataforma

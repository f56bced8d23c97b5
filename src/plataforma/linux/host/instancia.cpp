/*
 * Elects one primary process per folder with flock on a lock file, and lets a later start pass its
 * arguments over a Unix socket beside it. The folder is settled first because both file names
 * derive from it. Taking the lock then yields either a descriptor to keep open or just the socket
 * path for sending. The lock lasts as long as that descriptor, so releasing means closing it.
 */
#include "plataforma/linux/host/instancia.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "plataforma/rutas.hpp"

namespace lumo::plataforma::linux_host {

namespace fs = std::filesystem;

Resultado<fs::path> instancia_carpeta(const std::string& id) {
  fs::path carpeta;
  if (auto local = dir_datos_locales()) {
    carpeta = *local;
  } else if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt) {
    carpeta = fs::path(rt) / id;
  } else {
    return fallo("No se encontró una carpeta para coordinar las instancias de la app.");
  }
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  if (ec) return fallo("No se pudo crear la carpeta de la app: " + ec.message());
  // sun_path holds 108 bytes; a very deep folder falls back to the runtime dir.
  if ((carpeta / "instancia.sock").native().size() >= sizeof(sockaddr_un{}.sun_path)) {
    // The >= above reserves a byte for the terminating NUL: a 107-byte path fits, a 108-byte one
    // does not.
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt) {
      carpeta = fs::path(rt) / id;
      fs::create_directories(carpeta, ec);
    } else {
      return fallo("La carpeta de la app tiene una ruta demasiado larga.");
    }
  }
  return carpeta;
}

Resultado<Instancia> instancia_tomar(const fs::path& carpeta) {
  Instancia in;
  in.socket = carpeta / "instancia.sock";
  const auto bloqueo = carpeta / "instancia.lock";
  // O_CLOEXEC matters here: a program started by exec would otherwise inherit the descriptor and
  // keep the lock after this process ends.
  int fd = ::open(bloqueo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fallo("No se pudo abrir el archivo de instancia: " + std::string(std::strerror(errno)));
  // LOCK_NB fails at once instead of waiting. The socket file is removed only with the lock held,
  // so a later start cannot delete a live one.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    in.fd_bloqueo = fd;
    in.primera = true;
    ::unlink(in.socket.c_str());  // left behind by an instance that crashed
    return in;
  }
  // Saved first, since close may overwrite errno.
  int e = errno;
  ::close(fd);
  if (e != EWOULDBLOCK) return fallo("No se pudo bloquear el archivo de instancia: " + std::string(std::strerror(e)));
  return in;
}

namespace {

int conectar(const fs::path& ruta) {
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  std::strncpy(dir.sun_path, ruta.c_str(), sizeof(dir.sun_path) - 1);
  if (::connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof(dir)) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

}  // namespace

Resultado<void> instancia_avisar(const Instancia& instancia, const std::vector<std::string>& argumentos,
                                 const std::string& directorio, std::chrono::milliseconds paciencia) {
  // The first instance may still be starting: it holds the lock before it
  // listens, so give it a few seconds.
  const auto limite = std::chrono::steady_clock::now() + paciencia;
  int s = conectar(instancia.socket);
  // The attempt before the loop means a zero wait still tries once.
  while (s < 0 && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s = conectar(instancia.socket);
  }
  if (s < 0) return fallo("Ombrevale Lumo ya está abierto pero no responde. Cerralo e intentá de nuevo.");
  const std::string msg = instancia_mensaje(argumentos, directorio);
  size_t enviado = 0;
  // A stream may accept part of the text: if 120 of 300 bytes go out, the next send starts at
  // offset 120.
  while (enviado < msg.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a fatal SIGPIPE.
    auto n = ::send(s, msg.data() + enviado, msg.size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(s);
      return fallo("Ombrevale Lumo ya está abierto pero no responde. Cerralo e intentá de nuevo.");
    }
    enviado += static_cast<size_t>(n);
  }
  char buf[8];
  timeval espera{10, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof(espera));
  auto n = ::recv(s, buf, sizeof(buf), 0);
  ::close(s);
  if (n < 2 || std::strncmp(buf, "ok", 2) != 0)
    return fallo("Ombrevale Lumo ya está abierto pero no responde. Cerralo e intentá de nuevo.");
  return {};
}

void instancia_soltar(Instancia& instancia) {
  // Unlink comes before close: once the lock is dropped, a new primary could bind its own socket
  // at this path.
  if (instancia.fd_bloqueo >= 0) {
    ::unlink(instancia.socket.c_str());
    ::close(instancia.fd_bloqueo);
    instancia.fd_bloqueo = -1;
  }
}

}  // namespace lumo::plataforma::linux_host

// Long-running children on Linux: posix_spawnp with the output pipes (read
// ends close-on-exec in the parent), /dev/null for what is not piped.
#include "plataforma/hijo.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace lumo::plataforma {

struct LecturaTubo::Datos {
  int fd = -1;
};

void LecturaTubo::Cierre::operator()(Datos* d) const noexcept {
  if (d->fd >= 0) ::close(d->fd);
  delete d;
}

// Blocks until bytes arrive. For n above zero, 0 means the end of the output: no write end is open
// any more.
Resultado<std::size_t> LecturaTubo::leer(char* destino, std::size_t n) {
  if (!datos_ || datos_->fd < 0) return fallo("El tubo está cerrado.");
  for (;;) {
    ssize_t r = ::read(datos_->fd, destino, n);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) return fallo(std::strerror(errno));
  }
}

struct Hijo::Datos {
  pid_t pid = -1;
  bool recogido = false;  // waitpid already answered for it
  int salida = -1, error = -1;
  // Destroying a Hijo does not kill the child. A WNOHANG answer of 0 means it still runs; one that
  // has already ended is reaped by that same call.
  ~Datos() {
    if (salida >= 0) ::close(salida);
    if (error >= 0) ::close(error);
    if (pid > 0 && !recogido) {
      const pid_t p = pid;
      if (::waitpid(p, nullptr, WNOHANG) == 0) {
        // Still running: reap it when it ends, so it does not stay a zombie.
        std::thread([p] {
          while (::waitpid(p, nullptr, 0) < 0 && errno == EINTR) {
          }
        }).detach();
      }
    }
  }
};

Hijo::Hijo(std::unique_ptr<Datos> d) : datos_(std::move(d)) {}
Hijo::Hijo(Hijo&&) noexcept = default;
Hijo& Hijo::operator=(Hijo&&) noexcept = default;
Hijo::~Hijo() = default;

Resultado<Hijo> Hijo::iniciar(const OrdenHijo& orden) {
  int salida[2] = {-1, -1}, error[2] = {-1, -1};
  auto cerrar_todo = [&] {
    for (int fd : {salida[0], salida[1], error[0], error[1]})
      if (fd >= 0) ::close(fd);
  };
  if (orden.salida_a_tubo && ::pipe2(salida, O_CLOEXEC) != 0) {
    // Saved first, because the close calls may overwrite errno.
    int e = errno;
    cerrar_todo();
    return fallo(std::strerror(e));
  }
  if (orden.error_a_tubo && ::pipe2(error, O_CLOEXEC) != 0) {
    int e = errno;
    cerrar_todo();
    return fallo(std::strerror(e));
  }
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 does not inherit close-on-exec, so the child keeps descriptor 1 while
  // the original pipe ends close at exec.
  if (orden.salida_a_tubo) posix_spawn_file_actions_adddup2(&acciones, salida[1], 1);
  else posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  if (orden.error_a_tubo) posix_spawn_file_actions_adddup2(&acciones, error[1], 2);
  else posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> args{orden.programa};
  args.insert(args.end(), orden.argumentos.begin(), orden.argumentos.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int r = ::posix_spawnp(&pid, orden.programa.c_str(), &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (r != 0) {
    cerrar_todo();
    return fallo(std::strerror(r));
  }
  auto d = std::make_unique<Datos>();
  d->pid = pid;
  // The parent must drop its write ends: while one stays open, leer would never see the end of the
  // output.
  if (salida[1] >= 0) ::close(salida[1]);
  if (error[1] >= 0) ::close(error[1]);
  d->salida = salida[0];
  d->error = error[0];
  return Hijo(std::move(d));
}

namespace {
// Moves the descriptor out and leaves -1 behind, so ~Datos does not close it too and a second call
// gets nothing.
std::optional<LecturaTubo> tomar(int& fd, auto crear) {
  if (fd < 0) return std::nullopt;
  auto d = std::make_unique<LecturaTubo::Datos>();
  d->fd = fd;
  fd = -1;
  return crear(std::move(d));
}
}  // namespace

std::optional<LecturaTubo> Hijo::tomar_salida() {
  return tomar(datos_->salida, [](auto d) { return LecturaTubo(d.release()); });
}
std::optional<LecturaTubo> Hijo::tomar_error() {
  return tomar(datos_->error, [](auto d) { return LecturaTubo(d.release()); });
}

std::uint32_t Hijo::pid() const { return datos_ && datos_->pid > 0 ? static_cast<std::uint32_t>(datos_->pid) : 0; }

bool Hijo::termino() {
  if (!datos_ || datos_->pid <= 0 || datos_->recogido) return true;
  pid_t w = ::waitpid(datos_->pid, nullptr, WNOHANG);
  // ECHILD means there is no such child left to wait for, so it counts as ended.
  if (w == datos_->pid || (w < 0 && errno == ECHILD)) datos_->recogido = true;
  return datos_->recogido;
}

Resultado<void> Hijo::terminar() {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (!datos_ || datos_->pid <= 0 || datos_->recogido) return {};
  // Only sends the signal; termino or esperar still has to reap the child. ESRCH counts as
  // success, since the process is already gone.
  if (::kill(datos_->pid, SIGKILL) != 0 && errno != ESRCH) return fallo(std::strerror(errno));
  return {};
}

// Waits with no time limit. A child blocked on a full pipe never ends, so piped output has to be
// drained before or during this call.
void Hijo::esperar() {
  if (!datos_ || datos_->pid <= 0 || datos_->recogido) return;
  for (;;) {
    pid_t w = ::waitpid(datos_->pid, nullptr, 0);
    if (w == datos_->pid || (w < 0 && errno != EINTR)) break;
  }
  datos_->recogido = true;
}

}  // namespace lumo::plataforma

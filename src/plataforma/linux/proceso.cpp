// Child processes on Linux: posix_spawnp with three pipes; both outputs are
// drained with poll() while standard input is written, so a child that writes
// a lot before it reads cannot deadlock us. The child leads a process group of
// its own: a deadline sends SIGKILL to the whole group.
#include "plataforma/proceso.hpp"
#include "plataforma/texto.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tiempo.hpp"

extern char** environ;

#ifndef LUMO_SIMULADOR_COMPILADO
#define LUMO_SIMULADOR_COMPILADO "lumo-simulador"
#endif

namespace lumo::plataforma {
namespace {

std::string texto_errno(int e) { return std::strerror(e); }

struct Tubo {
  int fd[2] = {-1, -1};
  ~Tubo() { cerrar(0), cerrar(1); }
  void cerrar(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

// Our environment with `extra` added; an extra replaces a variable of the same name.
std::vector<std::string> entorno_con(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> salida;
  for (char** e = environ; e && *e; ++e) {
    std::string_view var(*e);
    std::string_view nombre = var.substr(0, var.find('='));
    bool reemplazada = false;
    for (const auto& [n, v] : extra)
      if (n == nombre) reemplazada = true;
    if (!reemplazada) salida.emplace_back(var);
  }
  for (const auto& [n, v] : extra) salida.push_back(n + "=" + v);
  return salida;
}

std::vector<char*> punteros(std::vector<std::string>& textos) {
  std::vector<char*> p;
  for (auto& t : textos) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// A write to a pipe whose reader left raises SIGPIPE; keep it pending on this
// thread only (the write answers EPIPE) and drop it afterwards.
class SinSigpipe {
 public:
  SinSigpipe() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGPIPE);
    sigset_t pendientes;
    sigpending(&pendientes);
    ya_pendiente_ = sigismember(&pendientes, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &s, &anterior_);
  }
  ~SinSigpipe() {
    if (!ya_pendiente_) {
      sigset_t s;
      sigemptyset(&s);
      sigaddset(&s, SIGPIPE);
      timespec cero{0, 0};
      while (sigtimedwait(&s, nullptr, &cero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
  }

 private:
  sigset_t anterior_{};
  bool ya_pendiente_ = false;
};

using Reloj = std::chrono::steady_clock;

// Milliseconds left before `fin` for poll() (-1: no deadline; at least 0).
int ms_restantes(std::optional<Reloj::time_point> fin) {
  if (!fin) return -1;
  auto quedan = std::chrono::duration_cast<std::chrono::milliseconds>(*fin - Reloj::now()).count();
  if (quedan <= 0) return 0;
  // Rounded up so that poll does not wake a little before the deadline and spin.
  return static_cast<int>(std::min<long long>(quedan + 1, 1 << 30));
}

// Ends the child's process group and reaps the child.
void terminar_grupo(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);  // in case it could not lead its own group
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

FalloProceso fallo_plazo(std::chrono::milliseconds plazo) {
  return {FalloProceso::Etapa::plazo, "pasaron " + std::to_string(plazo.count()) + " ms"};
}

}  // namespace

std::expected<Salida, FalloProceso> ejecutar(const Orden& orden) {
  using E = FalloProceso::Etapa;
  Tubo entrada, salida, error;
  for (Tubo* t : {&entrada, &salida, &error})
    if (::pipe2(t->fd, O_CLOEXEC) != 0) return std::unexpected(FalloProceso{E::inicio, texto_errno(errno)});

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, entrada.fd[0], 0);
  posix_spawn_file_actions_adddup2(&acciones, salida.fd[1], 1);
  posix_spawn_file_actions_adddup2(&acciones, error.fd[1], 2);

  std::vector<std::string> args{orden.programa};
  args.insert(args.end(), orden.argumentos.begin(), orden.argumentos.end());
  auto argv = punteros(args);
  auto vars = entorno_con(orden.entorno_extra);
  auto envp = punteros(vars);

  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&atributos, 0);  // a group led by the child

  std::optional<Reloj::time_point> fin;
  if (orden.plazo.count() > 0) fin = Reloj::now() + orden.plazo;

  pid_t pid = -1;
  int r = ::posix_spawnp(&pid, orden.programa.c_str(), &acciones, &atributos, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (r != 0) return std::unexpected(FalloProceso{E::inicio, texto_errno(r)});
  entrada.cerrar(0), salida.cerrar(1), error.cerrar(1);

  Salida resultado;
  std::optional<FalloProceso> fallo_escritura;
  {
    SinSigpipe sin_sigpipe;
    ::fcntl(entrada.fd[1], F_SETFL, ::fcntl(entrada.fd[1], F_GETFL) | O_NONBLOCK);
    std::size_t escrito = 0;
    if (orden.entrada.empty()) entrada.cerrar(1);
    while (entrada.fd[1] >= 0 || salida.fd[0] >= 0 || error.fd[0] >= 0) {
      pollfd fds[3] = {{entrada.fd[1], POLLOUT, 0}, {salida.fd[0], POLLIN, 0}, {error.fd[0], POLLIN, 0}};
      int listos = ::poll(fds, 3, ms_restantes(fin));
      if (listos < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        terminar_grupo(pid);
        return std::unexpected(FalloProceso{E::espera, texto_errno(e)});
      }
      if (listos == 0 && fin && Reloj::now() >= *fin) {
        terminar_grupo(pid);
        return std::unexpected(fallo_plazo(orden.plazo));
      }
      if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
        ssize_t n = ::write(entrada.fd[1], orden.entrada.data() + escrito, orden.entrada.size() - escrito);
        if (n > 0) escrito += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          fallo_escritura = FalloProceso{E::escritura, texto_errno(errno)};
          entrada.cerrar(1);
        } else if (escrito == orden.entrada.size()) {
          entrada.cerrar(1);
        }
      }
      for (int i = 1; i < 3; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        Tubo& t = i == 1 ? salida : error;
        std::string& destino = i == 1 ? resultado.salida : resultado.error;
        char buf[65536];
        ssize_t n = ::read(t.fd[0], buf, sizeof buf);
        if (n > 0) destino.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) t.cerrar(0);
      }
    }
  }

  // Both outputs are closed; the child may still be running (it closed them
  // itself). With a deadline, look for its end in short steps.
  int estado = 0;
  for (auto paso = std::chrono::milliseconds(1);;) {
    pid_t w = ::waitpid(pid, &estado, fin ? WNOHANG : 0);
    if (w == pid) break;
    if (w < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(FalloProceso{E::espera, texto_errno(errno)});
    }
    if (Reloj::now() >= *fin) {
      terminar_grupo(pid);
      return std::unexpected(fallo_plazo(orden.plazo));
    }
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
        paso, std::chrono::duration_cast<std::chrono::milliseconds>(*fin - Reloj::now()) + std::chrono::milliseconds(1)));
    paso = std::min(paso * 2, std::chrono::milliseconds(20));
  }
  if (fallo_escritura) return std::unexpected(*fallo_escritura);
  resultado.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  return resultado;
}

namespace {

// The Windows programs that the program starts are not here: starting one is
// recorded in the simulated Windows, where tests and the user can see it.
// "C:\\Windows\\explorer.exe", "EXPLORER" ... -> "explorer".
std::string nombre_base(const std::string& programa) {
  std::string base = ascii_minusculas(std::filesystem::path(programa).filename().string());
  if (base.ends_with(".exe")) base.resize(base.size() - 4);
  return base;
}

// The Windows programs that the program starts are not here: starting one is
// recorded in the simulated Windows, where tests and the user can see it.
bool es_programa_de_windows(const std::string& programa) {
  std::string base = nombre_base(programa);
  return base == "explorer" || base == "shutdown" || base == "rstrui";
}

Resultado<void> registrar_lanzado(const std::string& programa, const std::vector<std::string>& argumentos) {
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return fallo(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return fallo(estado.error());
  Json& lanzados = simulado::area(*estado, "lanzados", Json::array());
  if (!lanzados.is_array()) lanzados = Json::array();
  lanzados.push_back({{"programa", programa}, {"argumentos", argumentos}, {"ms", ahora_ms()}});
  return simulado::guardar(*estado);
}

Resultado<void> lanzar_real(const std::string& programa, const std::vector<std::string>& argumentos) {
  std::vector<std::string> args{programa};
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  auto argv = punteros(args);
  pid_t pid = -1;
  int r = ::posix_spawnp(&pid, programa.c_str(), nullptr, nullptr, argv.data(), environ);
  if (r != 0) return fallo(texto_errno(r));
  // Reap it when it ends so it does not stay a zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace

Resultado<void> lanzar_sin_esperar(const std::string& programa, const std::vector<std::string>& argumentos) {
  if (!es_programa_de_windows(programa)) return lanzar_real(programa, argumentos);
  if (auto r = registrar_lanzado(programa, argumentos); !r) return r;
  // Optionally open a real folder given to explorer.exe in this desktop's file manager.
  const char* real = std::getenv("LUMO_ABRIR_REAL");
  if (real && std::string_view(real) == "1" && argumentos.size() == 1 &&
      nombre_base(programa) == "explorer") {
    std::error_code ec;
    if (std::filesystem::is_directory(argumentos[0], ec)) return lanzar_real("xdg-open", argumentos);
  }
  return {};
}

unsigned long id_proceso() { return static_cast<unsigned long>(::getpid()); }

std::string programa_powershell() {
  if (const char* v = std::getenv("LUMO_POWERSHELL"); v && *v) return v;
  if (auto propio = programa_propio()) {
    std::error_code ec;
    auto junto = propio->parent_path() / "lumo-simulador";
    if (std::filesystem::is_regular_file(junto, ec)) return junto.string();
  }
  return LUMO_SIMULADOR_COMPILADO;
}

}  // namespace lumo::plataforma

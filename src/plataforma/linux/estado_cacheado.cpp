#include "plataforma/linux/estado_cacheado.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "plataforma/linux/windows_simulado.hpp"

namespace lumo::plataforma::linux_ {
namespace {

constexpr std::uint32_t EVENTOS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                  IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

struct Cache {
  std::mutex m;
  // The path, as the environment of generation `generacion` named it.
  std::uint64_t generacion = ~std::uint64_t(0);
  std::optional<std::string> ruta;
  // The file as last loaded.
  bool lleno = false;
  struct timespec mtime {};
  off_t tamano = -1;
  ino_t nodo = 0;
  bool existia = false;
  std::shared_ptr<const Json> valor;
  // The watch on the file's folder; -1 while there is none.
  int vigia = -1;

  void sin_vigia() {
    if (vigia >= 0) ::close(vigia);
    vigia = -1;
  }
  ~Cache() { sin_vigia(); }
};

Cache& cache() {
  static Cache c;
  return c;
}

std::string_view nombre_de(std::string_view ruta) {
  const auto barra = ruta.rfind('/');
  return barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
}

// Watches the folder of the (regular, not linked) state file, or of where it
// will be; leaves no watch when that cannot be done.
void vigilar(Cache& c) {
  c.sin_vigia();
  struct stat l {};
  if (::lstat(c.ruta->c_str(), &l) == 0 && !S_ISREG(l.st_mode)) return;  // a link: its target is elsewhere
  const auto barra = c.ruta->rfind('/');
  const std::string carpeta = barra == std::string::npos ? "." : barra == 0 ? "/" : c.ruta->substr(0, barra);
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;
  if (::inotify_add_watch(fd, carpeta.c_str(), EVENTOS | IN_ONLYDIR) < 0) {
    ::close(fd);
    return;
  }
  c.vigia = fd;
}

// Whether the watch saw anything that may have changed the file since the
// last call (the queue is emptied). A watch that ended (the folder went
// away) or overflowed answers true and is dropped.
bool hubo_cambios(Cache& c) {
  // Asked first without reading: on a quiet watch, the usual case, a poll
  // that answers at once costs a fraction of a read that finds nothing.
  struct pollfd espera {c.vigia, POLLIN, 0};
  int listos;
  do {
    listos = ::poll(&espera, 1, 0);
  } while (listos < 0 && errno == EINTR);
  if (listos == 0) return false;
  alignas(struct inotify_event) char buf[4096];
  const std::string_view nombre = nombre_de(*c.ruta);
  bool cambio = false;
  for (;;) {
    const ssize_t n = ::read(c.vigia, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return cambio;
    if (n <= 0) {
      c.sin_vigia();
      return true;
    }
    for (ssize_t i = 0; i < n;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(buf + i);
      if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        c.sin_vigia();
        return true;
      }
      if (e->len > 0 && std::string_view(e->name, ::strnlen(e->name, e->len)) == nombre) cambio = true;
      i += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
    }
  }
}

// The group of reads open on this thread: how deep, and the state its first
// read found.
struct Grupo {
  int abiertos = 0;
  std::shared_ptr<const Json> visto;
};
thread_local Grupo grupo;

std::shared_ptr<const Json> leer() {
  auto& c = cache();
  std::lock_guard l(c.m);
  if (const auto g = entorno_generacion(); g != c.generacion) {
    auto ruta = simulado::ruta_estado();
    std::optional<std::string> nueva = ruta ? std::optional<std::string>(ruta->string()) : std::nullopt;
    if (nueva != c.ruta) {
      c.ruta = std::move(nueva);
      c.lleno = false;
      c.sin_vigia();
    }
    c.generacion = g;
  }
  if (!c.ruta) return std::make_shared<const Json>(nullptr);
  struct stat st {};
  if (c.lleno && c.vigia >= 0) {
    if (!hubo_cambios(c)) return c.valor;  // watched and quiet: the file is as it was loaded
  } else {
    // Not watched: the file is the same while its inode, size and time are.
    const bool existe = ::stat(c.ruta->c_str(), &st) == 0;
    if (c.lleno && c.existia == existe &&
        (!existe || (c.tamano == st.st_size && c.nodo == st.st_ino && c.mtime.tv_sec == st.st_mtim.tv_sec &&
                     c.mtime.tv_nsec == st.st_mtim.tv_nsec)))
      return c.valor;
  }
  // (Re)loading. The watch goes first, so that a change made while the file
  // is read shows on the next call.
  if (c.vigia < 0) vigilar(c);
  if (c.vigia >= 0) (void)hubo_cambios(c);
  const bool existe = ::stat(c.ruta->c_str(), &st) == 0;
  auto estado = simulado::cargar();
  c.lleno = true;
  c.existia = existe;
  c.tamano = existe ? st.st_size : -1;
  c.nodo = existe ? st.st_ino : 0;
  c.mtime = existe ? st.st_mtim : timespec{};
  c.valor = std::make_shared<const Json>(estado ? std::move(*estado) : Json(nullptr));
  return c.valor;
}

}  // namespace

std::shared_ptr<const Json> estado_cacheado() {
  if (grupo.abiertos == 0) return leer();
  if (!grupo.visto) grupo.visto = leer();
  return grupo.visto;
}

void estado_agrupar(bool abrir) {
  if (abrir) {
    ++grupo.abiertos;
  } else if (grupo.abiertos > 0 && --grupo.abiertos == 0) {
    grupo.visto.reset();
  }
}

}  // namespace lumo::plataforma::linux_

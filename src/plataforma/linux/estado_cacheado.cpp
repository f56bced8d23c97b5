#include "plataforma/linux/estado_cacheado.hpp"

#include <sys/stat.h>

#include <mutex>

#include "plataforma/linux/windows_simulado.hpp"

namespace lumo::plataforma::linux_ {
namespace {

struct Cache {
  std::mutex m;
  bool lleno = false;
  std::string ruta;
  struct timespec mtime {};
  off_t tamano = -1;
  ino_t nodo = 0;
  bool existia = false;
  std::shared_ptr<const Json> valor;
};

Cache& cache() {
  static Cache c;
  return c;
}

// The group of reads open on this thread: how deep, and the state its first
// read found.
struct Grupo {
  int abiertos = 0;
  std::shared_ptr<const Json> visto;
};
thread_local Grupo grupo;

std::shared_ptr<const Json> leer() {
  auto ruta = simulado::ruta_estado();
  if (!ruta) return std::make_shared<const Json>(nullptr);
  const std::string texto = ruta->string();
  struct stat st {};
  const bool existe = ::stat(texto.c_str(), &st) == 0;
  auto& c = cache();
  std::lock_guard l(c.m);
  if (c.lleno && c.ruta == texto && c.existia == existe &&
      (!existe || (c.tamano == st.st_size && c.nodo == st.st_ino && c.mtime.tv_sec == st.st_mtim.tv_sec &&
                   c.mtime.tv_nsec == st.st_mtim.tv_nsec)))
    return c.valor;
  auto estado = simulado::cargar();
  c.lleno = true;
  c.ruta = texto;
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

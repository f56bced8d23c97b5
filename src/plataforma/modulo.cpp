/*
 * Holds the program's module list behind a mutex and looks up kinds by name in list order, the
 * first match winning. Only the span is copied, so the modules behind it must outlive every use.
 */
#include "plataforma/modulo.hpp"

#include <mutex>

namespace lumo {
namespace {

std::mutex cerrojo;
ListaModulos lista;

}  // namespace

void modulos_fijar(ListaModulos l) {
  std::lock_guard g(cerrojo);
  lista = l;
}

ListaModulos modulos() {
  std::lock_guard g(cerrojo);
  return lista;
}

const TipoDeshacer* tipo_deshacer(std::string_view tipo) {
  for (const Modulo* m : modulos())
    for (const TipoDeshacer& t : m->deshacer)
      if (t.tipo == tipo) return &t;
  return nullptr;
}

const TipoVigilado* tipo_vigilado(std::string_view tipo) {
  for (const Modulo* m : modulos())
    for (const TipoVigilado& t : m->vigilados)
      if (t.tipo == tipo) return &t;
  return nullptr;
}

}  // namespace lumo

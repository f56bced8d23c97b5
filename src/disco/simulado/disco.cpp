// Simulated Windows for the drive list: the fixed drives are the drive
// folders of the Linux stand-in (plataforma/discos.hpp), measured by statvfs.
#include "disco/scripts.hpp"
#include "plataforma/discos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {
namespace {

Json unidades(Entorno&) {
  Json r = Json::array();
  for (const auto& v : plataforma::volumenes_fijos())
    r.push_back({{"letra", v.letra}, {"total", v.total}, {"libre", v.libre}});
  return r;
}

}  // namespace

void registrar_disco(Tabla& t) { t.agregar(scripts::disco::unidades.nombre, unidades); }

}  // namespace lumo::sim

// Simulated Windows for the undo scripts of the check-up: game mode (a
// registry value) and the page file (area "equipo":
// {"AutomaticManagedPagefile": bool}).
#include <string>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "revision/scripts.hpp"

namespace lumo::sim {
namespace {

// ---- Game mode and page file ------------------------------------------------

Json modo_juego(Entorno& e) {
  simulado::reg_poner(e.estado, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled", "DWord",
                      ps_entero(miembro(e.arg, "valor")));
  e.cambiado = true;
  return {{"ok", true}};
}

Json paginacion(Entorno& e) {
  area_objeto(e.estado, "equipo")["AutomaticManagedPagefile"] = ps_verdadero(miembro(e.arg, "valor"));
  e.cambiado = true;
  return {{"ok", true}};
}

}  // namespace

void registrar_revision(Tabla& t) {
  t.agregar(scripts::revision::deshacer_modo_juego.nombre, modo_juego);
  t.agregar(scripts::revision::deshacer_paginacion.nombre, paginacion);
}

}  // namespace lumo::sim

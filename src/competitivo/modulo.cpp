// Competitive mode: what the rest of the program must know of it. At start
// the automatic mode's thread and the repair of a session a crash left
// active; at exit, the restore of a session still running when the program
// ends without going through the tray's or the window's exit task.
#include "competitivo/modulo.hpp"

#include "competitivo/auto.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/restaurar.hpp"
#include "competitivo/sesion.hpp"
#include "revision/revision.hpp"

namespace lumo {
namespace {

// The review lists the detected games and the drives they are on.
Json juegos_para_revision() {
  Json lista = Json::array();
  for (auto& [nombre, exe] : competitivo_juegos_leer()) lista.push_back({{"nombre", nombre}, {"exe", exe}});
  return lista;
}

void arrancar(plataforma::Host& app) {
  revision_fuente_juegos(juegos_para_revision);
  competitivo_auto_arrancar(app);
}

void lanzar(plataforma::Host& app) { tareas::lanzar(competitivo_restaurar_tarea_arranque(app)); }

void al_salir() {
  if (competitivo_sesion_copia()) (void)competitivo_restaurar(false, 0);
}

const Modulo MODULO{.nombre = "competitivo",
                    .competitivo_estado = competitivo_estado,
                    .arrancar = arrancar, .lanzar = lanzar, .al_salir = al_salir};

}  // namespace

const Modulo& competitivo_modulo() { return MODULO; }

}  // namespace lumo

// The program's modules that register anything, lowest first: the order in
// which start-up runs their routines and in which undo kinds are looked up.
// Listed by hand: a registration that put itself in a list from a static
// initialiser would be dropped by the linker with its unreferenced object.
#include "ajustes/modulo.hpp"
#include "alertas/modulo.hpp"
#include "app/app.hpp"
#include "conexion/modulo.hpp"
#include "deadlock/modulo.hpp"
#include "horas/modulo.hpp"
#include "lanzamiento/modulo.hpp"
#include "limpieza/modulo.hpp"
#include "ram/modulo.hpp"
#include "apps/modulo.hpp"
#include "competitivo/modulo.hpp"
#include "energia/modulo.hpp"
#include "fps/modulo.hpp"
#include "guardian/modulo.hpp"
#include "inicio/modulo.hpp"
#include "red/modulo.hpp"
#include "reparar/modulo.hpp"
#include "restauracion/modulo.hpp"
#include "restos/modulo.hpp"
#include "revision/modulo.hpp"
#include "servicios/modulo.hpp"
#include "servidor/modulo.hpp"
#include "sistema/modulo.hpp"
#include "superposicion/modulo.hpp"
#include "temperatura/modulo.hpp"

namespace lumo {

ListaModulos app_modulos() {
  static const Modulo* const lista[] = {
      &temperatura_modulo(),
      &ram_modulo(),
      &limpieza_modulo(),
      &conexion_modulo(),
      &servidor_modulo(),
      &guardian_modulo(), &ajustes_modulo(), &revision_modulo(), &fps_modulo(), &energia_modulo(), &servicios_modulo(),
      &inicio_modulo(),   &red_modulo(),     &restos_modulo(),   &apps_modulo(),    &sistema_modulo(),
      &reparar_modulo(),
      &restauracion_modulo(),
      &competitivo_modulo(),
      &lanzamiento_modulo(), &deadlock_modulo(), &horas_modulo(),
      &alertas_modulo(),
      &superposicion_modulo(),
  };
  return lista;
}

}  // namespace lumo

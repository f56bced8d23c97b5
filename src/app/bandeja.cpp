// The tray icon and its menu, the main window's way back, the second start.
#include "app/app.hpp"
#include "sistema/sistema.hpp"
#include "competitivo/restaurar.hpp"
#include "ram/ram.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

using plataforma::EventoBandeja;
using plataforma::Host;

plataforma::DefinicionBandeja bandeja_definicion() {
  plataforma::DefinicionBandeja def;
  def.id = "principal";
  def.descripcion = "Ombrevale Lumo";
  def.menu = {{"abrir", "Abrir Ombrevale Lumo"}, {"ram", "Liberar RAM ahora"}, {"", ""}, {"salir", "Salir"}};
  def.menu_con_clic_izquierdo = false;  // the right click opens it, as Windows does
  def.con_icono = true;
  return def;
}

Resultado<void> bandeja_crear(Host& app) {
  return app.crear_bandeja(
      bandeja_definicion(), [&app](const std::string& id) { bandeja_al_menu(app, id); },
      [&app](EventoBandeja e) { bandeja_al_clic(app, e); });
}

void bandeja_al_menu(Host& app, const std::string& id) {
  if (id == "abrir") {
    ventana_mostrar(app);
  } else if (id == "ram") {
    (void)ram_limpiar();  // the tray shows no message
  } else if (id == "salir") {
    tareas::lanzar(competitivo_restaurar_tarea_bandeja(app));
  }
}

void bandeja_al_clic(Host& app, EventoBandeja evento) {
  if (evento == EventoBandeja::clic_izquierdo_soltado) ventana_mostrar(app);
}

void segunda_instancia(Host& app, const std::vector<std::string>&, const std::string&) {
  ventana_mostrar(app);
}

}  // namespace lumo

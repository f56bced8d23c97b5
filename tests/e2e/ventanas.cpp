// A small program over the real Linux host for the end-to-end test of the
// window kinds: a normal window and an overlay (transparent, on top, no
// focus, no taskbar entry). It runs until its standard input closes.
#include "comun/programa_host.hpp"
#include "plataforma/host.hpp"

using namespace lumo;
using namespace lumo::plataforma;

int main(int argc, char** argv) {
  ConfiguracionHost c;
  c.nombre = "Prueba";
  c.id = "com.ombrevale.lumo.prueba";
  DefinicionVentana normal;
  normal.etiqueta = "main";
  normal.pagina = "index.html";
  normal.titulo = "Prueba normal";
  normal.ancho = 400;
  normal.alto = 300;
  normal.visible = true;
  DefinicionVentana encima = normal;
  encima.etiqueta = "superposicion";
  encima.titulo = "Prueba superpuesta";
  encima.superpuesta = true;
  c.ventanas = {normal, encima};
  c.recurso = [](std::string_view) {
    return Recurso{"<!doctype html><title>prueba</title><body style='background:transparent'>prueba</body>",
                   "text/html"};
  };
  c.preparar = [](Host& app) -> Resultado<void> {
    prueba::salir_al_cerrar_entrada(app);
    return {};
  };
  return prueba::correr_host(std::move(c), argc, argv);
}

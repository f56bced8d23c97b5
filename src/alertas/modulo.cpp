// Temperature alerts: the thread at start, and the notice gate that the
// guardian's registration lookup finds.
#include "alertas/modulo.hpp"

#include "alertas/alertas.hpp"

namespace lumo {
namespace {

void avisar(plataforma::Host& app, std::string_view clave, const std::string& titulo, const std::string& cuerpo) {
  alertas_notificar(app, clave, titulo, cuerpo);
}

const Modulo MODULO{.nombre = "alertas",
                    .avisar = avisar,
                    .arrancar = [](plataforma::Host& app) { alertas_arrancar(app); },
                    .al_salir = alertas_detener};

}  // namespace

const Modulo& alertas_modulo() { return MODULO; }

}  // namespace lumo

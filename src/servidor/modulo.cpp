// Game-server detection: started and stopped by the overlay loop; at exit the
// trace session and the ping thread end with the tracking.
#include "servidor/modulo.hpp"

#include "servidor/servidor.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "servidor", .al_salir = servidor_detener};

}  // namespace

const Modulo& servidor_modulo() { return MODULO; }

}  // namespace lumo

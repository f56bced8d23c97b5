/*
 * Registers guardian_arrancar as the launch function of the module named "guardian".
 */
#include "guardian/modulo.hpp"

#include "guardian/comandos.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "guardian", .lanzar = guardian_arrancar};

}  // namespace

const Modulo& guardian_modulo() { return MODULO; }

}  // namespace lumo

#include "guardian/modulo.hpp"

#include "guardian/guardian.hpp"

namespace lumo {
namespace {

const Modulo MODULO{.nombre = "guardian", .arrancar = [](plataforma::Host&) { guardian_arrancar(); }};

}  // namespace

const Modulo& guardian_modulo() { return MODULO; }

}  // namespace lumo

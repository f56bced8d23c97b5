// The network tweaks' read and apply scripts as PowerShell receives them:
// the keys, adapter properties and interface lists they share (comun.ps1)
// in front of each.
#pragma once
#include "ps/script.hpp"
#include "red/scripts.hpp"

namespace lumo::red {

inline constexpr const ps::Script& LEER = ps::antepuesto<scripts::red::comun, scripts::red::leer>;
inline constexpr const ps::Script& APLICAR = ps::antepuesto<scripts::red::comun, scripts::red::deshacer_red>;

}  // namespace lumo::red

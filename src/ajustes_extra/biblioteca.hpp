// A script of this module as PowerShell must receive it: the tweaks' registry
// library (Leer, Escribir), one line feed, then the script.
#pragma once
#include <string>

#include "ps/script.hpp"

namespace lumo::ajustes_extra {

std::string con_biblioteca(const ps::Script& script);

}  // namespace lumo::ajustes_extra

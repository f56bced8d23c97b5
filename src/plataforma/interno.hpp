// Seams between the common platform code and each target's own files.
#pragma once
#include <string>
#include <string_view>

#include "plataforma/sensores.hpp"

namespace lumo::plataforma::interno {

// Gives the calling thread its name in the system (debuggers, crash dumps).
void nombrar_hilo_sistema(const std::string& nombre);

// True when `pid` is a running process of this program: this process, or one
// whose executable sits in the same folder as ours (the simulated Windows).
// A pid that is gone, or taken by another program since, answers false.
bool proceso_propio_vivo(unsigned long pid);

// The processor as CPUID tells it (an empty identity when CPUID answers
// nothing).
IdentidadCpu cpu_identidad_cpuid();
// The brand text of CPUID's leaves 80000002h-80000004h (48 bytes, padded with
// NULs and often led by blanks): invalid UTF-8 replaced, NULs and blanks at
// both ends trimmed.
std::string cpu_marca_de_bytes(std::string_view bytes);

}  // namespace lumo::plataforma::interno

// Seams between the common platform code and each target's own files.
#pragma once
#include <string>

namespace lumo::plataforma::interno {

// Gives the calling thread its name in the system (debuggers, crash dumps).
void nombrar_hilo_sistema(const std::string& nombre);

// True when `pid` is a running process of this program: this process, or one
// whose executable sits in the same folder as ours (the simulated Windows).
// A pid that is gone, or taken by another program since, answers false.
bool proceso_propio_vivo(unsigned long pid);

}  // namespace lumo::plataforma::interno

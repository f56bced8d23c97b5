// Seams between the common platform code and each target's own files.
#pragma once
#include <string>

namespace lumo::plataforma::interno {

// Gives the calling thread its name in the system (debuggers, crash dumps).
void nombrar_hilo_sistema(const std::string& nombre);

}  // namespace lumo::plataforma::interno

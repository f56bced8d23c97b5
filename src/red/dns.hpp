// The DNS tools: measure the server in use against five public services,
// and switch every connected adapter to one of them or back to the servers
// the router hands out (with its history entry and undo).
#pragma once
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"
#include "ps/script.hpp"

namespace lumo {

// A DNS script as PowerShell must receive it: the shared functions of the
// adapters (PlacasConectadas, ValidarIp), one line feed, then the script.
std::string dns_con_placas(const ps::Script& script);

// Command `dns_probar`: {resultados: [{nombre, servidores, ms, fallos,
// actual}], automatico}.
[[nodiscard]] tareas::Tarea<Resultado<Json>> dns_probar();

// Command `dns_usar` {servidores, nombre}: sets the servers (none: the
// router's) on every connected adapter; answers null. The history entry
// holds the adapters that did change, so that a change that one adapter
// refused after another took it can still be undone; the refusals are then
// the command's failure text.
[[nodiscard]] tareas::Tarea<Resultado<Json>> dns_usar(std::vector<std::string> servidores, std::string nombre);

}  // namespace lumo

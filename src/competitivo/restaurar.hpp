// Stop, restore and crash recovery: everything a session changed goes back,
// from the session in memory or from the competitivo.json a crash left.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

struct Restauracion {
  bool restaurado = false;          // a Previo was found and its restore ran
  std::vector<std::string> fallos;  // what could not be put back (kept in competitivo.json)
};

// With `comprobar`, only the session started at `inicio`; without, whatever
// session is recorded, else the file. Blocks (runs the restore script).
Restauracion competitivo_restaurar(bool comprobar, std::uint64_t inicio);

// The stop command: restores and sends {estado: "terminado"}. Fails (after
// restoring what it could) with what stayed changed.
[[nodiscard]] tareas::Tarea<Resultado<void>> competitivo_detener(plataforma::Host& app);

// The automatic mode starts no session for these process names.
void competitivo_omitir_proceso(const std::string& proceso);
bool competitivo_proceso_omitido(const std::string& proceso);
// Keeps only the names for which `sigue` answers true.
void competitivo_omitidos_filtrar(const std::function<bool(const std::string&)>& sigue);

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app);
tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app);

// A Previo read from the user-writable file made safe to use: values of the
// wrong type or form are dropped, each with its reason.
struct PrevioValidado {
  Json previo = Json::object();
  std::vector<std::string> descartados;
};
PrevioValidado competitivo_previo_validar(const Json& previo);

// The text of a restore's failures for the user.
std::string competitivo_texto_fallos(const std::vector<std::string>& fallos);

namespace detalle {
// The restore of a Previo that competitivo.json holds, for a caller that
// already holds the transition lock (a start); nothing when there is no file
// or it does not parse.
Restauracion restaurar_archivo();
}  // namespace detalle

}  // namespace lumo

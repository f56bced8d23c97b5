// What a page posts to either window host (linux/host over WebKitGTK,
// windows/host over WebView2), read and carried out the same way: commands
// to the program, events to other windows, window actions, opening outside
// and the ends of the program. Each host brings its own way to answer the
// page, to act on its windows and to log.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "plataforma/host.hpp"

namespace lumo::plataforma::puente {

// The host's own part in its pages' messages. Every call comes on the
// event-loop thread.
class PaginaHost {
 public:
  // Posts the answer to the request `id` to the page of the window
  // `etiqueta`; nothing when that window is gone.
  virtual void responder(const std::string& etiqueta, const Json& id, bool ok, const Json& valor) = 0;
  // A window action the page asked for ("minimizar", "maximizar", "cerrar",
  // "mostrar", "ocultar", "enfocar"; any other is ignored).
  virtual void accion_ventana(const std::string& etiqueta, const std::string& accion) = 0;
  // Opens a folder or web address for the page (files are not for pages).
  virtual Resultado<void> abrir_de_pagina(const std::string& destino) = 0;
  // Logs a failure nobody waits for.
  virtual void avisar_fallo(const std::string& texto) = 0;
  // Ends the loop now with code 0; `reiniciar`: the program starts again.
  virtual void terminar_de_pagina(bool reiniciar) = 0;

 protected:
  ~PaginaHost() = default;
};

// Reads and carries out one message (JSON text) that the page of the window
// `etiqueta` posted, once the host knows it comes from the program's own
// page. A message that is not an object with a text "tipo" is dropped.
//   "invocar": {id (number), comando, args (object; missing or null: {})}
//     goes to `al_invocar` as a Peticion whose answer reaches the page from
//     any thread, through the host's loop. Arguments that are no object, a
//     handler that throws, or no handler taking it (false, or none) answer
//     a failure; no id, no answer and nothing is run.
//   "emitir": {ventana, evento, payload} to that window, or to every one
//     when "ventana" is empty; no "evento", nothing.
//   "ventana": {accion} on the page's own window.
//   "abrir": {destino, id}: the outcome answers the id, or is logged when it
//     failed and there is no id.
//   "salir" ends the program, "reiniciar" ends it and starts it again.
// Other types ("escuchar": every event reaches every listener already) do
// nothing.
void atender_mensaje(Host& host, PaginaHost& pagina, const std::function<bool(Host&, Peticion)>& al_invocar,
                     const std::string& etiqueta, std::string_view crudo);

}  // namespace lumo::plataforma::puente

// The page side of the WebView2 host: the program's own origin, what the
// pages may post, the messages the host posts back, the script that runs
// before any page script, and what a page may open outside. Every text that
// goes to a page travels as JSON, never pasted into a script.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/puente.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::plataforma::windows_host {

// The interface is answered from the embedded table under this origin. The
// name ends in ".invalid", which no resolver ever answers: a request that
// the host does not serve fails instead of reaching some server.
inline constexpr std::string_view ORIGEN = "https://lumo.invalid";
// The request filter that sends every request of the origin to the host.
inline constexpr std::string_view FILTRO = "https://lumo.invalid/*";
// Pages may embed frames of their own origin only, so every frame that can
// reach the bridge is the program's own.
inline constexpr std::string_view POLITICA = "frame-src 'self'; child-src 'self'; object-src 'none'";

// Runs before any page script, in the top frame only: tells the page which
// window it is in, the version and the data folder, and hands what the host
// posts (answers and events) to the page's bridge.
std::string js_inicio(std::string_view etiqueta, std::string_view version, std::string_view dir_datos);

// What the host posts (PostWebMessageAsJson).
std::string mensaje_respuesta(const Json& id, bool ok, const Json& valor);
std::string mensaje_evento(std::string_view nombre, const Json& payload);

// A message the page posted (JSON text) as a value (puente::mensaje_analizar).
Json mensaje_analizar(std::string_view texto);

// True when `uri` is a page of the program's own origin.
bool uri_propia(std::string_view uri);
// Request path ("/" + path; query and fragment cut) of an own-origin URI.
std::optional<std::string> ruta_de_uri(std::string_view uri);

// The header block of an answer from the table.
std::string cabeceras_respuesta(std::string_view tipo);

using ClaseDestino = puente::ClaseDestino;
// Classifies what a page or a command asks to open: an http/https address
// without spaces or control characters, or an absolute local path of an
// existing folder (or file, with `con_archivos`). Network paths (\\server\...)
// are refused: opening one would send the user's credentials to that server.
[[nodiscard]] Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos);

// A new window a page asked for goes to the user's browser only when it is
// an https address.
bool nueva_ventana_permitida(std::string_view uri);

// A file that Windows would run instead of showing (programs, scripts,
// shortcuts, installers): opening one shows it in its folder instead.
bool archivo_ejecutable(std::string_view ruta);

}  // namespace lumo::plataforma::windows_host

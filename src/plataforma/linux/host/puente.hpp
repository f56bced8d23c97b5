// The page side of the host: what the pages may post to the "lumo" message
// handler, and the scripts the host evaluates in them. Every text that goes
// into a script is JSON-encoded, never pasted in.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/puente.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::plataforma::linux_host {

inline constexpr std::string_view ESQUEMA = "lumo";
inline constexpr std::string_view ORIGEN = "lumo://app";

// Runs before any page script: tells the page which window it is in, the
// program's version and its data folder (shown on the settings page).
std::string js_inicio(std::string_view etiqueta, std::string_view version, std::string_view dir_datos);
std::string js_responder(const Json& id, bool ok, const Json& valor);
std::string js_evento(std::string_view nombre, const Json& payload);

// A message the page posted (JSON text) as a value (puente::mensaje_analizar).
Json mensaje_analizar(std::string_view texto);

// True when `uri` is a page of the program's own scheme (lumo://app/...).
bool uri_propia(std::string_view uri);

// Request path of an own-scheme URI ("/" + path, query and fragment cut);
// nothing for other URIs.
std::optional<std::string> ruta_de_uri(std::string_view uri);

// What a page or a command may open with the desktop's program.
using ClaseDestino = puente::ClaseDestino;
// Classifies `destino`: an http/https address, or an absolute path of an
// existing folder (or file, when `con_archivos`). Anything else fails.
[[nodiscard]] Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos);

}  // namespace lumo::plataforma::linux_host

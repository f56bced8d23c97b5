// What the two window hosts' bridges share (linux/host/puente.hpp over
// WebKitGTK, windows/host/puente.hpp over WebView2): reading what a page
// posted, the program's own origin in URIs, the checks of what a page may
// open that do not depend on the system, and the line a later start of the
// program hands the first one.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma::puente {

// Compact JSON text; invalid UTF-8 in texts is replaced, never thrown.
std::string json_compacto(const Json& j);

// A message the page posted (JSON text) as a value; a discarded value when
// it does not parse. JavaScript strings may hold a lone UTF-16 surrogate
// (half of a pasted emoji); JSON.stringify writes it as "\udXXX", which the
// JSON reader refuses, so such an escape is read as U+FFFD instead.
Json mensaje_analizar(std::string_view texto);

// True when `uri` is `origen` exactly (scheme and host in any case), or
// `origen` followed by its path, query or fragment: not "<origen>.otro",
// "<origen>:80" nor a user-info trick.
bool uri_de_origen(std::string_view uri, std::string_view origen);
// Request path ("/" + path; query and fragment cut) of a URI of `origen`;
// nothing for other URIs.
std::optional<std::string> ruta_de_uri(std::string_view uri, std::string_view origen);

// What a page or a command may open with the desktop's program.
enum class ClaseDestino { web, carpeta, archivo };
// An http/https address (any case) with something after the scheme: web,
// or a failure when it holds blanks or control characters (the address goes
// whole to the desktop). Nothing when `destino` is no such address.
std::optional<Resultado<ClaseDestino>> destino_web(std::string_view destino);
// The local path `ruta` (written `destino` by the caller): an absolute path
// of an existing folder, or file when `con_archivos`. Anything else fails.
[[nodiscard]] Resultado<ClaseDestino> destino_local(const std::filesystem::path& ruta, std::string_view destino,
                                                    bool con_archivos);

// The line a later start sends the running instance (its arguments and
// working directory as JSON, ending in "\n"), and its strict reading: an
// object with "argumentos" (texts only) and "directorio" (a text), or a
// failure.
std::string instancia_mensaje(const std::vector<std::string>& argumentos, const std::string& directorio);
[[nodiscard]] Resultado<std::pair<std::vector<std::string>, std::string>> instancia_leer_mensaje(
    const std::string& linea);

}  // namespace lumo::plataforma::puente

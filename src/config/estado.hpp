// The shared convention for every feature's JSON state file in the roaming
// data directory: read leniently, written whole through a temporary file and a
// rename, a damaged file moved aside before it would be overwritten.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

enum class Sangria { dos_espacios, compacta };

// What a repeated key in one object means: the last one wins (the JSON
// reader's default) or the whole text is malformed.
enum class Duplicadas { ultima_gana, malformado };

// <roaming data dir>/<archivo>; failure when the directory cannot be resolved.
[[nodiscard]] Resultado<std::filesystem::path> estado_ruta(std::string_view archivo);

// The file's JSON value; nothing when the directory cannot be resolved, the
// file is missing or unreadable, is not UTF-8 or does not parse. Logs nothing.
std::optional<Json> estado_leer(std::string_view archivo,
                                Duplicadas duplicadas = Duplicadas::ultima_gana);
std::optional<JsonOrdenado> estado_leer_ordenado(std::string_view archivo,
                                                 Duplicadas duplicadas = Duplicadas::ultima_gana);

// One JSON value from text: nothing when it is not UTF-8, does not parse as
// exactly one value, or (with Duplicadas::malformado) repeats a key.
std::optional<Json> json_analizar(std::string_view texto,
                                  Duplicadas duplicadas = Duplicadas::ultima_gana);
std::optional<JsonOrdenado> json_analizar_ordenado(std::string_view texto,
                                                   Duplicadas duplicadas = Duplicadas::ultima_gana);

// Text of a JSON value as the state files hold it (invalid UTF-8 in strings
// is replaced, never thrown).
std::string json_texto(const Json& valor, Sangria sangria);
std::string json_texto(const JsonOrdenado& valor, Sangria sangria);

// Writes the whole file atomically (creating the directory). A file already
// there that does not parse as JSON is moved aside first (estado_apartar); a
// feature that also rejects valid JSON of the wrong shape (or repeated keys)
// calls estado_apartar itself before saving over it.
// Failure: `prefijo_fallo` + the system's description.
[[nodiscard]] Resultado<void> estado_guardar(std::string_view archivo, const Json& valor,
                                             Sangria sangria, std::string_view prefijo_fallo = "");
[[nodiscard]] Resultado<void> estado_guardar(std::string_view archivo, const JsonOrdenado& valor,
                                             Sangria sangria, std::string_view prefijo_fallo = "");
// The same with the text already serialized.
[[nodiscard]] Resultado<void> estado_guardar_texto(std::string_view archivo, std::string_view texto,
                                                   std::string_view prefijo_fallo = "");

// Moves an existing <archivo> aside as <archivo>.danado-<ms>, for a file whose
// content the feature could not use. Answers the new path, or nothing when
// there was no file (a folder in its place stays). Failure: the system's
// description.
[[nodiscard]] Resultado<std::optional<std::filesystem::path>> estado_apartar(std::string_view archivo);

}  // namespace lumo

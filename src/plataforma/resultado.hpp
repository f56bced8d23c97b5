// Failures travel as values: a result or a Spanish message for the user.
#pragma once
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace lumo {

template <class T = void>
using Resultado = std::expected<T, std::string>;

using Fallo = std::unexpected<std::string>;

inline Fallo fallo(std::string texto) { return Fallo(std::move(texto)); }

using Json = nlohmann::json;
using JsonOrdenado = nlohmann::ordered_json;

}  // namespace lumo

// The argument reader: takes one member of a command's argument object and
// converts it to the type the command's function expects.
//
// Failure texts (shown to the page unchanged):
//   invalid args `<clave>` for command `<comando>`: <message of the reader>
// and for a missing member the message is
//   command <comando> missing required key <clave>
// A member larger than its key takes is refused in Spanish before it is
// converted (see TOPE_TEXTO), so no command ever sees it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::comandos {

// How a JSON value is named in the reader's messages.
std::string describir_valor(const Json& j);

// The largest member a key takes unless its row in the table gives its own
// (`topes`): a text up to 128 KiB (the longest Windows path fits, written in
// UTF-8), any other value up to 1 MiB, measured as compact JSON.
inline constexpr std::size_t TOPE_TEXTO = 128 * 1024;
inline constexpr std::size_t TOPE_VALOR = 1024 * 1024;

// The bytes of `j` about as compact JSON writes it (a text alone counts its
// own bytes; escapes are not counted), counted only until they pass `tope`:
// anything larger answers some number above it.
std::size_t medir_valor(const Json& j, std::size_t tope);

// "El valor de `<clave>` del comando `<comando>` es demasiado grande: el
// máximo es <tope>."
std::string texto_demasiado_grande(std::string_view comando, std::string_view clave, std::size_t tope);

namespace detalle {

template <class T>
struct es_vector : std::false_type {};
template <class T>
struct es_vector<std::vector<T>> : std::true_type {};

template <class T>
constexpr std::string_view nombre_entero() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

inline Fallo tipo_invalido(const Json& j, std::string_view esperado) {
  return fallo("invalid type: " + describir_valor(j) + ", expected " + std::string(esperado));
}

}  // namespace detalle

// Converts one JSON value to T. Bool, text, integers (whole numbers only, in
// range: a negative or fractional number is no u32), floating point, any JSON
// value, lists of those, and records through their own from_json.
template <class T>
Resultado<T> convertir(const Json& j) {
  if constexpr (std::is_same_v<T, Json>) {
    return j;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return detalle::tipo_invalido(j, "a boolean");
    return j.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return detalle::tipo_invalido(j, "a string");
    return j.get<std::string>();
  } else if constexpr (std::is_integral_v<T>) {
    constexpr auto nombre = detalle::nombre_entero<T>();
    // A JSON integer may be stored signed even when it is not negative.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<std::int64_t>() >= 0)) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return fallo("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(nombre));
      return static_cast<T>(v);
    }
    if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        return fallo("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(nombre));
      } else {
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          return fallo("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(nombre));
        return static_cast<T>(v);
      }
    }
    return detalle::tipo_invalido(j, nombre);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return detalle::tipo_invalido(j, std::is_same_v<T, float> ? "f32" : "f64");
    return j.get<T>();
  } else if constexpr (detalle::es_vector<T>::value) {
    if (!j.is_array()) return detalle::tipo_invalido(j, "a sequence");
    T lista;
    lista.reserve(j.size());
    for (const auto& e : j) {
      auto v = convertir<typename T::value_type>(e);
      if (!v) return fallo(std::move(v.error()));
      lista.push_back(std::move(*v));
    }
    return lista;
  } else {
    // Records: their own from_json decides the shape.
    try {
      return j.get<T>();
    } catch (const std::exception& e) {
      std::string m = e.what();
      // nlohmann prefixes "[json.exception.<kind>.<n>] ".
      if (m.starts_with("[json.exception.")) {
        auto fin = m.find("] ");
        if (fin != std::string::npos) m.erase(0, fin + 2);
      }
      return fallo(std::move(m));
    }
  }
}

class Argumentos {
 public:
  Argumentos(std::string comando, Json valores)
      : comando_(std::move(comando)), valores_(std::move(valores)) {}

  const std::string& comando() const { return comando_; }
  const Json& valores() const { return valores_; }

  // A required member. `tope` 0: the default for T (TOPE_TEXTO for a text,
  // else TOPE_VALOR).
  template <class T>
  [[nodiscard]] Resultado<T> leer(std::string_view clave, std::size_t tope = 0) const {
    const Json* m = miembro(clave);
    if (!m) return fallo_clave(clave, "command " + comando_ + " missing required key " + std::string(clave));
    if (auto f = demasiado_grande<T>(clave, *m, tope)) return std::move(*f);
    auto v = convertir<T>(*m);
    if (!v) return fallo_clave(clave, v.error());
    return v;
  }

  // An optional member: missing or JSON null is "none".
  template <class T>
  [[nodiscard]] Resultado<std::optional<T>> opcional(std::string_view clave, std::size_t tope = 0) const {
    const Json* m = miembro(clave);
    if (!m || m->is_null()) return std::optional<T>{};
    if (auto f = demasiado_grande<T>(clave, *m, tope)) return std::move(*f);
    auto v = convertir<T>(*m);
    if (!v) return fallo_clave(clave, v.error());
    return std::optional<T>(std::move(*v));
  }

 private:
  const Json* miembro(std::string_view clave) const {
    if (!valores_.is_object()) return nullptr;
    auto it = valores_.find(clave);
    return it == valores_.end() ? nullptr : &*it;
  }
  template <class T>
  std::optional<Fallo> demasiado_grande(std::string_view clave, const Json& m, std::size_t tope) const {
    if (tope == 0) tope = std::is_same_v<T, std::string> ? TOPE_TEXTO : TOPE_VALOR;
    if (medir_valor(m, tope) <= tope) return std::nullopt;
    return fallo(texto_demasiado_grande(comando_, clave, tope));
  }
  Fallo fallo_clave(std::string_view clave, const std::string& mensaje) const {
    return fallo("invalid args `" + std::string(clave) + "` for command `" + comando_ + "`: " + mensaje);
  }

  std::string comando_;
  Json valores_;
};

}  // namespace lumo::comandos

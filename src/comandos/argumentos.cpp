/*
 * Supplies the argument reader with its wording and its size check. Sizes are found by walking the
 * value, with medir_valor and medir_dentro calling each other for nested lists and records, and
 * the walk stops once the limit is passed, so a huge member is not read to its end.
 */
#include "comandos/argumentos.hpp"

namespace lumo::comandos {

std::string describir_valor(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + j.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + j.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + j.dump() + "`";
    case Json::value_t::string: return "string " + j.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

namespace {
// A value inside a list or a record, its quotes counted when it is a text.
std::size_t medir_dentro(const Json& j, std::size_t tope) {
  return medir_valor(j, tope) + (j.is_string() ? 2 : 0);
}
}  // namespace

std::size_t medir_valor(const Json& j, std::size_t tope) {
  switch (j.type()) {
    case Json::value_t::string: return j.get_ref<const std::string&>().size();
    case Json::value_t::array: {
      // Each element adds its comma, and the last one's stands for the closing bracket: [1,2]
      // counts 1 + 2 + 2 = 5.
      std::size_t n = j.empty() ? 2 : 1;  // the brackets, a comma between each two
      for (const auto& e : j) {
        n += medir_dentro(e, tope) + 1;
        if (n > tope) return n;
      }
      return n;
    }
    case Json::value_t::object: {
      std::size_t n = j.empty() ? 2 : 1;
      for (const auto& [k, v] : j.items()) {
        // For {"a":1} this gives 1 + (1 + 3 + 1 + 1) = 7, its exact length.
        n += k.size() + 3 + medir_dentro(v, tope) + 1;  // "k": value, then a comma or the brace
        if (n > tope) return n;
      }
      return n;
    }
    default: return j.dump().size();
  }
}

std::string texto_demasiado_grande(std::string_view comando, std::string_view clave, std::size_t tope) {
  std::string medida;
  // Only exact multiples get a larger unit: 131072 reads "128 KiB", but 1536 reads "1536 bytes".
  if (tope >= 1024 * 1024 && tope % (1024 * 1024) == 0)
    medida = std::to_string(tope / (1024 * 1024)) + " MiB";
  else if (tope >= 1024 && tope % 1024 == 0)
    medida = std::to_string(tope / 1024) + " KiB";
  else
    medida = std::to_string(tope) + " bytes";
  return "El valor de `" + std::string(clave) + "` del comando `" + std::string(comando) +
         "` es demasiado grande: el máximo es " + medida + ".";
}

}  // namespace lumo::comandos

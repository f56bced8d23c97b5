// The command argument reader, for every key type the command table has: it
// never throws, its failure texts are well-formed UTF-8 and name the key and
// the command, and what it accepts is the value it was given (integers in the
// type's range, whole; texts and booleans as they stand; lists element by
// element; optional members missing or null as none).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comandos/argumentos.hpp"
#include "comun/exigir.hpp"
#include "comun/utf8_independiente.hpp"
#include "config/config.hpp"
#include "config/estado.hpp"

namespace {

using lumo::Json;
using lumo::comandos::Argumentos;

// Each input becomes one argument under the key "k", read back through Argumentos and compared
// with what the JSON value itself says; any difference aborts. The first byte picks the type to
// read and the remaining bytes are the value. entero and flotante compare acceptance and value,
// cualquiera looks only at failure texts and missing keys, and the other types are compared in the
// switch. The reads of "k" pass through revisar_fallo, which ignores successes and holds a failure
// to its exact prefix, leaving the reason after it free.
template <class T>
void revisar_fallo(const lumo::Resultado<T>& r, std::string_view clave) {
  if (r) return;
  LUMO_EXIGIR(lumo::fuzz::utf8_bien_formado(r.error()), "el texto de fallo es UTF-8 bien formado");
  const std::string prefijo = "invalid args `" + std::string(clave) + "` for command `prueba`: ";
  LUMO_EXIGIR(r.error().starts_with(prefijo), "el texto de fallo nombra la clave y el comando");
}

// Whether `j` is a whole number that T holds.
template <class T>
bool entero_en_rango(const Json& j) {
  // Unsigned values are compared as 64 bits without passing through a signed type, so
  // 18446744073709551615 is in range for uint64_t and for no narrower or signed T.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max());
  if (!j.is_number_integer()) return false;
  const auto v = j.get<std::int64_t>();
  // A negative value is out of range for any unsigned T before the minimum is looked at. For
  // int8_t, -128 passes and -129 does not.
  if (v < 0) return std::is_signed_v<T> && v >= std::int64_t(std::numeric_limits<T>::min());
  return std::uint64_t(v) <= std::uint64_t(std::numeric_limits<T>::max());
}

template <class T>
void entero(const Argumentos& a, const Json& j) {
  auto r = a.leer<T>("k");
  revisar_fallo(r, "k");
  // This holds in both directions: as uint8_t, 255 must be read, while 256, -1, 1.0 and "5" must
  // fail. A float is refused even when its value is whole.
  LUMO_EXIGIR(r.has_value() == entero_en_rango<T>(j), "un entero se acepta si y solo si cabe en el tipo");
  if (r) LUMO_EXIGIR(Json(*r) == j, "el entero leído es el dado");
}

template <class T>
void flotante(const Argumentos& a, const Json& j) {
  auto r = a.leer<T>("k");
  revisar_fallo(r, "k");
  // Integers count as numbers here too, but the value comparison below covers only those stored as
  // floats.
  LUMO_EXIGIR(r.has_value() == j.is_number(), "un número se acepta como coma flotante");
  if (r && j.is_number_float()) {
    const double d = j.get<double>();
    // The relative term allows for rounding to float. Near zero it vanishes, and denorm_min takes
    // over: 1e-46 read as a float becomes 0, which is within that margin.
    if (std::fabs(d) <= double(std::numeric_limits<T>::max()))
      LUMO_EXIGIR(std::fabs(double(*r) - d) <= std::fabs(d) * 1e-6 + double(std::numeric_limits<T>::denorm_min()),
                  "el número leído es el dado");
    else
      LUMO_EXIGIR(std::isinf(*r) && std::signbit(*r) == std::signbit(d), "fuera del rango es infinito con su signo");
  }
}

template <class T>
void cualquiera(const Argumentos& a) {
  revisar_fallo(a.leer<T>("k"), "k");
  revisar_fallo(a.opcional<T>("k"), "k");
  auto falta = a.leer<T>("otra");
  LUMO_EXIGIR(!falta && falta.error() == "invalid args `otra` for command `prueba`: command prueba missing required key otra",
              "una clave que falta se nombra");
  auto ninguna = a.opcional<T>("otra");
  // Two layers are tested: the read succeeds, and the optional inside it is empty.
  LUMO_EXIGIR(ninguna && !ninguna->has_value(), "un opcional que falta es ninguno");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  // Without a first byte there is no type to choose, and the length minus one below would wrap.
  if (largo == 0) return 0;
  const std::string_view resto(reinterpret_cast<const char*>(datos) + 1, largo - 1);
  // The page's arguments are JSON; text that is not JSON becomes a JSON text.
  Json j = lumo::json_analizar(resto).value_or(Json(lumo::fuzz::utf8_reparado(resto)));
  // The expected texts above spell out "prueba" and "k", so these names must change together with
  // them.
  const Argumentos a("prueba", Json{{"k", j}});

  // For example, a first byte of 42 leaves 10 and reads a boolean.
  switch (datos[0] % 16) {
    case 0: entero<std::uint8_t>(a, j); break;
    case 1: entero<std::uint16_t>(a, j); break;
    case 2: entero<std::uint32_t>(a, j); break;
    case 3: entero<std::uint64_t>(a, j); break;
    case 4: entero<std::int8_t>(a, j); break;
    case 5: entero<std::int16_t>(a, j); break;
    case 6: entero<std::int32_t>(a, j); break;
    case 7: entero<std::int64_t>(a, j); break;
    case 8: flotante<float>(a, j); break;
    case 9: flotante<double>(a, j); break;
    case 10: {
      auto r = a.leer<bool>("k");
      revisar_fallo(r, "k");
      // The order matters: j.get runs only once r holds a value and j is known to be a boolean.
      // The text case below relies on the same order.
      LUMO_EXIGIR(r.has_value() == j.is_boolean() && (!r || *r == j.get<bool>()), "un booleano como está");
      break;
    }
    case 11: {
      auto r = a.leer<std::string>("k");
      revisar_fallo(r, "k");
      LUMO_EXIGIR(r.has_value() == j.is_string() && (!r || *r == j.get<std::string>()), "un texto como está");
      break;
    }
    case 12: {
      auto r = a.leer<std::vector<std::string>>("k");
      revisar_fallo(r, "k");
      // An empty array stays true, so it must be read as an empty list; one element that is not a
      // text makes the whole read fail.
      bool todos = j.is_array();
      if (todos)
        for (const auto& e : j) todos = todos && e.is_string();
      LUMO_EXIGIR(r.has_value() == todos && (!r || Json(*r) == j), "una lista de textos elemento por elemento");
      break;
    }
    case 13: cualquiera<std::vector<Json>>(a); break;
    case 14: cualquiera<lumo::ConfigApp>(a); break;
    // Only remainder 15 gets here. has_value tests the read, not the optional in it, so a null
    // counts as a success.
    default: {
      auto r = a.opcional<std::uint32_t>("k");
      revisar_fallo(r, "k");
      LUMO_EXIGIR(r.has_value() == (j.is_null() || entero_en_rango<std::uint32_t>(j)), "opcional: null o un u32");
      break;
    }
  }
  return 0;
}

/*
 * Converts and compares JSON values by PowerShell's rules, so that handlers get the result or the
 * failure a script's cast would give. The whole-number casts share one route: a_numero turns the
 * value into a double, then ps_int32, ps_entero or ps_bytes checks its own range before narrowing
 * it. A value that cannot be converted leaves as an Error that names the target type. ps_texto
 * supplies the text both for those messages and for comparisons. No state is kept between calls.
 */
#include "plataforma/linux/simulado/valores.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

// Windows PowerShell's conversion failure, as a Spanish Windows words it.
Error no_convierte(const Json& v, const char* tipo, const char* detalle) {
  return Error("No se puede convertir el valor \"" + ps_texto(v) + "\" al tipo \"" + tipo + "\". Error: \"" +
               detalle + "\"");
}

constexpr const char* FUERA_DE_RANGO_INT32 = "El valor era demasiado grande o demasiado pequeño para Int32.";
constexpr const char* SIN_FORMATO = "La cadena de entrada no tiene el formato correcto.";

// A number as PowerShell reads it for a whole-number cast: the double the
// value stands for (text parsed whole, blanks around allowed).
double a_numero(const Json& v, const char* tipo) {
  if (v.is_null()) return 0;
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (v.is_number_float()) return std::nearbyint(v.get<double>());  // half to even
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    const char* inicio = s.c_str();
    while (*inicio == ' ' || *inicio == '\t') ++inicio;
    char* fin = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE has to be
    // removed first.
    errno = 0;
    long long n = std::strtoll(inicio, &fin, 10);
    while (fin && (*fin == ' ' || *fin == '\t')) ++fin;
    // The whole text must be used up: "12 " passes, while "12.5" stops at the point and is
    // refused. The test on *inicio catches empty or blank text, where strtoll reads nothing and
    // would give 0.
    if (!*inicio || !fin || *fin != '\0') throw no_convierte(v, tipo, SIN_FORMATO);
    if (errno == ERANGE) throw no_convierte(v, tipo, FUERA_DE_RANGO_INT32);
    return static_cast<double>(n);
  }
  throw no_convierte(v, tipo, "Conversión no válida.");
}

}  // namespace

bool ps_verdadero(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  // [0] is false because its one element is, [0, 0] is true, and [[]] is false through the
  // recursion.
  if (v.is_array()) return !v.empty() && (v.size() > 1 || ps_verdadero(v[0]));
  return true;
}

std::string ps_texto(const Json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 400.0 becomes "400" while 2.5 goes through dump. The 1e15 limit keeps the cast well inside
    // long long.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  if (v.is_array()) {
    std::string t;
    for (const Json& x : v) t += (t.empty() ? "" : " ") + ps_texto(x);
    return t;
  }
  return "System.Collections.Hashtable";
}

bool ps_distinto(const Json& a, const Json& b) {
  // The left side picks the rule, so order matters: null against false differs, but false against
  // null does not.
  if (a.is_null()) return !b.is_null();
  if (a.is_boolean()) return a.get<bool>() != ps_verdadero(b);
  if (a.is_number() && b.is_number()) return a.get<double>() != b.get<double>();
  // Mixed kinds end up here as text, so 1 equals "1" and "ABC" equals "abc".
  return plataforma::ascii_minusculas(ps_texto(a)) != plataforma::ascii_minusculas(ps_texto(b));
}

std::int32_t ps_int32(const Json& v) {
  const double d = a_numero(v, "System.Int32");
  // Checked while still a double, because casting one that does not fit an integer is undefined
  // behaviour.
  if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
    throw no_convierte(v, "System.Int32", FUERA_DE_RANGO_INT32);
  return static_cast<std::int32_t>(d);
}

long long ps_entero(const Json& v) {
  const double d = a_numero(v, "System.Int64");
  // The bound lies just under 2^63, about 9.223e18, so the cast below cannot overflow.
  if (d < -9.2e18 || d > 9.2e18) throw no_convierte(v, "System.Int64", "El valor era demasiado grande o demasiado pequeño para Int64.");
  if (v.is_number_integer()) return v.get<long long>();  // exact beyond a double's 53 bits
  return static_cast<long long>(d);
}

Json ps_lista(const Json& v) {
  if (v.is_array()) return v;
  if (v.is_null()) return Json::array();
  return Json::array({v});
}

Json ps_bytes(const Json& v) {
  Json bytes = Json::array();
  // @($null) is one $null, which [byte] makes 0.
  for (Json x : v.is_null() ? Json::array({nullptr}) : ps_lista(v)) {
    while (x.is_array() && x.size() == 1) x = Json(x[0]);  // [byte]@(7) is 7
    // One-element arrays were unwrapped above, so an array found here is empty or has several
    // elements.
    if (x.is_object() || x.is_array()) {
      const char* tipo = x.is_array() ? "System.Object[]" : "System.Management.Automation.PSCustomObject";
      throw Error(std::string("No se puede convertir el valor \"") + tipo + "\" de tipo \"" + tipo +
                  "\" al tipo \"System.Byte\".");
    }
    // Rounding comes before the range test: 255.4 becomes 255 and is taken, 255.5 becomes 256 and
    // is refused.
    const double d = a_numero(x, "System.Byte");
    if (d < 0 || d > 255)
      throw no_convierte(x, "System.Byte", "El valor era demasiado grande o demasiado pequeño para un byte sin signo.");
    bytes.push_back(static_cast<int>(d));
  }
  return bytes;
}

bool igual_sin_mayus(std::string_view a, std::string_view b) {
  return a.size() == b.size() && plataforma::ascii_minusculas(a) == plataforma::ascii_minusculas(b);
}

}  // namespace lumo::sim

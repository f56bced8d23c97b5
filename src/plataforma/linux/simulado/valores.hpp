// PowerShell's value conversions, as the stored scripts rely on them, for
// every handler of the simulated Windows. One place: a handler that needs
// $x's truth, [string]$x, [int]$x or @($x) calls these.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plataforma/json.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::sim {

// Where the real script fails: the handler throws it, and the runner sees
// {"__error": what()}, as from the script's trap.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member `clave` of an object, or null: the tree's reader, by the name
// the handlers use.
inline const Json& miembro(const Json& o, std::string_view clave) { return json_miembro(o, clave); }

// [bool]$v: $null, $false, 0, "" and @() are false; a one-element array is
// its element's truth; objects are true.
bool ps_verdadero(const Json& v);
// [string]$v: whole numbers without a fraction, True/False, arrays joined by
// spaces, $null as "".
std::string ps_texto(const Json& v);
// $a -ne $b for two scalars: $b is converted to $a's kind; strings compare
// without regard to case.
bool ps_distinto(const Json& a, const Json& b);
// [int]$v: rounds half to even, refuses what does not fit or does not parse,
// with PowerShell's message.
std::int32_t ps_int32(const Json& v);
// [long]$v-like whole number for indices and codes: Int32 conversion rules
// with a 64-bit range.
long long ps_entero(const Json& v);
// @($v): a list stays a list, $null is empty, anything else is a list of one.
Json ps_lista(const Json& v);
// [byte[]]@($v) as Windows PowerShell converts it: every element a number
// 0-255 (or text of one); throws PowerShell's conversion error otherwise.
Json ps_bytes(const Json& v);
// -eq on names that Windows compares without regard to (ASCII) case.
bool igual_sin_mayus(std::string_view a, std::string_view b);

}  // namespace lumo::sim

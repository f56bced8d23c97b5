// Internal to the log: folding of line breaks, shared by the message and the
// origin.
#pragma once
#include <string>
#include <string_view>

namespace lumo::detalle {

// Every line break becomes " ⏎ ": LF, CRLF (one break), a lone CR, VT, FF,
// NEL, U+2028 and U+2029, so no viewer can start a new line inside a log
// line; a tab stays; any other C0 control character or DEL becomes its
// control picture (U+2400 block). `texto` is valid UTF-8.
std::string plegar_saltos(std::string_view texto);

}  // namespace lumo::detalle

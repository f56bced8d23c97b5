// Internal to the log: folding of line breaks, shared by the message and the
// origin.
#pragma once
#include <string>
#include <string_view>

namespace lumo::detalle {

// CRLF -> LF, then every LF -> " ⏎ "; a lone CR and a tab stay; any other
// C0 control character or DEL becomes its control picture (U+2400 block).
std::string plegar_saltos(std::string_view texto);

}  // namespace lumo::detalle

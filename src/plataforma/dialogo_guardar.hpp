// The final name of a save dialog. A desktop dialog asks before replacing
// the name the user typed; when the host adds the extension to that name
// afterwards, the completed name is a different file, and its replacement
// must be asked for too. The dialog's caller then writes the name as it is.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::plataforma {

// `ruta` with "." + `extension` added when it does not already end in it
// (letter case aside); unchanged when `extension` is empty.
std::string guardar_con_extension(std::string_view ruta, std::string_view extension);

// After the dialog accepted `elegida` (its own replace prompt covered only
// that name): the final path, or nothing when the completed name exists and
// `confirmar` (asked with that path) says not to replace it, so the dialog
// must ask again. `existe` tells whether a path is taken.
std::optional<std::string> guardar_nombre_final(const std::string& elegida, std::string_view extension,
                                                const std::function<bool(const std::string&)>& existe,
                                                const std::function<bool(const std::string&)>& confirmar);

}  // namespace lumo::plataforma

// Deadlock's settings files (video.txt, machine_convars.vcfg): where they are
// for the signed-in Steam account, and the lookup and the one-line edit of a
// setting that keep the rest of the text as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

inline constexpr std::string_view DEADLOCK_APP = "1422450";

// <steam>/userdata/<account>/1422450/local/cfg, when video.txt in it is a file.
std::optional<std::filesystem::path> deadlock_video_ruta();
std::optional<std::filesystem::path> deadlock_video_ruta_en(const std::filesystem::path& steam, std::uint64_t cuenta);

// The value of the first line with exactly two tokens whose first is the key
// (ASCII case ignored).
std::optional<std::string> deadlock_clave_buscar(std::string_view texto, std::string_view clave);

// The text with that line set to `valor` (key as given, two tabs, quoted
// value, the line's own indentation), removed when there is no value, or a
// new line before the closing braces at the end. Keeps the text's line
// ending and always ends with one.
std::string deadlock_linea_poner(std::string_view texto, std::string_view clave, std::optional<std::string_view> valor);

}  // namespace lumo

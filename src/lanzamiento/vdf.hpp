// KeyValues text helpers shared by Steam's localconfig.vdf and Deadlock's
// settings files, and where the signed-in account's Steam folders are.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

inline constexpr std::uint64_t STEAM_ID64_BASE = 76561197960265728ULL;

// The quoted tokens of one line, raw (escapes left in), as views into it:
// text outside quotes is skipped; a backslash inside a token skips the next
// byte; an unclosed quote runs to the end of the line.
std::vector<std::string_view> lanzamiento_tokens(std::string_view linea);

// Without white space at either end: ASCII blanks and the other Unicode
// white-space characters (U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000).
std::string_view vdf_recortar(std::string_view texto);
// The leading white space of a line (same set).
std::string_view vdf_sangria(std::string_view linea);
// Pieces between runs of that white space (no empty pieces).
std::vector<std::string_view> vdf_piezas(std::string_view texto);

// Lines cut at LF, a CR before the LF dropped with it, no empty last line
// after a final LF, none at all for an empty text.
std::vector<std::string_view> vdf_lineas(std::string_view texto);
// "\r\n" when the text holds CR LF anywhere, else "\n".
std::string_view vdf_fin_de_linea(std::string_view texto);

// The account number of a SteamID64 text: an unsigned decimal (one optional
// leading '+', digits only, within 64 bits) not below the base, minus it.
std::optional<std::uint64_t> steam_numero_cuenta(std::string_view steam_id64);

// The signed-in account's number (steam_cuenta) and Steam's folder
// (SteamPath under HKCU\Software\Valve\Steam, used unchanged).
std::optional<std::uint64_t> steam_cuenta_numero();
std::optional<std::filesystem::path> steam_carpeta();

// <steam>/userdata/<account>: the account's folder. The number is written in
// decimal, so the path never leaves the userdata folder.
std::filesystem::path steam_carpeta_usuario(const std::filesystem::path& steam, std::uint64_t cuenta);

}  // namespace lumo

/*
 * Locates the game's settings folder for the current Steam account and edits single settings in
 * its text files. Lookup and edit recognise a setting by the same rule, so a value found by one is
 * the line the other replaces. The edit works on a copy of the lines and returns a new text;
 * nothing here writes to disk.
 */
#include "deadlock/video.hpp"

#include <vector>

#include "lanzamiento/vdf.hpp"
#include "plataforma/texto.hpp"

namespace lumo {

std::optional<std::filesystem::path> deadlock_video_ruta_en(const std::filesystem::path& steam, std::uint64_t cuenta) {
  auto carpeta = steam_carpeta_usuario(steam, cuenta) / DEADLOCK_APP / "local" / "cfg";
  std::error_code ec;
  // The folder alone is not enough: without a regular video.txt there is nothing to edit. The
  // error code keeps a failed check from throwing, and it counts as not found.
  if (!std::filesystem::is_regular_file(carpeta / "video.txt", ec)) return std::nullopt;
  return carpeta;
}

std::optional<std::filesystem::path> deadlock_video_ruta() {
  auto cuenta = steam_cuenta_numero();
  if (!cuenta) return std::nullopt;
  auto steam = steam_carpeta();
  if (!steam) return std::nullopt;
  return deadlock_video_ruta_en(*steam, *cuenta);
}

namespace {

// A setting line of the key: exactly two tokens, the first equal to the key.
bool es_linea_de(std::string_view linea, std::string_view clave) {
  const auto tokens = lanzamiento_tokens(vdf_recortar(linea));
  return tokens.size() == 2 && plataforma::ascii_iguales(tokens[0], clave);
}

std::string linea_de(std::string_view sangria, std::string_view clave, std::string_view valor) {
  std::string r(sangria);
  r += '"';
  r += clave;
  r += "\"\t\t\"";
  r += valor;
  r += '"';
  return r;
}

}  // namespace

std::optional<std::string> deadlock_clave_buscar(std::string_view texto, std::string_view clave) {
  for (auto linea : vdf_lineas(texto)) {
    const auto tokens = lanzamiento_tokens(vdf_recortar(linea));
    if (tokens.size() == 2 && plataforma::ascii_iguales(tokens[0], clave)) return std::string(tokens[1]);
  }
  return std::nullopt;
}

std::string deadlock_linea_poner(std::string_view texto, std::string_view clave, std::optional<std::string_view> valor) {
  const std::string_view fin = vdf_fin_de_linea(texto);
  std::vector<std::string> lineas;
  for (auto l : vdf_lineas(texto)) lineas.emplace_back(l);

  std::optional<std::size_t> hallada;
  // Stops at the first match, as the lookup does; a later line with the same key stays as it is.
  for (std::size_t i = 0; i < lineas.size() && !hallada; ++i)
    if (es_linea_de(lineas[i], clave)) hallada = i;

  if (hallada && valor) {
    // The indentation is a view into the line being replaced; linea_de builds a separate string
    // before the assignment overwrites it.
    lineas[*hallada] = linea_de(vdf_sangria(lineas[*hallada]), clave, *valor);
  } else if (hallada) {
    lineas.erase(lineas.begin() + static_cast<std::ptrdiff_t>(*hallada));
  } else if (valor) {
    // Before the run of closing braces that ends the file (inside the
    // innermost block that closes there); at the end without any brace.
    std::size_t donde = lineas.size();
    for (std::size_t i = lineas.size(); i-- > 0;) {
      if (vdf_recortar(lineas[i]) == "}") {
        donde = i;
        break;
      }
    }
    if (donde < lineas.size())
      while (donde > 0 && vdf_recortar(lineas[donde - 1]) == "}") --donde;
    std::string_view sangria = donde > 0 ? vdf_sangria(lineas[donde - 1]) : std::string_view{};
    // Built before the insert, which may move the strings that sangria points into. A neighbour
    // without indentation gives one tab.
    const std::string nueva = linea_de(sangria.empty() ? std::string_view("\t") : sangria, clave, *valor);
    lineas.insert(lineas.begin() + static_cast<std::ptrdiff_t>(donde), nueva);
  }

  // Joined with the text's own line ending, and one more after the last line.
  std::string r;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (i > 0) r += fin;
    r += lineas[i];
  }
  r += fin;
  return r;
}

}  // namespace lumo

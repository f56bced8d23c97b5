/*
 * Cuts text into tokens, pieces and lines, and derives a Steam account number and folders from an
 * identifier and a registry value. The cutting and trimming functions return views into the text
 * they were given, so that text must outlive the results. Trimming, indentation and splitting
 * share one UTF-8 test for white space, which measures a character forwards; the backward test is
 * built on it. The Steam functions answer nullopt when a value is absent or unusable.
 */
#include "lanzamiento/vdf.hpp"

#include <charconv>

#include "plataforma/rutas.hpp"
#include "sistema/sistema.hpp"

namespace lumo {

std::vector<std::string_view> lanzamiento_tokens(std::string_view linea) {
  std::vector<std::string_view> r;
  std::size_t i = 0;
  while (i < linea.size()) {
    if (linea[i] != '"') {
      ++i;
      continue;
    }
    const std::size_t inicio = ++i;
    while (i < linea.size() && linea[i] != '"') i += linea[i] == '\\' ? 2 : 1;
    // A final backslash steps two bytes and leaves i one past the size, hence >= here. A quote as
    // the last byte gives inicio == size, which substr accepts and turns into an empty token.
    if (i >= linea.size()) {
      // Unclosed (or a final backslash): the token runs to the end.
      r.push_back(linea.substr(inicio));
      break;
    }
    r.push_back(linea.substr(inicio, i - inicio));
    ++i;
  }
  return r;
}

namespace {

bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length in bytes of the white-space character that starts at `i`, or 0.
std::size_t blanco_al_frente(std::string_view t, std::size_t i) {
  // char may be signed; without the cast, bytes from 0x80 up could be negative and pass for ASCII.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
  const std::size_t quedan = t.size() - i;
  if (quedan >= 1 && b(0) < 0x80) return es_blanco(b(0)) ? 1 : 0;
  if (quedan >= 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    // For example, C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, a no-break space, so the answer is 2.
    const char32_t c = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return es_blanco(c) ? 2 : 0;
  }
  if (quedan >= 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const char32_t c = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return es_blanco(c) ? 3 : 0;
  }
  return 0;
}

// Length of the white-space character that ends right before `fin`, or 0.
std::size_t blanco_detras(std::string_view t, std::size_t fin) {
  // The length must match exactly: in " x" the space two bytes back measures 1, not 2, so the x is
  // kept.
  for (std::size_t largo = 1; largo <= 3 && largo <= fin; ++largo)
    if (blanco_al_frente(t, fin - largo) == largo) return largo;
  return 0;
}

}  // namespace

std::string_view vdf_sangria(std::string_view linea) {
  std::size_t i = 0;
  while (i < linea.size()) {
    const std::size_t n = blanco_al_frente(linea, i);
    if (n == 0) break;
    i += n;
  }
  return linea.substr(0, i);
}

std::string_view vdf_recortar(std::string_view texto) {
  texto.remove_prefix(vdf_sangria(texto).size());
  while (!texto.empty()) {
    const std::size_t n = blanco_detras(texto, texto.size());
    if (n == 0) break;
    texto.remove_suffix(n);
  }
  return texto;
}

std::vector<std::string_view> vdf_piezas(std::string_view texto) {
  std::vector<std::string_view> r;
  std::size_t i = 0, inicio = 0;
  while (i < texto.size()) {
    if (const std::size_t n = blanco_al_frente(texto, i); n > 0) {
      // A second blank in a row finds i == inicio and adds no piece; "a  b" gives "a" and "b".
      if (i > inicio) r.push_back(texto.substr(inicio, i - inicio));
      i += n;
      inicio = i;
    } else {
      ++i;
    }
  }
  if (inicio < texto.size()) r.push_back(texto.substr(inicio));
  return r;
}

std::vector<std::string_view> vdf_lineas(std::string_view texto) {
  std::vector<std::string_view> r;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const std::size_t lf = texto.find('\n', inicio);
    if (lf == std::string_view::npos) {
      r.push_back(texto.substr(inicio));
      break;
    }
    std::size_t fin = lf;
    // The guard keeps an empty line from looking at a byte before its own start. In "a\r\nb", lf
    // is 2, fin drops to 1, and the next line starts at 3.
    if (fin > inicio && texto[fin - 1] == '\r') --fin;
    r.push_back(texto.substr(inicio, fin - inicio));
    inicio = lf + 1;
  }
  return r;
}

std::string_view vdf_fin_de_linea(std::string_view texto) {
  return texto.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

std::optional<std::uint64_t> steam_numero_cuenta(std::string_view id) {
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty()) return std::nullopt;
  for (char c : id)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
  // Digits beyond 64 bits fail through ec. The base check keeps the subtraction from wrapping:
  // 76561197960265729 gives 1, the base itself gives 0.
  if (ec != std::errc{} || p != id.data() + id.size() || v < STEAM_ID64_BASE) return std::nullopt;
  return v - STEAM_ID64_BASE;
}

std::optional<std::uint64_t> steam_cuenta_numero() {
  auto id = steam_cuenta();
  if (!id) return std::nullopt;
  return steam_numero_cuenta(*id);
}

std::optional<std::filesystem::path> steam_carpeta() {
  auto ruta = reg_leer_texto("Software\\Valve\\Steam", "SteamPath", true);
  if (!ruta || ruta->empty()) return std::nullopt;
  // A relative value would put the folders wherever the program happens to run.
  auto carpeta = plataforma::texto_a_ruta(*ruta);
  if (!carpeta.is_absolute()) return std::nullopt;
  return carpeta;
}

std::filesystem::path steam_carpeta_usuario(const std::filesystem::path& steam, std::uint64_t cuenta) {
  return steam / "userdata" / std::to_string(cuenta);
}

}  // namespace lumo

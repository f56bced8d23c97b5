/*
 * Text handling shared by the window bridges. Page messages are repaired and then parsed without
 * exceptions, URIs are matched against an origin before their path is cut out, and targets to open
 * are sorted into web addresses or local paths. An empty optional from destino_web means "not a
 * web address", so a caller can go on to destino_local. The instance line is written and read back
 * by a matching pair of functions.
 */
#include "plataforma/puente.hpp"

#include "plataforma/texto.hpp"

namespace lumo::plataforma::puente {
namespace {

// The value of the four hex digits after "\u" at `i`, or -1.
long escape_u(std::string_view t, std::size_t i) {
  // The length test comes first, so callers may pass an `i` at or past the end of the text.
  if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const char c = t[k];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// "\uD83D\uDE00" stays; a high surrogate without its low half, or a low
// one alone, becomes "\ufffd". Backslashes appear only inside strings in
// JSON, and each escape is stepped over whole, so "\\ud800" (an escaped
// backslash, then text) is left alone.
std::string sin_sustitutos_sueltos(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '\\' || i + 1 >= t.size()) {
      r += t[i++];
      continue;
    }
    const long v = escape_u(t, i);
    if (v < 0) {
      r.append(t.substr(i, 2));  // any other escape, whole
      i += 2;
      continue;
    }
    if (v >= 0xD800 && v <= 0xDBFF) {
      // A missing low half gives -1, which fails the range test like any other value outside it.
      const long baja = escape_u(t, i + 6);
      if (baja >= 0xDC00 && baja <= 0xDFFF) {
        r.append(t.substr(i, 12));
        i += 12;
        continue;
      }
      r += "\\ufffd";
    } else if (v >= 0xDC00 && v <= 0xDFFF) {
      r += "\\ufffd";
    } else {
      r.append(t.substr(i, 6));
    }
    i += 6;
  }
  return r;
}

}  // namespace

std::string json_compacto(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json mensaje_analizar(std::string_view texto) { return Json::parse(sin_sustitutos_sueltos(texto), nullptr, false); }

bool uri_de_origen(std::string_view uri, std::string_view origen) {
  // Only `uri` is lowered, so `origen` must already be in lower case to match.
  if (uri.size() < origen.size() || ascii_minusculas(uri.substr(0, origen.size())) != origen) return false;
  return uri.size() == origen.size() || uri[origen.size()] == '/' || uri[origen.size()] == '?' ||
         uri[origen.size()] == '#';
}

std::optional<std::string> ruta_de_uri(std::string_view uri, std::string_view origen) {
  if (!uri_de_origen(uri, origen)) return std::nullopt;
  std::string_view resto = uri.substr(origen.size());
  const auto corte = resto.find_first_of("?#");
  if (corte != std::string_view::npos) resto = resto.substr(0, corte);
  // "<origen>?a=1" leaves nothing before the cut and answers "/".
  if (resto.empty()) return std::string("/");
  return std::string(resto);
}

std::optional<Resultado<ClaseDestino>> destino_web(std::string_view destino) {
  const std::string d = ascii_minusculas(destino);
  const bool web = (d.starts_with("http://") && d.size() > 7) || (d.starts_with("https://") && d.size() > 8);
  if (!web) return std::nullopt;
  // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below the blank.
  for (const unsigned char c : destino)
    if (c <= ' ' || c == 0x7f) return Resultado<ClaseDestino>(fallo("La dirección no es válida."));
  return Resultado<ClaseDestino>(ClaseDestino::web);
}

Resultado<ClaseDestino> destino_local(const std::filesystem::path& ruta, std::string_view destino, bool con_archivos) {
  if (!ruta.is_absolute()) return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
  // With an error code these queries do not throw; a path that cannot be examined falls through to
  // the failures below.
  std::error_code ec;
  if (std::filesystem::is_directory(ruta, ec)) return ClaseDestino::carpeta;
  if (con_archivos && std::filesystem::is_regular_file(ruta, ec)) return ClaseDestino::archivo;
  // What exists but is not accepted, such as a file without `con_archivos`, gets the general
  // message instead.
  if (!std::filesystem::exists(ruta, ec)) return fallo("No existe " + std::string(destino) + ".");
  return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
}

std::string instancia_mensaje(const std::vector<std::string>& argumentos, const std::string& directorio) {
  Json j = {{"argumentos", argumentos}, {"directorio", directorio}};
  // The dump escapes line breaks inside texts, so the final "\n" is the only one and marks the
  // end.
  return json_compacto(j) + "\n";
}

Resultado<std::pair<std::vector<std::string>, std::string>> instancia_leer_mensaje(const std::string& linea) {
  Json j = Json::parse(linea, nullptr, false);
  if (!j.is_object() || !j.contains("argumentos") || !j["argumentos"].is_array() || !j.contains("directorio") ||
      !j["directorio"].is_string())
    return fallo("Mensaje de instancia inválido.");
  std::vector<std::string> args;
  for (const auto& a : j["argumentos"]) {
    // One argument that is not a text rejects the whole message; none is dropped silently.
    if (!a.is_string()) return fallo("Mensaje de instancia inválido.");
    args.push_back(a.get<std::string>());
  }
  return std::pair{std::move(args), j["directorio"].get<std::string>()};
}

}  // namespace lumo::plataforma::puente

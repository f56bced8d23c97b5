#include "plataforma/linux/host/puente.hpp"
#include "plataforma/texto.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lumo::plataforma::linux_host {

namespace {

std::string json(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The value of the four hex digits after "\u" at `i`, or -1.
long escape_u(std::string_view t, std::size_t i) {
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

std::string js_inicio(std::string_view etiqueta, std::string_view version, std::string_view dir_datos) {
  const Json datos = {{"ventana", etiqueta}, {"version", version}, {"dirDatos", dir_datos}};
  return "window.__LUMO__ = Object.freeze(" + json(datos) + ");";
}

std::string js_responder(const Json& id, bool ok, const Json& valor) {
  return "window.__lumoPuente && window.__lumoPuente.responder(" + json(id) + ", " + (ok ? "true" : "false") +
         ", " + json(valor) + ");";
}

std::string js_evento(std::string_view nombre, const Json& payload) {
  return "window.__lumoPuente && window.__lumoPuente.evento(" + json(std::string(nombre)) + ", " + json(payload) +
         ");";
}

Json mensaje_analizar(std::string_view texto) {
  return Json::parse(sin_sustitutos_sueltos(texto), nullptr, false);
}

bool uri_propia(std::string_view uri) {
  const std::string base = std::string(ORIGEN);
  if (uri.size() < base.size() || plataforma::ascii_minusculas(uri.substr(0, base.size())) != base) return false;
  // "lumo://app" exactly, or followed by the path, query or fragment: not
  // "lumo://app.otro" nor "lumo://app:80".
  return uri.size() == base.size() || uri[base.size()] == '/' || uri[base.size()] == '?' ||
         uri[base.size()] == '#';
}

std::optional<std::string> ruta_de_uri(std::string_view uri) {
  if (!uri_propia(uri)) return std::nullopt;
  std::string_view resto = uri.substr(ORIGEN.size());
  auto corte = resto.find_first_of("?#");
  if (corte != std::string_view::npos) resto = resto.substr(0, corte);
  if (resto.empty()) return std::string("/");
  return std::string(resto);
}

Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos) {
  const std::string d = plataforma::ascii_minusculas(destino);
  const bool web = (d.starts_with("http://") && d.size() > 7) || (d.starts_with("https://") && d.size() > 8);
  if (web) {
    // No spaces or control characters: the address goes whole to the desktop.
    for (unsigned char c : destino)
      if (c <= ' ' || c == 0x7f) return fallo("La dirección no es válida.");
    return ClaseDestino::web;
  }
  std::filesystem::path p{std::string(destino)};
  if (!p.is_absolute()) return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return ClaseDestino::carpeta;
  if (con_archivos && std::filesystem::is_regular_file(p, ec)) return ClaseDestino::archivo;
  if (!std::filesystem::exists(p, ec)) return fallo("No existe " + std::string(destino) + ".");
  return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
}

}  // namespace lumo::plataforma::linux_host

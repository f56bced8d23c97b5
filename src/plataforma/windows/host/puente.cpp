#include "plataforma/windows/host/puente.hpp"

#include <filesystem>

#include "plataforma/texto.hpp"

namespace lumo::plataforma::windows_host {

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

// A high surrogate without its low half, or a low one alone, becomes
// "\ufffd"; each escape is stepped over whole, so "\\ud800" stays text.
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
      r.append(t.substr(i, 2));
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
  return "(() => {\n"
         "  if (window.top !== window) return;\n"
         "  window.__LUMO__ = Object.freeze(" + json(datos) + ");\n"
         "  const wv = window.chrome && window.chrome.webview;\n"
         "  if (!wv) return;\n"
         "  wv.addEventListener('message', (e) => {\n"
         "    const m = e.data, p = window.__lumoPuente;\n"
         "    if (!p || !m || typeof m !== 'object') return;\n"
         "    if (m.tipo === 'respuesta') p.responder(m.id, m.ok, m.valor);\n"
         "    else if (m.tipo === 'evento') p.evento(m.nombre, m.payload);\n"
         "  });\n"
         "})();";
}

std::string mensaje_respuesta(const Json& id, bool ok, const Json& valor) {
  return json(Json{{"tipo", "respuesta"}, {"id", id}, {"ok", ok}, {"valor", valor}});
}

std::string mensaje_evento(std::string_view nombre, const Json& payload) {
  return json(Json{{"tipo", "evento"}, {"nombre", nombre}, {"payload", payload}});
}

Json mensaje_analizar(std::string_view texto) { return Json::parse(sin_sustitutos_sueltos(texto), nullptr, false); }

bool uri_propia(std::string_view uri) {
  const std::string base(ORIGEN);
  if (uri.size() < base.size() || ascii_minusculas(uri.substr(0, base.size())) != base) return false;
  // The origin exactly, or followed by the path, query or fragment: not
  // "https://lumo.invalid.otro" nor "https://lumo.invalid:8443" nor userinfo tricks.
  return uri.size() == base.size() || uri[base.size()] == '/' || uri[base.size()] == '?' || uri[base.size()] == '#';
}

std::optional<std::string> ruta_de_uri(std::string_view uri) {
  if (!uri_propia(uri)) return std::nullopt;
  std::string_view resto = uri.substr(ORIGEN.size());
  auto corte = resto.find_first_of("?#");
  if (corte != std::string_view::npos) resto = resto.substr(0, corte);
  if (resto.empty()) return std::string("/");
  return std::string(resto);
}

std::string cabeceras_respuesta(std::string_view tipo) {
  std::string t;
  for (char c : tipo)
    if (c != '\r' && c != '\n') t += c;  // one header line, whatever the table holds
  return "Content-Type: " + t + "\r\nContent-Security-Policy: " + std::string(POLITICA) +
         "\r\nX-Content-Type-Options: nosniff";
}

Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos) {
  const std::string d = ascii_minusculas(destino);
  const bool web = (d.starts_with("http://") && d.size() > 7) || (d.starts_with("https://") && d.size() > 8);
  if (web) {
    for (unsigned char c : destino)
      if (c <= ' ' || c == 0x7f) return fallo("La dirección no es válida.");
    return ClaseDestino::web;
  }
  if (destino.starts_with("\\\\") || destino.starts_with("//") || destino.starts_with("\\/") ||
      destino.starts_with("/\\"))
    return fallo("No se abren carpetas de red desde la app.");
  for (unsigned char c : destino)
    if (c < ' ') return fallo("La ruta no es válida.");
  std::filesystem::path p = std::filesystem::path(std::u8string(destino.begin(), destino.end()));
  if (!p.is_absolute()) return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return ClaseDestino::carpeta;
  if (con_archivos && std::filesystem::is_regular_file(p, ec)) return ClaseDestino::archivo;
  if (!std::filesystem::exists(p, ec)) return fallo("No existe " + std::string(destino) + ".");
  return fallo("Solo se pueden abrir carpetas o direcciones web (http o https).");
}

bool nueva_ventana_permitida(std::string_view uri) {
  const std::string d = ascii_minusculas(uri);
  if (!d.starts_with("https://") || d.size() <= 8) return false;
  for (unsigned char c : uri)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

bool archivo_ejecutable(std::string_view ruta) {
  static constexpr std::string_view EXTENSIONES[] = {
      ".exe", ".com", ".bat", ".cmd", ".ps1", ".vbs", ".vbe", ".js",  ".jse", ".wsf", ".wsh", ".msi",
      ".msp", ".lnk", ".scr", ".pif", ".hta", ".cpl", ".reg", ".url", ".appref-ms", ".application", ".jar"};
  std::string d = ascii_minusculas(ruta);
  while (!d.empty() && (d.back() == '.' || d.back() == ' ')) d.pop_back();  // Windows drops them
  for (auto e : EXTENSIONES)
    if (d.ends_with(e)) return true;
  return false;
}

}  // namespace lumo::plataforma::windows_host

/*
 * Builds the texts that pass between the host and its pages, and judges the addresses and paths
 * that pages hand over. The outgoing side turns values into compact JSON, either as a message or
 * inside the start script, whose listener passes "respuesta" and "evento" messages on to the
 * page's bridge. The incoming side leans on the shared puente functions, with ORIGEN filled in,
 * and adds the Windows rules: network paths, control characters and file types that run when
 * opened.
 */
#include "plataforma/windows/host/puente.hpp"

#include <filesystem>

#include "plataforma/texto.hpp"

namespace lumo::plataforma::windows_host {

namespace {

std::string json(const Json& j) { return puente::json_compacto(j); }

}  // namespace

std::string js_inicio(std::string_view etiqueta, std::string_view version, std::string_view dir_datos) {
  const Json datos = {{"ventana", etiqueta}, {"version", version}, {"dirDatos", dir_datos}};
  // The bridge is looked up for each message, not once, so a page may define it after this script
  // has run; a message that comes earlier is dropped. Frames return at the first line and get no
  // __LUMO__.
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

Json mensaje_analizar(std::string_view texto) { return puente::mensaje_analizar(texto); }

bool uri_propia(std::string_view uri) { return puente::uri_de_origen(uri, ORIGEN); }

std::optional<std::string> ruta_de_uri(std::string_view uri) { return puente::ruta_de_uri(uri, ORIGEN); }

std::string cabeceras_respuesta(std::string_view tipo) {
  std::string t;
  // Without its line breaks, "text/html\r\nX: 1" becomes "text/htmlX: 1" and cannot start a second
  // header.
  for (char c : tipo)
    if (c != '\r' && c != '\n') t += c;  // one header line, whatever the table holds
  return "Content-Type: " + t + "\r\nContent-Security-Policy: " + std::string(POLITICA) +
         "\r\nX-Content-Type-Options: nosniff";
}

Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos) {
  if (auto web = puente::destino_web(destino)) return *web;
  // Windows takes both slashes as separators, so the four pairs all lead to a network path. This
  // comes before destino_local, so such a path never gets that far.
  if (destino.starts_with("\\\\") || destino.starts_with("//") || destino.starts_with("\\/") ||
      destino.starts_with("/\\"))
    return fallo("No se abren carpetas de red desde la app.");
  // Unsigned matters: in "ó" the UTF-8 byte 0xC3 would be -61 as a signed char and count as a
  // control character.
  for (unsigned char c : destino)
    if (c < ' ') return fallo("La ruta no es válida.");
  return puente::destino_local(std::filesystem::path(std::u8string(destino.begin(), destino.end())), destino,
                               con_archivos);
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
  // "Setup.EXE. " is compared as "setup.exe". The whole ending must match, so "datos.json" is not
  // caught by ".js".
  std::string d = ascii_minusculas(ruta);
  while (!d.empty() && (d.back() == '.' || d.back() == ' ')) d.pop_back();  // Windows drops them
  for (auto e : EXTENSIONES)
    if (d.ends_with(e)) return true;
  return false;
}

}  // namespace lumo::plataforma::windows_host

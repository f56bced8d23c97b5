/*
 * Builds the scripts the host evaluates in a page and sorts what the page sends or asks to open.
 * Parsing and URI rules are delegated to the shared puente functions, with this host's origin
 * filled in.
 */
#include "plataforma/linux/host/puente.hpp"

#include <filesystem>

namespace lumo::plataforma::linux_host {

namespace {

std::string json(const Json& j) { return puente::json_compacto(j); }

}  // namespace

std::string js_inicio(std::string_view etiqueta, std::string_view version, std::string_view dir_datos) {
  const Json datos = {{"ventana", etiqueta}, {"version", version}, {"dirDatos", dir_datos}};
  return "window.__LUMO__ = Object.freeze(" + json(datos) + ");";
}

std::string js_responder(const Json& id, bool ok, const Json& valor) {
  // The && guard makes the script do nothing on a page where the bridge object is not defined. The
  // event script uses it too.
  return "window.__lumoPuente && window.__lumoPuente.responder(" + json(id) + ", " + (ok ? "true" : "false") +
         ", " + json(valor) + ");";
}

std::string js_evento(std::string_view nombre, const Json& payload) {
  return "window.__lumoPuente && window.__lumoPuente.evento(" + json(std::string(nombre)) + ", " + json(payload) +
         ");";
}

Json mensaje_analizar(std::string_view texto) { return puente::mensaje_analizar(texto); }

bool uri_propia(std::string_view uri) { return puente::uri_de_origen(uri, ORIGEN); }

std::optional<std::string> ruta_de_uri(std::string_view uri) { return puente::ruta_de_uri(uri, ORIGEN); }

Resultado<ClaseDestino> destino_clasificar(std::string_view destino, bool con_archivos) {
  // The web check goes first; only text it does not accept is tried as a local path.
  if (auto web = puente::destino_web(destino)) return *web;
  return puente::destino_local(std::filesystem::path{std::string(destino)}, destino, con_archivos);
}

}  // namespace lumo::plataforma::linux_host

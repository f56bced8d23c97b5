/*
 * Dispatches a message posted by a page according to its `tipo`: a command call, an event, a
 * window action, a target to open, or the end or restart of the program. Messages of no known type
 * are dropped without an answer. Command calls go to `al_invocar` with a responder that carries
 * the window label and the call's id, so the answer can come after the dispatch has returned.
 */
#include "plataforma/puente_mensajes.hpp"

#include "plataforma/hilos.hpp"
#include "plataforma/puente.hpp"

namespace lumo::plataforma::puente {
namespace {

void invocar(Host& host, PaginaHost& pagina, const std::function<bool(Host&, Peticion)>& al_invocar,
             const std::string& etiqueta, const Json& m) {
  // Without a numeric id no answer could be matched to the call, so the command is not run at all.
  if (!m.contains("id") || !m["id"].is_number()) return;
  const Json id = m["id"];
  // Label and id are copied because the answer may come later; `host` and `pagina` are held by
  // reference and must outlive it. The page is touched only through the host's main thread.
  auto responder = [&host, &pagina, etiqueta, id](Resultado<Json> r) {
    const bool ok = r.has_value();
    Json valor = ok ? std::move(*r) : Json(r.error());
    host.en_hilo_principal([&pagina, etiqueta, id, ok, valor = std::move(valor)] {
      pagina.responder(etiqueta, id, ok, valor);
    });
  };
  const std::string comando = m.contains("comando") && m["comando"].is_string() ? m["comando"].get<std::string>() : "";
  Json args = m.contains("args") ? m["args"] : Json::object();
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    responder(fallo("Los argumentos del comando " + comando + " tienen que ser un objeto."));
    return;
  }
  // The request gets a copy of the responder; the local one remains for the failures below.
  Peticion p{etiqueta, comando, std::move(args), responder};
  bool atendido = false;
  if (al_invocar) {
    bool sano = proteger([&] { atendido = al_invocar(host, std::move(p)); });
    if (!sano) {
      responder(fallo("El comando " + comando + " falló de forma inesperada."));
      return;
    }
  }
  // Also reached when there is no handler. A handler that answers false must leave the reply to
  // this line.
  if (!atendido) responder(fallo("command " + comando + " not found"));
}

}  // namespace

void atender_mensaje(Host& host, PaginaHost& pagina, const std::function<bool(Host&, Peticion)>& al_invocar,
                     const std::string& etiqueta, std::string_view crudo) {
  Json m = mensaje_analizar(crudo);
  if (!m.is_object() || !m.contains("tipo") || !m["tipo"].is_string()) return;
  const std::string tipo = m["tipo"].get<std::string>();
  // A field that is absent or not a text reads as "", which for `ventana` means all windows.
  auto texto = [&](const char* clave) -> std::string {
    return m.contains(clave) && m[clave].is_string() ? m[clave].get<std::string>() : std::string();
  };
  if (tipo == "invocar") {
    invocar(host, pagina, al_invocar, etiqueta, m);
  } else if (tipo == "emitir") {
    const std::string destino = texto("ventana"), evento = texto("evento");
    if (evento.empty()) return;
    const Json payload = m.contains("payload") ? m["payload"] : Json(nullptr);
    if (destino.empty())
      host.emitir_todas(evento, payload);
    else
      host.emitir(destino, evento, payload);
  } else if (tipo == "ventana") {
    pagina.accion_ventana(etiqueta, texto("accion"));
  } else if (tipo == "abrir") {
    // The page waits for the outcome: a folder that is not there, or no
    // program to open it, is shown to the user.
    auto r = pagina.abrir_de_pagina(texto("destino"));
    // Without an id there is no call to answer, so only a failure is shown.
    if (m.contains("id") && m["id"].is_number())
      pagina.responder(etiqueta, m["id"], r.has_value(), r ? Json(nullptr) : Json(r.error()));
    else if (!r)
      pagina.avisar_fallo(r.error());
  } else if (tipo == "salir") {
    pagina.terminar_de_pagina(false);
  } else if (tipo == "reiniciar") {
    pagina.terminar_de_pagina(true);
  }
}

}  // namespace lumo::plataforma::puente

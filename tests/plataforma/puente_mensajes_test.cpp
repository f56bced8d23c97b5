// What a page posts, read and carried out the same way by both window hosts:
// over a recording host and a recording page side, no window involved.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "comun/host_grabador.hpp"
#include "plataforma/puente_mensajes.hpp"

namespace lumo::plataforma {
namespace {

// The host's part, recorded in the host's list (so the order of host and page
// calls shows); abrir_de_pagina fails with `fallo_abrir` when it is set.
class PaginaGrabadora final : public puente::PaginaHost {
 public:
  explicit PaginaGrabadora(prueba::HostGrabador& host) : host_(host) {}
  // Empty means the open succeeds; any other text becomes the error that abrir_de_pagina hands
  // back to the bridge.
  std::string fallo_abrir;

  // The id and the value are noted as JSON, so their types show in the list: a number reads 7 and
  // an error text comes out with its quotes, as in: error "no hubo caso".
  void responder(const std::string& etiqueta, const Json& id, bool ok, const Json& valor) override {
    host_.anotar("responder " + etiqueta + " " + id.dump() + " " + (ok ? "ok " : "error ") + valor.dump());
  }
  void accion_ventana(const std::string& etiqueta, const std::string& accion) override {
    host_.anotar("accion " + etiqueta + " " + accion);
  }
  // Notes the call before deciding whether it fails, so a failed open still stands in the list
  // ahead of the answer or notice that follows from it.
  Resultado<void> abrir_de_pagina(const std::string& destino) override {
    host_.anotar("abrir " + destino);
    if (!fallo_abrir.empty()) return fallo(fallo_abrir);
    return {};
  }
  void avisar_fallo(const std::string& texto) override { host_.anotar("aviso " + texto); }
  void terminar_de_pagina(bool reiniciar) override { host_.anotar(reiniciar ? "terminar reiniciando" : "terminar"); }

 private:
  // Not owned: the host must outlive the page, so the tests declare the host first.
  prueba::HostGrabador& host_;
};

using Invocar = std::function<bool(Host&, Peticion)>;
using Llamadas = std::vector<std::string>;

// The calls one message from the window "main" makes.
Llamadas atender(const std::string& mensaje, const Invocar& al_invocar = {}, const std::string& fallo_abrir = "") {
  // A new host and page for each message, so the list holds only what this one message caused.
  prueba::HostGrabador host;
  PaginaGrabadora pagina(host);
  pagina.fallo_abrir = fallo_abrir;
  // With the default al_invocar the bridge gets an empty function, which is how the tests present
  // a host that has no command handler.
  puente::atender_mensaje(host, pagina, al_invocar, "main", mensaje);
  return host.llamadas();
}

// A command handler that records what it got and answers its arguments back.
Invocar eco(Llamadas& vistas) {
  // Holds vistas by reference, so the caller's list must outlive the handler. It answers before it
  // returns true, the value that tells the bridge the command was taken.
  return [&vistas](Host&, Peticion p) {
    vistas.push_back(p.ventana + " " + p.comando + " " + p.argumentos.dump());
    p.responder(Json{{"eco", p.argumentos}});
    return true;
  };
}

TEST(PuenteMensajes, UnComandoLlegaConSusArgumentosYSuRespuestaVuelve) {
  struct Caso {
    const char* mensaje;
    const char* vista;      // what the handler got
    const char* respuesta;  // what the page got
  };
  const Caso casos[] = {
      {R"({"tipo":"invocar","id":7,"comando":"cpu","args":{"a":1}})", "main cpu {\"a\":1}",
       "responder main 7 ok {\"eco\":{\"a\":1}}"},
      {R"({"tipo":"invocar","id":8,"comando":"cpu"})", "main cpu {}", "responder main 8 ok {\"eco\":{}}"},
      {R"({"tipo":"invocar","id":9,"comando":"cpu","args":null})", "main cpu {}", "responder main 9 ok {\"eco\":{}}"},
      {R"({"tipo":"invocar","id":1.5,"args":{}})", "main  {}", "responder main 1.5 ok {\"eco\":{}}"},
      {R"({"tipo":"invocar","id":3,"comando":"t","args":{"x":"\ud83d"}})", "main t {\"x\":\"\xEF\xBF\xBD\"}",
       "responder main 3 ok {\"eco\":{\"x\":\"\xEF\xBF\xBD\"}}"},
  };
  for (const auto& c : casos) {
    Llamadas vistas;
    EXPECT_EQ(atender(c.mensaje, eco(vistas)), Llamadas{c.respuesta}) << c.mensaje;
    EXPECT_EQ(vistas, Llamadas{c.vista}) << c.mensaje;
  }
}

TEST(PuenteMensajes, LosComandosQueNoSeAtiendenContestanUnFallo) {
  Llamadas vistas;
  // Sees the command but declines it with false; the page then gets the same "not found" answer as
  // when there is no handler at all.
  const Invocar no_es = [&](Host&, Peticion p) {
    vistas.push_back(p.comando);
    return false;
  };
  // An exception must not leave the bridge: the page gets a fixed text with the command's name,
  // and the exception's own "roto" does not appear in it.
  const Invocar lanza = [&](Host&, Peticion p) -> bool {
    vistas.push_back(p.comando);
    throw std::runtime_error("roto");
  };
  const std::string cpu = R"({"tipo":"invocar","id":4,"comando":"cpu"})";
  EXPECT_EQ(atender(cpu), Llamadas{"responder main 4 error \"command cpu not found\""});
  EXPECT_EQ(atender(cpu, no_es), Llamadas{"responder main 4 error \"command cpu not found\""});
  EXPECT_EQ(atender(cpu, lanza), Llamadas{"responder main 4 error \"El comando cpu falló de forma inesperada.\""});
  // One entry from no_es and one from lanza; the first call had no handler and so adds nothing.
  EXPECT_EQ(vistas, (Llamadas{"cpu", "cpu"}));

  // Arguments that are no object never reach the handler.
  for (const char* args : {"[1]", "3", "\"a\"", "true"}) {
    // The list still holds entries from the calls above or from the previous round, and the check
    // below needs it empty.
    vistas.clear();
    // args is pasted in as raw JSON, so "\"a\"" arrives as a string and 3 as a number. null is not
    // among these cases because it counts as no arguments.
    const std::string m = std::string(R"({"tipo":"invocar","id":5,"comando":"cpu","args":)") + args + "}";
    EXPECT_EQ(atender(m, eco(vistas)),
              Llamadas{"responder main 5 error \"Los argumentos del comando cpu tienen que ser un objeto.\""})
        << args;
    EXPECT_TRUE(vistas.empty()) << args;
  }
}

TEST(PuenteMensajes, SinIdNiSeCorreNiSeContesta) {
  // Without a numeric id there is nothing to address an answer to, so the command is not run
  // either. The string "7" is refused although it looks like a number.
  for (const char* m : {R"({"tipo":"invocar","comando":"cpu"})", R"({"tipo":"invocar","id":"7","comando":"cpu"})",
                        R"({"tipo":"invocar","id":null,"comando":"cpu"})"}) {
    Llamadas vistas;
    EXPECT_TRUE(atender(m, eco(vistas)).empty()) << m;
    EXPECT_TRUE(vistas.empty()) << m;
  }
}

// The answer may come later, from another thread: it reaches the page only
// once the host's loop runs it.
TEST(PuenteMensajes, LaRespuestaDeUnComandoPasaPorElBucleDelHost) {
  // Keeps the functions meant for the main thread in a queue instead of running them, so the test
  // decides when the loop takes its turn.
  class HostConCola final : public prueba::HostGrabador {
   public:
    std::vector<std::function<void()>> cola;
    void en_hilo_principal(std::function<void()> f) override { cola.push_back(std::move(f)); }
  } host;
  PaginaGrabadora pagina(host);
  // Outlives the call to the handler, as it would in a command that finishes its work later.
  std::function<void(Resultado<Json>)> responder;
  puente::atender_mensaje(
      host, pagina,
      [&](Host&, Peticion p) {
        responder = p.responder;
        return true;
      },
      "juegos", R"({"tipo":"invocar","id":12,"comando":"lento"})");
  ASSERT_TRUE(responder);
  EXPECT_TRUE(host.cola.empty());
  // Answering only puts a function in the queue. The page sees nothing until the test runs
  // cola[0], and the answer then still carries the window "juegos" and the id 12 of the original
  // message.
  responder(fallo("no hubo caso"));
  EXPECT_TRUE(host.llamadas().empty());
  ASSERT_EQ(host.cola.size(), 1u);
  host.cola[0]();
  EXPECT_EQ(host.llamadas(), Llamadas{"responder juegos 12 error \"no hubo caso\""});
}

TEST(PuenteMensajes, EventosAccionesYFinDelPrograma) {
  struct Caso {
    const char* mensaje;
    Llamadas llamadas;
  };
  // An emitir with no ventana, or an empty one, goes to all windows, and a missing payload is sent
  // as null. The event name has to be a string, so 5 or no name sends nothing. A missing accion is
  // passed on as empty text. Unknown types, values that are no object and text that is no JSON end
  // without any call or exception.
  const Caso casos[] = {
      {R"({"tipo":"emitir","ventana":"juegos","evento":"e","payload":{"a":1}})", {"emitir juegos e {\"a\":1}"}},
      {R"({"tipo":"emitir","evento":"e","payload":[1]})", {"emitir_todas e [1]"}},
      {R"({"tipo":"emitir","ventana":"","evento":"e"})", {"emitir_todas e null"}},
      {R"({"tipo":"emitir","ventana":"juegos"})", {}},
      {R"({"tipo":"emitir","ventana":"juegos","evento":5})", {}},
      {R"({"tipo":"ventana","accion":"minimizar"})", {"accion main minimizar"}},
      {R"({"tipo":"ventana"})", {"accion main "}},
      {R"({"tipo":"salir"})", {"terminar"}},
      {R"({"tipo":"reiniciar"})", {"terminar reiniciando"}},
      {R"({"tipo":"escuchar","evento":"e"})", {}},
      {R"({"tipo":"otro"})", {}},
      {R"({"tipo":1})", {}},
      {R"({"comando":"salir"})", {}},
      {R"(["salir"])", {}},
      {R"("salir")", {}},
      {"{no es json", {}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(atender(c.mensaje), c.llamadas) << c.mensaje;
}

TEST(PuenteMensajes, AbrirContestaSuIdOAvisaCuandoNadieEspera) {
  struct Caso {
    const char* mensaje;
    const char* fallo;
    Llamadas llamadas;
  };
  // A numeric id gets an answer, ok or error. With no id, or with the string "2", a failure goes
  // to avisar_fallo and a success stays silent. A missing destino is still tried, as empty text.
  // The path C:\no has its backslash doubled in the answer because that is noted as JSON, while
  // the notice is plain text.
  const Caso casos[] = {
      {R"({"tipo":"abrir","destino":"https://a.example","id":2})", "",
       {"abrir https://a.example", "responder main 2 ok null"}},
      {R"({"tipo":"abrir","destino":"C:\\no","id":2})", "No existe C:\\no.",
       {"abrir C:\\no", "responder main 2 error \"No existe C:\\\\no.\""}},
      {R"({"tipo":"abrir","destino":"C:\\no"})", "No existe C:\\no.", {"abrir C:\\no", "aviso No existe C:\\no."}},
      {R"({"tipo":"abrir","destino":"C:\\no","id":"2"})", "No existe C:\\no.",
       {"abrir C:\\no", "aviso No existe C:\\no."}},
      {R"({"tipo":"abrir","destino":"https://a.example"})", "", {"abrir https://a.example"}},
      {R"({"tipo":"abrir","id":3})", "vacío", {"abrir ", "responder main 3 error \"vacío\""}},
  };
  for (const auto& c : casos) EXPECT_EQ(atender(c.mensaje, {}, c.fallo), c.llamadas) << c.mensaje;
}

}  // namespace
}  // namespace lumo::plataforma

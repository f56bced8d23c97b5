// The program's real command table over the simulated Windows, for the
// browser tests of the pages: the same dispatcher the window host calls,
// behind a line channel instead of a web view.
//
// Standard input: one request per line, {"id": n, "comando": "...", "args": {...}}.
// Standard output: one line per answer, {"id": n, "ok": bool, "valor": ...};
// the host calls the commands make arrive as {"evento": name, "ventana":
// label or null, "payload": ...} for events and {"host": "notificar" |
// "abrir" | ..., "datos": ...} for the rest. A name that is no command is
// answered as the real host does ("command <name> not found"). A line
// {"dialogo": path or null} queues the answer of the next file dialog.
//
// The data folders and the simulated Windows come from the environment
// (LUMO_DIR_DATOS, LUMO_DIR_LOCAL, LUMO_WINDOWS_SIMULADO, LUMO_POWERSHELL),
// as the program reads them. LUMO_PUENTE_ACELERAR=n divides the waits of a
// competitive session (for its game, its sampler and background throttling)
// by n, so that a test gets a whole session with its report in a few
// seconds. At the end of input it waits for the answers still owed (a
// bounded while) and ends.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "comandos/comandos.hpp"
#include "competitivo/muestreo.hpp"
#include "competitivo/sesion.hpp"
#include "plataforma/host.hpp"
#include "plataforma/modulo.hpp"

namespace {

using lumo::Json;

std::mutex salida_m;

void escribir_linea(const Json& j) {
  const std::string texto = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::lock_guard l(salida_m);
  std::fwrite(texto.data(), 1, texto.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void anotar_host(const std::string& que, Json datos) {
  escribir_linea({{"host", que}, {"datos", std::move(datos)}});
}

// The window host as the commands see it: one visible main window, events
// and the desktop's services written to the channel.
class HostPuente : public lumo::plataforma::Host {
 public:
  explicit HostPuente(std::vector<std::string> args) : args_(std::move(args)) {}

  bool existe_ventana(const std::string& e) override { return e == "main"; }
  lumo::Resultado<void> ventana_mostrar(const std::string& e) override { return anotar("mostrar", e); }
  lumo::Resultado<void> ventana_ocultar(const std::string& e) override { return anotar("ocultar", e); }
  lumo::Resultado<void> ventana_restaurar(const std::string& e) override { return anotar("restaurar", e); }
  lumo::Resultado<void> ventana_enfocar(const std::string& e) override { return anotar("enfocar", e); }
  lumo::Resultado<bool> ventana_visible(const std::string& e) override { return e == "main"; }
  lumo::Resultado<bool> ventana_minimizada(const std::string&) override { return false; }
  lumo::Resultado<bool> ventana_enfocada(const std::string& e) override { return e == "main"; }
  lumo::Resultado<void> crear_ventana(const lumo::plataforma::DefinicionVentana& d) override {
    return anotar("crear_ventana", d.etiqueta);
  }
  void emitir(const std::string& e, const std::string& ev, const Json& p) override {
    escribir_linea({{"evento", ev}, {"ventana", e}, {"payload", p}});
  }
  void emitir_todas(const std::string& ev, const Json& p) override {
    escribir_linea({{"evento", ev}, {"ventana", nullptr}, {"payload", p}});
  }
  lumo::Resultado<void> crear_bandeja(const lumo::plataforma::DefinicionBandeja& d,
                                      std::function<void(const std::string&)>,
                                      std::function<void(lumo::plataforma::EventoBandeja)>) override {
    return anotar("bandeja", d.id);
  }
  lumo::Resultado<void> notificar(const std::string& t, const std::string& c) override {
    anotar_host("notificar", {{"titulo", t}, {"cuerpo", c}});
    return {};
  }
  lumo::Resultado<void> abrir(const std::string& d) override { return anotar("abrir", d); }
  // The file dialogs answer, in order, what the test queued with a line
  // {"dialogo": path or null}; with nothing queued they fail.
  void encolar_dialogo(std::optional<std::string> ruta) {
    std::lock_guard l(dialogos_m_);
    dialogos_.push_back(std::move(ruta));
  }
  lumo::Resultado<std::optional<std::string>> elegir_archivo_abrir(const std::string& filtro,
                                                                  const std::string& extension) override {
    anotar_host("elegir_abrir", {{"filtro", filtro}, {"extension", extension}});
    return siguiente_dialogo();
  }
  lumo::Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                                    const std::string& extension) override {
    anotar_host("elegir_guardar", {{"nombre", nombre}, {"extension", extension}});
    return siguiente_dialogo();
  }
  void salir(int codigo) override { anotar_host("salir", codigo); }
  void en_hilo_principal(std::function<void()> f) override {
    std::lock_guard l(principal_m_);
    f();
  }
  const std::vector<std::string>& argumentos() const override { return args_; }

 private:
  static lumo::Resultado<void> anotar(const std::string& que, const std::string& dato) {
    anotar_host(que, dato);
    return {};
  }
  lumo::Resultado<std::optional<std::string>> siguiente_dialogo() {
    std::lock_guard l(dialogos_m_);
    if (dialogos_.empty()) return lumo::fallo("La prueba no preparó ninguna respuesta para el cuadro de archivos.");
    auto r = std::move(dialogos_.front());
    dialogos_.erase(dialogos_.begin());
    return r;
  }
  std::mutex dialogos_m_;
  std::vector<std::optional<std::string>> dialogos_;
  std::recursive_mutex principal_m_;
  std::vector<std::string> args_;
};

// Answers still owed, so that the end of input does not cut them.
std::mutex pendientes_m;
std::condition_variable pendientes_cv;
int pendientes = 0;

void atender(HostPuente& host, const std::string& linea) {
  Json pedido = Json::parse(linea, nullptr, false);
  if (pedido.is_object() && pedido.contains("dialogo")) {
    const Json& d = pedido["dialogo"];
    host.encolar_dialogo(d.is_string() ? std::optional<std::string>(d.get<std::string>()) : std::nullopt);
    return;
  }
  if (pedido.is_discarded() || !pedido.is_object() || !pedido.contains("id") || !pedido["comando"].is_string()) {
    escribir_linea({{"id", nullptr}, {"ok", false}, {"valor", "pedido mal formado: " + linea.substr(0, 200)}});
    return;
  }
  Json id = pedido["id"];
  Json args = pedido.value("args", Json::object());
  if (!args.is_object()) args = Json::object();
  const std::string comando = pedido["comando"];
  {
    std::lock_guard l(pendientes_m);
    ++pendientes;
  }
  lumo::plataforma::Peticion p{"main", comando, std::move(args), [id](lumo::Resultado<Json> r) {
                                 if (r) escribir_linea({{"id", id}, {"ok", true}, {"valor", std::move(*r)}});
                                 else escribir_linea({{"id", id}, {"ok", false}, {"valor", r.error()}});
                                 std::lock_guard l(pendientes_m);
                                 --pendientes;
                                 pendientes_cv.notify_all();
                               }};
  if (!lumo::comando_despachar(host, std::move(p))) {
    escribir_linea({{"id", id}, {"ok", false}, {"valor", "command " + comando + " not found"}});
    std::lock_guard l(pendientes_m);
    --pendientes;
  }
}

}  // namespace

int main(int argc, char** argv) {
  HostPuente host(std::vector<std::string>(argv, argv + argc));
  // The modules' wiring as the program does it at start (their background
  // loops start too, as in the program; the start-up tasks do not).
  lumo::modulos_fijar(lumo::app_modulos());
  for (const lumo::Modulo* m : lumo::modulos())
    if (m->arrancar) m->arrancar(host);
  if (const char* a = std::getenv("LUMO_PUENTE_ACELERAR")) {
    const long n = std::strtol(a, nullptr, 10);
    if (n > 1) {
      lumo::competitivo_dormir_fijar([n](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d / n);
        return true;
      });
      lumo::competitivo_reloj_fijar(lumo::competitivo_reloj_acelerado(static_cast<unsigned>(n)));
    }
  }
  anotar_host("listo", nullptr);

  std::string linea;
  while (std::getline(std::cin, linea)) {
    if (linea.empty()) continue;
    atender(host, linea);
  }
  {
    std::unique_lock l(pendientes_m);
    pendientes_cv.wait_for(l, std::chrono::seconds(30), [] { return pendientes == 0; });
  }
  std::fflush(stdout);
  // Background loops still sleep: end without running static destructors
  // under them.
  std::_Exit(0);
}

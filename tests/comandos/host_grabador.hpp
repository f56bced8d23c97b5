// A window host for tests: records what the code asked of it and answers the
// window queries from fields the test sets.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/host.hpp"

namespace lumo::prueba {

// Requests to show, create, emit, notify or exit become lines of text in one list, appended under
// a mutex in call order, and those that return a result report success. The visible, minimised and
// focused queries return the public fields and leave no line. No real window or tray is involved.
class HostGrabador : public plataforma::Host {
 public:
  // What the window queries of the main window answer (an error text fails them).
  bool existe = true;
  // These are read without the lock, so set them before another thread can query the host.
  Resultado<bool> visible = true, minimizada = false, enfocada = true;

  std::vector<std::string> llamadas() const {
    // The copy is made under the lock, so a caller can compare it while other threads keep
    // recording.
    std::lock_guard l(m_);
    return llamadas_;
  }

  // The comma operator records the query first and then yields the field.
  bool existe_ventana(const std::string& e) override { return anotar("existe " + e), existe; }
  Resultado<void> ventana_mostrar(const std::string& e) override { return anotar("mostrar " + e); }
  Resultado<void> ventana_ocultar(const std::string& e) override { return anotar("ocultar " + e); }
  Resultado<void> ventana_restaurar(const std::string& e) override { return anotar("restaurar " + e); }
  Resultado<void> ventana_enfocar(const std::string& e) override { return anotar("enfocar " + e); }
  Resultado<bool> ventana_visible(const std::string&) override { return visible; }
  Resultado<bool> ventana_minimizada(const std::string&) override { return minimizada; }
  Resultado<bool> ventana_enfocada(const std::string&) override { return enfocada; }
  Resultado<void> crear_ventana(const plataforma::DefinicionVentana& d) override { return anotar("crear " + d.etiqueta); }
  void emitir(const std::string& e, const std::string& ev, const Json& p) override {
    anotar("emitir " + e + " " + ev + " " + p.dump());
  }
  void emitir_todas(const std::string& ev, const Json& p) override { anotar("emitir_todas " + ev + " " + p.dump()); }
  // Both callbacks are dropped, so menu and tray events cannot be triggered through this host.
  Resultado<void> crear_bandeja(const plataforma::DefinicionBandeja& d, std::function<void(const std::string&)>,
                                std::function<void(plataforma::EventoBandeja)>) override {
    return anotar("bandeja " + d.id);
  }
  Resultado<void> notificar(const std::string& t, const std::string& c) override { return anotar("notificar " + t + " | " + c); }
  Resultado<void> abrir(const std::string& d) override { return anotar("abrir " + d); }
  void salir(int codigo) override { anotar("salir " + std::to_string(codigo)); }
  // The work runs at once on the calling thread, so whatever it records is in the list before this
  // returns.
  void en_hilo_principal(std::function<void()> f) override { f(); }
  const std::vector<std::string>& argumentos() const override { return args_; }

 private:
  Resultado<void> anotar(std::string s) {
    std::lock_guard l(m_);
    llamadas_.push_back(std::move(s));
    return {};
  }
  mutable std::mutex m_;
  std::vector<std::string> llamadas_;
  std::vector<std::string> args_{"ombrevale-lumo"};
};

}  // namespace lumo::prueba

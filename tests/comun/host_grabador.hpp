// A window host for tests: records every call in one list (which the test's
// own recorders may share through anotar), answers the window queries from
// fields the test sets, fails the calls the test asks it to, and keeps the
// tray's handlers so a test can click the menu.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/host.hpp"

namespace lumo::prueba {

class HostGrabador : public plataforma::Host {
 public:
  explicit HostGrabador(std::vector<std::string> args = {"ombrevale-lumo"}) : args_(std::move(args)) {}

  // What the queries of the main window answer (an error text fails them).
  bool existe = true;
  Resultado<bool> visible = true, minimizada = false, enfocada = true;
  std::optional<std::string> fallo_bandeja;  // crear_bandeja answers this failure
  std::optional<std::string> fallo_mostrar;  // ventana_mostrar answers this failure

  // The tray as the code made it, and its handlers.
  plataforma::DefinicionBandeja bandeja;
  std::function<void(const std::string&)> al_menu;
  std::function<void(plataforma::EventoBandeja)> al_clic;

  Resultado<void> anotar(std::string s) {
    std::lock_guard l(m_);
    llamadas_.push_back(std::move(s));
    cv_.notify_all();
    return {};
  }
  std::vector<std::string> llamadas() const {
    std::lock_guard l(m_);
    return llamadas_;
  }
  void olvidar() {
    std::lock_guard l(m_);
    llamadas_.clear();
  }
  // Waits (bounded, in case the code never calls it) for salir().
  std::optional<int> esperar_salida(std::chrono::seconds tope = std::chrono::seconds(20)) {
    std::unique_lock l(m_);
    cv_.wait_for(l, tope, [&] { return codigo_.has_value(); });
    return codigo_;
  }

  bool existe_ventana(const std::string& e) override { return anotar("existe " + e), existe; }
  Resultado<void> ventana_mostrar(const std::string& e) override {
    anotar("mostrar " + e);
    if (fallo_mostrar) return fallo(*fallo_mostrar);
    return {};
  }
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
  Resultado<void> crear_bandeja(const plataforma::DefinicionBandeja& d, std::function<void(const std::string&)> menu,
                                std::function<void(plataforma::EventoBandeja)> clic) override {
    anotar("bandeja " + d.id);
    if (fallo_bandeja) return fallo(*fallo_bandeja);
    bandeja = d;
    al_menu = std::move(menu);
    al_clic = std::move(clic);
    return {};
  }
  Resultado<void> notificar(const std::string& t, const std::string& c) override {
    return anotar("notificar " + t + " | " + c);
  }
  Resultado<void> abrir(const std::string& d) override { return anotar("abrir " + d); }
  // The file dialogs answer what the test sets (a path, nothing for a
  // cancel, or a failure); unset, they fail as a host without dialogs does.
  std::optional<Resultado<std::optional<std::string>>> respuesta_abrir, respuesta_guardar;
  Resultado<std::optional<std::string>> elegir_archivo_abrir(const std::string& filtro,
                                                            const std::string& extension) override {
    anotar("elegir_abrir " + filtro + " | " + extension);
    if (respuesta_abrir) return *respuesta_abrir;
    return Host::elegir_archivo_abrir(filtro, extension);
  }
  Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                              const std::string& extension) override {
    anotar("elegir_guardar " + nombre + " | " + extension);
    if (respuesta_guardar) return *respuesta_guardar;
    return Host::elegir_archivo_guardar(nombre, extension);
  }
  void salir(int codigo) override {
    std::lock_guard l(m_);
    llamadas_.push_back("salir " + std::to_string(codigo));
    codigo_ = codigo;
    cv_.notify_all();
  }
  void en_hilo_principal(std::function<void()> f) override { f(); }
  const std::vector<std::string>& argumentos() const override { return args_; }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> llamadas_;
  std::optional<int> codigo_;
  std::vector<std::string> args_;
};

}  // namespace lumo::prueba

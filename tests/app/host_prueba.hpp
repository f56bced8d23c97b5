// A window host for the start-up tests: records every call in one list,
// which the set-up recorders share, and keeps the tray's handlers so a test
// can click the menu.
#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/entorno.hpp"
#include "plataforma/host.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::prueba {

// One mutex guards the list and the exit code, so code under test may call the host from its own
// threads. The public fields are outside it: set them before that code starts.
class HostPrueba : public plataforma::Host {
 public:
  explicit HostPrueba(std::vector<std::string> args = {"ombrevale-lumo"}) : args_(std::move(args)) {}

  bool con_main = true;
  // A simulated failure is still recorded as a call, so a test can see both the attempt and what
  // followed it.
  std::optional<std::string> fallo_bandeja;  // crear_bandeja answers this failure
  std::optional<std::string> fallo_mostrar;  // ventana_mostrar answers this failure

  plataforma::DefinicionBandeja bandeja;
  // Both handlers stay empty until a tray is created successfully. Calling an empty one throws
  // std::bad_function_call.
  std::function<void(const std::string&)> al_menu;
  std::function<void(plataforma::EventoBandeja)> al_clic;

  void anotar(std::string s) {
    std::lock_guard l(m_);
    llamadas_.push_back(std::move(s));
    cv_.notify_all();
  }
  // Returns a copy taken under the lock, so a test can compare it while other threads go on adding
  // lines.
  std::vector<std::string> llamadas() const {
    std::lock_guard l(m_);
    return llamadas_;
  }
  // Clears the list only; an exit code already received stays.
  void olvidar() {
    std::lock_guard l(m_);
    llamadas_.clear();
  }
  // Waits (bounded, in case the code never calls it) for salir().
  std::optional<int> esperar_salida(std::chrono::seconds tope = std::chrono::seconds(20)) {
    // The condition is tested before sleeping, so a salir() that came first is not missed and a
    // spurious wake-up is not taken for an exit. When the time runs out the result is empty.
    std::unique_lock l(m_);
    cv_.wait_for(l, tope, [&] { return codigo_.has_value(); });
    return codigo_;
  }

  // Answers without recording, unlike the window actions below.
  bool existe_ventana(const std::string& e) override { return e == "main" && con_main; }
  Resultado<void> ventana_mostrar(const std::string& e) override {
    anotar("mostrar " + e);
    if (fallo_mostrar) return fallo(*fallo_mostrar);
    return {};
  }
  // The comma operator records the call and then yields an empty success, which keeps these
  // overrides to one line.
  Resultado<void> ventana_ocultar(const std::string& e) override { return anotar("ocultar " + e), Resultado<void>{}; }
  Resultado<void> ventana_restaurar(const std::string& e) override { return anotar("restaurar " + e), Resultado<void>{}; }
  Resultado<void> ventana_enfocar(const std::string& e) override { return anotar("enfocar " + e), Resultado<void>{}; }
  Resultado<bool> ventana_visible(const std::string&) override { return false; }
  Resultado<bool> ventana_minimizada(const std::string&) override { return false; }
  Resultado<bool> ventana_enfocada(const std::string&) override { return false; }
  Resultado<void> crear_ventana(const plataforma::DefinicionVentana& d) override {
    return anotar("crear " + d.etiqueta), Resultado<void>{};
  }
  // The payload is dropped: a test can check who received which event, not its contents.
  void emitir(const std::string& e, const std::string& ev, const Json&) override { anotar("emitir " + e + " " + ev); }
  void emitir_todas(const std::string& ev, const Json&) override { anotar("emitir_todas " + ev); }
  Resultado<void> crear_bandeja(const plataforma::DefinicionBandeja& d, std::function<void(const std::string&)> menu,
                                std::function<void(plataforma::EventoBandeja)> clic) override {
    // Recorded before the failure is decided. When it fails, bandeja and both handlers keep their
    // earlier values.
    anotar("bandeja " + d.id);
    if (fallo_bandeja) return fallo(*fallo_bandeja);
    bandeja = d;
    al_menu = std::move(menu);
    al_clic = std::move(clic);
    return {};
  }
  Resultado<void> notificar(const std::string& t, const std::string&) override {
    return anotar("notificar " + t), Resultado<void>{};
  }
  Resultado<void> abrir(const std::string& d) override { return anotar("abrir " + d), Resultado<void>{}; }
  void salir(int codigo) override {
    // Adds its line directly because anotar() would lock the same non-recursive mutex again.
    // Setting the line and the code under one lock means that whoever sees the code also finds the
    // line.
    std::lock_guard l(m_);
    llamadas_.push_back("salir " + std::to_string(codigo));
    codigo_ = codigo;
    cv_.notify_all();
  }
  // Runs the task at once on the calling thread. The mutex is not held here, so the task may
  // itself call the host.
  void en_hilo_principal(std::function<void()> f) override { f(); }
  const std::vector<std::string>& argumentos() const override { return args_; }

 private:
  // Mutable because the const llamadas() has to lock it too.
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> llamadas_;
  std::optional<int> codigo_;
  std::vector<std::string> args_;
};

// A temporary folder per test for the data directories and the simulated
// Windows' state file.
class Carpetas {
 public:
  Carpetas() {
    static int n = 0;
    // The time separates one run from another and the counter separates folders made within the
    // same millisecond, giving endings such as -0 and -1.
    dir_ = std::filesystem::temp_directory_path() /
           ("lumo-app-" + std::to_string(plataforma::ahora_ms()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_ / "datos");
    std::filesystem::create_directories(dir_ / "local");
    // Environment variables belong to the whole process, so the last object created decides the
    // folders. Keep one alive at a time, created before the code that reads them.
    plataforma::entorno_poner("LUMO_DIR_DATOS", (dir_ / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (dir_ / "local").string());
    // Only the path is set; the file itself is not created here.
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", (dir_ / "windows-simulado.json").string());
  }
  ~Carpetas() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, as an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path datos() const { return dir_ / "datos"; }
  std::filesystem::path local() const { return dir_ / "local"; }

 private:
  std::filesystem::path dir_;
};

}  // namespace lumo::prueba

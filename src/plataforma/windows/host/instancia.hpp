// Single instance per user session: a named mutex decides who is first, a
// named pipe that only this user can open carries a later start's arguments
// to the running instance. Each end checks that the other runs as the same
// user, so nobody else can pose as the program or feed it arguments.
#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plataforma/puente.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::plataforma::windows_host {

struct NombresInstancia {
  std::wstring mutex;  // Local\<id>-instancia-<SID>
  std::wstring tubo;   // \\.\pipe\<id>-instancia-<SID>
};
[[nodiscard]] Resultado<NombresInstancia> instancia_nombres(const std::string& id);

struct Instancia {
  HANDLE mutex = nullptr;  // held for the life of the first instance
  NombresInstancia nombres;
  bool primera = false;
};

[[nodiscard]] Resultado<Instancia> instancia_tomar(const std::string& id);
void instancia_soltar(Instancia& instancia);

// The line a later start sends, and its reading (bounded, strict).
using puente::instancia_mensaje;
[[nodiscard]] Resultado<std::pair<std::vector<std::string>, std::string>> instancia_leer_mensaje(
    const std::string& linea);

// Hands the arguments to the running instance and waits for its "ok"
// (retrying for `paciencia` while it is still starting).
[[nodiscard]] Resultado<void> instancia_avisar(const Instancia& instancia, const std::vector<std::string>& argumentos,
                                              const std::string& directorio,
                                              std::chrono::milliseconds paciencia = std::chrono::seconds(10));

// The first instance's listener: one thread that answers each later start.
// `al_recibir` runs on that thread; the listener answers "ok" after it.
class EscuchaInstancias {
 public:
  using Receptor = std::function<void(std::vector<std::string>, std::string)>;
  ~EscuchaInstancias() { detener(); }
  [[nodiscard]] Resultado<void> iniciar(const std::wstring& tubo, Receptor al_recibir);
  void detener();

 private:
  void bucle();
  std::wstring tubo_;
  Receptor al_recibir_;
  HANDLE parar_ = nullptr;
  HANDLE primera_ = nullptr;  // the first pipe instance, made before start-up goes on
  std::thread hilo_;
};

}  // namespace lumo::plataforma::windows_host

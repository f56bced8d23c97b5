// The overlay loop's own processor cost: 50 ms turns with live metrics for
// the given seconds (60 by default) while a simulated game is in front, then
// the process's CPU time as a share of one core. Not a test: run it by hand
// or from bench/fps.sh.
//
//   bench_superposicion [segundos]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/rutas.hpp"
#include "superposicion/bucle.hpp"
#include "superposicion/medir.hpp"

using namespace lumo;
using namespace std::chrono_literals;

namespace {

// A host without windows: counts what the loop sends.
class HostMudo final : public plataforma::Host {
 public:
  // Both counters are atomic, so they stay right whichever thread the loop calls the host from.
  // main reads them once, after the last turn.
  std::atomic<int> eventos{0}, ubicadas{0};
  bool creada = false;
  // Answers false until crear_ventana has run and true from then on, since creada never goes back.
  // The loop therefore sees a window that appears once it has been asked for.
  bool existe_ventana(const std::string&) override { return creada; }
  Resultado<void> ventana_mostrar(const std::string&) override { return {}; }
  Resultado<void> ventana_ocultar(const std::string&) override { return {}; }
  Resultado<void> ventana_restaurar(const std::string&) override { return {}; }
  Resultado<void> ventana_enfocar(const std::string&) override { return {}; }
  Resultado<bool> ventana_visible(const std::string&) override { return creada; }
  Resultado<bool> ventana_minimizada(const std::string&) override { return false; }
  Resultado<bool> ventana_enfocada(const std::string&) override { return false; }
  Resultado<void> crear_ventana(const plataforma::DefinicionVentana&) override {
    creada = true;
    return {};
  }
  Resultado<void> ventana_ubicar(const std::string&, const plataforma::Rectangulo&) override {
    ++ubicadas;
    return {};
  }
  void emitir(const std::string&, const std::string&, const Json&) override { ++eventos; }
  void emitir_todas(const std::string&, const Json&) override {}
  Resultado<void> crear_bandeja(const plataforma::DefinicionBandeja&, std::function<void(const std::string&)>,
                                std::function<void(plataforma::EventoBandeja)>) override {
    return {};
  }
  Resultado<void> notificar(const std::string&, const std::string&) override { return {}; }
  Resultado<void> abrir(const std::string&) override { return {}; }
  void salir(int) override {}
  // Runs f at once on the caller's thread, so work meant for the main thread is finished before
  // this returns and its processor time is part of what is measured.
  void en_hilo_principal(std::function<void()> f) override { f(); }
  const std::vector<std::string>& argumentos() const override { return args_; }

 private:
  std::vector<std::string> args_{"bench"};
};

// Adds kernel and user time of the whole process, every thread included, in units of 100 ns. Gives
// 0 when the process cannot be opened or its times cannot be read.
std::uint64_t cpu_propia_100ns() {
  auto p = plataforma::proceso_abrir(plataforma::id_proceso());
  if (!p) return 0;
  auto t = p->tiempos();
  return t ? t->nucleo + t->usuario : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi turns text that is not a number into 0, so a word as argument ends in the usage message
  // below, just like a zero or a negative count.
  const int segundos = argc > 1 ? std::atoi(argv[1]) : 60;
  if (segundos <= 0) {
    std::fprintf(stderr, "Uso: bench_superposicion [segundos]\n");
    return 2;
  }
  // The process id in the name keeps two runs at the same time from sharing a folder, and from
  // deleting each other's at the end.
  const auto carpeta = std::filesystem::temp_directory_path() / ("lumo-bench-superposicion-" + std::to_string(plataforma::id_proceso()));
  std::filesystem::create_directories(carpeta);
  // The three variables are set before superposicion_entorno() and the loop are built, so whatever
  // reads them from there on finds the temporary folder.
  plataforma::entorno_poner("LUMO_DIR_DATOS", plataforma::ruta_a_texto(carpeta / "datos"));
  plataforma::entorno_poner("LUMO_DIR_LOCAL", plataforma::ruta_a_texto(carpeta / "local"));
  const auto estado = carpeta / "windows-simulado.json";
  plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", plataforma::ruta_a_texto(estado));
  // The simulated game in front: cs2 on a 1920x1080 monitor at 144 Hz.
  const Json maquina = {
      {"primerPlano", 4242},
      {"escritorio",
       {{"ventana", 77},
        {"rutas", {{"4242", "C:\\Juegos\\cs2\\cs2.exe"}}},
        {"cursor", {800, 600}},
        {"monitores", {{{"x", 0}, {"y", 0}, {"ancho", 1920}, {"alto", 1080}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"ventanas", {77}}}}}}},
      {"pantallas", {{{"dispositivo", "\\\\.\\DISPLAY1"}, {"actual", {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}}}}},
  };
  if (auto r = plataforma::escribir_atomico(estado, maquina.dump(2)); !r) {
    std::fprintf(stderr, "No se pudo preparar el Windows simulado: %s\n", r.error().c_str());
    return 1;
  }

  // Declared before the loop, which is given a reference to it, so it is destroyed after the loop.
  HostMudo host;
  BucleSuperposicion bucle(host, superposicion_entorno());
  // Read once the loop exists, so the cost of writing the simulated state and building the loop
  // stays out of the result.
  const auto cpu_antes = cpu_propia_100ns();
  const auto inicio = std::chrono::steady_clock::now();
  const auto fin = inicio + std::chrono::seconds(segundos);
  // Deadlines are absolute, so delays do not pile up. If the turn due at 50 ms ends at 120 ms, the
  // one due at 100 ms runs at once and the next still waits for 150 ms.
  auto siguiente = inicio;
  while (std::chrono::steady_clock::now() < fin) {
    siguiente += 50ms;
    std::this_thread::sleep_until(siguiente);
    bucle.vuelta();
  }
  // The time really elapsed, not the seconds asked for: the last turn starts before the limit but
  // may end after it.
  const double reloj = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  // One second is 1e7 units of 100 ns. A difference of 3,000,000 units is 0.3 s, which over 60 s
  // prints as 0.500 %.
  const double cpu = static_cast<double>(cpu_propia_100ns() - cpu_antes) / 1e7;
  // With an error code, a folder that cannot be deleted does not throw, and the figures below are
  // still printed.
  std::error_code ec;
  std::filesystem::remove_all(carpeta, ec);

  std::printf("Vueltas de 50 ms durante %.1f s: %d eventos \"superposicion\" y afines, %d ubicaciones de la ventana.\n",
              reloj, host.eventos.load(), host.ubicadas.load());
  std::printf("CPU del backend: %.3f %% de un núcleo\n", 100.0 * cpu / reloj);
  return 0;
}

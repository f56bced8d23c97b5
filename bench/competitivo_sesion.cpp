// What a competitive session costs beside the game, on the simulated Windows:
//   competitivo_sesion SEGUNDOS   runs one session of a stand-in game that
//                                 lives SEGUNDOS, with the real 5 s sampler and
//                                 the automatic mode's 2 s watch beside it, and
//                                 prints this process's CPU time (every thread)
//                                 as a share of one core. The scripts run in
//                                 the simulator's own processes, not counted.
//   competitivo_sesion --pasada   one sampler pass (for callgrind: the pass
//                                 is the function bench_pasada).
// Built by tests/competitivo (target bench_competitivo); driven by
// bench/competitivo.sh, which sets up the data folder and the machine.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "competitivo/auto.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/muestreo.hpp"
#include "competitivo/sesion.hpp"
#include "comun/host_grabador.hpp"
#include "plataforma/periodico.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/tareas.hpp"

using namespace lumo;

// One pass as the sampler makes it: the session check, then the samples
// (the check's answer does not change its cost: one lock and a comparison).
void pasada(MuestrasSesion& m, std::uint64_t inicio) {
  (void)competitivo_sesion_jugando(inicio);
  competitivo_muestrear(m);
}
extern "C" __attribute__((noinline)) void bench_calentar(MuestrasSesion& m) { pasada(m, 1); }
extern "C" __attribute__((noinline)) void bench_pasada(MuestrasSesion& m) { pasada(m, 1); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s SEGUNDOS | --pasada\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--pasada") {
    MuestrasSesion m;
    bench_calentar(m);  // the first call resolves symbols and allocates
    bench_pasada(m);
    return 0;
  }
  const int segundos = std::stoi(argv[1]);
  const char* juego = std::getenv("BENCH_JUEGO");  // the stand-in executable
  if (!juego) {
    std::fprintf(stderr, "Falta BENCH_JUEGO.\n");
    return 2;
  }
  prueba::HostGrabador host;
  juegos_detectados_reemplazar({juego_reducir({{"id", "bench:1"}, {"nombre", "Bench"}, {"proceso", "juegoprueba"}})});
  juegos_marcar_si_vencida(std::chrono::steady_clock::now(), std::chrono::hours(1));  // no discovery run
  std::thread vigia([&host] { competitivo_auto_hilo(host, plataforma::dormir_real()); });
  vigia.detach();

  std::thread partida([&] {
    plataforma::Orden o;
    o.programa = juego;
    o.argumentos = {"100000"};
    o.plazo = std::chrono::seconds(segundos);
    (void)plataforma::ejecutar(o);
  });
  const auto inicio = std::chrono::steady_clock::now();
  const std::clock_t cpu0 = std::clock();
  Json config = competitivo_config_defecto();
  config["frenarFondo"] = false;
  auto r = competitivo_aplicar(host, {{"nombre", "Bench"}, {"proceso", "juegoprueba"}}, config, true);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  partida.join();
  while (competitivo_sesiones_en_curso() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
  const double pared = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::printf("sesión de %.1f s: CPU propia %.3f s = %.3f %% de un núcleo (meta: 0,1 %%)\n", pared, cpu,
              100.0 * cpu / pared);
  plataforma::periodicos_detener();
  return 0;
}

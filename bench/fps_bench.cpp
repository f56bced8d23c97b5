// The cost of a measurement's numbers and of the meter's reading of
// PresentMon's output, on 600,000 frames (bench/fps.sh runs it beside numpy).
//   bench_fps [--cuadros=<file>] [Google Benchmark options]
// --cuadros writes the frame times (little-endian float64) for the numpy run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fps/estadisticas.hpp"
#include "fps/medidor.hpp"
#include "plataforma/hijo.hpp"

namespace {

using namespace lumo;

constexpr std::size_t CUADROS = 600'000;

// A game at about 1200 fps with a hitch every 997 frames: 600,000 frames add
// up to less than 600 s, so the meter reads every line.
const std::vector<double>& cuadros() {
  static const std::vector<double> t = [] {
    std::vector<double> v;
    v.reserve(CUADROS);
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < CUADROS; ++i) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const double u = static_cast<double>(x >> 11) / 9007199254740992.0;
      v.push_back(i % 997 == 996 ? 12.0 + 20.0 * u : 0.6 + 0.5 * u);
    }
    return v;
  }();
  return t;
}

// PresentMon's CSV of those frames, with the columns of a real capture.
const std::string& csv() {
  static const std::string texto = [] {
    std::string s =
        "Application,ProcessID,SwapChainAddress,PresentRuntime,SyncInterval,PresentFlags,AllowsTearing,"
        "PresentMode,FrameType,CPUStartTime,MsBetweenSimulationStart,MsBetweenPresents,MsBetweenDisplayChange,"
        "MsInPresentAPI,MsRenderPresentLatency,MsUntilDisplayed\r\n";
    double inicio = 0;
    char linea[512];
    for (double ms : cuadros()) {
      inicio += ms;
      std::snprintf(linea, sizeof linea,
                    "cs2.exe,18432,0x000001E4A8F3C2B0,DXGI,0,512,1,Hardware: Independent Flip,Application,%.4f,"
                    "%.4f,%.4f,%.4f,0.0912,1.2034,1.4410\r\n",
                    inicio, ms, ms, ms);
      s += linea;
    }
    return s;
  }();
  return texto;
}

void BM_estadisticas(benchmark::State& estado) {
  const auto& t = cuadros();
  // What the meter computes for a measurement: fps, lows, median,
  // stutters and graph.
  for (auto _ : estado) benchmark::DoNotOptimize(fps_resumen(t));
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations() * t.size()));
}
BENCHMARK(BM_estadisticas)->Unit(benchmark::kMillisecond);

// The three functions one after the other, and each alone, to see where
// the time goes.
void BM_tres_funciones(benchmark::State& estado) {
  const auto& t = cuadros();
  for (auto _ : estado) {
    auto e = fps_estadisticas(t);
    auto tir = fps_tirones(t);
    auto g = fps_grafico(t);
    benchmark::DoNotOptimize(e);
    benchmark::DoNotOptimize(tir);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_tres_funciones)->Unit(benchmark::kMillisecond);
void BM_parte_lows(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(fps_estadisticas(cuadros()));
}
void BM_parte_tirones(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(fps_tirones(cuadros()));
}
void BM_parte_grafico(benchmark::State& estado) {
  for (auto _ : estado) benchmark::DoNotOptimize(fps_grafico(cuadros()));
}
BENCHMARK(BM_parte_lows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parte_tirones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parte_grafico)->Unit(benchmark::kMillisecond);

void BM_lectura_csv(benchmark::State& estado) {
  const std::string& texto = csv();
  std::size_t lineas = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    std::size_t pos = 0;
    plataforma::LectorLineas lector([&](char* d, std::size_t n) -> Resultado<std::size_t> {
      const std::size_t k = std::min(n, texto.size() - pos);
      std::memcpy(d, texto.data() + pos, k);
      pos += k;
      return k;
    });
    EntornoMedidor e;
    bool f9 = false;
    e.f9_abajo = [&] { return f9; };
    e.primer_plano = [] { return 18432u; };
    e.emitir = [](const Json&) {};
    LecturaMedidor lectura(std::move(e), 600);
    // F9 goes down; the meter polls it at most every 30 ms, so wait for the
    // first frame to see it: the whole capture is then measured.
    f9 = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(31));
    estado.ResumeTiming();
    while (auto l = lector.siguiente()) {
      ++lineas;
      if (!lectura.linea(*l)) break;
    }
    benchmark::DoNotOptimize(lectura.principal());
    if (!lectura.principal() || lectura.principal()->tiempos.size() + 1 != CUADROS) {
      estado.SkipWithError("the meter did not record every frame");
      break;
    }
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(lineas));
}
BENCHMARK(BM_lectura_csv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cuadros=", 10) != 0) continue;
    std::FILE* f = std::fopen(argv[i] + 10, "wb");
    if (!f) return 1;
    std::fwrite(cuadros().data(), sizeof(double), cuadros().size(), f);
    std::fclose(f);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

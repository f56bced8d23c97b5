// The numbers of a frame-rate measurement, computed from the frame times of
// its main swap chain (milliseconds, in arrival order): the average and the
// lows, the median and the stutters, the 300-point graph, the stability test
// that begins a measurement by itself, and the blame of each stutter on a
// busy process from the per-second samples of the process sampler.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumo {

using Instante = std::chrono::steady_clock::time_point;

struct Estadisticas {
  double fps = 0;    // n × 1000 / sum
  double low1 = 0;   // 1000 / mean of the slowest ceil(1 %) frames
  double low01 = 0;  // 1000 / mean of the slowest ceil(0.1 %) frames
};

// None for no frames.
std::optional<Estadisticas> fps_estadisticas(std::span<const double> t);

struct Tirones {
  double mediana = 0;                // ms; the upper middle value for an even count
  std::vector<std::size_t> posiciones;  // frame indices, increasing
};

// A stutter is a frame slower than max(median + 8, 2.5 × median); stutters
// less than 300 ms of frame time after the previous one merge into one entry,
// the worst of the run (the first of equal ones).
Tirones fps_tirones(std::span<const double> t);

// 300 buckets over the measured time, each the slowest frame that began in
// it, gaps filled from the bucket before, rounded to one decimal. Empty for
// no frames or a sum not above 0.
std::vector<float> fps_grafico(std::span<const double> t);

// The three above for one measurement in fewer walks over the frames (one
// walk for the sum, the histogram, the gathering of the keys the selections
// need and per-block sums and maxima; the stutters and the graph then visit
// only the blocks they need); the same values, bit for bit. None for no
// frames.
struct Resumen {
  Estadisticas estadisticas;
  Tirones tirones;
  std::vector<float> grafico;
};
std::optional<Resumen> fps_resumen(std::span<const double> t);

// Ten frame rates whose median is at least 15 and all within 20 % of it.
bool fps_estable(std::span<const double> anillo);

// The load of one process over the last sampling interval.
struct CargaProceso {
  std::string nombre;  // executable, lower case, without ".exe"
  float cpu = 0;       // percent of the whole machine
  float io = 0;        // MB (2^20 bytes) per second, read + write
  float puntaje() const { return cpu + io / 5.0f; }
};

struct MuestraProcesos {
  std::vector<CargaProceso> procesos;  // at most 5, busiest first
  Instante instante;
};

struct Tiron {
  float segundo = 0;  // second of measured frame time at which the frame ended
  float ms = 0;
  std::optional<std::string> culpable;
};

// The process to blame for a stutter that happened at `instante`: of the
// first sample taken at or after it, the busiest process with at least 3 %
// CPU or 10 MB/s of I/O.
std::optional<std::string> fps_culpable_elegir(std::span<const MuestraProcesos> muestras, Instante instante);

std::vector<Tiron> fps_tirones_armar(std::span<const std::size_t> posiciones, std::span<const double> acumulados,
                                     std::span<const double> t, std::span<const Instante> instantes,
                                     std::span<const MuestraProcesos> muestras);

// One process of a snapshot: (pid, creation time, name) -> (CPU time, bytes).
struct ClaveProceso {
  std::uint32_t pid = 0;
  std::uint64_t creado = 0;
  std::string nombre;
  bool operator==(const ClaveProceso&) const = default;
};
struct ValoresProceso {
  std::uint64_t cpu = 0;    // 100 ns units
  std::uint64_t bytes = 0;
};

// The load of one process between two snapshots; none when the process is
// not in the previous one (it started during the interval) or is idle
// (below 0.5 % CPU and 1 MB/s).
std::optional<CargaProceso> fps_muestra_calcular(std::optional<ValoresProceso> previo, const ClaveProceso& clave,
                                                 ValoresProceso actual, double intervalo_s, unsigned procesadores);

}  // namespace lumo

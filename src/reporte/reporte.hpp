// Session reports: what a competitive session's samples come to when its
// game closes (length, frame rate, ping, loads, temperatures), stored newest
// first in reportes.json (at most 30).
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

// The seven sample lists of a session, in this order.
enum class Metrica { fps, ping, cpu, gpu, ram, tempCpu, tempGpu };
inline constexpr std::size_t METRICAS = 7;

struct ListasMuestras {
  std::array<std::vector<double>, METRICAS> listas;
  std::vector<double>& operator[](Metrica m) { return listas[static_cast<std::size_t>(m)]; }
  const std::vector<double>& operator[](Metrica m) const { return listas[static_cast<std::size_t>(m)]; }
};

// A session's samples, shared by the sampler thread (which appends) and the
// report (which reads them once, under the same lock).
struct MuestrasSesion {
  std::uint64_t inicio = 0;                        // ms since the epoch when sampling started
  std::chrono::steady_clock::time_point comienzo;  // the same instant, monotonic
  std::mutex cerrojo;
  ListasMuestras muestras;
};

// Fewer cpu samples than this (one minute at one sample every 5 s): no report.
inline constexpr std::size_t REPORTE_MIN_CPU = 12;
inline constexpr std::size_t REPORTES_MAXIMO = 30;

// The report of these samples after `segundos` of sampling, or nothing when
// the session was too short. Pure: stores nothing.
std::optional<JsonOrdenado> reporte_construir(const ListasMuestras& m, std::uint64_t inicio, double segundos,
                                              const std::string& juego);

struct ReporteArmado {
  std::optional<JsonOrdenado> reporte;  // nothing: too short
  // Why it could not be stored (it is still answered and shown).
  std::optional<std::string> fallo_guardar;
};

// Builds the report under the samples' lock (measuring the length from
// `comienzo` to now) and stores it first in reportes.json.
ReporteArmado reporte_armar(MuestrasSesion& muestras, const std::string& juego);

// Inserts a report first in reportes.json, keeping the newest 30. A file that
// is not a JSON array is moved aside first, never overwritten. Failure: a
// Spanish text (no data directory, a write that failed).
[[nodiscard]] Resultado<void> reporte_guardar(const JsonOrdenado& reporte);

// The stored list, newest first; an empty array when the file is missing or
// is not a JSON array.
JsonOrdenado competitivo_reportes();

// Half away from zero, to whole numbers / to one decimal.
double redondear(double v);
double redondear_decima(double v);

}  // namespace lumo

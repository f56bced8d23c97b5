// The overlay's frame rate: a second, long-running PresentMon of its own
// (session "OmbrevaleLumoSuperposicion") that follows the game in front, and
// the reader that keeps about the last second of frame times per swap chain.
// Separate from the meter: it shares no state with it.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "fps/estadisticas.hpp"
#include "plataforma/hijo.hpp"
#include "plataforma/host.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// The frames of one swap chain whose times add up to at most 1000 ms.
struct VentanaCuadros {
  std::deque<double> tiempos;
  double suma = 0;
};

struct LectorCuadros {
  std::map<std::string, VentanaCuadros, std::less<>> ventanas;
  std::optional<Instante> ultimo;
  // Which start the state belongs to: the reader of a replaced PresentMon
  // may still read what was left in its pipe, and must not add it here.
  std::uint64_t generacion = 0;
};

// Set by soltar_medidores and never cleared: the overlay never starts its
// PresentMon again in this process.
std::atomic<bool>& superposicion_soltada();

// Makes sure the overlay's PresentMon follows `pid` (nothing changes when it
// already does and still runs).
void superposicion_presentmon_iniciar(std::uint32_t pid);
inline void superposicion_presentmon_iniciar(plataforma::Host&, std::uint32_t pid) { superposicion_presentmon_iniciar(pid); }
// The reader thread's body: reads the output until its end or a read error;
// its frames count while the reader state is that of start `generacion`.
void superposicion_lector_hilo(plataforma::LecturaTubo salida, std::uint64_t generacion);
// The same over any line source (tests, benchmarks); without a generation,
// that of the current state.
void superposicion_leer_lineas(plataforma::LectorLineas& lector, const std::function<Instante()>& ahora,
                               std::optional<std::uint64_t> generacion = std::nullopt);
// The frame rate of the busiest swap chain of the last second; nothing when
// no reader runs, no frame came or the last one is more than 2 s old.
std::optional<double> superposicion_fps_actual();
std::optional<double> superposicion_fps_en(Instante ahora);
// Ends the overlay's PresentMon and its trace session, and clears the reader.
void superposicion_soltar();

// Where the overlay's PresentMon comes from (tests replace it).
std::function<Resultado<std::filesystem::path>()>& superposicion_presentmon_ruta();
// Whether a child runs and which pid it follows (for tests and the overlay).
std::optional<std::uint32_t> superposicion_pid_seguido();

}  // namespace lumo

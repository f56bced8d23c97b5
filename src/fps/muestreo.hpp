// The per-second process sampler that runs while a measurement is taken, so
// that each stutter can be blamed on a busy process.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fps/estadisticas.hpp"

namespace lumo {

// (pid, creation time, name) -> (CPU time, bytes): a process that reuses an
// old one's id has another creation time and so another key.
using InstantaneaProcesos = std::map<std::tuple<std::uint32_t, std::uint64_t, std::string>, ValoresProceso>;

// Every process of this machine, its name lower-cased without ".exe".
InstantaneaProcesos fps_procesos_muestrear();

// One round of the sampler: the loads of the processes of `actual` that are
// in `previa`, without the own names, busiest first (stable), at most 5.
std::vector<CargaProceso> fps_muestra_armar(const InstantaneaProcesos& previa, const InstantaneaProcesos& actual,
                                            const std::vector<std::string>& propios, double intervalo_s,
                                            unsigned procesadores);

class Muestreo {
 public:
  // `muestrear` stands for fps_procesos_muestrear in tests.
  using Fuente = std::function<InstantaneaProcesos()>;
  Muestreo(const Muestreo&) = delete;
  Muestreo& operator=(const Muestreo&) = delete;
  ~Muestreo();  // stops and waits

  // Stops the thread, waits for it and answers its samples (empty when it
  // failed).
  std::vector<MuestraProcesos> detener_y_juntar();

 private:
  friend std::unique_ptr<Muestreo> fps_muestreo_iniciar(std::vector<std::string>, Fuente,
                                                        std::chrono::milliseconds);
  Muestreo() = default;
  struct Estado;
  std::shared_ptr<Estado> estado_;
  std::thread hilo_;
};

// Starts the sampler thread `fps_muestreo`; nothing when the thread cannot
// be started (the measurement then blames no process).
std::unique_ptr<Muestreo> fps_muestreo_iniciar(std::vector<std::string> propios, Muestreo::Fuente fuente = {},
                                               std::chrono::milliseconds paso = std::chrono::seconds(1));

}  // namespace lumo

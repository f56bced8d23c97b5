// The live metrics: whole-system processor, graphics and memory load with
// the temperatures. Sampled on demand by the command, the overlay loop, the
// competitive sampler and the temperature alerts; one lock serialises them
// and every call advances the shared processor reference sample.
#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "plataforma/contadores.hpp"
#include "plataforma/memoria.hpp"
#include "superposicion/temperaturas.hpp"

namespace lumo {

struct EstadoMedidor {
  std::optional<plataforma::TiemposSistema> previo;  // idle and kernel+user of the last call
  double cpu = 0;
  std::optional<plataforma::ConsultaContador> consulta_gpu;
  std::chrono::steady_clock::time_point gpu_creada{};
  double gpu = 0;
  EstadoSensores sensores;
};

// What one sample reads of the machine (tests put their own).
struct FuentesMedidor {
  std::function<std::optional<plataforma::TiemposSistema>()> tiempos = plataforma::tiempos_sistema;
  std::function<Resultado<plataforma::ConsultaContador>(std::string_view)> contador = plataforma::contador_abrir;
  std::function<std::optional<plataforma::EstadoMemoria>()> memoria = plataforma::memoria_estado;
  std::function<Temperaturas(EstadoSensores&)> temperaturas = temperaturas_leer;
};

// The GPU load of one counter array: the per-process instances of one
// engine (the name from "luid" on) add up; the busiest engine, capped at 100.
double gpu_de_items(const std::vector<plataforma::ItemContador>& items);

// One sample on `estado` at `ahora`: {cpu, gpu, ram, ramUsada, ramTotal,
// tempCpu, tempCpuEstado, tempGpu}.
Json medir_con(EstadoMedidor& estado, const FuentesMedidor& fuentes, std::chrono::steady_clock::time_point ahora);

// The command and the function: one sample on the process-wide state.
Json superposicion_medir();

}  // namespace lumo

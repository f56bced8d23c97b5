// What the sampler reads of the overlay's live metrics, its frame-rate reader
// and the game-server tracker. Those features are not part of this version:
// the default source answers nothing, so sessions sample nothing and make no
// report until they land. Tests put their own source.
#pragma once
#include <functional>
#include <optional>

#include "plataforma/resultado.hpp"

namespace lumo {

struct FuenteMetricas {
  // The live metrics object {cpu, gpu, ram, tempCpu, tempGpu, ...}, or null.
  std::function<Json()> medir = [] { return Json(nullptr); };
  // The current frame rate, when the overlay follows the game.
  std::function<std::optional<double>()> fps = [] { return std::optional<double>(); };
  // The game server's ping in ms, when it is tracked.
  std::function<std::optional<double>()> ping = [] { return std::optional<double>(); };
};

void competitivo_metricas_fijar(FuenteMetricas fuente);
FuenteMetricas competitivo_metricas();

}  // namespace lumo

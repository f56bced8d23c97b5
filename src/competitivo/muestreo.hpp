// The sampler of a session: every 5 s while the session's game runs, one
// sample of each metric that could be read.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "plataforma/periodico.hpp"
#include "reporte/reporte.hpp"

namespace lumo {

inline constexpr std::chrono::seconds MUESTREO_CADA{5};

// Starts the sampler thread for the session `inicio`; it ends at its first
// check after the session left "jugando" or was replaced.
std::shared_ptr<MuestrasSesion> competitivo_muestreo_iniciar(std::uint64_t inicio);

// One pass: appends what the metrics source answers now.
void competitivo_muestrear(MuestrasSesion& m);

// How the session's background threads sleep (tests make it fast).
void competitivo_dormir_fijar(plataforma::Dormir dormir);
plataforma::Dormir competitivo_dormir();

}  // namespace lumo

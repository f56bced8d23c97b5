// The overlay: at start its settings and its loop, and the live metrics
// handed to the competitive sampler; at exit its frame reader and the
// game-server tracking are let go.
#include "superposicion/modulo.hpp"

#include "competitivo/metricas.hpp"
#include "superposicion/bucle.hpp"
#include "superposicion/medir.hpp"
#include "superposicion/piezas.hpp"

namespace lumo {
namespace {

void arrancar(plataforma::Host& app) {
  const PiezasSuperposicion piezas = superposicion_piezas();
  FuenteMetricas fuente;
  fuente.medir = superposicion_medir;
  if (piezas.fps_actual) fuente.fps = piezas.fps_actual;
  if (piezas.servidor_estado)
    fuente.ping = [estado = piezas.servidor_estado]() -> std::optional<double> {
      auto s = estado();
      if (!s || !s->ping) return std::nullopt;
      return static_cast<double>(*s->ping);
    };
  competitivo_metricas_fijar(std::move(fuente));
  superposicion_arrancar(app);
}

void al_salir() {
  superposicion_detener();
  const PiezasSuperposicion piezas = superposicion_piezas();
  if (piezas.soltar) piezas.soltar();
  if (piezas.servidor_detener) piezas.servidor_detener();
}

const Modulo MODULO{.nombre = "superposicion", .arrancar = arrancar, .al_salir = al_salir};

}  // namespace

const Modulo& superposicion_modulo() { return MODULO; }

}  // namespace lumo

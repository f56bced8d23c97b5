// The overlay: at start its settings and its loop, and the live metrics
// handed to the competitive sampler; at exit its frame reader and the
// game-server tracking are let go.
#include "superposicion/modulo.hpp"

#include "competitivo/metricas.hpp"
#include "fps/superposicion_cuadros.hpp"
#include "servidor/servidor.hpp"
#include "superposicion/bucle.hpp"
#include "superposicion/medir.hpp"
#include "superposicion/piezas.hpp"

namespace lumo {
namespace {

// The overlay's frame reader (fps) and the game-server tracker (servidor).
PiezasSuperposicion piezas_del_programa() {
  PiezasSuperposicion p;
  p.presentmon_iniciar = [](plataforma::Host&, std::uint32_t pid) { superposicion_presentmon_iniciar(pid); };
  p.fps_actual = [] { return superposicion_fps_actual(); };
  p.soltar = [] { superposicion_soltar(); };
  p.servidor_iniciar = [](std::uint32_t pid, const std::optional<std::string>& ruta) { servidor_iniciar(pid, ruta); };
  p.servidor_detener = [] { servidor_detener(); };
  p.servidor_estado = []() -> std::optional<EstadoServidor> {
    auto s = servidor_estado();
    if (!s) return std::nullopt;
    return EstadoServidor{.ciudad = s->ciudad, .pais = s->pais, .ping = s->ping};
  };
  p.servidor_estadisticas = []() -> std::optional<EstadisticasServidor> {
    auto s = servidor_estadisticas();
    if (!s) return std::nullopt;
    return EstadisticasServidor{.jitter = s->jitter, .perdida = s->perdida};
  };
  return p;
}

void arrancar(plataforma::Host& app) {
  superposicion_piezas_fijar(piezas_del_programa());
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

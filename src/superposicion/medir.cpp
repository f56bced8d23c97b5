/*
 * Produces one sample of processor, graphics, memory and temperatures as a JSON object. The
 * processor figure is a difference between calls and the graphics query needs an earlier
 * collection, so both live in the EstadoMedidor passed in, which also remembers their last values
 * for calls that cannot compute new ones. Memory is read afresh each time.
 */
#include "superposicion/medir.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace lumo {
namespace {

constexpr std::string_view RUTA_GPU = "\\GPU Engine(*)\\Utilization Percentage";
constexpr auto VIDA_CONSULTA_GPU = std::chrono::seconds(15);

// Words for the codes of Temperaturas::estado; 1 and the undetected 255 both fall to the default.
const char* estado_texto(std::uint8_t e) {
  switch (e) {
    case 0: return "ok";
    case 2: return "sinPermiso";
    case 3: return "noCompatible";
    default: return "sinDriver";
  }
}

// Whole figures go out as integers ("cpu": 12, not 12.0).
Json entero(double v) { return static_cast<std::int64_t>(std::round(v)); }
Json opcional(const std::optional<double>& v) { return v ? entero(*v) : Json(nullptr); }

}  // namespace

// Instances of 30 and 25 that share the text from "luid" on add up to 55; with another engine at
// 40 the answer is 55. No usable items give 0.
double gpu_de_items(const std::vector<plataforma::ItemContador>& items) {
  std::map<std::string, double> motores;
  for (const auto& i : items) {
    if (i.estado != 0 || i.instancia.empty()) continue;
    const auto luid = i.instancia.find("luid");
    motores[luid == std::string::npos ? i.instancia : i.instancia.substr(luid)] += i.valor;
  }
  double mayor = 0;
  for (const auto& [_, suma] : motores) mayor = std::max(mayor, suma);
  return std::min(mayor, 100.0);
}

Json medir_con(EstadoMedidor& e, const FuentesMedidor& f, std::chrono::steady_clock::time_point ahora) {
  // Processor: the share of non-idle time between this call and the last.
  if (auto t = f.tiempos()) {
    const std::uint64_t total = t->nucleo + t->usuario;
    if (e.previo) {
      const std::uint64_t total_previo = e.previo->nucleo + e.previo->usuario;
      // Without progress in the total the last figure stays, which also avoids dividing by zero.
      if (total > total_previo) {
        // The counters are unsigned, so a smaller idle value must not be subtracted. If the total
        // grows by 1000 and idle by 750, the load is 25%.
        const double d_inactivo =
            t->inactivo > e.previo->inactivo ? static_cast<double>(t->inactivo - e.previo->inactivo) : 0.0;
        const double d_total = static_cast<double>(total - total_previo);
        e.cpu = std::clamp((1.0 - d_inactivo / d_total) * 100.0, 0.0, 100.0);
      }
    }
    e.previo = plataforma::TiemposSistema{t->inactivo, t->nucleo, t->usuario};
  }

  // Graphics: the query is rebuilt every 15 s so that engines of processes
  // started later are counted; a rebuild leaves the last value this call.
  if (!e.consulta_gpu || ahora - e.gpu_creada >= VIDA_CONSULTA_GPU) {
    // If opening fails the query stays empty, so the next call tries again.
    e.consulta_gpu.reset();
    // The new query collects once as its starting point; its items are first read on the next
    // call.
    if (auto c = f.contador(RUTA_GPU)) {
      (void)c->recolectar();
      e.consulta_gpu = std::move(*c);
      e.gpu_creada = ahora;
    }
  } else if (e.consulta_gpu->recolectar()) {
    if (auto items = e.consulta_gpu->items()) e.gpu = gpu_de_items(*items);
  }

  std::uint64_t total = 0, usada = 0;
  if (auto m = f.memoria()) {
    total = m->total;
    usada = m->total > m->disponible ? m->total - m->disponible : 0;
  }
  constexpr double GIB = 1024.0 * 1024.0 * 1024.0;
  const Temperaturas temp = f.temperaturas(e.sensores);

  Json r = Json::object();
  r["cpu"] = entero(e.cpu);
  r["gpu"] = entero(e.gpu);
  r["ram"] = total == 0 ? Json(0) : entero(100.0 * static_cast<double>(usada) / static_cast<double>(total));
  // Kept to one decimal: 12.34 GiB goes out as 12.3.
  r["ramUsada"] = std::round(static_cast<double>(usada) / GIB * 10.0) / 10.0;
  r["ramTotal"] = entero(static_cast<double>(total) / GIB);
  r["tempCpu"] = opcional(temp.cpu);
  r["tempCpuEstado"] = estado_texto(temp.estado);
  r["tempGpu"] = opcional(temp.gpu);
  return r;
}

Json superposicion_medir() {
  static std::mutex cerrojo;
  static EstadoMedidor estado;
  static const FuentesMedidor fuentes;
  std::lock_guard l(cerrojo);
  return medir_con(estado, fuentes, std::chrono::steady_clock::now());
}

}  // namespace lumo

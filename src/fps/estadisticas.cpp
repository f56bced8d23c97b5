#include "fps/estadisticas.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumo {
namespace {

// The total order of floating-point values (NaN after +inf), as the median
// and the lows sort.
bool menor_total(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
  return a < b;
}

double suma_en_orden(std::span<const double> t) {
  double s = 0;
  for (double x : t) s += x;
  return s;
}

double media(const double* a, std::size_t k) {
  double s = 0;
  for (std::size_t i = 0; i < k; ++i) s += a[i];
  return s / static_cast<double>(k);
}

}  // namespace

std::optional<Estadisticas> fps_estadisticas(std::span<const double> t) {
  const std::size_t n = t.size();
  if (n == 0) return std::nullopt;
  const double s = suma_en_orden(t);
  const auto k_de = [n](double parte) {
    const auto k = static_cast<std::size_t>(std::ceil(parte * static_cast<double>(n)));
    return std::max<std::size_t>(k, 1);
  };
  const std::size_t k1 = k_de(0.01), k01 = k_de(0.001);
  // The lows are means of the slowest frames, so only the k1 slowest need to
  // be found, not the whole order: a selection puts them at the front
  // (slowest first), and a second one the k01 slowest among those.
  std::vector<double> c(t.begin(), t.end());
  const auto mayor = [](double a, double b) { return menor_total(b, a); };
  if (k1 < n) std::nth_element(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(k1 - 1), c.end(), mayor);
  const double media1 = media(c.data(), k1);
  if (k01 < k1) std::nth_element(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(k01 - 1), c.begin() + static_cast<std::ptrdiff_t>(k1), mayor);
  const double media01 = media(c.data(), k01);
  return Estadisticas{static_cast<double>(n) * 1000.0 / s, 1000.0 / media1, 1000.0 / media01};
}

Tirones fps_tirones(std::span<const double> t) {
  Tirones r;
  const std::size_t n = t.size();
  if (n == 0) return r;
  // The median is the value at index n / 2 of the increasing order.
  std::vector<double> c(t.begin(), t.end());
  std::nth_element(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n / 2), c.end(), menor_total);
  const double m = c[n / 2];
  r.mediana = m;
  const double umbral = std::max(m + 8.0, 2.5 * m);
  double acumulado = 0, acumulado_previo = 0;
  for (std::size_t i = 0; i < n; ++i) {
    acumulado += t[i];
    if (!(t[i] > umbral)) continue;
    if (!r.posiciones.empty() && acumulado - acumulado_previo < 300.0) {
      // Within 300 ms of the previous stutter: one entry, the worst of the run.
      if (t[i] > t[r.posiciones.back()]) r.posiciones.back() = i;
    } else {
      r.posiciones.push_back(i);
    }
    acumulado_previo = acumulado;
  }
  return r;
}

std::vector<float> fps_grafico(std::span<const double> t) {
  constexpr std::size_t CUBOS = 300;
  const double s = suma_en_orden(t);
  if (t.empty() || !(s > 0)) return {};
  std::vector<float> cubos(CUBOS, 0.0f);
  double transcurrido = 0;
  for (double x : t) {
    double pos = std::floor(transcurrido / s * static_cast<double>(CUBOS));
    std::size_t i = 0;
    if (pos > 0) i = pos >= static_cast<double>(CUBOS - 1) ? CUBOS - 1 : static_cast<std::size_t>(pos);
    const float v = static_cast<float>(x);
    if (v > cubos[i]) cubos[i] = v;  // a NaN leaves the bucket as it was
    transcurrido += x;
  }
  for (std::size_t i = 1; i < CUBOS; ++i)
    if (cubos[i] == 0.0f) cubos[i] = cubos[i - 1];
  for (float& v : cubos) v = std::round(v * 10.0f) / 10.0f;
  return cubos;
}

bool fps_estable(std::span<const double> anillo) {
  if (anillo.size() < 10) return false;
  std::vector<double> c(anillo.begin(), anillo.end());
  std::sort(c.begin(), c.end(), menor_total);
  const double m = c[c.size() / 2];
  if (!(m >= 15.0)) return false;
  return std::all_of(c.begin(), c.end(), [m](double v) { return std::fabs(v - m) <= 0.2 * m; });
}

std::optional<std::string> fps_culpable_elegir(std::span<const MuestraProcesos> muestras, Instante instante) {
  auto it = std::find_if(muestras.begin(), muestras.end(),
                         [&](const MuestraProcesos& m) { return m.instante >= instante; });
  if (it == muestras.end() || it->procesos.empty()) return std::nullopt;
  const CargaProceso* elegido = nullptr;
  for (const auto& p : it->procesos) {
    if (!(p.cpu >= 3.0f || p.io >= 10.0f)) continue;
    // Of equal scores the later one in the list.
    if (!elegido || !(p.puntaje() < elegido->puntaje())) elegido = &p;
  }
  if (!elegido) return std::nullopt;
  return elegido->nombre;
}

std::vector<Tiron> fps_tirones_armar(std::span<const std::size_t> posiciones, std::span<const double> acumulados,
                                     std::span<const double> t, std::span<const Instante> instantes,
                                     std::span<const MuestraProcesos> muestras) {
  std::vector<Tiron> salida;
  salida.reserve(posiciones.size());
  for (std::size_t i : posiciones) {
    if (i >= t.size() || i >= acumulados.size() || i >= instantes.size()) continue;
    salida.push_back({static_cast<float>(acumulados[i] / 1000.0), static_cast<float>(t[i]),
                      fps_culpable_elegir(muestras, instantes[i])});
  }
  return salida;
}

std::optional<CargaProceso> fps_muestra_calcular(std::optional<ValoresProceso> previo, const ClaveProceso& clave,
                                                 ValoresProceso actual, double intervalo_s, unsigned procesadores) {
  if (!previo) return std::nullopt;
  const std::uint64_t d_cpu = actual.cpu > previo->cpu ? actual.cpu - previo->cpu : 0;
  const std::uint64_t d_bytes = actual.bytes > previo->bytes ? actual.bytes - previo->bytes : 0;
  const double p = procesadores > 0 ? procesadores : 1;
  const double cpu = static_cast<double>(d_cpu) / 10'000'000.0 / intervalo_s / p * 100.0;
  const double io = static_cast<double>(d_bytes) / 1'048'576.0 / intervalo_s;
  const float cpu32 = static_cast<float>(cpu), io32 = static_cast<float>(io);
  if (!(cpu32 >= 0.5f || io32 >= 1.0f)) return std::nullopt;
  return CargaProceso{clave.nombre, cpu32, io32};
}

}  // namespace lumo

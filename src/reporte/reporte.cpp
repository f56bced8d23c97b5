#include "reporte/reporte.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "config/estado.hpp"

namespace lumo {
namespace {

constexpr const char* ARCHIVO = "reportes.json";

// Read-extend-write of reportes.json: two sessions that end together (a
// stopped session's task and a new one's) must not lose each other's report.
std::mutex& cerrojo_archivo() {
  static std::mutex m;
  return m;
}

// The statistics assume finite samples; a non-finite one (a failed reading
// that got through) would make the mean unwritable as JSON, so it is left out.
std::vector<double> finitas(const std::vector<double>& v) {
  std::vector<double> r;
  r.reserve(v.size());
  for (double x : v)
    if (std::isfinite(x)) r.push_back(x);
  return r;
}

double media(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

// Frame rate: mean; median = sorted[n/2] (the upper middle for even n); low =
// sorted[floor(0.05 n)], the rate 95 % of the samples reach; drops = places
// where a sample falls below 0.6 x median from one at or above it.
JsonOrdenado estadistica_fps(const std::vector<double>& v) {
  if (v.size() <= 2) return nullptr;
  std::vector<double> orden = v;
  std::sort(orden.begin(), orden.end());
  const std::size_t n = v.size();
  const double mediana = orden[n / 2];
  const double bajo = orden[static_cast<std::size_t>(std::floor(0.05 * double(n)))];
  const double umbral = 0.6 * mediana;
  std::int64_t bajones = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (v[i] < umbral && v[i - 1] >= umbral) ++bajones;
  JsonOrdenado r = JsonOrdenado::object();
  r["prom"] = redondear(media(v));
  r["mediana"] = redondear(mediana);
  r["bajo"] = redondear(bajo);
  r["bajones"] = bajones;
  return r;
}

// Ping: mean, maximum, and the mean absolute step between consecutive samples.
JsonOrdenado estadistica_ping(const std::vector<double>& v) {
  if (v.size() <= 2) return nullptr;
  double pasos = 0;
  for (std::size_t i = 1; i < v.size(); ++i) pasos += std::fabs(v[i] - v[i - 1]);
  JsonOrdenado r = JsonOrdenado::object();
  r["prom"] = redondear(media(v));
  r["max"] = redondear(*std::max_element(v.begin(), v.end()));
  r["variacion"] = redondear_decima(pasos / double(v.size() - 1));
  return r;
}

JsonOrdenado estadistica_carga(const std::vector<double>& v) {
  if (v.empty()) return nullptr;
  JsonOrdenado r = JsonOrdenado::object();
  r["prom"] = redondear_decima(media(v));
  r["max"] = redondear_decima(*std::max_element(v.begin(), v.end()));
  return r;
}

// The stored list, or nothing when the file exists but is not a JSON array
// (it must then be moved aside, not overwritten). A missing file is [].
std::optional<JsonOrdenado> leer_lista(bool& existe) {
  existe = false;
  auto ruta = estado_ruta(ARCHIVO);
  if (!ruta) return JsonOrdenado::array();
  std::error_code ec;
  existe = std::filesystem::exists(*ruta, ec);
  if (!existe) return JsonOrdenado::array();
  auto lista = estado_leer_ordenado(ARCHIVO);
  if (!lista || !lista->is_array()) return std::nullopt;
  return lista;
}

}  // namespace

double redondear(double v) { return std::round(v); }
double redondear_decima(double v) { return std::round(v * 10.0) / 10.0; }

std::optional<JsonOrdenado> reporte_construir(const ListasMuestras& m, std::uint64_t inicio, double segundos,
                                              const std::string& juego) {
  ListasMuestras f;
  for (std::size_t i = 0; i < METRICAS; ++i) f.listas[i] = finitas(m.listas[i]);
  if (f[Metrica::cpu].size() < REPORTE_MIN_CPU) return std::nullopt;
  JsonOrdenado r = JsonOrdenado::object();
  r["id"] = std::to_string(inicio);
  r["juego"] = juego;
  r["inicio"] = inicio;
  r["minutos"] = redondear(std::max(0.0, segundos) / 60.0);
  r["fps"] = estadistica_fps(f[Metrica::fps]);
  r["ping"] = estadistica_ping(f[Metrica::ping]);
  r["cpu"] = estadistica_carga(f[Metrica::cpu]);
  r["gpu"] = estadistica_carga(f[Metrica::gpu]);
  r["ram"] = estadistica_carga(f[Metrica::ram]);
  r["tempCpu"] = estadistica_carga(f[Metrica::tempCpu]);
  r["tempGpu"] = estadistica_carga(f[Metrica::tempGpu]);
  return r;
}

ReporteArmado reporte_armar(MuestrasSesion& muestras, const std::string& juego) {
  ReporteArmado armado;
  {
    std::lock_guard l(muestras.cerrojo);
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - muestras.comienzo).count();
    armado.reporte = reporte_construir(muestras.muestras, muestras.inicio, segundos, juego);
  }
  if (!armado.reporte) return armado;
  if (auto r = reporte_guardar(*armado.reporte); !r) armado.fallo_guardar = r.error();
  return armado;
}

Resultado<void> reporte_guardar(const JsonOrdenado& reporte) {
  std::lock_guard l(cerrojo_archivo());
  if (auto ruta = estado_ruta(ARCHIVO); !ruta)
    return fallo("No se pudo guardar el reporte de la sesión porque no se encontró la carpeta de datos: " +
                 ruta.error());
  bool existe = false;
  auto lista = leer_lista(existe);
  if (!lista) {
    // Another program's file or a damaged one: keep it for the user.
    if (auto a = estado_apartar(ARCHIVO); !a)
      return fallo("No se pudo apartar el archivo de reportes dañado: " + a.error());
    lista = JsonOrdenado::array();
  }
  lista->insert(lista->begin(), reporte);
  while (lista->size() > REPORTES_MAXIMO) lista->erase(lista->end() - 1);
  return estado_guardar(ARCHIVO, *lista, Sangria::compacta, "No se pudo guardar el reporte de la sesión: ");
}

JsonOrdenado competitivo_reportes() {
  std::lock_guard l(cerrojo_archivo());
  bool existe = false;
  auto lista = leer_lista(existe);
  return lista ? *lista : JsonOrdenado::array();
}

}  // namespace lumo

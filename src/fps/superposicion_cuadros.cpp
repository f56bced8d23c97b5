/*
 * Runs a PresentMon child for one process, reads its CSV output on a detached thread and turns the
 * recent frame times into a frame rate. Two static states carry this, each with its own lock: one
 * for the child, one for the frame windows that the reader fills and superposicion_fps_en reads.
 * Where both locks are held, the child's is taken first. Each start gets a new generation number,
 * and a reader whose number is no longer current adds nothing.
 */
#include "fps/superposicion_cuadros.hpp"

#include <mutex>
#include <thread>

#include "fps/csv.hpp"
#include "fps/presentmon.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

struct SuperposicionPresentMon {
  std::mutex m;
  std::optional<plataforma::Hijo> hijo;
  std::uint32_t pid = 0;
  std::filesystem::path ruta;
};

SuperposicionPresentMon& presentmon() {
  static SuperposicionPresentMon p;
  return p;
}

struct Lector {
  std::mutex m;
  std::optional<LectorCuadros> estado;
  // Kept outside `estado` so that the count survives a reset; otherwise a late reader could match
  // the number of a newer start.
  std::uint64_t generaciones = 0;
};

Lector& lector() {
  static Lector l;
  return l;
}

// Ends the child and its session; under the child lock.
void terminar(SuperposicionPresentMon& p) {
  if (!p.hijo) return;
  (void)p.hijo->terminar();
  p.hijo->esperar();
  p.hijo.reset();
  // Uses the path stored when the child was started, so the lookup function is not asked again.
  fps_presentmon_terminar(p.ruta, SESION_SUPERPOSICION);
}

}  // namespace

std::atomic<bool>& superposicion_soltada() {
  static std::atomic<bool> soltada{false};
  return soltada;
}

std::function<Resultado<std::filesystem::path>()>& superposicion_presentmon_ruta() {
  static std::function<Resultado<std::filesystem::path>()> f = [] { return fps_presentmon_ruta(); };
  return f;
}

std::optional<std::uint32_t> superposicion_pid_seguido() {
  auto& p = presentmon();
  std::lock_guard l(p.m);
  if (!p.hijo) return std::nullopt;
  return p.pid;
}

void superposicion_presentmon_iniciar(std::uint32_t pid) {
  auto& p = presentmon();
  std::lock_guard l(p.m);
  if (p.hijo) {
    // A child that has exited is cleaned up and replaced even when the pid is the same.
    if (p.pid == pid && !p.hijo->termino()) return;
    terminar(p);
  }
  // Tested under the child lock, which superposicion_soltar also takes: a start that got past this
  // test finishes first, and its child is then ended there.
  if (superposicion_soltada().load()) return;
  std::uint64_t generacion;
  {
    auto& r = lector();
    std::lock_guard lr(r.m);
    // Clears the windows of the process followed before, so that its frames don't mix with the new
    // ones. If a later step fails, this empty state remains and gives no frame rate.
    r.estado = LectorCuadros{};
    generacion = r.estado->generacion = ++r.generaciones;
  }
  auto ruta = superposicion_presentmon_ruta()();
  if (!ruta) return;
  auto hijo = plataforma::Hijo::iniciar(
      {plataforma::ruta_a_texto(*ruta), fps_presentmon_args_superposicion(pid), true, false});
  if (!hijo) return;
  auto salida = hijo->tomar_salida();
  // `p.hijo` is not set yet, so this child has to be ended by hand instead of through terminar(p).
  if (!salida) {
    (void)hijo->terminar();
    hijo->esperar();
    fps_presentmon_terminar(*ruta, SESION_SUPERPOSICION);
    return;
  }
  p.hijo = std::move(*hijo);
  p.pid = pid;
  p.ruta = *ruta;
  try {
    std::thread([s = std::move(*salida), generacion]() mutable {
      plataforma::hilo_nombrar("superposicion_lector");
      plataforma::proteger([&] { superposicion_lector_hilo(std::move(s), generacion); });
    }).detach();
  } catch (...) {
    // Without a reader the child is of no use.
    terminar(p);
  }
}

void superposicion_leer_lineas(plataforma::LectorLineas& entrada, const std::function<Instante()>& ahora,
                               std::optional<std::uint64_t> generacion) {
  std::optional<ColumnasPresentMon> columnas;
  std::string reparada;
  auto& r = lector();
  // Fixes the generation current at the start of the call. With no state either, it stays empty,
  // which equals no number, and the frames are dropped.
  if (!generacion) {
    std::lock_guard g(r.m);
    if (r.estado) generacion = r.estado->generacion;
  }
  while (auto l = entrada.siguiente()) {
    std::string_view linea = *l;
    // Not UTF-8: read with replacement, one more line to skip or use.
    if (!plataforma::utf8_valido(linea)) {
      reparada = plataforma::utf8_reparar(linea);
      linea = reparada;
    }
    if (!columnas) {
      // Each line is tried as the header until one is recognised; frames are read only after it.
      columnas = fps_csv_encabezado(linea);
      continue;
    }
    const auto campos = fps_csv_campos(linea, *columnas);
    if (!campos.cuadro) continue;
    const auto ms = fps_csv_numero(*campos.cuadro);
    if (!ms || !fps_cuadro_valido(*ms)) continue;
    const std::string_view clave = campos.cadena.value_or(std::string_view{});
    std::lock_guard g(r.m);
    // Let go, or replaced by a newer start: the frame is dropped.
    if (!r.estado || r.estado->generacion != generacion) continue;
    auto it = r.estado->ventanas.find(clave);
    if (it == r.estado->ventanas.end()) it = r.estado->ventanas.emplace(std::string(clave), VentanaCuadros{}).first;
    VentanaCuadros& v = it->second;
    v.tiempos.push_back(*ms);
    v.suma += *ms;
    // With 400 and 400 in the window, a new 300 makes 1100, so the oldest 400 leaves and 700
    // remains in two frames.
    while (v.suma > 1000.0 && !v.tiempos.empty()) {
      v.suma -= v.tiempos.front();
      v.tiempos.pop_front();
    }
    if (v.tiempos.empty()) v.suma = 0;  // no rounding left behind
    r.estado->ultimo = ahora();
  }
}

void superposicion_lector_hilo(plataforma::LecturaTubo salida, std::uint64_t generacion) {
  plataforma::LectorLineas entrada(std::move(salida));
  superposicion_leer_lineas(entrada, [] { return std::chrono::steady_clock::now(); }, generacion);
}

std::optional<double> superposicion_fps_en(Instante ahora) {
  auto& r = lector();
  std::lock_guard l(r.m);
  if (!r.estado || !r.estado->ultimo || r.estado->ventanas.empty()) return std::nullopt;
  if (ahora - *r.estado->ultimo > std::chrono::seconds(2)) return std::nullopt;
  const VentanaCuadros* elegida = nullptr;
  // On a tie in frame count the later key wins. The map is not empty here, so a window is always
  // chosen.
  for (const auto& [clave, v] : r.estado->ventanas)
    if (!elegida || v.tiempos.size() >= elegida->tiempos.size()) elegida = &v;
  // A window emptied by trimming has the sum 0 and would divide by zero below.
  if (!(elegida->suma > 0)) return std::nullopt;
  // The window's own sum is the time base: 120 frames that add up to 960 ms give 125.
  return static_cast<double>(elegida->tiempos.size()) * 1000.0 / elegida->suma;
}

std::optional<double> superposicion_fps_actual() { return superposicion_fps_en(std::chrono::steady_clock::now()); }

void superposicion_soltar() {
  {
    auto& p = presentmon();
    std::lock_guard l(p.m);
    // The child goes before the state, and the two locks are taken one after the other. Lines the
    // reader still finds in the pipe then meet no state and are dropped.
    terminar(p);
  }
  auto& r = lector();
  std::lock_guard l(r.m);
  r.estado.reset();
}

}  // namespace lumo

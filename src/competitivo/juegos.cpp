// The detected-games list and the runs of the discovery script.
#include "competitivo/juegos.hpp"

#include <mutex>

#include "competitivo/prefs.hpp"
#include "competitivo/scripts.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

// Two locks, never held together: the list's is released before the time's
// is taken.
std::mutex cerrojo_lista;
std::vector<JuegoCompetitivo> lista;
std::mutex cerrojo_momento;
// Empty until the first replacement or mark; juegos_marcar_si_vencida reads that as due.
std::optional<std::chrono::steady_clock::time_point> momento;

// Answers a copy, and null for a value that is not an object, so juego_reducir accepts whatever
// element the script sends.
Json miembro_o_nulo(const Json& o, const char* clave) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(clave);
  return it == o.end() ? Json(nullptr) : *it;
}

Json argumento(const std::vector<std::string>& manuales) { return Json{{"manuales", manuales}}; }

// Paths added by hand: as many as a person adds, each no longer than the
// longest path Windows accepts.
constexpr std::size_t MAX_MANUALES = 1000;
constexpr std::size_t MAX_RUTA = 32767;

// Runs before the script is started. The limits are inclusive: 1000 paths of 32767 bytes each
// still pass.
Resultado<void> manuales_razonables(const std::vector<std::string>& manuales) {
  if (manuales.size() > MAX_MANUALES) return fallo("Hay demasiados juegos agregados a mano.");
  for (const auto& m : manuales)
    if (m.size() > MAX_RUTA) return fallo("Una de las rutas agregadas a mano es demasiado larga.");
  return {};
}

void tras_la_deteccion(const Json& respuesta) {
  if (!respuesta.is_array()) return;
  std::vector<JuegoCompetitivo> nuevos;
  nuevos.reserve(respuesta.size());
  // An element that is no object still becomes an entry, with five nulls; the readers skip it
  // because they ask for texts.
  for (const auto& j : respuesta) nuevos.push_back(juego_reducir(j));
  juegos_detectados_reemplazar(std::move(nuevos));
}

}  // namespace

JuegoCompetitivo juego_reducir(const Json& d) {
  return {miembro_o_nulo(d, "id"), miembro_o_nulo(d, "nombre"), miembro_o_nulo(d, "proceso"),
          miembro_o_nulo(d, "exe"), miembro_o_nulo(d, "lanzar")};
}

std::vector<JuegoCompetitivo> juegos_detectados() {
  std::lock_guard l(cerrojo_lista);
  return lista;
}

void juegos_detectados_reemplazar(std::vector<JuegoCompetitivo> juegos) {
  {
    std::lock_guard l(cerrojo_lista);
    lista = std::move(juegos);
  }
  // Overwrites the mark left before the discovery, so the hour counts from its end.
  std::lock_guard l(cerrojo_momento);
  momento = std::chrono::steady_clock::now();
}

std::optional<std::chrono::steady_clock::time_point> juegos_ultima_deteccion() {
  std::lock_guard l(cerrojo_momento);
  return momento;
}

bool juegos_marcar_si_vencida(std::chrono::steady_clock::time_point ahora, std::chrono::seconds intervalo) {
  std::lock_guard l(cerrojo_momento);
  // The cast drops fractions: with 3600 s, 3599.9 s counts as 3599 and is not yet due. Test and
  // write share one lock, so of two callers arriving together only one gets true.
  if (momento && std::chrono::duration_cast<std::chrono::seconds>(ahora - *momento) < intervalo) return false;
  momento = ahora;
  return true;
}

void juegos_detectados_vaciar() {
  {
    std::lock_guard l(cerrojo_lista);
    lista.clear();
  }
  std::lock_guard l(cerrojo_momento);
  momento.reset();
}

Resultado<Json> competitivo_juegos_detectar(const std::vector<std::string>& manuales) {
  if (auto ok = manuales_razonables(manuales); !ok) return fallo(ok.error());
  auto r = ps_ejecutar(scripts::competitivo::juegos_detectar, argumento(manuales));
  if (!r) return fallo(r.error());
  tras_la_deteccion(*r);
  return r;
}

// `manuales` is taken by value because the coroutine's frame must own it across the co_await.
tareas::Tarea<Resultado<Json>> juegos_listar(std::vector<std::string> manuales) {
  if (auto ok = manuales_razonables(manuales); !ok) co_return fallo(ok.error());
  auto r = co_await ps_ejecutar_async(scripts::competitivo::juegos_detectar, argumento(manuales));
  if (!r) co_return fallo(r.error());
  tras_la_deteccion(*r);
  co_return r;
}

// The caller that finds the hour over waits here for the whole script; one arriving meanwhile gets
// the list as it stands, possibly empty.
std::vector<std::pair<std::string, std::string>> competitivo_juegos_leer() {
  competitivo_config_refrescar();
  return competitivo_manuales_leer();
}

}  // namespace lumo

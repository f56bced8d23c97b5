/*
 * Each step asks its source which processes are open, matches them to detected games, measures the
 * time since the last step on a monotonic clock and adds it to the store. It then publishes the
 * running list and emits an event. A game earns time only if the previous step saw it too, so the
 * set of previous ids must be replaced after the store is updated, not before.
 */
#include "horas/rastreador.hpp"

#include <algorithm>
#include <cstdio>

#include "competitivo/juegos.hpp"
#include "competitivo/prefs.hpp"
#include "horas/horas.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {

MapaCorriendo horas_mapa(const std::vector<Json>& detectados, const std::map<std::string, std::string>& procesos,
                         const std::set<std::string>& abiertos) {
  MapaCorriendo r;
  std::set<std::string> vistos;
  for (const auto& e : detectados) {
    const Json* id = e.is_object() && e.contains("id") ? &e["id"] : nullptr;
    if (!id || !id->is_string()) continue;
    const std::string clave = id->get<std::string>();
    std::string proceso;
    // An override replaces the detected name even when it is empty, and an empty name is skipped
    // below, so an empty override leaves the game untracked.
    if (auto o = procesos.find(clave); o != procesos.end()) {
      proceso = o->second;
    } else {
      auto p = e.find("proceso");
      if (p == e.end() || !p->is_string()) continue;
      proceso = p->get<std::string>();
    }
    proceso = plataforma::minusculas_unicode(proceso);
    if (proceso.empty() || !abiertos.contains(proceso)) continue;
    // The id is marked only after its process was found open, so among repeated entries the first
    // running one gives the name.
    if (!vistos.insert(clave).second) continue;
    auto n = e.find("nombre");
    r.emplace_back(clave, n != e.end() && n->is_string() ? n->get<std::string>() : std::string());
  }
  return r;
}

namespace {

constexpr std::size_t DIAS_MAX = 70;
constexpr std::size_t DIAS_QUEDAN = 60;

// Past 70 days, the oldest go until 60 remain; today's never goes (it still
// counts among the removed, so one fewer goes).
void recortar_dias(JuegoHoras& j, const std::string& hoy) {
  if (j.dias.size() <= DIAS_MAX) return;
  // With 71 days, 11 are picked and 60 remain, so the next trimming waits for 11 new days.
  const std::size_t sobran = j.dias.size() - DIAS_QUEDAN;
  std::vector<std::string> viejos;
  for (const auto& [d, s] : j.dias) {
    if (viejos.size() == sobran) break;
    viejos.push_back(d);  // the map's order is the text order, oldest first
  }
  // Erasing in a second pass keeps the iteration above valid.
  for (const auto& d : viejos)
    if (d != hoy) j.dias.erase(d);
}

}  // namespace

void horas_paso(const MapaCorriendo& corriendo, const std::set<std::string>& previos, std::uint64_t segundos,
                std::uint64_t ahora_ms, const std::string& dia) {
  horas_con_estado(
      [&](Horas& h) {
        for (const auto& [id, nombre] : corriendo) {
          const bool siguio = previos.contains(id);
          // A game that has just appeared gets a session but no time, as its start within the
          // interval is unknown. In a 30 s step, one seen before gains 30 and a new one gains 0.
          const std::uint64_t s = siguio ? segundos : 0;
          JuegoHoras& total = h.juegos[id];
          horas_sumar(total, nombre, s, !siguio, ahora_ms, dia);
          recortar_dias(total, dia);
          horas_sumar(h.pendiente[id], nombre, s, !siguio, ahora_ms, dia);
        }
      },
      true);
}

// The zero padding makes text order equal date order, which recortar_dias relies on to find the
// oldest days.
std::string horas_clave_dia(int anio, int mes, int dia) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", anio, mes, dia);
  return b;
}

RastreadorHoras::RastreadorHoras(FuenteHoras fuente) : fuente_(std::move(fuente)) {}

void RastreadorHoras::paso() {
  if (!referencia_) referencia_ = fuente_.reloj();
  fuente_.refrescar();
  const auto abiertos = fuente_.abiertos();
  const auto procesos = fuente_.procesos();
  const auto corriendo = horas_mapa(fuente_.detectados(), procesos, abiertos);

  // Read after the discovery, whose duration thus falls in this interval; the next one starts at
  // this same instant, so no time is lost between steps.
  const auto ahora = fuente_.reloj();
  auto transcurrido = ahora - *referencia_ + resto_;
  referencia_ = ahora;
  std::uint64_t segundos = 0;
  if (transcurrido > std::chrono::seconds(60)) {
    // A gap (sleep, a long discovery) counts at most a minute, and what was
    // beyond it is not carried either.
    segundos = 60;
    resto_ = {};
  } else if (transcurrido > decltype(transcurrido)::zero()) {
    // With 30.7 s elapsed and 0.5 s carried over, 31 s are counted and 0.2 s wait for the next
    // step.
    const auto enteros = std::chrono::floor<std::chrono::seconds>(transcurrido);
    segundos = static_cast<std::uint64_t>(enteros.count());
    resto_ = transcurrido - enteros;
  } else {
    resto_ = {};
  }

  // With no game running the store is neither changed nor saved, but the elapsed time is spent all
  // the same.
  if (!corriendo.empty()) horas_paso(corriendo, previos_, segundos, fuente_.ahora_ms(), fuente_.dia());

  std::vector<std::string> ids;
  for (const auto& [id, nombre] : corriendo) ids.push_back(id);
  // The ids hold no repeats, so an equal size with each id already in previos_ proves the sets
  // equal.
  bool cambio = ids.size() != previos_.size();
  for (const auto& id : ids) cambio = cambio || !previos_.contains(id);
  previos_ = std::set<std::string>(ids.begin(), ids.end());
  horas_jugando_poner(ids);
  // While a game runs the event goes out at every step; when the last one closes, one empty list
  // is sent, then nothing.
  if (cambio || !ids.empty()) fuente_.emitir(Json{{"jugando", ids}});
}

FuenteHoras horas_fuente_real(plataforma::Host& app) {
  return {
      .refrescar = [] { competitivo_config_refrescar(); },
      .abiertos = [] { return competitivo_procesos_abiertos(); },
      .procesos = [] { return competitivo_auto_leer().procesos; },
      .detectados =
          [] {
            std::vector<Json> r;
            for (const auto& j : juegos_detectados())
              r.push_back({{"id", j.id}, {"nombre", j.nombre}, {"proceso", j.proceso}});
            return r;
          },
      .reloj = [] { return std::chrono::steady_clock::now(); },
      .ahora_ms = [] { return plataforma::ahora_ms(); },
      .dia =
          [] {
            const auto h = plataforma::hora_local();
            return horas_clave_dia(h.anio, h.mes, h.dia);
          },
      .emitir = [&app](const Json& p) { app.emitir_todas("horas", p); },
  };
}

void horas_hilo(FuenteHoras fuente, const plataforma::Dormir& dormir) {
  RastreadorHoras rastreador(std::move(fuente));
  plataforma::periodico_correr({.primera = std::chrono::seconds(10), .entre = std::chrono::seconds(30)}, dormir,
                               [&] { rastreador.paso(); });
}

// The thread keeps a reference to app, which must outlive it.
void horas_arrancar(plataforma::Host& app) {
  plataforma::hilo_lanzar("horas", [&app] { horas_hilo(horas_fuente_real(app), plataforma::dormir_real()); });
}

}  // namespace lumo

/*
 * Runs the same deletion script by two routes: a command that awaits it and reports the freed
 * bytes, and a periodic check that decides from stored settings whether a run is due. Both put the
 * shared definitions in front of the script text. The settings sit in one process-wide state;
 * functions copy them out under the lock and do script, disk and history work after releasing it.
 * The state must be loaded before the periodic thread starts, since a check without settings does
 * nothing. Each automatic run writes its start time and freed bytes back, and the next due time
 * follows from them.
 */
#include "limpieza/limpieza.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

#include "config/estado.hpp"
#include "historial/historial.hpp"
#include "limpieza/scripts.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/json.hpp"
#include "plataforma/tiempo.hpp"
#include "ps/ps.hpp"
#include "registro/registro.hpp"

namespace lumo::limpieza {
namespace {

constexpr std::uint64_t DIA_MS = 86'400'000;
constexpr std::size_t IDS_MAXIMOS = 64;
constexpr std::size_t LARGO_ID_MAXIMO = 64;
constexpr const char* SIN_CARPETA = "No se encontró la carpeta de la app.";

// An empty config means nothing has been loaded or configured yet; an empty reloj means the system
// clock. Both are read and written under cerrojo.
struct Estado {
  std::mutex cerrojo;
  std::optional<ConfigLimpieza> config;
  std::function<std::uint64_t()> reloj;
};
Estado& estado() {
  static Estado e;
  return e;
}

std::uint64_t ahora() {
  std::function<std::uint64_t()> reloj;
  {
    std::lock_guard l(estado().cerrojo);
    // The clock is copied out and called after the lock is released, so a replacement that itself
    // reaches this state cannot deadlock on the non-recursive mutex.
    reloj = estado().reloj;
  }
  return reloj ? reloj() : plataforma::ahora_ms();
}

std::optional<std::uint64_t> natural(const Json& v) {
  // Unsigned values are taken first because one above INT64_MAX would turn negative through the
  // signed read below. Fractions and negatives give nullopt.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

// The comparison subtracts instead of adding, so the test itself cannot overflow: with a =
// UINT64_MAX - 5, b = 5 still adds and b = 6 saturates.
std::uint64_t sumar_saturado(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// The ids a command may hand to the deletion script.
Resultado<void> revisar_ids(const std::vector<std::string>& ids) {
  if (ids.size() > IDS_MAXIMOS) return fallo("Elegiste demasiadas categorías para limpiar.");
  for (const auto& id : ids)
    if (id.size() > LARGO_ID_MAXIMO) return fallo("Una de las categorías para limpiar no es válida.");
  return {};
}

Resultado<void> guardar(const ConfigLimpieza& c) {
  if (!estado_ruta("limpieza.json")) return fallo(SIN_CARPETA);
  return estado_guardar("limpieza.json", config_a_json(c), Sangria::compacta,
                        "No se pudo guardar la limpieza automática: ");
}

// g++ 12 miscompiles braced JSON built inside a coroutine: these build it outside.
Json argumento_ids(std::vector<std::string> ids) { return Json{{"ids", std::move(ids)}}; }

// What a manual deletion freed, when the history should hear of it (1 MiB or more).
std::optional<std::uint64_t> liberado_manual(const Json& respuesta) {
  const Json& liberado = json_miembro(respuesta, "liberado");
  // Comparing as double handles integers and fractions alike and also stops negative values before
  // the unsigned conversions below.
  if (!liberado.is_number() || liberado.get<double>() < 1048576.0) return std::nullopt;
  if (liberado.is_number_integer()) return liberado.get<std::uint64_t>();
  return static_cast<std::uint64_t>(liberado.get<double>());
}

Resultado<void> anotar_manual(std::uint64_t bytes) {
  return historial_agregar("limpieza", "Limpiaste " + texto_tamano(bytes) + " de archivos residuales");
}

}  // namespace

std::string con_definiciones(const ps::Script& script) {
  std::string t(scripts::limpieza::comun.texto);
  // The line break keeps the last line of the definitions from running into the first line of the
  // script.
  t += '\n';
  t += script.texto;
  return t;
}

std::string texto_tamano(std::uint64_t bytes) {
  // For example, 1610612736 bytes are 1536 MB, which is written as "1.5 GB".
  const double mb = static_cast<double>(bytes) / 1048576.0;
  char texto[64];
  if (mb < 1024) std::snprintf(texto, sizeof texto, "%.0f MB", mb);
  else std::snprintf(texto, sizeof texto, "%.1f GB", mb / 1024);
  return texto;
}

Resultado<ConfigLimpieza> config_desde_json(const Json& j) {
  if (!j.is_object()) return fallo("La configuración de la limpieza no es un objeto.");
  ConfigLimpieza c;
  const Json& activo = json_miembro(j, "activo");
  auto dias = natural(json_miembro(j, "cadaDias"));
  const Json& ids = json_miembro(j, "ids");
  if (!activo.is_boolean() || !dias || !ids.is_array()) return fallo("La configuración de la limpieza está incompleta.");
  c.activo = activo.get<bool>();
  // This cap is what keeps cadaDias * DIA_MS within 64 bits wherever it is multiplied later.
  c.cadaDias = std::min(*dias, DIAS_MAXIMOS);
  // ConfigLimpieza starts with default ids; without clearing, they would be added to the loaded
  // ones.
  c.ids.clear();
  for (const auto& id : ids) {
    if (!id.is_string()) return fallo("Las categorías de la limpieza tienen que ser textos.");
    c.ids.push_back(id.get<std::string>());
  }
  // Both optional numbers go through one check: null leaves the member empty, while any other
  // value that is not a natural number rejects the whole configuration.
  for (auto [clave, destino] : {std::pair{"ultima", &c.ultima}, std::pair{"ultimoLiberado", &c.ultimoLiberado}}) {
    const Json& v = json_miembro(j, clave);
    if (v.is_null()) continue;
    auto n = natural(v);
    if (!n) return fallo("La configuración de la limpieza tiene un número inválido.");
    *destino = *n;
  }
  return c;
}

JsonOrdenado config_a_json(const ConfigLimpieza& c) {
  JsonOrdenado j;
  j["activo"] = c.activo;
  j["cadaDias"] = c.cadaDias;
  j["ids"] = c.ids;
  // An empty value is written as null, which config_desde_json reads back as empty.
  j["ultima"] = c.ultima ? JsonOrdenado(*c.ultima) : JsonOrdenado(nullptr);
  j["ultimoLiberado"] = c.ultimoLiberado ? JsonOrdenado(*c.ultimoLiberado) : JsonOrdenado(nullptr);
  return j;
}

std::function<std::uint64_t()> reloj_fijar(std::function<std::uint64_t()> reloj) {
  std::lock_guard l(estado().cerrojo);
  return std::exchange(estado().reloj, std::move(reloj));
}

bool ejecutar() {
  ConfigLimpieza c;
  {
    std::lock_guard l(estado().cerrojo);
    if (!estado().config) return false;
    // Works on a copy, so the lock is not held while the script runs.
    c = *estado().config;
  }
  const std::uint64_t hoy = ahora();
  if (!c.activo) return false;
  if (c.ultima) {
    const std::uint64_t pasado = hoy > *c.ultima ? hoy - *c.ultima : 0;  // a clock set back counts as 0
    // With cadaDias = 7 the wait is 604800000 ms: at exactly that age the run goes ahead, one
    // millisecond earlier it does not.
    if (pasado < c.cadaDias * DIA_MS) return false;
  }
  // The Recycle Bin is never emptied automatically.
  std::vector<std::string> lista;
  for (const auto& id : c.ids)
    if (id != "papelera") lista.push_back(id);
  // With nothing left to delete there is no run, and ultima stays as it was.
  if (lista.empty()) return false;

  auto r = ps_ejecutar_con_plazo(con_definiciones(scripts::limpieza::borrar), scripts::limpieza::borrar.plazo,
                                argumento_ids(lista));
  std::optional<std::uint64_t> liberado;
  if (r) liberado = natural(json_miembro(*r, "liberado"));
  if (!liberado) {
    // Not a run: nothing moves, so the next check tries again.
    registro_escribir("AVISO", "limpieza",
                      "La limpieza automática no se pudo hacer (" +
                          (r ? std::string("respuesta sin «liberado»") : r.error()) +
                          "); se intenta de nuevo en la próxima revisión.");
    return false;
  }

  ConfigLimpieza copia;
  {
    std::lock_guard l(estado().cerrojo);
    // The settings may have changed or been dropped while the script ran. Only the two result
    // fields are updated in the current state; storing c back would undo a change made meanwhile.
    if (!estado().config) return false;
    estado().config->ultima = hoy;  // the start of this run
    estado().config->ultimoLiberado = *liberado;
    copia = *estado().config;
  }
  // A failed save or history entry only leaves a warning: the run happened, and ultima in memory
  // already prevents an immediate repeat.
  if (auto g = guardar(copia); !g) registro_escribir("AVISO", "limpieza", g.error());
  if (auto h = historial_agregar("limpieza", "Limpieza automática: se liberaron " + texto_tamano(*liberado)); !h)
    registro_escribir("AVISO", "limpieza", h.error());
  return true;
}

void hilo(const plataforma::Dormir& dormir) {
  using namespace std::chrono_literals;
  plataforma::periodico_correr({90s, 1800s}, dormir, [] { (void)ejecutar(); });
}

void olvidar_estado() {
  std::lock_guard l(estado().cerrojo);
  estado().config.reset();
}

}  // namespace lumo::limpieza

namespace lumo {

using namespace lumo::limpieza;

tareas::Tarea<Resultado<Json>> limpieza_analizar() {
  co_return co_await ps_ejecutar_async_con_plazo(con_definiciones(scripts::limpieza::analizar),
                                                 scripts::limpieza::analizar.plazo);
}

tareas::Tarea<Resultado<Json>> limpieza_borrar(std::vector<std::string> ids) {
  // Checked before the ids are moved away, so a refused list never reaches the script.
  if (auto v = revisar_ids(ids); !v) co_return fallo(std::move(v.error()));
  std::optional<Json> arg = argumento_ids(std::move(ids));
  auto r = co_await ps_ejecutar_async_con_plazo(con_definiciones(scripts::limpieza::borrar),
                                                scripts::limpieza::borrar.plazo, std::move(arg));
  if (!r) co_return r;
  if (const auto bytes = liberado_manual(*r)) {
    auto anotar = [b = *bytes] { return anotar_manual(b); };
    auto h = co_await tareas::bloqueante(std::move(anotar));
    if (!h) co_return fallo(std::move(h.error()));  // the files are gone all the same
  }
  co_return r;
}

JsonOrdenado limpieza_auto_estado() {
  ConfigLimpieza c;
  {
    std::lock_guard l(estado().cerrojo);
    // Before loading, the answer shows the default settings.
    if (estado().config) c = *estado().config;
  }
  JsonOrdenado r;
  r["config"] = config_a_json(c);
  // Saturates so that a huge stored ultima cannot wrap into a time long past.
  if (c.ultima) r["proxima"] = sumar_saturado(*c.ultima, c.cadaDias * DIA_MS);
  else r["proxima"] = nullptr;
  r["ahora"] = ahora();
  return r;
}

Resultado<JsonOrdenado> limpieza_auto_configurar(bool activo, std::uint32_t cadaDias, std::vector<std::string> ids) {
  if (auto v = revisar_ids(ids); !v) return fallo(std::move(v.error()));
  ConfigLimpieza copia;
  {
    std::lock_guard l(estado().cerrojo);
    auto& c = estado().config;
    // Allows configuring before anything was loaded. On a present state ultima and ultimoLiberado
    // survive, so a shorter interval can make the next check due.
    if (!c) c.emplace();
    c->activo = activo;
    // Out-of-range values are adjusted, not refused: 0 becomes 1 and 365 becomes 90.
    c->cadaDias = std::clamp<std::uint64_t>(cadaDias, DIAS_MINIMOS_PAGINA, DIAS_MAXIMOS_PAGINA);
    c->ids = std::move(ids);
    copia = *c;
  }
  // The new settings hold in memory even when they cannot be saved.
  if (auto g = guardar(copia); !g) return fallo(std::move(g.error()));
  // Takes the lock again, so it must stay outside the block above.
  return limpieza_auto_estado();
}

void limpieza::cargar() {
  ConfigLimpieza c;
  if (auto j = estado_leer("limpieza.json"))
    if (auto leida = config_desde_json(*j)) c = std::move(*leida);
  {
    std::lock_guard l(estado().cerrojo);
    estado().config = std::move(c);
  }
}

void limpieza_auto_arrancar(plataforma::Dormir dormir) {
  // Must come before the thread starts, so its checks find the settings present.
  limpieza::cargar();
  if (!dormir) dormir = plataforma::dormir_real();
  // The closure owns dormir because hilo takes it by reference and outlasts this call.
  plataforma::hilo_lanzar("limpieza", [dormir = std::move(dormir)] { hilo(dormir); });
}

}  // namespace lumo

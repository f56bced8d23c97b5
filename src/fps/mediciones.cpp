/*
 * Turns measurements into JSON text and back, and keeps their list in one file. Reading is all or
 * nothing: a single record refused by medicion_leer or tiron_leer makes mediciones_analizar answer
 * nothing, and fps_mediciones_cargar then gives an empty list. Saving reads the file already there
 * before replacing it, since that is when an unparsable one gets set aside. Neither loading nor
 * saving takes the lock: the caller holds fps_mediciones_cerrojo from the load, through the
 * append, to the save, or two writers could drop each other's records.
 */
#include "fps/mediciones.hpp"

#include <charconv>
#include <cstdlib>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

constexpr std::string_view ARCHIVO = "mediciones.json";

// A 32-bit float as the double its shortest text reads back as, so that the
// JSON writer prints 16.7 rather than 16.700000762939453.
double corto(float v) {
  // The shortest text of a float is far below 32 characters, which leaves room for the terminator
  // that strtod needs and to_chars does not write.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc{}) return v;
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

bool es_numero(const Json& j) { return j.is_number(); }
// A non-negative value may be held as signed or unsigned depending on how the Json was built, so
// both pass; -1 and 5.0 do not.
bool es_u64(const Json& j) { return j.is_number_unsigned() || (j.is_number_integer() && j.get<std::int64_t>() >= 0); }

// The pointer leads into `o` and lives no longer than it. A member holding JSON null still gives a
// pointer, so callers can tell null from absent.
const Json* miembro(const Json& o, const char* clave) {
  auto it = o.find(clave);
  return it == o.end() ? nullptr : &*it;
}

std::optional<Tiron> tiron_leer(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const Json* s = miembro(j, "segundo");
  const Json* ms = miembro(j, "ms");
  if (!s || !ms || !es_numero(*s) || !es_numero(*ms)) return std::nullopt;
  Tiron t{s->get<float>(), ms->get<float>(), std::nullopt};
  // Absent and null both mean that nobody is blamed; another type refuses the stutter, and with it
  // the whole list.
  if (const Json* c = miembro(j, "culpable"); c && !c->is_null()) {
    if (!c->is_string()) return std::nullopt;
    t.culpable = c->get<std::string>();
  }
  return t;
}

// The median, the graph, the stutters and the refresh rate may be absent and then keep their
// defaults (0 or empty), but a present one of the wrong type refuses the record.
std::optional<Medicion> medicion_leer(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Medicion m;
  auto texto = [&](const char* k, std::string& destino) {
    const Json* v = miembro(j, k);
    if (!v || !v->is_string()) return false;
    destino = v->get<std::string>();
    return true;
  };
  auto numero = [&](const char* k, double& destino, bool requerido) {
    const Json* v = miembro(j, k);
    if (!v) return !requerido;
    if (!es_numero(*v)) return false;
    destino = v->get<double>();
    return true;
  };
  if (!texto("id", m.id) || !texto("juego", m.juego) || !texto("proceso", m.proceso) || !texto("etapa", m.etapa))
    return std::nullopt;
  const Json* fecha = miembro(j, "fecha");
  const Json* cuadros = miembro(j, "cuadros");
  if (!fecha || !es_u64(*fecha) || !cuadros || !es_u64(*cuadros)) return std::nullopt;
  m.fecha = fecha->get<std::uint64_t>();
  m.cuadros = cuadros->get<std::uint64_t>();
  if (!numero("segundos", m.segundos, true) || !numero("fps", m.fps, true) || !numero("low1", m.low1, true) ||
      !numero("low01", m.low01, true) || !numero("mediana", m.mediana, false))
    return std::nullopt;
  if (const Json* g = miembro(j, "grafico")) {
    if (!g->is_array()) return std::nullopt;
    for (const auto& v : *g) {
      if (!es_numero(v)) return std::nullopt;
      m.grafico.push_back(v.get<float>());
    }
  }
  if (const Json* ts = miembro(j, "tirones")) {
    if (!ts->is_array()) return std::nullopt;
    for (const auto& v : *ts) {
      auto t = tiron_leer(v);
      if (!t) return std::nullopt;
      m.tirones.push_back(std::move(*t));
    }
  }
  if (const Json* hz = miembro(j, "hz")) {
    // Checked before narrowing: 4294967296 would otherwise become 0 in the 32-bit field.
    if (!es_u64(*hz) || hz->get<std::uint64_t>() > 0xFFFFFFFFull) return std::nullopt;
    m.hz = static_cast<std::uint32_t>(hz->get<std::uint64_t>());
  }
  return m;
}

}  // namespace

JsonOrdenado medicion_json(const Medicion& m) {
  JsonOrdenado grafico = JsonOrdenado::array();
  for (float v : m.grafico) grafico.push_back(corto(v));
  JsonOrdenado tirones = JsonOrdenado::array();
  for (const auto& t : m.tirones) {
    JsonOrdenado x;
    x["segundo"] = corto(t.segundo);
    x["ms"] = corto(t.ms);
    // Written even without a culprit, as null, which tiron_leer reads back as none.
    x["culpable"] = t.culpable ? JsonOrdenado(*t.culpable) : JsonOrdenado(nullptr);
    tirones.push_back(std::move(x));
  }
  JsonOrdenado j;
  j["id"] = m.id;
  j["fecha"] = m.fecha;
  j["juego"] = m.juego;
  j["proceso"] = m.proceso;
  j["etapa"] = m.etapa;
  j["segundos"] = m.segundos;
  j["cuadros"] = m.cuadros;
  j["fps"] = m.fps;
  j["low1"] = m.low1;
  j["low01"] = m.low01;
  j["mediana"] = m.mediana;
  j["grafico"] = std::move(grafico);
  j["tirones"] = std::move(tirones);
  j["hz"] = m.hz;
  return j;
}

std::string mediciones_texto(const std::vector<Medicion>& lista) {
  JsonOrdenado a = JsonOrdenado::array();
  for (const auto& m : lista) a.push_back(medicion_json(m));
  return json_texto(a, Sangria::dos_espacios);
}

std::optional<std::vector<Medicion>> mediciones_analizar(std::string_view texto) {
  // json_analizar takes exactly one value with only white space around it.
  auto j = json_analizar(texto);
  if (!j || !j->is_array()) return std::nullopt;
  std::vector<Medicion> lista;
  lista.reserve(j->size());
  for (const auto& x : *j) {
    auto m = medicion_leer(x);
    if (!m) return std::nullopt;
    lista.push_back(std::move(*m));
  }
  return lista;
}

// The mutex is not recursive: code that already holds it must not lock it again.
std::mutex& fps_mediciones_cerrojo() {
  static std::mutex m;
  return m;
}

Resultado<std::filesystem::path> fps_mediciones_ruta() { return estado_ruta(ARCHIVO); }

std::vector<Medicion> fps_mediciones_cargar() {
  auto ruta = fps_mediciones_ruta();
  if (!ruta) return {};
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return {};
  auto lista = mediciones_analizar(*texto);
  return lista ? std::move(*lista) : std::vector<Medicion>{};
}

Resultado<void> fps_mediciones_guardar(const std::vector<Medicion>& lista) {
  const std::string texto = mediciones_texto(lista);
  auto ruta = fps_mediciones_ruta();
  if (!ruta) return fallo(ruta.error());
  // A file that is there but does not read as a list holds measurements we
  // could not load: keep it aside rather than write over it.
  if (auto actual = plataforma::leer_archivo(*ruta); actual && !mediciones_analizar(*actual)) {
    // When the old file cannot be moved aside the save stops here, before the new text is written.
    if (auto a = estado_apartar(ARCHIVO); !a) return fallo("No se pudo guardar la medición: " + a.error());
  }
  return estado_guardar_texto(ARCHIVO, texto, "No se pudo guardar la medición: ");
}

// Drops as many from the front as exceed the limit: 100 stored plus one new drops 1, while a file
// that held 130 drops 31 and comes back to 100.
void fps_mediciones_anexar(std::vector<Medicion>& lista, Medicion nueva) {
  lista.push_back(std::move(nueva));
  if (lista.size() > MEDICIONES_MAXIMO)
    lista.erase(lista.begin(), lista.begin() + static_cast<std::ptrdiff_t>(lista.size() - MEDICIONES_MAXIMO));
}

}  // namespace lumo

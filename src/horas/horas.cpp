/*
 * Turns JSON text into per-game tallies and back, and keeps one copy in memory behind a mutex. The
 * first horas_con_estado loads the file; later calls work on the cached copy and, when asked,
 * write it out whole. A load that fails leaves an empty state and a flag that the next save must
 * honour before writing. The list of running games sits behind a second mutex, and the two locks
 * are never held together here.
 */
#include "horas/horas.hpp"

#include <mutex>
#include <optional>

#include "config/estado.hpp"
#include "plataforma/archivos.hpp"

namespace lumo {

namespace {

constexpr std::string_view ARCHIVO = "horas.json";

// A whole non-negative JSON number (an integer token) within `maximo`.
Resultado<std::uint64_t> entero(const Json& j, std::uint64_t maximo, std::string_view campo) {
  std::optional<std::uint64_t> v;
  // The parser gives non-negative integers as unsigned; the signed branch serves values built in
  // code from a signed integer. A negative number, a fraction or 5.0 leaves v empty and fails just
  // as a number above the limit does.
  if (j.is_number_unsigned()) v = j.get<std::uint64_t>();
  else if (j.is_number_integer() && j.get<std::int64_t>() >= 0) v = static_cast<std::uint64_t>(j.get<std::int64_t>());
  if (!v || *v > maximo) return fallo(std::string(campo) + " tiene que ser un número entero no negativo");
  return *v;
}

Resultado<std::map<std::string, std::uint64_t>> dias_desde_json(const Json& j) {
  if (!j.is_object()) return fallo("dias tiene que ser un objeto");
  std::map<std::string, std::uint64_t> r;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto v = entero(*it, UINT64_MAX, "los segundos de un día");
    if (!v) return fallo(v.error());
    r[it.key()] = *v;
  }
  return r;
}

// Reads the field at position i of CAMPOS, for the list form and the object form alike. Both
// callers keep i below the size of CAMPOS, so the default case is dias. On an error h may be
// partly filled, and the callers drop it.
Resultado<void> campo(JuegoHoras& h, std::size_t i, const Json& v) {
  switch (i) {
    case 0:
      if (!v.is_string()) return fallo("nombre tiene que ser un texto");
      h.nombre = v.get<std::string>();
      return {};
    case 1: {
      auto n = entero(v, UINT64_MAX, "segundos");
      if (!n) return fallo(n.error());
      h.segundos = *n;
      return {};
    }
    case 2: {
      auto n = entero(v, UINT32_MAX, "sesiones");
      if (!n) return fallo(n.error());
      // The limit given to entero makes this narrowing lossless.
      h.sesiones = static_cast<std::uint32_t>(*n);
      return {};
    }
    case 3: {
      auto n = entero(v, UINT64_MAX, "ultima");
      if (!n) return fallo(n.error());
      h.ultima = *n;
      return {};
    }
    default: {
      auto d = dias_desde_json(v);
      if (!d) return fallo(d.error());
      h.dias = std::move(*d);
      return {};
    }
  }
}

// The order is part of the format: each position is both a case number in campo and the place of
// the field in the list form.
constexpr std::string_view CAMPOS[] = {"nombre", "segundos", "sesiones", "ultima", "dias"};

Resultado<std::map<std::string, JuegoHoras>> mapa_desde_json(const Json& j) {
  if (!j.is_object()) return fallo("las horas por juego tienen que ser un objeto");
  std::map<std::string, JuegoHoras> r;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto h = juego_horas_desde_json(*it);
    // The game's key goes in front, so the message tells which entry made the whole map fail.
    if (!h) return fallo(it.key() + ": " + h.error());
    r[it.key()] = std::move(*h);
  }
  return r;
}

}  // namespace

Resultado<JuegoHoras> juego_horas_desde_json(const Json& j) {
  JuegoHoras h;
  if (j.is_array()) {
    // Checked before the loop, which keeps i within the cases of campo. A shorter list is
    // accepted: ["X", 120] sets nombre and segundos and leaves the rest at their defaults.
    if (j.size() > std::size(CAMPOS)) return fallo("demasiados campos");
    for (std::size_t i = 0; i < j.size(); ++i)
      if (auto r = campo(h, i, j[i]); !r) return fallo(r.error());
    return h;
  }
  if (!j.is_object()) return fallo("cada juego tiene que ser un objeto o una lista");
  // Going through the known names, not the object's own keys, is what skips unknown keys.
  for (std::size_t i = 0; i < std::size(CAMPOS); ++i)
    if (auto it = j.find(CAMPOS[i]); it != j.end())
      if (auto r = campo(h, i, *it); !r) return fallo(r.error());
  return h;
}

Resultado<Horas> horas_desde_json(const Json& j) {
  Horas h;
  // These point into j and stay null for an absent part, whose map is then empty. A part present
  // with the JSON value null is not absent: it reaches mapa_desde_json and is an error.
  const Json* juegos = nullptr;
  const Json* pendiente = nullptr;
  if (j.is_array()) {
    if (j.size() > 2) return fallo("demasiados campos");
    if (j.size() > 0) juegos = &j[0];
    if (j.size() > 1) pendiente = &j[1];
  } else if (j.is_object()) {
    if (auto it = j.find("juegos"); it != j.end()) juegos = &*it;
    if (auto it = j.find("pendiente"); it != j.end()) pendiente = &*it;
  } else {
    return fallo("las horas tienen que ser un objeto");
  }
  if (juegos) {
    auto m = mapa_desde_json(*juegos);
    if (!m) return fallo(m.error());
    h.juegos = std::move(*m);
  }
  if (pendiente) {
    auto m = mapa_desde_json(*pendiente);
    if (!m) return fallo(m.error());
    h.pendiente = std::move(*m);
  }
  return h;
}

Resultado<Horas> horas_desde_texto(std::string_view texto) {
  // Repeated keys can only be caught while parsing, since a parsed object holds one value per key.
  auto j = json_analizar(texto, Duplicadas::malformado);
  if (!j) return fallo("no es JSON (o repite una clave)");
  return horas_desde_json(*j);
}

namespace {

JsonOrdenado juego_a_json(const JuegoHoras& h) {
  JsonOrdenado j = JsonOrdenado::object();
  j["nombre"] = h.nombre;
  j["segundos"] = h.segundos;
  j["sesiones"] = h.sesiones;
  j["ultima"] = h.ultima;
  JsonOrdenado dias = JsonOrdenado::object();
  for (const auto& [d, s] : h.dias) dias[d] = s;
  j["dias"] = std::move(dias);
  return j;
}

JsonOrdenado mapa_a_json(const std::map<std::string, JuegoHoras>& m) {
  JsonOrdenado j = JsonOrdenado::object();
  for (const auto& [id, h] : m) j[id] = juego_a_json(h);
  return j;
}

}  // namespace

// The maps iterate in key order, so equal states give identical text.
std::string horas_texto(const Horas& h) {
  JsonOrdenado j = JsonOrdenado::object();
  j["juegos"] = mapa_a_json(h.juegos);
  j["pendiente"] = mapa_a_json(h.pendiente);
  return json_texto(j, Sangria::compacta);
}

Resultado<std::filesystem::path> horas_ruta() { return estado_ruta(ARCHIVO); }

void horas_sumar(JuegoHoras& j, const std::string& nombre, std::uint64_t segundos, bool sesion_nueva,
                 std::uint64_t ahora_ms, const std::string& dia) {
  // The first step of a session adds 0 seconds, and this test keeps it from creating an empty day.
  if (segundos > 0) j.dias[dia] += segundos;
  // An empty name means unknown here, so the one already stored stays.
  if (!nombre.empty()) j.nombre = nombre;
  j.segundos += segundos;
  if (sesion_nueva) ++j.sesiones;
  j.ultima = ahora_ms;
}

namespace {

// An empty horas means not loaded yet. Both horas and apartar are touched only with m held.
struct Almacen {
  std::mutex m;
  std::optional<Horas> horas;
  // The file existed but could not be read: it goes aside before the next
  // save writes over it.
  bool apartar = false;
};

Almacen& almacen() {
  static Almacen a;
  return a;
}

// A lock of its own lets the list be read without waiting for a load or a save under the hours
// lock.
struct Jugando {
  std::mutex m;
  std::vector<std::string> ids;
};

Jugando& jugando() {
  static Jugando j;
  return j;
}

// With the hours lock held.
Horas& cargar(Almacen& a) {
  if (a.horas) return *a.horas;
  // Set before anything can fail, so each early return leaves an empty state that counts as loaded
  // and the file is not read again.
  a.horas.emplace();
  auto ruta = horas_ruta();
  if (!ruta) return *a.horas;
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) {
    std::error_code ec;
    // A file that is there but cannot be read now (locked, no access) is
    // not ours to overwrite either.
    a.apartar = std::filesystem::exists(*ruta, ec);
    return *a.horas;
  }
  if (auto h = horas_desde_texto(*texto)) *a.horas = std::move(*h);
  else a.apartar = true;
  return *a.horas;
}

// Called with the hours lock held. The flag is cleared only once the old file has been moved, so a
// failed move stops this write and the next save tries the move again.
Resultado<void> guardar(Almacen& a, const Horas& h) {
  if (a.apartar) {
    auto r = estado_apartar(ARCHIVO);
    // Kept for the next save when it cannot be moved: never written over.
    if (!r) return fallo(r.error());
    a.apartar = false;
  }
  return estado_guardar_texto(ARCHIVO, horas_texto(h));
}

}  // namespace

Resultado<void> horas_guardar(const Horas& h) {
  auto& a = almacen();
  std::lock_guard l(a.m);
  return guardar(a, h);
}

// f runs with a non-recursive mutex held, so it must not call this function, horas_guardar,
// horas_leer or horas_descartar, which would lock it again. The reference it gets is valid only
// under that lock.
void horas_con_estado(const std::function<void(Horas&)>& f, bool guardar_despues) {
  auto& a = almacen();
  std::lock_guard l(a.m);
  Horas& h = cargar(a);
  f(h);
  if (guardar_despues) (void)guardar(a, h);
}

namespace {

Json mapa_json(const std::map<std::string, JuegoHoras>& m) {
  Json j = Json::object();
  for (const auto& [id, h] : m)
    j[id] = {{"nombre", h.nombre}, {"segundos", h.segundos}, {"sesiones", h.sesiones}, {"ultima", h.ultima},
             {"dias", h.dias}};
  return j;
}

}  // namespace

Json horas_leer() {
  Json juegos, pendiente;
  horas_con_estado(
      [&](Horas& h) {
        juegos = mapa_json(h.juegos);
        pendiente = mapa_json(h.pendiente);
      },
      false);
  // The running list's lock only after the hours lock is released.
  return {{"juegos", std::move(juegos)}, {"pendiente", std::move(pendiente)}, {"jugando", horas_jugando()}};
}

Resultado<void> horas_confirmar(const Json& subido) {
  const std::string malo = "Argumento inválido en horas_confirmar: subido tiene que ser un objeto con las horas de cada juego";
  if (!subido.is_object()) return fallo(malo + ".");
  // Everything is read into leido before the store is touched, so one bad entry leaves pendiente
  // as it was.
  std::map<std::string, JuegoHoras> leido;
  for (auto it = subido.begin(); it != subido.end(); ++it) {
    if (!it->is_object() && !it->is_array()) return fallo(malo + ".");
    auto h = juego_horas_desde_json(*it);
    if (!h) return fallo(malo + " (" + it.key() + ": " + h.error() + ").");
    leido[it.key()] = std::move(*h);
  }
  horas_con_estado(
      [&](Horas& h) {
        for (const auto& [id, subida] : leido) {
          auto it = h.pendiente.find(id);
          if (it == h.pendiente.end()) continue;
          JuegoHoras& p = it->second;
          // Subtracting, not clearing, keeps the play counted while the upload was under way: 300
          // pending seconds with 240 uploaded leave 60. An upload larger than what is pending
          // gives 0 rather than wrapping round.
          p.segundos = subida.segundos < p.segundos ? p.segundos - subida.segundos : 0;
          p.sesiones = subida.sesiones < p.sesiones ? p.sesiones - subida.sesiones : 0;
          for (const auto& [dia, s] : subida.dias) {
            auto d = p.dias.find(dia);
            if (d == p.dias.end()) continue;
            if (s < d->second) d->second -= s;
            else p.dias.erase(d);
          }
          // Once no seconds or sessions remain, the entry goes with whatever days it still holds.
          // This comes last because p refers into the erased node.
          if (p.segundos == 0 && p.sesiones == 0) h.pendiente.erase(it);
        }
      },
      true);
  return {};
}

std::vector<std::string> horas_jugando() {
  auto& j = jugando();
  std::lock_guard l(j.m);
  return j.ids;
}

void horas_jugando_poner(std::vector<std::string> ids) {
  auto& j = jugando();
  std::lock_guard l(j.m);
  j.ids = std::move(ids);
}

void horas_descartar() {
  {
    // The inner block releases the hours lock before the running list's lock is taken. The next
    // use loads the file again.
    auto& a = almacen();
    std::lock_guard l(a.m);
    a.horas.reset();
    a.apartar = false;
  }
  horas_jugando_poner({});
}

}  // namespace lumo

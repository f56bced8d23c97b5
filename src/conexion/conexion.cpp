/*
 * Runs the repeated connection test. conexion_iniciar checks its input, takes a new generation
 * number and launches a thread, where probar first finds the hops, then in each cycle probes them
 * in parallel, adds the results to their sample queues and emits the statistics as an event. The
 * generation counter is the only link between a running test and its callers: probar compares it
 * with its own number and returns once they differ. The probe functions are shared behind a mutex
 * and copied once per test. The last functions build the list of destinations a test can be
 * started with.
 */
#include "conexion/conexion.hpp"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <thread>
#include <utility>

#include "conexion/regiones.hpp"
#include "conexion/scripts.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/tiempo.hpp"
#include "ps/ps.hpp"

namespace lumo::conexion {
namespace {

constexpr std::uint8_t SALTOS_MAXIMOS = 8;
constexpr std::uint32_t PLAZO_BUSQUEDA_MS = 800;
constexpr std::uint32_t PLAZO_SONDA_MS = 1000;
constexpr std::uint8_t TTL_SONDA = 128;
constexpr std::uint64_t DURACION_MAXIMA_MS = 7200 * 1000ULL;
constexpr std::uint64_t CICLO_MS = 1000;
// Counted in bytes, so an accented letter in UTF-8 uses two of them.
constexpr std::size_t NOMBRE_MAXIMO = 200;

std::mutex& cerrojo_sondas() {
  static std::mutex m;
  return m;
}
Sondas& sondas_globales() {
  static Sondas s;
  return s;
}
// Returns a copy made under the lock, so a test goes on with its own set and never holds the lock
// while probing.
Sondas sondas() {
  std::lock_guard l(cerrojo_sondas());
  return sondas_globales();
}

std::uint64_t reloj(const Sondas& s) { return s.reloj_ms ? s.reloj_ms() : plataforma::tick_ms(); }
void dormir(const Sondas& s, std::chrono::milliseconds d) {
  if (s.dormir) s.dormir(d);
  else std::this_thread::sleep_for(d);
}

// a / b to the nearest whole number, halves away from zero (a, b >= 0, b > 0).
std::uint64_t dividir_redondeando(std::uint64_t a, std::uint64_t b) { return (2 * a + b) / (2 * b); }

// The two JSON types differ, so the value goes through its text form to become the type the event
// carries.
Json a_json(const JsonOrdenado& j) { return Json::parse(j.dump()); }

}  // namespace

std::optional<std::uint32_t> ipv4_analizar(std::string_view texto) {
  std::uint32_t r = 0;
  int partes = 0;
  std::size_t i = 0;
  while (partes < 4) {
    const std::size_t inicio = i;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') ++i;
    const std::size_t largo = i - inicio;
    // A lone "0" passes but "01" does not. The limit of three digits also keeps the number far
    // from overflowing before the check against 255.
    if (largo == 0 || largo > 3 || (largo > 1 && texto[inicio] == '0')) return std::nullopt;
    unsigned n = 0;
    std::from_chars(texto.data() + inicio, texto.data() + i, n);
    if (n > 255) return std::nullopt;
    r = r << 8 | n;
    ++partes;
    if (partes < 4) {
      if (i >= texto.size() || texto[i] != '.') return std::nullopt;
      ++i;
    }
  }
  if (i != texto.size()) return std::nullopt;
  return r;
}

std::string ipv4_texto(std::uint32_t d) {
  return std::to_string(d >> 24) + "." + std::to_string(d >> 16 & 0xff) + "." + std::to_string(d >> 8 & 0xff) + "." +
         std::to_string(d & 0xff);
}

bool privada(std::uint32_t d) {
  const std::uint32_t a = d >> 24, b = d >> 16 & 0xff;
  return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

void agregar_muestra(Tramo& t, Muestra m) {
  t.muestras.push_back(m);
  while (t.muestras.size() > MUESTRAS) t.muestras.pop_front();
}

// A lost sample is skipped without breaking the chain: 10, 14, lost, 11 gives the differences 4
// and 3, whose mean 3.5 becomes 4.
std::optional<std::uint32_t> jitter(const std::deque<Muestra>& muestras) {
  std::optional<std::uint32_t> previa;
  std::uint64_t suma = 0, cuantas = 0;
  for (const auto& m : muestras) {
    if (!m) continue;
    if (previa) {
      suma += *m > *previa ? *m - *previa : *previa - *m;
      ++cuantas;
    }
    previa = m;
  }
  if (cuantas == 0) return std::nullopt;
  return static_cast<std::uint32_t>(dividir_redondeando(suma, cuantas));
}

JsonOrdenado estadisticas(const Tramo& t) {
  std::uint64_t suma = 0, buenas = 0, perdidas = 0;
  std::optional<std::uint32_t> minimo, maximo;
  JsonOrdenado muestras = JsonOrdenado::array();
  for (const auto& m : t.muestras) {
    if (m) {
      suma += *m;
      ++buenas;
      // value_or makes the first good sample its own minimum and maximum, so neither needs a
      // starting value and both stay empty when every sample was lost.
      minimo = std::min(minimo.value_or(*m), *m);
      maximo = std::max(maximo.value_or(*m), *m);
      muestras.push_back(*m);
    } else {
      ++perdidas;
      muestras.push_back(nullptr);
    }
  }
  auto o = [](std::optional<std::uint64_t> v) { return v ? JsonOrdenado(*v) : JsonOrdenado(nullptr); };
  JsonOrdenado r;
  r["id"] = t.id;
  r["nombre"] = t.nombre;
  r["ip"] = ipv4_texto(t.direccion);
  // The latest sample, null when that probe was lost, even if earlier ones succeeded.
  r["actual"] = !t.muestras.empty() && t.muestras.back() ? JsonOrdenado(*t.muestras.back()) : JsonOrdenado(nullptr);
  r["prom"] = o(buenas ? std::optional<std::uint64_t>(dividir_redondeando(suma, buenas)) : std::nullopt);
  r["min"] = o(minimo);
  r["max"] = o(maximo);
  const auto j = jitter(t.muestras);
  r["jitter"] = o(j ? std::optional<std::uint64_t>(*j) : std::nullopt);
  // Lost share with one decimal: lost x 1000 / all to the nearest whole, over 10.
  const std::uint64_t todas = t.muestras.size();
  // One lost out of three: 1000 / 3 rounds to 333, which gives 33.3. An empty queue gives 0.0 and
  // avoids dividing by zero.
  r["perdida"] = todas ? static_cast<double>(dividir_redondeando(perdidas * 1000, todas)) / 10.0 : 0.0;
  r["muestras"] = std::move(muestras);
  return r;
}

// Hands back the previous set so that the caller can restore it. A test already running keeps the
// copy it took at its start.
Sondas sondas_fijar(Sondas s) {
  std::lock_guard l(cerrojo_sondas());
  return std::exchange(sondas_globales(), std::move(s));
}

std::vector<Tramo> buscar_tramos(const Sondas& s, const std::string& nombre, std::uint32_t destino,
                                 std::optional<std::uint16_t> puerto) {
  std::optional<std::uint32_t> router, proveedor;
  for (std::uint8_t ttl = 1; ttl <= SALTOS_MAXIMOS; ++ttl) {
    const auto r = s.eco(destino, ttl, PLAZO_BUSQUEDA_MS);
    // A silent hop is passed over. If the first one is silent there is no router entry, but the
    // search for the provider goes on.
    if (!r) continue;
    // The destination has been reached, so no hop further on can be the provider.
    if (r->tipo == plataforma::Eco::Tipo::respuesta || r->direccion == destino) break;
    if (ttl == 1) {
      router = r->direccion;  // whatever its address
      continue;
    }
    if (privada(r->direccion)) continue;
    proveedor = r->direccion;
    break;
  }
  std::vector<Tramo> tramos;
  if (router && *router != destino) tramos.push_back({"Tu router", "router", {}, std::nullopt, *router});
  if (proveedor && *proveedor != destino)
    tramos.push_back({"Tu proveedor de internet", "proveedor", {}, std::nullopt, *proveedor});
  tramos.push_back({nombre, "servidor", {}, puerto, destino});
  return tramos;
}

Muestra sondear(const Sondas& s, const Tramo& t) {
  if (t.puerto) return s.tcp(t.direccion, *t.puerto, PLAZO_SONDA_MS);
  const auto r = s.eco(t.direccion, TTL_SONDA, PLAZO_SONDA_MS);
  // Only a reply from the destination itself counts; an answer of another kind is recorded as a
  // loss.
  if (r && r->tipo == plataforma::Eco::Tipo::respuesta) return r->rtt_ms;
  return std::nullopt;
}

void probar(plataforma::Host& app, const std::string& nombre, std::uint64_t generacion, std::uint32_t destino,
            std::optional<std::uint16_t> puerto) {
  const Sondas s = sondas();
  app.emitir_todas("conexion", Json{{"generacion", generacion}, {"buscando", true}, {"tramos", Json::array()}});
  auto tramos = buscar_tramos(s, nombre, destino, puerto);
  // Taken after the search, so the time spent finding hops does not shorten the test.
  const std::uint64_t inicio = reloj(s);
  for (;;) {
    if (conexion_generacion().load() != generacion || reloj(s) - inicio >= DURACION_MAXIMA_MS) return;
    const std::uint64_t ciclo = reloj(s);
    // Every hop at the same time, one short-lived thread each.
    std::vector<Muestra> resultados(tramos.size());
    {
      // The threads hold references to s, tramos and resultados, so all are joined before this
      // block ends. Each writes only its own element of a vector that is already at full size, so
      // they need no lock.
      std::vector<std::thread> hilos;
      for (std::size_t i = 0; i < tramos.size(); ++i) {
        try {
          hilos.emplace_back([&, i] { plataforma::proteger([&] { resultados[i] = sondear(s, tramos[i]); }); });
        } catch (const std::system_error&) {
          // No thread for this hop: its probe counts as lost.
        }
      }
      for (auto& h : hilos) h.join();
    }
    // The test may have been stopped or replaced while the probes were waiting; checking again
    // keeps their outdated results from being emitted.
    if (conexion_generacion().load() != generacion) return;
    Json lista = Json::array();
    for (std::size_t i = 0; i < tramos.size(); ++i) {
      agregar_muestra(tramos[i], resultados[i]);
      lista.push_back(a_json(estadisticas(tramos[i])));
    }
    app.emitir_todas("conexion", Json{{"generacion", generacion}, {"buscando", false}, {"tramos", std::move(lista)}});
    const std::uint64_t pasado = reloj(s) - ciclo;
    // Probes that took 300 ms leave a sleep of 700 ms. After a cycle of 1000 ms or more the next
    // one starts at once.
    if (pasado < CICLO_MS) dormir(s, std::chrono::milliseconds(CICLO_MS - pasado));
  }
}

}  // namespace lumo::conexion

namespace lumo {

std::atomic<std::uint64_t>& conexion_generacion() {
  static std::atomic<std::uint64_t> g{0};
  return g;
}

std::atomic<std::uint32_t>& servidor_destino() {
  static std::atomic<std::uint32_t> d{0};
  return d;
}

Resultado<void> conexion_iniciar(plataforma::Host& app, std::string nombre, std::string ip,
                                 std::optional<std::uint16_t> puerto) {
  const auto destino = conexion::ipv4_analizar(ip);
  if (!destino) return fallo("La dirección del servidor no es válida.");
  if (nombre.size() > conexion::NOMBRE_MAXIMO) return fallo("El nombre del destino es demasiado largo.");
  // fetch_add returns the old value, so adding 1 gives this test's own number. The increment comes
  // after the checks, so a rejected request leaves the running test alone.
  const std::uint64_t generacion = conexion_generacion().fetch_add(1) + 1;
  // app is captured by reference and must outlive the thread; the name is moved in because the
  // parameter is gone once this function returns.
  plataforma::hilo_lanzar("conexion", [&app, nombre = std::move(nombre), generacion, d = *destino, puerto] {
    conexion::probar(app, nombre, generacion, d, puerto);
  });
  return {};
}

// Does not wait for the thread, which ends at its next generation check, after any search, probe
// or sleep in progress.
void conexion_parar() { conexion_generacion().fetch_add(1); }

std::optional<JsonOrdenado> conexion_destino_partida() {
  const std::uint32_t d = servidor_destino().load();
  if (d == 0) return std::nullopt;
  const std::string prefijo =
      std::to_string(d >> 24) + "." + std::to_string(d >> 16 & 0xff) + "." + std::to_string(d >> 8 & 0xff);
  const auto region = region_de_prefijo(prefijo);
  JsonOrdenado r;
  r["grupo"] = "Tu partida";
  r["nombre"] = region ? "Tu partida (" + std::string(region->ciudad) + ")" : std::string("El servidor de tu partida");
  r["ip"] = conexion::ipv4_texto(d);
  r["puerto"] = nullptr;
  return r;
}

tareas::Tarea<Resultado<Json>> conexion_destinos() {
  auto r = co_await ps_ejecutar_async(scripts::conexion::destinos);
  if (!r) co_return r;
  // The current game server goes first in the list. A result that is not an array is returned
  // unchanged.
  if (r->is_array())
    if (auto partida = conexion_destino_partida()) r->insert(r->begin(), Json::parse(partida->dump()));
  co_return r;
}

tareas::Tarea<Resultado<Json>> latencia_medir() { co_return co_await ps_ejecutar_async(scripts::conexion::latencia); }

}  // namespace lumo

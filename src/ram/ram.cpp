/*
 * Releases memory on request, or from a periodic thread when the waiting and free page lists cross
 * the configured thresholds. Settings, release count and last release time share one state behind
 * a mutex; it is empty until cargar fills it, and the automatic pass does nothing before that.
 * System calls go through a replaceable Sistema with its own mutex, copied out before use.
 * Settings are loaded from and saved to ram.json, and a manual release restarts the wait of the
 * automatic one.
 */
#include "ram/ram.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "config/estado.hpp"
#include "plataforma/json.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::ram {
namespace {

constexpr std::uint64_t PAGINA = 4096;
constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t ESPACIO_MS = 30'000;  // at most one automatic release per 30 s
constexpr std::chrono::seconds CICLO{5};
constexpr const char* NEGADO = "Windows no dejó liberar la memoria: abrí la app como administrador.";

struct EstadoRam {
  // Empty until a release succeeds, so the first automatic one has no wait.
  std::optional<std::uint64_t> ultima;  // monotonic ms of the last release
  ConfigRam config;
  std::uint32_t limpiezas = 0;
};

// Guards estado_global. anotar_liberacion reads the clock while holding it, which takes
// cerrojo_sistema, so the order is this mutex first; taking them the other way round could
// deadlock.
std::mutex& cerrojo() {
  static std::mutex m;
  return m;
}
std::optional<EstadoRam>& estado_global() {
  static std::optional<EstadoRam> e;
  return e;
}
std::mutex& cerrojo_sistema() {
  static std::mutex m;
  return m;
}
Sistema& sistema_global() {
  static Sistema s;
  return s;
}
// A copy: tests replace the calls while the thread may be using them.
Sistema sistema() {
  std::lock_guard l(cerrojo_sistema());
  return sistema_global();
}

std::uint64_t ahora_mono() {
  // The clock runs after the system mutex is released, since sistema() returns a copy.
  const auto reloj = sistema().reloj_ms;
  return reloj ? reloj() : plataforma::tick_ms();
}

// A non-negative whole number, or nothing.
std::optional<std::uint64_t> natural(const Json& v) {
  // Unsigned goes first because the library also counts it as an integer, and a value above
  // INT64_MAX would turn negative in the signed read. -1 and 2.0 give nothing.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::uint64_t por_saturado(std::uint64_t a, std::uint64_t b) {
  // Wrapping would make a huge threshold tiny: 2^44 MB times 2^20 is 2^64, which would become 0
  // and count as reached.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

void anotar_liberacion() {
  std::lock_guard l(cerrojo());
  if (auto& e = estado_global()) {
    e->limpiezas += 1;
    e->ultima = ahora_mono();
  }
}

}  // namespace

Resultado<ConfigRam> config_desde_json(const Json& j) {
  if (!j.is_object()) return fallo("La configuración de la RAM tiene que ser un objeto.");
  ConfigRam c;
  const Json& activo = json_miembro(j, "activo");
  if (!activo.is_boolean()) return fallo("Falta «activo» (verdadero o falso) en la configuración de la RAM.");
  c.activo = activo.get<bool>();
  auto espera = natural(json_miembro(j, "umbralEsperaMb"));
  auto libre = natural(json_miembro(j, "umbralLibreMb"));
  if (!espera || !libre)
    return fallo("«umbralEsperaMb» y «umbralLibreMb» tienen que ser números enteros sin signo.");
  c.umbralEsperaMb = std::min(*espera, UMBRAL_MAXIMO_MB);
  c.umbralLibreMb = std::min(*libre, UMBRAL_MAXIMO_MB);
  // Optional field: a missing one means 0, which turns the percentage rule off unless migrar fills
  // it in.
  c.topeEsperaPct = 0;
  if (j.contains("topeEsperaPct")) {
    auto pct = natural(j["topeEsperaPct"]);
    if (!pct) return fallo("«topeEsperaPct» tiene que ser un número entero sin signo.");
    c.topeEsperaPct = std::min(*pct, TOPE_MAXIMO_PCT);
  }
  return c;
}

JsonOrdenado config_a_json(const ConfigRam& c) {
  JsonOrdenado j;
  j["activo"] = c.activo;
  j["umbralEsperaMb"] = c.umbralEsperaMb;
  j["umbralLibreMb"] = c.umbralLibreMb;
  j["topeEsperaPct"] = c.topeEsperaPct;
  return j;
}

ConfigRam migrar(ConfigRam c) {
  if (c.topeEsperaPct == 0) {
    // Only these two exact pairs gain a percentage, and a nonzero one is kept: 2048 free with 512
    // waiting gives 25.
    if (c.umbralLibreMb == 2048 && c.umbralEsperaMb == 512) c.topeEsperaPct = 25;
    else if (c.umbralLibreMb == 1024 && c.umbralEsperaMb == 1024) c.topeEsperaPct = 50;
  }
  return c;
}

Sistema sistema_fijar(Sistema s) {
  std::lock_guard l(cerrojo_sistema());
  return std::exchange(sistema_global(), std::move(s));
}

std::uint64_t bytes_libres(const plataforma::ListasMemoria& l) { return (l.paginas_cero + l.paginas_libres) * PAGINA; }

std::uint64_t bytes_espera(const plataforma::ListasMemoria& l) {
  std::uint64_t paginas = 0;
  for (auto n : l.espera) paginas += n;
  return paginas * PAGINA;
}

bool toca_liberar(const ConfigRam& c, std::uint64_t espera, std::uint64_t libres, std::uint64_t total) {
  // Divides first, so the unit is whole bytes per percent: 16 GiB gives 171798691, and 25 then
  // means 4294967275 bytes, just under 4 GiB.
  const bool regla_a = c.topeEsperaPct != 0 && espera >= por_saturado(c.topeEsperaPct, total / 100);
  const bool regla_b = espera >= por_saturado(c.umbralEsperaMb, MB) && libres < por_saturado(c.umbralLibreMb, MB);
  return regla_a || regla_b;
}

bool pasada() {
  ConfigRam config;
  std::optional<std::uint64_t> ultima;
  {
    // Copied under the lock and used after it, so the system calls below do not hold up other
    // users of the state.
    std::lock_guard l(cerrojo());
    const auto& e = estado_global();
    if (!e || !e->config.activo) return false;
    config = e->config;
    ultima = e->ultima;
  }
  // A manual release counts too: both set the last release time.
  if (ultima && ahora_mono() - *ultima < ESPACIO_MS) return false;
  const Sistema s = sistema();
  auto listas = s.listas();
  if (!listas) return false;
  const auto memoria = s.estado();
  const std::uint64_t total = memoria ? memoria->total : 0;
  if (!toca_liberar(config, bytes_espera(*listas), bytes_libres(*listas), total)) return false;
  // Tried again at the next cycle while the rules hold.
  if (!s.privilegio() || !s.vaciar()) return false;
  anotar_liberacion();
  return true;
}

void hilo(const plataforma::Dormir& dormir) {
  (void)sistema().privilegio();  // once; each release asks again
  plataforma::periodico_correr({CICLO, CICLO}, dormir, [] { (void)pasada(); });
}

// Until cargar runs again, passes do nothing and releases go uncounted.
void olvidar_estado() {
  std::lock_guard l(cerrojo());
  estado_global().reset();
}

}  // namespace lumo::ram

namespace lumo {

using namespace lumo::ram;

JsonOrdenado ram_estado() {
  const Sistema s = sistema();
  (void)s.privilegio();  // the memory-list reading needs it
  const auto memoria = s.estado();
  const std::uint64_t total = memoria ? memoria->total : 0;
  const std::uint64_t disponible = memoria ? memoria->disponible : 0;
  const auto listas = s.listas();
  ConfigRam config;
  std::uint32_t limpiezas = 0;
  std::optional<std::uint64_t> ultima;
  {
    std::lock_guard l(cerrojo());
    if (const auto& e = estado_global()) {
      config = e->config;
      limpiezas = e->limpiezas;
      ultima = e->ultima;
    }
  }
  JsonOrdenado r;
  r["totalMb"] = total >> 20;
  // Subtracts in bytes before the shift, so rounding down happens once; the check avoids unsigned
  // wrap-around.
  r["usadaMb"] = (total >= disponible ? total - disponible : 0) >> 20;
  r["esperaMb"] = listas ? bytes_espera(*listas) >> 20 : 0;
  r["libreMb"] = listas ? bytes_libres(*listas) >> 20 : 0;
  // Tells a real 0 in the two list figures from a failed reading.
  r["puede"] = listas.has_value();
  r["config"] = config_a_json(config);
  r["limpiezas"] = limpiezas;
  if (ultima) {
    const std::uint64_t ahora = ahora_mono();
    r["haceSegundos"] = (ahora >= *ultima ? ahora - *ultima : 0) / 1000;
  } else {
    r["haceSegundos"] = nullptr;
  }
  return r;
}

Resultado<JsonOrdenado> ram_limpiar() {
  const Sistema s = sistema();
  const auto antes = s.listas();
  const std::uint64_t libres_antes = antes ? bytes_libres(*antes) : 0;
  if (!s.privilegio() || !s.vaciar()) return fallo(NEGADO);
  const auto despues = s.listas();
  std::uint64_t liberados = 0;
  // A failed second reading reports 0 MB but still counts as a release.
  if (despues) {
    const std::uint64_t libres_despues = bytes_libres(*despues);
    // Free memory can shrink meanwhile, and then the answer is 0; 100 MB before and 1600 after
    // gives 1500.
    if (libres_despues >= libres_antes) liberados = (libres_despues - libres_antes) >> 20;
  }
  anotar_liberacion();
  JsonOrdenado r;
  r["liberadosMb"] = liberados;
  return r;
}

Resultado<void> ram_configurar(const Json& config) {
  auto c = config_desde_json(config);
  if (!c) return fallo(std::move(c.error()));
  Resultado<void> guardado;
  if (!estado_ruta("ram.json")) {
    // Nothing can hold the settings beyond this run: they apply until the
    // program ends, and the user is told.
    guardado = fallo("No se encontró la carpeta de la app: la configuración de la RAM vale hasta que cierres la app.");
  } else {
    auto r = estado_guardar("ram.json", config_a_json(*c), Sangria::compacta,
                            "No se pudo guardar la configuración de la RAM: ");
    if (!r) return r;  // memory keeps the previous settings
  }
  {
    std::lock_guard l(cerrojo());
    if (auto& e = estado_global()) e->config = *c;
  }
  // Without the app folder this is a failure although the new settings are already in force.
  return guardado;
}

void ram::cargar() {
  ConfigRam config;
  // A missing or invalid file leaves the defaults of ConfigRam.
  if (auto j = estado_leer("ram.json"))
    if (auto c = config_desde_json(*j)) config = migrar(*c);
  {
    std::lock_guard l(cerrojo());
    estado_global() = EstadoRam{std::nullopt, config, 0};
  }
}

void ram_auto_arrancar(plataforma::Dormir dormir) {
  // Loaded before the thread starts, so its first pass finds a state.
  ram::cargar();
  if (!dormir) dormir = plataforma::dormir_real();
  plataforma::hilo_lanzar("ram", [dormir = std::move(dormir)] { hilo(dormir); });
}

}  // namespace lumo

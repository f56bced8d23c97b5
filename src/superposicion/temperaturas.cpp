/*
 * Chooses a processor temperature source once and then reads it on every call, together with the
 * graphics card. Detection tries the PawnIO driver first and the thermal zones when that fails,
 * leaving at most one of the two readers in EstadoSensores. It runs again only when the
 * driver-installed flag is raised. Readings are range-checked before they are returned, and the
 * state reported is the one detection ended with.
 */
#include "superposicion/temperaturas.hpp"

#include <cmath>

#include "temperatura/temperatura.hpp"

namespace lumo {
namespace {

constexpr std::string_view RUTA_ZONAS = "\\Thermal Zone Information(*)\\High Precision Temperature";

// Accepted when 1..125 °C, whole (half away from zero).
std::optional<double> plausible(double t) {
  // Written as a negated range so that NaN is refused too.
  if (!(t >= 1 && t <= 125)) return std::nullopt;
  return std::round(t);
}

void cerrar_lectores(EstadoSensores& e) {
  e.pawnio = LectorPawnio{};
  e.zonas.reset();
}

// The driver path; answers the state it ends with.
std::uint8_t detectar_pawnio(EstadoSensores& e) {
  const auto id = plataforma::cpu_identidad();
  // Built locally and moved into the state only after a successful test, so every early return
  // leaves the state without a driver reader and its handles close.
  LectorPawnio l;
  plataforma::ModuloPawnio modulo;
  if (id.fabricante == "AuthenticAMD" && id.familia >= 0x17 && id.familia <= 0x1A) {
    l.tipo = TipoPawnio::amd;
    l.constante = desplazamiento_tctl(id.marca);
    modulo = plataforma::ModuloPawnio::amd;
  } else if (id.fabricante == "GenuineIntel") {
    l.tipo = TipoPawnio::intel;
    // Stands unless the processor reports its own limit below.
    l.constante = 100;
    modulo = plataforma::ModuloPawnio::intel;
  } else {
    return 3;
  }
  auto apertura = plataforma::pawnio_abrir();
  if (!apertura.dispositivo) return apertura.denegado ? 2 : 1;
  l.dispositivo = std::move(apertura.dispositivo);
  if (l.tipo == TipoPawnio::amd) {
    // Without the shared mutex the AMD register cannot be read safely.
    l.mutex = plataforma::mutex_global("Global\\Access_PCI");
    if (!l.mutex) return 3;
  }
  auto bytes = plataforma::pawnio_modulo(modulo);
  if (!bytes || !l.dispositivo->cargar(*bytes)) return 3;  // the reader and its handles close here
  if (l.tipo == TipoPawnio::intel) {
    if (auto objetivo = l.dispositivo->llamar("ioctl_read_msr", 0x1A2)) {
      // The limit is in bits 16 to 23: 0x640000 gives 100.
      const auto tjmax = (*objetivo >> 16) & 0xFF;
      if (tjmax != 0) l.constante = static_cast<double>(tjmax);
    }
  }
  const auto prueba = temperatura_cpu_pawnio(l);
  // A test read skipped because another tool held the mutex says nothing
  // against the driver: keep it, the next reading tries again.
  if (!prueba.grados && !prueba.mutex_ocupado) return 3;
  e.pawnio = std::move(l);
  return 0;
}

void detectar(EstadoSensores& e) {
  cerrar_lectores(e);
  std::uint8_t estado = detectar_pawnio(e);
  if (estado != 0) {
    if (auto c = plataforma::contador_abrir(RUTA_ZONAS)) {
      // A zone reading turns the state into 0 even after a driver failure; otherwise the driver's
      // code is kept for the page.
      if (temperatura_cpu_zonas(*c)) {
        e.zonas = std::move(*c);
        estado = 0;
      }
    }
  }
  e.estado_cpu = estado;
}

}  // namespace

double desplazamiento_tctl(std::string_view marca) {
  static constexpr std::pair<std::string_view, double> TABLA[] = {
      {"1600X", 20}, {"1700X", 20}, {"1800X", 20}, {"2700X", 10}, {"Threadripper 19", 27}, {"Threadripper 29", 27},
  };
  // Matches anywhere in the brand text: one containing "2700X" gives 10, an unlisted one 0.
  for (const auto& [texto, grados] : TABLA)
    if (marca.find(texto) != std::string_view::npos) return grados;
  return 0;
}

LecturaPawnio temperatura_cpu_pawnio(LectorPawnio& l) {
  if (!l.dispositivo) return {};
  if (l.tipo == TipoPawnio::intel) {
    auto v = l.dispositivo->llamar("ioctl_read_msr", 0x1B1);  // IA32_PACKAGE_THERM_STATUS
    if (!v) v = l.dispositivo->llamar("ioctl_read_msr", 0x19C);  // IA32_THERM_STATUS
    if (!v) return {};
    // Intel reports degrees below the limit: with a limit of 100, a readout of 38 means 62 °C.
    return {plausible(l.constante - static_cast<double>((*v >> 16) & 0x7F)), false};
  }
  if (l.tipo != TipoPawnio::amd) return {};
  if (!l.mutex) return {std::nullopt, true};
  const auto espera = l.mutex->esperar(50);
  // An abandoned mutex is still acquired by this thread, so it counts as held and must be released
  // below.
  if (espera != plataforma::MutexGlobal::Espera::obtenido && espera != plataforma::MutexGlobal::Espera::abandonado)
    return {std::nullopt, true};
  auto v = l.dispositivo->llamar("ioctl_read_smn", 0x59800);  // current temperature (Tctl)
  // Released before the result is checked, so a failed read does not keep other tools waiting.
  l.mutex->soltar();
  if (!v) return {};
  const auto bajo = static_cast<std::uint32_t>(*v);
  // Bits 21 to 31 count eighths of a degree: 600 is 75 °C, or 26 °C when bit 19 marks the range
  // shifted by 49. The model's offset then comes off.
  double t = static_cast<double>((bajo >> 21) & 0x7FF) * 0.125;
  if (bajo & (1U << 19)) t -= 49;
  return {plausible(t - l.constante), false};
}

std::optional<double> temperatura_zonas_elegir(const std::vector<plataforma::ItemContador>& items) {
  std::optional<double> mayor;
  for (const auto& i : items) {
    if (i.estado != 0) continue;
    // 3232 becomes 50.05 °C and is kept; 3010 becomes 27.85 °C and is skipped as the idle value.
    const double t = i.valor / 10.0 - 273.15;
    if (t < 20 || t > 125 || std::fabs(t - 27.8) <= 0.2) continue;
    if (!mayor || t > *mayor) mayor = t;
  }
  if (!mayor) return std::nullopt;
  return std::round(*mayor);
}

std::optional<double> temperatura_cpu_zonas(plataforma::ConsultaContador& c) {
  if (!c.recolectar()) return std::nullopt;
  auto items = c.items();
  if (!items || items->empty()) return std::nullopt;
  return temperatura_zonas_elegir(*items);
}

Temperaturas temperaturas_leer(EstadoSensores& e) {
  if (!e.nvml_probada) {
    // Set before opening, so a machine without NVML is not probed at every reading.
    e.nvml_probada = true;
    e.nvml = plataforma::nvml_abrir();
  }
  // The exchange consumes the flag, giving one detection per signal. It stands first so that the
  // initial detection clears it as well.
  if (driver_temperatura_instalado().exchange(false) || e.estado_cpu == 255) detectar(e);
  Temperaturas r;
  r.estado = e.estado_cpu;
  if (e.nvml) {
    const auto l = e.nvml->temperatura();
    // Zero degrees is treated as no reading.
    if (l.codigo == 0 && l.grados != 0) r.gpu = static_cast<double>(l.grados);
  }
  // A failed driver reading leaves the value absent; it does not switch to the zones.
  if (e.pawnio.tipo != TipoPawnio::ninguno) {
    r.cpu = temperatura_cpu_pawnio(e.pawnio).grados;
  } else if (e.zonas) {
    r.cpu = temperatura_cpu_zonas(*e.zonas);
  }
  return r;
}

}  // namespace lumo

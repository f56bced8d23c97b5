// Processor times from /proc/stat; the thermal zones of /sys/class/thermal;
// the GPU engines of the simulated Windows (Linux has no such counter).
#include "plataforma/contadores.hpp"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plataforma/archivos.hpp"
#include "plataforma/linux/archivo_proc.hpp"
#include "plataforma/linux/estado_cacheado.hpp"

namespace lumo::plataforma {
namespace {

constexpr std::string_view RUTA_ZONAS = "\\Thermal Zone Information(*)\\High Precision Temperature";
constexpr std::string_view RUTA_GPU = "\\GPU Engine(*)\\Utilization Percentage";

enum class Clase { zonas, gpu };

const Json& vacio() {
  static const Json v = Json::object();
  return v;
}

// The area "contadores" of the state, read in place (`estado` keeps it alive).
const Json& contadores_simulados(const std::shared_ptr<const Json>& estado) {
  if (!estado->is_object()) return vacio();
  auto it = estado->find("contadores");
  return it != estado->end() && it->is_object() ? *it : vacio();
}

std::filesystem::path carpeta_zonas() {
  const auto estado = linux_::estado_cacheado();
  const Json& c = contadores_simulados(estado);
  if (auto it = c.find("zonasCarpeta"); it != c.end() && it->is_string()) return it->get<std::string>();
  return "/sys/class/thermal";
}

// Each thermal_zone*/temp in millidegrees Celsius, as PDH gives the Windows
// counter: tenths of a kelvin. A zone whose file cannot be read is an item
// with a failed status, as PDH reports an instance it could not read.
std::vector<ItemContador> zonas_leer() {
  std::vector<ItemContador> r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(carpeta_zonas(), ec)) {
    const std::string nombre = e.path().filename().string();
    if (!nombre.starts_with("thermal_zone")) continue;
    ItemContador item{nombre, 0, 0};
    auto texto = leer_archivo(e.path() / "temp");
    long long mili = 0;
    const char* ini = texto ? texto->data() : nullptr;
    if (!texto || std::from_chars(ini, ini + texto->size(), mili).ec != std::errc()) {
      item.estado = 0xC0000BC6;  // PDH_CSTATUS_NO_INSTANCE
    } else {
      item.valor = (static_cast<double>(mili) / 1000.0 + 273.15) * 10.0;
    }
    r.push_back(std::move(item));
  }
  return r;
}

std::optional<std::vector<ItemContador>> gpu_leer() {
  const auto estado = linux_::estado_cacheado();
  const Json& c = contadores_simulados(estado);
  auto it = c.find("gpu");
  if (it == c.end() || !it->is_array()) return std::nullopt;
  std::vector<ItemContador> r;
  for (const auto& i : *it) {
    if (!i.is_object()) continue;
    ItemContador item;
    if (auto n = i.find("instancia"); n != i.end() && n->is_string()) item.instancia = n->get<std::string>();
    if (auto v = i.find("valor"); v != i.end() && v->is_number()) item.valor = v->get<double>();
    if (auto s = i.find("estado"); s != i.end() && s->is_number_unsigned()) item.estado = s->get<std::uint32_t>();
    r.push_back(std::move(item));
  }
  return r;
}

}  // namespace

std::optional<TiemposSistema> tiempos_sistema() {
  // Read about once a second by the live metrics: kept open. Only the first
  // line is wanted, though the kernel writes the whole file for any read.
  static linux_::ArchivoProc stat("/proc/stat");
  char buf[512];
  auto texto = stat.leer(buf);
  if (!texto) return std::nullopt;
  const auto cpu = linux_::stat_cpu(*texto);
  if (!cpu) return std::nullopt;
  const auto& v = *cpu;
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (hz <= 0) return std::nullopt;
  const std::uint64_t a100ns = 10'000'000ULL / static_cast<std::uint64_t>(hz);
  // user nice system idle iowait irq softirq steal
  const std::uint64_t inactivo = (v[3] + v[4]) * a100ns;
  const std::uint64_t usuario = (v[0] + v[1]) * a100ns;
  const std::uint64_t nucleo = (v[2] + v[5] + v[6] + v[7]) * a100ns + inactivo;
  return TiemposSistema{inactivo, nucleo, usuario};
}

struct ConsultaContador::Datos {
  Clase clase;
  std::optional<std::vector<ItemContador>> ultimo;
};

ConsultaContador::ConsultaContador(std::unique_ptr<Datos> d) : datos_(std::move(d)) {}
ConsultaContador::ConsultaContador(ConsultaContador&&) noexcept = default;
ConsultaContador& ConsultaContador::operator=(ConsultaContador&&) noexcept = default;
ConsultaContador::~ConsultaContador() = default;

bool ConsultaContador::recolectar() {
  if (!datos_) return false;
  if (datos_->clase == Clase::zonas) {
    datos_->ultimo = zonas_leer();
  } else {
    datos_->ultimo = gpu_leer();
  }
  return datos_->ultimo.has_value();
}

std::optional<std::vector<ItemContador>> ConsultaContador::items() {
  if (!datos_) return std::nullopt;
  return datos_->ultimo;
}

Resultado<ConsultaContador> contador_abrir(std::string_view ruta) {
  if (ruta == RUTA_ZONAS) return ConsultaContador(std::make_unique<ConsultaContador::Datos>(Clase::zonas, std::nullopt));
  if (ruta == RUTA_GPU) {
    if (!gpu_leer()) return fallo("No se pudo agregar el contador (código 0xC0000BB8).");  // PDH_CSTATUS_NO_OBJECT
    return ConsultaContador(std::make_unique<ConsultaContador::Datos>(Clase::gpu, std::nullopt));
  }
  return fallo("No se pudo agregar el contador (código 0xC0000BB8).");
}

}  // namespace lumo::plataforma

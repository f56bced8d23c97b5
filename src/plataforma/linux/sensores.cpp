// Sensors on Linux: the real CPUID (unless the simulated Windows gives a
// processor), and stand-ins on the simulated state for NVML, the PawnIO
// device with its modules and the named mutex, which Linux does not have.
#include "plataforma/sensores.hpp"

#include "plataforma/interno.hpp"
#include "plataforma/linux/estado_cacheado.hpp"

namespace lumo::plataforma {
namespace {

const Json& vacio() {
  static const Json v = Json::object();
  return v;
}

// A member object, read in place: no copy of the state for each question.
const Json& sub(const Json& o, const char* clave) {
  if (!o.is_object()) return vacio();
  auto it = o.find(clave);
  return it != o.end() && it->is_object() ? *it : vacio();
}

// The area "sensores" of the state, which `estado` keeps alive.
const Json& sensores(const std::shared_ptr<const Json>& estado) { return sub(*estado, "sensores"); }

int entero(const Json& o, const char* clave, int defecto) {
  auto it = o.find(clave);
  return it != o.end() && it->is_number_integer() ? it->get<int>() : defecto;
}

bool booleano(const Json& o, const char* clave) {
  auto it = o.find(clave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// The stand-in's two modules: what the Linux build carries in place of the
// compiled driver modules.
constexpr std::string_view MODULO_AMD = "lumo-pawnio-simulado:amd";
constexpr std::string_view MODULO_INTEL = "lumo-pawnio-simulado:intel";

class NvmlSimulada final : public Nvml {
 public:
  Lectura temperatura() override {
    const auto estado = linux_::estado_cacheado();
    const Json& n = sub(sensores(estado), "nvml");
    if (n.empty()) return {999, 0};  // NVML_ERROR_UNKNOWN: the library went away
    return {entero(n, "codigo", 0), static_cast<unsigned>(entero(n, "temperatura", 0))};
  }
};

class PawnioSimulado final : public Pawnio {
 public:
  bool cargar(std::string_view modulo) override {
    if (booleano(sub(sensores(linux_::estado_cacheado()), "pawnio"), "falloCarga")) return false;
    if (modulo == MODULO_AMD || modulo == MODULO_INTEL) {
      cargado_ = std::string(modulo);
      return true;
    }
    return false;
  }
  std::optional<std::uint64_t> llamar(std::string_view funcion, std::uint64_t arg) override {
    const char* tabla = nullptr;
    if (funcion == "ioctl_read_msr" && cargado_ == MODULO_INTEL) tabla = "msr";
    if (funcion == "ioctl_read_smn" && cargado_ == MODULO_AMD) tabla = "smn";
    if (!tabla) return std::nullopt;
    const auto estado = linux_::estado_cacheado();
    const Json& regs = sub(sub(sensores(estado), "pawnio"), tabla);
    auto it = regs.find(std::to_string(arg));
    if (it == regs.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
  }

 private:
  std::string cargado_;
};

class MutexSimulado final : public MutexGlobal {
 public:
  Espera esperar(std::uint32_t) override {
    return booleano(sub(sensores(linux_::estado_cacheado()), "pawnio"), "mutexOcupado") ? Espera::agotado
                                                                                       : Espera::obtenido;
  }
  void soltar() override {}
};

}  // namespace

IdentidadCpu cpu_identidad() {
  const auto estado = linux_::estado_cacheado();
  const Json& c = sub(sensores(estado), "cpu");
  if (!c.empty()) {
    IdentidadCpu r;
    if (auto f = c.find("fabricante"); f != c.end() && f->is_string()) r.fabricante = f->get<std::string>();
    r.familia = static_cast<unsigned>(entero(c, "familia", 0));
    if (auto m = c.find("marca"); m != c.end() && m->is_string()) r.marca = m->get<std::string>();
    return r;
  }
  return interno::cpu_identidad_cpuid();
}

std::unique_ptr<Nvml> nvml_abrir() {
  const auto estado = linux_::estado_cacheado();
  const Json& n = sub(sensores(estado), "nvml");
  if (n.empty()) return nullptr;
  if (entero(n, "codigoInit", 0) != 0 || entero(n, "codigoDispositivo", 0) != 0) return nullptr;
  return std::make_unique<NvmlSimulada>();
}

Resultado<std::string> pawnio_modulo(ModuloPawnio cual) {
  return std::string(cual == ModuloPawnio::amd ? MODULO_AMD : MODULO_INTEL);
}

AperturaPawnio pawnio_abrir() {
  const auto estado = linux_::estado_cacheado();
  const Json& p = sub(sensores(estado), "pawnio");
  if (!booleano(p, "instalado")) return {nullptr, false};
  if (booleano(p, "denegado")) return {nullptr, true};
  return {std::make_unique<PawnioSimulado>(), false};
}

std::unique_ptr<MutexGlobal> mutex_global(std::string_view) { return std::make_unique<MutexSimulado>(); }

}  // namespace lumo::plataforma

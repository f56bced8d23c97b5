// The desktop on Linux: the simulated Windows' foreground window, keys,
// cursor and monitors; process paths of the simulated state, else /proc.
#include "plataforma/escritorio.hpp"

#include <unistd.h>

#include <climits>

#include "plataforma/linux/estado_cacheado.hpp"

namespace lumo::plataforma {
namespace {

const Json& vacio() {
  static const Json v = Json::object();
  return v;
}

const Json& escritorio(const Json& estado) {
  if (!estado.is_object()) return vacio();
  auto it = estado.find("escritorio");
  return it != estado.end() && it->is_object() ? *it : vacio();
}

std::optional<int> entero(const Json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  const auto n = v.get<long long>();
  if (n < INT_MIN || n > INT_MAX) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

std::optional<VentanaPrimerPlano> ventana_primer_plano() {
  const auto compartido = linux_::estado_cacheado();
  const Json& estado = *compartido;
  if (!estado.is_object()) return std::nullopt;
  std::uint32_t pid = 0;
  if (auto it = estado.find("primerPlano"); it != estado.end() && it->is_number_unsigned() &&
                                            it->get<std::uint64_t>() <= 0xFFFFFFFFULL)
    pid = static_cast<std::uint32_t>(it->get<std::uint64_t>());
  const Json& e = escritorio(estado);
  std::uint64_t ventana = pid;
  if (auto it = e.find("ventana"); it != e.end() && it->is_number_unsigned()) ventana = it->get<std::uint64_t>();
  if (ventana == 0) return std::nullopt;
  return VentanaPrimerPlano{ventana, pid};
}

bool tecla_abajo(int vk) {
  const auto estado = linux_::estado_cacheado();
  const Json& e = escritorio(*estado);
  auto it = e.find("teclas");
  if (it == e.end() || !it->is_array()) return false;
  for (const auto& t : *it)
    if (entero(t) == vk) return true;
  return false;
}

std::optional<Punto> cursor_posicion() {
  const auto estado = linux_::estado_cacheado();
  const Json& e = escritorio(*estado);
  auto it = e.find("cursor");
  if (it == e.end() || !it->is_array() || it->size() != 2) return std::nullopt;
  auto x = entero((*it)[0]), y = entero((*it)[1]);
  if (!x || !y) return std::nullopt;
  return Punto{*x, *y};
}

std::optional<Monitor> monitor_de_ventana(std::uint64_t ventana) {
  if (ventana == 0) return std::nullopt;
  const auto estado = linux_::estado_cacheado();
  const Json& e = escritorio(*estado);
  auto it = e.find("monitores");
  if (it == e.end() || !it->is_array() || it->empty()) return std::nullopt;
  const Json* elegido = &(*it)[0];
  for (const auto& m : *it) {
    auto v = m.find("ventanas");
    if (!m.is_object() || v == m.end() || !v->is_array()) continue;
    bool tiene = false;
    for (const auto& h : *v) tiene = tiene || (h.is_number_unsigned() && h.get<std::uint64_t>() == ventana);
    if (tiene) {
      elegido = &m;
      break;
    }
  }
  if (!elegido->is_object()) return std::nullopt;
  auto campo = [&](const char* k) { return elegido->contains(k) ? entero((*elegido)[k]) : std::nullopt; };
  auto x = campo("x"), y = campo("y"), ancho = campo("ancho"), alto = campo("alto");
  if (!x || !y || !ancho || !alto) return std::nullopt;
  Monitor m{*x, *y, *ancho, *alto, {}};
  if (auto d = elegido->find("dispositivo"); d != elegido->end() && d->is_string()) m.dispositivo = d->get<std::string>();
  return m;
}

std::optional<std::string> proceso_ruta(std::uint32_t pid) {
  if (pid == 0) return std::nullopt;
  const auto estado = linux_::estado_cacheado();
  const Json& e = escritorio(*estado);
  if (auto r = e.find("rutas"); r != e.end() && r->is_object()) {
    if (auto p = r->find(std::to_string(pid)); p != r->end()) {
      if (p->is_string()) return p->get<std::string>();
      return std::nullopt;  // null: a protected process whose path cannot be read
    }
  }
  char buf[4096];
  const std::string enlace = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(enlace.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

LecturasAgrupadas::LecturasAgrupadas() { linux_::estado_agrupar(true); }
LecturasAgrupadas::~LecturasAgrupadas() { linux_::estado_agrupar(false); }

}  // namespace lumo::plataforma

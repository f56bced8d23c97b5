// The desktop on Linux: the simulated Windows' foreground window, keys,
// cursor and monitors; process paths of the simulated state, else /proc.
#include "plataforma/escritorio.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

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

// What one state says of the desktop, read out of its JSON once: the overlay
// asks for keys and the cursor twenty times a second, and the state changes
// far less often. Each thread keeps its own reading, bound to the state it
// was made from (held here, so a new state never takes its address).
struct Lectura {
  std::shared_ptr<const Json> de;
  std::optional<VentanaPrimerPlano> primer_plano;
  std::vector<int> teclas;
  std::optional<Punto> cursor;
  struct Pantalla {
    std::optional<Monitor> monitor;  // nothing: not an object, or a corner or size missing
    std::vector<std::uint64_t> ventanas;
  };
  std::vector<Pantalla> monitores;
};

void leer_escritorio(const Json& estado, Lectura& l) {
  l.primer_plano.reset();
  l.teclas.clear();
  l.cursor.reset();
  l.monitores.clear();
  if (!estado.is_object()) return;
  std::uint32_t pid = 0;
  if (auto it = estado.find("primerPlano"); it != estado.end() && it->is_number_unsigned() &&
                                            it->get<std::uint64_t>() <= 0xFFFFFFFFULL)
    pid = static_cast<std::uint32_t>(it->get<std::uint64_t>());
  const Json& e = escritorio(estado);
  std::uint64_t ventana = pid;
  if (auto it = e.find("ventana"); it != e.end() && it->is_number_unsigned()) ventana = it->get<std::uint64_t>();
  if (ventana != 0) l.primer_plano = VentanaPrimerPlano{ventana, pid};

  if (auto it = e.find("teclas"); it != e.end() && it->is_array())
    for (const auto& t : *it)
      if (auto vk = entero(t)) l.teclas.push_back(*vk);

  if (auto it = e.find("cursor"); it != e.end() && it->is_array() && it->size() == 2) {
    auto x = entero((*it)[0]), y = entero((*it)[1]);
    if (x && y) l.cursor = Punto{*x, *y};
  }

  if (auto it = e.find("monitores"); it != e.end() && it->is_array()) {
    for (const auto& m : *it) {
      Lectura::Pantalla p;
      if (m.is_object()) {
        auto campo = [&](const char* k) {
          auto c = m.find(k);
          return c != m.end() ? entero(*c) : std::nullopt;
        };
        auto x = campo("x"), y = campo("y"), ancho = campo("ancho"), alto = campo("alto");
        if (x && y && ancho && alto) {
          Monitor mon{*x, *y, *ancho, *alto, {}};
          if (auto d = m.find("dispositivo"); d != m.end() && d->is_string()) mon.dispositivo = d->get<std::string>();
          p.monitor = std::move(mon);
        }
        if (auto v = m.find("ventanas"); v != m.end() && v->is_array())
          for (const auto& h : *v)
            if (h.is_number_unsigned()) p.ventanas.push_back(h.get<std::uint64_t>());
      }
      l.monitores.push_back(std::move(p));
    }
  }
}

// This thread's reading of the state as it is now (inside a group of reads,
// as the group first saw it).
const Lectura& lectura() {
  thread_local Lectura l;
  auto estado = linux_::estado_cacheado();
  if (estado != l.de) {
    leer_escritorio(*estado, l);
    l.de = std::move(estado);
  }
  return l;
}

}  // namespace

std::optional<VentanaPrimerPlano> ventana_primer_plano() { return lectura().primer_plano; }

bool tecla_abajo(int vk) {
  for (int t : lectura().teclas)
    if (t == vk) return true;
  return false;
}

std::optional<Punto> cursor_posicion() { return lectura().cursor; }

std::optional<Monitor> monitor_de_ventana(std::uint64_t ventana) {
  if (ventana == 0) return std::nullopt;
  const auto& monitores = lectura().monitores;
  if (monitores.empty()) return std::nullopt;
  // The first one holding the window, else the first: the nearest.
  const Lectura::Pantalla* elegido = &monitores.front();
  for (const auto& p : monitores) {
    if (std::find(p.ventanas.begin(), p.ventanas.end(), ventana) != p.ventanas.end()) {
      elegido = &p;
      break;
    }
  }
  return elegido->monitor;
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

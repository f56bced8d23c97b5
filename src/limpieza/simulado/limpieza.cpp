// Simulated Windows for the cleanup scripts, over real folders: the area
// "entorno" maps Windows' environment folders to folders of this machine
//   "entorno": {"TEMP": "/tmp/x/temp", "SystemRoot": "...", "LOCALAPPDATA": "...", ...}
// (a variable that is not mapped is empty, so its folders do not exist), and
// the scripts measure and delete real files there by the same rules:
// symbolic links are neither entered nor counted, a category folder that is
// (or holds) the file system's root, the real home folder or a protected
// environment folder is refused, and anything younger than an hour stays.
// Linux keeps no creation time that a test can set, so a folder's age is its
// last modification. The Recycle Bin is the area "papelera"; an item's size
// is its "tamano", else the size of its file "archivo".
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "limpieza/categorias.hpp"
#include "limpieza/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {
namespace {

namespace fs = std::filesystem;
using limpieza::Carpeta;
using limpieza::Forma;

std::string variable(Json& estado, std::string_view nombre) {
  Json& entorno = area_objeto(estado, "entorno");
  auto it = buscar_sin_mayus(entorno, nombre);
  return it != entorno.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// (Bajo $env:<variable> '<resto>'): empty when the variable is.
fs::path bajo(const std::string& base, std::string_view resto) {
  if (base.empty()) return {};
  fs::path p = base;
  std::size_t inicio = 0;
  while (inicio <= resto.size() && !resto.empty()) {
    const auto corte = resto.find('\\', inicio);
    const auto parte = resto.substr(inicio, corte == std::string_view::npos ? std::string_view::npos : corte - inicio);
    if (!parte.empty()) p /= std::string(parte);
    if (corte == std::string_view::npos) break;
    inicio = corte + 1;
  }
  return p;
}

fs::path real(const fs::path& p) {
  std::error_code ec;
  auto r = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : r;
}

// `dentro` is `arriba` or lies below it.
bool bajo_de(const fs::path& dentro, const fs::path& arriba) {
  auto a = arriba.begin(), d = dentro.begin();
  for (; a != arriba.end(); ++a, ++d) {
    if (a->empty()) continue;  // a trailing separator
    if (d == dentro.end() || *a != *d) return false;
  }
  return true;
}

bool protegida(Json& estado, const fs::path& carpeta) {
  std::error_code ec;
  const fs::path resuelta = fs::canonical(carpeta, ec);
  if (ec || resuelta == resuelta.root_path()) return true;
  std::vector<fs::path> intocables;
  for (auto v : limpieza::PROTEGIDAS)
    if (auto t = variable(estado, v); !t.empty()) intocables.push_back(real(t));
  if (const char* home = std::getenv("HOME"); home && *home) intocables.push_back(real(home));
  for (const auto& q : intocables)
    if (bajo_de(q, resuelta)) return true;
  return false;
}

bool usable(Json& estado, const fs::path& carpeta) {
  std::error_code ec;
  return !carpeta.empty() && fs::is_directory(carpeta, ec) && !protegida(estado, carpeta);
}

struct Arbol {
  std::vector<fs::path> archivos, carpetas;
};

// Every file and folder below `carpeta`, links left out and not entered.
Arbol recorrer(const fs::path& carpeta) {
  Arbol a;
  std::vector<fs::path> pendientes{carpeta};
  while (!pendientes.empty()) {
    const fs::path actual = pendientes.back();
    pendientes.pop_back();
    std::error_code ec;
    for (fs::directory_iterator it(actual, fs::directory_options::skip_permission_denied, ec), fin; !ec && it != fin;
         it.increment(ec)) {
      std::error_code e2;
      const auto estado = it->symlink_status(e2);
      if (e2 || fs::is_symlink(estado)) continue;
      if (fs::is_directory(estado)) {
        a.carpetas.push_back(it->path());
        pendientes.push_back(it->path());
      } else {
        a.archivos.push_back(it->path());
      }
    }
  }
  return a;
}

struct Medida {
  long long bytes = 0, archivos = 0;
};

Medida medir(Json& estado, const std::vector<fs::path>& carpetas) {
  Medida m;
  for (const auto& c : carpetas) {
    if (!usable(estado, c)) continue;
    for (const auto& f : recorrer(c).archivos) {
      std::error_code ec;
      const auto n = fs::file_size(f, ec);
      if (!ec) m.bytes += static_cast<long long>(n);
      ++m.archivos;
    }
  }
  return m;
}

Medida medir_papelera(Json& estado) {
  Medida m;
  for (const auto& item : papelera(estado)) {
    const Json& tamano = miembro(item, "tamano");
    if (tamano.is_number()) {
      m.bytes += tamano.get<long long>();
    } else {
      std::error_code ec;
      const auto n = fs::file_size(fs::path(ps_texto(miembro(item, "archivo"))), ec);
      if (!ec) m.bytes += static_cast<long long>(n);
    }
    ++m.archivos;
  }
  return m;
}

std::vector<fs::path> carpetas_navegadores(Json& estado) {
  std::vector<fs::path> r;
  for (const auto& d : limpieza::DATOS_NAVEGADORES) {
    const fs::path datos = bajo(variable(estado, d.variable), d.resto);
    if (!usable(estado, datos)) continue;
    std::vector<fs::path> perfiles;
    std::error_code ec;
    for (fs::directory_iterator it(datos, ec), fin; !ec && it != fin; it.increment(ec)) {
      std::error_code e2;
      const auto s = it->symlink_status(e2);
      if (e2 || fs::is_symlink(s) || !fs::is_directory(s)) continue;
      const std::string nombre = it->path().filename().string();
      if (nombre == "Default" || nombre.starts_with("Profile ")) perfiles.push_back(it->path());
    }
    for (const auto& p : perfiles)
      for (auto cache : limpieza::CACHES_PERFIL) r.push_back(p / std::string(cache));
  }
  return r;
}

std::vector<fs::path> carpetas_de(Json& estado, const limpieza::Categoria& c) {
  if (c.forma == Forma::navegadores) return carpetas_navegadores(estado);
  std::vector<fs::path> r;
  for (const Carpeta& k : c.carpetas) r.push_back(bajo(variable(estado, k.variable), k.resto));
  return r;
}

const limpieza::Categoria* categoria(std::string_view id) {
  for (const auto& c : limpieza::CATEGORIAS)
    if (c.id == id) return &c;
  return nullptr;
}

Json analizar(Entorno& e) {
  Json lista = Json::array();
  for (const auto& c : limpieza::CATEGORIAS) {
    const Medida m = c.forma == Forma::papelera ? medir_papelera(e.estado) : medir(e.estado, carpetas_de(e.estado, c));
    lista.push_back({{"id", c.id}, {"bytes", m.bytes}, {"archivos", m.archivos}});
  }
  return lista;
}

void borrar_viejo(const Arbol& arbol) {
  const auto limite = fs::file_time_type::clock::now() - std::chrono::milliseconds(limpieza::EDAD_MINIMA_MS);
  // Folder ages are taken before anything is deleted: removing a file moves
  // its folder's modification time, which stands in for a creation time.
  std::vector<fs::path> viejas;
  for (const auto& d : arbol.carpetas) {
    std::error_code ec;
    if (fs::last_write_time(d, ec) < limite && !ec) viejas.push_back(d);
  }
  for (const auto& f : arbol.archivos) {
    std::error_code ec;
    if (fs::last_write_time(f, ec) < limite && !ec) fs::remove(f, ec);
  }
  // Deepest first; only folders that hold nothing at all.
  std::stable_sort(viejas.begin(), viejas.end(),
                   [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
  for (const auto& d : viejas) {
    std::error_code ec;
    if (fs::is_empty(d, ec) && !ec) fs::remove(d, ec);
  }
}

Json borrar(Entorno& e) {
  long long total = 0;
  Json detalle = Json::array();
  for (const auto& pedido : ps_lista(miembro(e.arg, "ids"))) {
    const std::string id = ps_texto(pedido);
    const auto* c = categoria(id);
    if (!c) continue;
    Medida antes, despues;
    if (c->forma == Forma::papelera) {
      antes = medir_papelera(e.estado);
      if (!papelera(e.estado).empty()) {
        papelera(e.estado) = Json::array();
        e.cambiado = true;
      }
      despues = medir_papelera(e.estado);
    } else {
      const auto carpetas = carpetas_de(e.estado, *c);
      antes = medir(e.estado, carpetas);
      for (const auto& k : carpetas)
        if (usable(e.estado, k)) borrar_viejo(recorrer(k));
      despues = medir(e.estado, carpetas);
    }
    const long long libre = std::max(0LL, antes.bytes - despues.bytes);
    total += libre;
    detalle.push_back({{"id", id}, {"liberado", libre}, {"quedan", despues.bytes}});
  }
  return {{"liberado", total}, {"detalle", detalle}};
}

}  // namespace

void registrar_limpieza(Tabla& t) {
  t.agregar(scripts::limpieza::analizar.nombre, [](Entorno& e) {
    observar(scripts::limpieza::analizar.nombre);
    return analizar(e);
  });
  t.agregar(scripts::limpieza::borrar.nombre, [](Entorno& e) {
    observar(scripts::limpieza::borrar.nombre);
    return borrar(e);
  });
}

}  // namespace lumo::sim

#include "disco/disco.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "disco/scripts.hpp"
#include "plataforma/hilos.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

bool separador(char c) { return c == '\\' || c == '/'; }

// Length of the root part: "C:\" (3), "C:" (2), "\" (1), else 0.
std::size_t largo_raiz(std::string_view r) {
  if (r.size() >= 2 && r[1] == ':') return r.size() >= 3 && separador(r[2]) ? 3 : 2;
  if (!r.empty() && separador(r[0])) return 1;
  return 0;
}

Json elemento(std::string nombre, std::string ruta, std::uint64_t bytes, bool carpeta) {
  return {{"nombre", std::move(nombre)}, {"ruta", std::move(ruta)}, {"bytes", bytes}, {"carpeta", carpeta}};
}

}  // namespace

std::optional<std::string> disco_padre(std::string_view ruta) {
  const std::size_t raiz = largo_raiz(ruta);
  std::size_t fin = ruta.size();
  while (fin > raiz && separador(ruta[fin - 1])) --fin;  // "C:\a\" is "C:\a"
  if (fin <= raiz) return std::nullopt;                  // the root itself has no parent
  std::size_t corte = fin;
  while (corte > raiz && !separador(ruta[corte - 1])) --corte;
  // corte is just after the separator before the last component.
  std::size_t padre = corte;
  while (padre > raiz && separador(ruta[padre - 1])) --padre;
  return std::string(ruta.substr(0, padre));
}

std::string disco_unir(std::string_view carpeta, std::string_view nombre) {
  std::string r(carpeta);
  if (!r.empty() && !separador(r.back())) r += '\\';
  r += nombre;
  return r;
}

std::uint64_t disco_medir(std::string_view carpeta, const ListarCarpeta& listar) {
  std::uint64_t total = 0;
  std::vector<std::string> pila{std::string(carpeta)};
  while (!pila.empty()) {
    const std::string actual = std::move(pila.back());
    pila.pop_back();
    auto entradas = listar(actual);
    if (!entradas) continue;  // no access: the figure is only smaller
    for (const auto& e : *entradas) {
      if (e.enlace) continue;  // never leave the tree through a link or junction
      if (e.carpeta)
        pila.push_back(disco_unir(actual, e.nombre));
      else
        total += e.bytes;
    }
  }
  return total;
}

Resultado<Json> disco_analizar_con(std::string_view ruta, const ListarCarpeta& listar, unsigned trabajadores) {
  auto entradas = listar(ruta);
  if (!entradas) return fallo("No se pudo abrir " + std::string(ruta) + ": " + entradas.error());

  Json elementos = Json::array();
  std::vector<const plataforma::EntradaCarpeta*> carpetas;
  for (const auto& e : *entradas) {
    if (e.enlace) continue;  // links, junctions and mount points are neither listed nor measured
    if (e.carpeta)
      carpetas.push_back(&e);
    else
      elementos.push_back(elemento(e.nombre, disco_unir(ruta, e.nombre), e.bytes, false));
  }

  // Each worker takes the next folder not yet taken and writes its size in
  // that folder's own slot, so the listing order survives any interleaving.
  std::vector<std::uint64_t> tamanos(carpetas.size(), 0);
  std::atomic<std::size_t> siguiente{0};
  const std::string base(ruta);
  auto trabajar = [&] {
    for (std::size_t i; (i = siguiente.fetch_add(1)) < carpetas.size();) {
      try {
        tamanos[i] = disco_medir(disco_unir(base, carpetas[i]->nombre), listar);
      } catch (...) {
        // A folder whose measurement broke down counts 0 bytes.
        plataforma::panico_informar("medición de " + carpetas[i]->nombre + ": " +
                                    plataforma::texto_excepcion(std::current_exception()));
        tamanos[i] = 0;
      }
    }
  };
  if (trabajadores == 0) trabajadores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t n = std::min<std::size_t>(trabajadores, carpetas.size());
  std::vector<std::jthread> hilos;
  std::string error_hilo;
  for (std::size_t k = 0; k < n; ++k) {
    try {
      hilos.emplace_back(trabajar);
    } catch (const std::system_error& e) {
      error_hilo = e.what();
      break;  // the workers already running take the remaining folders
    }
  }
  if (n > 0 && hilos.empty()) return fallo("No se pudo medir la carpeta: " + error_hilo);
  hilos.clear();  // joins them all

  for (std::size_t i = 0; i < carpetas.size(); ++i)
    elementos.push_back(elemento(carpetas[i]->nombre, disco_unir(ruta, carpetas[i]->nombre), tamanos[i], true));

  // Largest first; stable, so equal sizes keep files before folders, each in
  // the listing's order.
  std::vector<Json> lista(elementos.begin(), elementos.end());
  std::stable_sort(lista.begin(), lista.end(), [](const Json& a, const Json& b) {
    return a["bytes"].get<std::uint64_t>() > b["bytes"].get<std::uint64_t>();
  });
  std::uint64_t total = 0;
  for (const auto& e : lista) total += e["bytes"].get<std::uint64_t>();
  const auto padre = disco_padre(ruta);
  return Json{{"ruta", std::string(ruta)},
              {"padre", padre ? Json(*padre) : Json(nullptr)},
              {"total", total},
              {"elementos", Json(lista)}};
}

tareas::Tarea<Resultado<Json>> discos_unidades() {
  auto r = co_await ps_ejecutar_async(scripts::disco::unidades);
  co_return r;
}

tareas::Tarea<Resultado<Json>> disco_analizar(std::string ruta) {
  auto trabajo = [ruta = std::move(ruta)]() -> Resultado<Json> {
    return disco_analizar_con(ruta, [](std::string_view r) { return plataforma::carpeta_listar(r); });
  };
  auto r = co_await tareas::bloqueante(std::move(trabajo));
  co_return r;
}

}  // namespace lumo

#include "ajustes/estado.hpp"

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "ajustes/catalogo.hpp"
#include "ajustes/comun.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "ajustes/scripts.hpp"
#include "ajustes_extra/suspension.hpp"
#include "ajustes_input/input.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::ajustes;

// One worker's answer; empty when its body ended by an exception.
using Celda = std::optional<Resultado<Json>>;

std::jthread trabajador(std::string nombre, Celda& celda, std::function<Resultado<Json>()> consulta) {
  return std::jthread([nombre = std::move(nombre), &celda, consulta = std::move(consulta)] {
    plataforma::hilo_nombrar(nombre);
    plataforma::proteger([&] { celda = consulta(); });
  });
}

Json item_de(const Celda& celda) {
  if (!celda) return ajustes_error_item(TEXTO_CONSULTA_CORTADA);
  if (!*celda) return ajustes_error_item(celda->error());
  return **celda;
}


Resultado<Json> leer(std::vector<std::jthread>& hilos, Celda& suspension, Celda& compresion, Celda& sysmain,
                     Celda& indexado, Celda& build) {
  // 1. The slow queries start first and run while the batch read runs.
  hilos.push_back(trabajador("ajustes_suspension_hilo", suspension, [] { return ajustes_suspension_estado(); }));
  hilos.push_back(trabajador("ajustes_compresion_hilo", compresion,
                             [] { return ps_ejecutar(sc::compresion, Json{{"consultar", true}}); }));
  auto servicio = [](const char* nombre) {
    return [nombre] {
      return ps_ejecutar(ajustes_con_biblioteca(sc::servicio), Json{{"nombre", nombre}, {"consultar", true}});
    };
  };
  hilos.push_back(trabajador("ajustes_consulta_hilo", sysmain, servicio("SysMain")));
  hilos.push_back(trabajador("ajustes_consulta_hilo", indexado, servicio("WSearch")));
  // Only fills the process-wide build cache for the graphics readers below.
  hilos.push_back(trabajador("ajustes_build_hilo", build, []() -> Resultado<Json> {
    auto b = ajustes_leer_build();
    if (!b) return fallo(b.error());
    return Json(*b);
  }));

  // 2-3. Every registry value in one run.
  std::vector<std::string> ids;
  for (const auto& e : ajustes_catalogo()) ids.emplace_back(e.id);
  Json items = ajustes_items(ids);
  const Json menu = ajustes_menu_escritorio();
  items.push_back({{"id", "desktop"}, {"spec", menu.is_array() && !menu.empty() ? menu[0] : Json(nullptr)}});
  items.push_back({{"id", "gpu"}, {"spec", ajustes_grafico_spec()}});
  auto lote = ps_ejecutar(ajustes_con_biblioteca(sc::leer_varios), Json{{"items", std::move(items)}});
  // 4. The caller's scope waits for the workers before the failure leaves.
  if (!lote) return fallo(lote.error());
  Json r = lote->is_object() ? std::move(*lote) : Json::object();

  // 5. The DirectX preference is an input of two readers, not an answer.
  Json gpu = json_miembro(r, "gpu");
  r.erase("gpu");

  hilos[4].join();  // 6.

  for (const char* id : {"windowed", "vrr"}) {  // 7.
    auto g = ajustes_grafico_leer(id, gpu);
    r[id] = g ? *g : ajustes_error_item(g.error());
  }
  for (const char* id : {"mouse", "sticky"}) {  // 8.
    auto i = ajustes_input_leer(id);
    r[id] = i ? *i : ajustes_error_item(i.error());
  }

  hilos[0].join();  // 9.
  Json sueno = item_de(suspension);
  if (suspension && *suspension)
    sueno = {{"existe", json_miembro(**suspension, "existe")}, {"valor", json_miembro(**suspension, "valor")}};
  r["sleep"] = std::move(sueno);

  hilos[1].join();  // 10.
  r["compression"] = item_de(compresion);
  hilos[2].join();  // 11.
  r["sysmain"] = item_de(sysmain);
  hilos[3].join();
  r["indexing"] = item_de(indexado);
  return r;
}

}  // namespace

Json ajustes_items(const std::vector<std::string>& ids) {
  Json items = Json::array();
  for (const auto& id : ids)
    if (auto spec = ajustes_spec(id)) items.push_back({{"id", id}, {"spec", *spec}});
  return items;
}

Resultado<Json> ajustes_estado_leer() {
  Celda suspension, compresion, sysmain, indexado, build;
  try {
    // The thread scope: declared after the cells, so every worker has ended
    // (joined here or by the destructors) before the cells go away.
    std::vector<std::jthread> hilos;
    hilos.reserve(5);
    return leer(hilos, suspension, compresion, sysmain, indexado, build);
  } catch (...) {
    // A worker that could not be started ends the whole read.
    return fallo(tareas::texto_fallo_trabajo(std::current_exception()));
  }
}

tareas::Tarea<Resultado<Json>> ajustes_estado() {
  // The job is made outside the co_await expression: g++ 12 mishandles
  // temporaries there.
  auto trabajo = tareas::bloqueante([] { return ajustes_estado_leer(); });
  auto r = co_await std::move(trabajo);
  co_return r;
}

}  // namespace lumo

// The timer resolution of the simulated Windows (area "temporizador"): the
// periods the program holds, the smallest period the machine admits, and how
// many times each call was made.
#include "plataforma/temporizador.hpp"

#include <algorithm>

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::plataforma {
namespace {

Json por_defecto() {
  return {{"minimo", 1}, {"maximo", 1000000}, {"periodos", Json::array()}, {"pedidos", 0}, {"soltados", 0}};
}

template <class F>
std::uint32_t con_estado(F&& f) {
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return TEMPORIZADOR_NO_PUEDE;
  auto estado = simulado::cargar();
  if (!estado) return TEMPORIZADOR_NO_PUEDE;
  Json& t = simulado::area(*estado, "temporizador", por_defecto());
  if (!t.is_object()) t = por_defecto();
  const Json defecto = por_defecto();
  for (auto& [k, v] : defecto.items())
    if (!t.contains(k)) t[k] = v;
  std::uint32_t r = f(t);
  if (!simulado::guardar(*estado)) return TEMPORIZADOR_NO_PUEDE;
  return r;
}

}  // namespace

std::uint32_t temporizador_pedir(std::uint32_t ms) {
  return con_estado([ms](Json& t) -> std::uint32_t {
    t["pedidos"] = t["pedidos"].get<std::uint64_t>() + 1;
    if (ms < t["minimo"].get<std::uint32_t>() || ms > t["maximo"].get<std::uint32_t>()) return TEMPORIZADOR_NO_PUEDE;
    t["periodos"].push_back(ms);
    return TEMPORIZADOR_OK;
  });
}

std::uint32_t temporizador_soltar(std::uint32_t ms) {
  return con_estado([ms](Json& t) -> std::uint32_t {
    t["soltados"] = t["soltados"].get<std::uint64_t>() + 1;
    Json& p = t["periodos"];
    auto it = std::find(p.begin(), p.end(), Json(ms));
    // timeEndPeriod of a period that is not held fails.
    if (it == p.end()) return TEMPORIZADOR_NO_PUEDE;
    p.erase(it);
    return TEMPORIZADOR_OK;
  });
}

}  // namespace lumo::plataforma

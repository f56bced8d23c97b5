// Input parameters of the simulated Windows (area "entrada"). Like
// SystemParametersInfoW, a call with a wrong size or an unknown action fails
// with ERROR_INVALID_PARAMETER; "fallo": <code> makes every call fail with that
// code, and "congelado": true stands for a policy that keeps the values: the
// writes answer success and change nothing, as such a Windows does.
#include "plataforma/entrada.hpp"

#include <cstring>
#include <string>

#include "plataforma/linux/windows_simulado.hpp"

namespace lumo::plataforma {
namespace {

constexpr int ERROR_ACCESO_DENEGADO = 5;
constexpr int ERROR_PARAMETRO = 87;

std::string texto_error(int codigo) {
  switch (codigo) {
    case ERROR_ACCESO_DENEGADO: return "Acceso denegado.";
    case ERROR_PARAMETRO: return "El parámetro no es correcto.";
    default: return "Error del sistema " + std::to_string(codigo);
  }
}

Json entrada_por_defecto() { return {{"mouse", {6, 10, 1}}, {"sticky", 510}}; }

bool es_entero(const Json& j) { return j.is_number_integer() || j.is_number_unsigned(); }

}  // namespace

Resultado<void> spi_llamar(std::uint32_t accion, std::uint32_t ui_param, void* datos, std::uint32_t win_ini) {
  if (!datos) return fallo(texto_error(ERROR_PARAMETRO));
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return fallo(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return fallo(estado.error());
  Json& e = simulado::area(*estado, "entrada", entrada_por_defecto());
  if (!e.is_object()) e = entrada_por_defecto();
  if (auto f = e.find("fallo"); f != e.end() && es_entero(*f)) return fallo(texto_error(f->get<int>()));
  const bool congelado = e.value("congelado", false);

  bool cambiado = false;
  switch (accion) {
    case SPI_LEER_MOUSE: {
      Json m = e.value("mouse", Json{6, 10, 1});
      if (!m.is_array() || m.size() != 3) m = Json{6, 10, 1};
      auto* v = static_cast<std::int32_t*>(datos);
      for (int i = 0; i < 3; ++i) v[i] = es_entero(m[i]) ? m[i].get<std::int32_t>() : 0;
      break;
    }
    case SPI_PONER_MOUSE: {
      auto* v = static_cast<const std::int32_t*>(datos);
      if (!congelado) {
        e["mouse"] = {v[0], v[1], v[2]};
        e["win_ini"] = win_ini;
        cambiado = true;
      }
      break;
    }
    case SPI_LEER_TECLAS_ESPECIALES:
    case SPI_PONER_TECLAS_ESPECIALES: {
      auto* t = static_cast<TeclasEspeciales*>(datos);
      if (ui_param != sizeof(TeclasEspeciales) || t->cb_size != sizeof(TeclasEspeciales))
        return fallo(texto_error(ERROR_PARAMETRO));
      if (accion == SPI_LEER_TECLAS_ESPECIALES) {
        const Json s = e.value("sticky", Json(510));
        t->flags = es_entero(s) ? s.get<std::uint32_t>() : 0;
      } else if (!congelado) {
        e["sticky"] = t->flags;
        e["win_ini"] = win_ini;
        cambiado = true;
      }
      break;
    }
    default:
      return fallo(texto_error(ERROR_PARAMETRO));
  }
  if (cambiado)
    if (auto r = simulado::guardar(*estado); !r) return fallo(r.error());
  return {};
}

}  // namespace lumo::plataforma

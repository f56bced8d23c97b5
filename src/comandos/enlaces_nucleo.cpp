// Bindings of the configuration, the daily log and the history of changes.
#include "comandos/enlaces.hpp"
#include "config/config.hpp"
#include "historial/historial.hpp"
#include "registro/registro.hpp"

namespace lumo::comandos {

Resultado<Json> e_config_leer(plataforma::Host&, const Argumentos&) { return config_a_json(config_leer()); }

Resultado<Json> e_config_guardar(plataforma::Host&, const Argumentos& a) {
  LUMO_LEER(config, a.leer<ConfigApp>("config"));
  return a_json(config_guardar(config));
}

// The page only reads the members; the host's answer type is the sorted JSON.
Resultado<Json> e_historial_listar(plataforma::Host&, const Argumentos&) { return Json(historial_listar_json()); }

Resultado<Json> e_registro_anotar(plataforma::Host&, const Argumentos& a) {
  LUMO_LEER(nivel, a.leer<std::string>("nivel"));
  LUMO_LEER(origen, a.leer<std::string>("origen"));
  LUMO_LEER(mensaje, a.leer<std::string>("mensaje"));
  registro_anotar(nivel, origen, mensaje);
  return Json(nullptr);
}

Resultado<Json> e_registro_abrir_carpeta(plataforma::Host&, const Argumentos&) {
  return a_json(registro_abrir_carpeta());
}

}  // namespace lumo::comandos

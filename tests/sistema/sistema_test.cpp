/*
 * Checks how a report reaches the user: by bringing the main window forward when asked to,
 * otherwise by a notification unless the user is already looking at the program. Each case sets
 * the window's state on a recording host, makes one call and compares the whole log, order
 * included.
 */
#include <gtest/gtest.h>

#include "comun/host_grabador.hpp"
#include "sistema/sistema.hpp"

namespace lumo {
namespace {

TEST(AvisoReporte, SoloSiElUsuarioNoMiraElPrograma) {
  const std::vector<std::string> notifica = {"existe main", "notificar Sesión | Terminó"};
  const std::vector<std::string> nada = {"existe main"};
  struct {
    const char* nombre;
    bool abrir, existe;
    // A failed query counts against the user looking: even with focus, a failed minimizada leads
    // to a notification, so a report is not missed.
    Resultado<bool> visible, minimizada, enfocada;
    std::vector<std::string> llamadas;
  } casos[] = {
      {"abrir_muestra_sin_aviso", true, true, true, false, true, {"existe main", "mostrar main", "restaurar main", "enfocar main"}},
      {"mirando", false, true, true, false, true, nada},
      {"en_la_bandeja", false, true, false, false, false, notifica},
      {"minimizada", false, true, true, true, false, notifica},
      {"sin_foco", false, true, true, false, false, notifica},
      {"sin_ventana", false, false, true, false, true, notifica},
      {"consulta_fallida_cuenta_como_no", false, true, true, false, fallo("sin respuesta"), notifica},
      {"minimizada_fallida_cuenta_como_no", false, true, true, fallo("sin respuesta"), true, notifica},
  };
  for (const auto& c : casos) {
    prueba::HostGrabador host;
    host.existe = c.existe;
    host.visible = c.visible;
    host.minimizada = c.minimizada;
    host.enfocada = c.enfocada;
    competitivo_avisar_reporte(host, c.abrir, "Sesión", "Terminó");
    EXPECT_EQ(host.llamadas(), c.llamadas) << c.nombre;
  }
}

}  // namespace
}  // namespace lumo

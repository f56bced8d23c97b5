// The Windows window host: WebView2 windows, the notification-area icon and
// the single-instance channel go here. Until the WebView2 loader can be built
// with this tool chain, building the host answers that it is missing.
#include "plataforma/host.hpp"

namespace lumo::plataforma {

Resultado<std::unique_ptr<Aplicacion>> host_construir(ConfiguracionHost, std::vector<std::string>) {
  return fallo("La ventana de WebView2 todavía no está disponible en esta compilación.");
}

}  // namespace lumo::plataforma

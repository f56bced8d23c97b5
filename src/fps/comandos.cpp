#include "fps/comandos.hpp"

#include <algorithm>

#include "fps/mediciones.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

bool es_png(const std::string& ruta) { return plataforma::ascii_minusculas(ruta).ends_with(".png"); }

}  // namespace

Json fps_mediciones() {
  std::lock_guard l(fps_mediciones_cerrojo());
  Json lista = Json::array();
  for (const auto& m : fps_mediciones_cargar()) lista.push_back(Json::parse(medicion_json(m).dump()));
  return lista;
}

Resultado<void> fps_borrar(std::string id) {
  if (id.size() > FPS_ID_MAXIMO) return fallo("El identificador de la medición es demasiado largo.");
  std::lock_guard l(fps_mediciones_cerrojo());
  auto lista = fps_mediciones_cargar();
  const auto antes = lista.size();
  std::erase_if(lista, [&](const Medicion& m) { return m.id == id; });
  // Nothing removed: the file stays as it is (also one we could not read,
  // which a rewrite would replace by an empty list).
  if (lista.size() == antes) return {};
  return fps_mediciones_guardar(lista);
}

Resultado<Json> fps_guardar_imagen(plataforma::Host& app, std::string ruta, std::string png) {
  if (plataforma::utf16_largo(ruta) > plataforma::RUTA_MAXIMA) return fallo("La ruta de la imagen es demasiado larga.");
  if (png.size() > FPS_IMAGEN_BASE64_MAXIMA) return fallo("La imagen es demasiado grande para guardarla.");
  if (!es_png(ruta)) return fallo("La imagen tiene que ser .png");
  auto bytes = plataforma::base64_leer(png);
  if (!bytes) return fallo(bytes.error());
  // The path comes from the save dialog, never from the page: a page could
  // otherwise name any file of the user's to overwrite.
  const auto barra = ruta.find_last_of("/\\");
  const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  auto elegida = app.elegir_archivo_guardar(nombre, "png");
  if (!elegida) return fallo(elegida.error());
  if (!*elegida) return Json(nullptr);  // cancelled
  // Exactly the file the dialog returned, whose overwrite the user
  // confirmed there: the dialog adds the extension itself, so another name
  // is refused rather than completed into a file nobody confirmed.
  const std::string& destino = **elegida;
  if (!es_png(destino)) return fallo("La imagen tiene que ser .png");
  if (auto w = plataforma::escribir_atomico(plataforma::texto_a_ruta(destino), *bytes); !w)
    return fallo("No se pudo guardar la imagen: " + w.error());
  return Json(destino);
}

}  // namespace lumo

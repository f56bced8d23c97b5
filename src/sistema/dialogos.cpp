#include "sistema/dialogos.hpp"

#include <algorithm>

#include "plataforma/texto.hpp"

namespace lumo {
namespace {

constexpr std::size_t TOPE_FILTRO = 100;
constexpr std::size_t TOPE_NOMBRE = 200;

bool extension_valida(const std::string& e) {
  return !e.empty() && e.size() <= 10 &&
         std::all_of(e.begin(), e.end(), [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Text shown in the dialog: no control characters (a NUL would end the
// Win32 filter string early).
bool texto_visible(const std::string& t, std::size_t tope) {
  return t.size() <= tope && std::none_of(t.begin(), t.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool termina_en(const std::string& ruta, const std::string& extension) {
  return plataforma::ascii_minusculas(ruta).ends_with("." + plataforma::ascii_minusculas(extension));
}

}  // namespace

Resultado<Json> archivo_elegir_abrir(plataforma::Host& app, std::string filtro, std::string extension) {
  if (!extension_valida(extension) || !texto_visible(filtro, TOPE_FILTRO))
    return fallo("Ese tipo de archivo no se puede elegir.");
  auto elegida = app.elegir_archivo_abrir(filtro, extension);
  if (!elegida) return fallo(elegida.error());
  if (!*elegida) return Json(nullptr);
  // The filter is only a suggestion: a typed name gets past it.
  if (!termina_en(**elegida, extension)) return fallo("Elegí un archivo ." + plataforma::ascii_minusculas(extension) + ".");
  return Json(**elegida);
}

Resultado<Json> archivo_elegir_guardar(plataforma::Host& app, std::string nombre, std::string filtro,
                                       std::string extension) {
  if (!extension_valida(extension) || !texto_visible(filtro, TOPE_FILTRO))
    return fallo("Ese tipo de archivo no se puede elegir.");
  // Only a name is suggested, never a folder: the folder is the user's choice.
  if (!texto_visible(nombre, TOPE_NOMBRE) || nombre.find_first_of("/\\:") != std::string::npos)
    return fallo("Ese nombre de archivo no sirve.");
  (void)filtro;  // the save dialog names its filter by the pattern
  auto elegida = app.elegir_archivo_guardar(nombre, extension);
  if (!elegida) return fallo(elegida.error());
  if (!*elegida) return Json(nullptr);
  // The dialog gives the final name (it adds the extension and asks before
  // replacing that file); a name of another kind is refused, never
  // completed into a file whose replacement nobody confirmed.
  if (!termina_en(**elegida, extension))
    return fallo("El archivo tiene que terminar en ." + plataforma::ascii_minusculas(extension) + ".");
  return Json(**elegida);
}

}  // namespace lumo

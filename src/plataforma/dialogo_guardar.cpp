/*
 * Completes a chosen file name with its extension and, when that changed the name, asks before an
 * existing file is replaced.
 */
#include "plataforma/dialogo_guardar.hpp"

#include "plataforma/texto.hpp"

namespace lumo::plataforma {

std::string guardar_con_extension(std::string_view ruta, std::string_view extension) {
  std::string r(ruta);
  if (extension.empty()) return r;
  // The dot is part of the comparison, so "fotopng" with extension "png" becomes "fotopng.png",
  // while "foto.PNG" stays as typed.
  const std::string cola = "." + ascii_minusculas(extension);
  if (!ascii_minusculas(ruta).ends_with(cola)) r += "." + std::string(extension);
  return r;
}

std::optional<std::string> guardar_nombre_final(const std::string& elegida, std::string_view extension,
                                                const std::function<bool(const std::string&)>& existe,
                                                const std::function<bool(const std::string&)>& confirmar) {
  std::string final = guardar_con_extension(elegida, extension);
  // The typed name itself was confirmed by the dialog.
  if (final == elegida) return final;
  // The user is asked only when the completed name is taken.
  if (existe(final) && !confirmar(final)) return std::nullopt;
  return final;
}

}  // namespace lumo::plataforma

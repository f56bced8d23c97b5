// Linux: the XDG base directories stand in for the Windows known folders.
#include "plataforma/rutas.hpp"


#include <system_error>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace {

constexpr const char* SIN_CARPETA = "No se encontró la carpeta de datos de la aplicación.";

// An override variable, else an absolute XDG variable, else $HOME/<defecto>.
Resultado<std::filesystem::path> resolver(const char* variable_lumo, const char* variable_xdg,
                                          const char* defecto) {
  // The override is returned as it stands, without ID_APP added to it and without a check that it
  // is absolute. An empty variable counts as unset.
  if (auto v = entorno_leer(variable_lumo); v && !v->empty()) return std::filesystem::path(*v);
  std::filesystem::path base;
  // A relative XDG value is passed over and HOME decides, so the result does not depend on the
  // working directory.
  if (auto x = entorno_leer(variable_xdg); x && !x->empty() && std::filesystem::path(*x).is_absolute()) {
    base = *x;
  } else if (auto h = entorno_leer("HOME"); h && !h->empty()) {
    // With HOME=/home/ana and ".config" the base is /home/ana/.config, and ID_APP is added below.
    base = std::filesystem::path(*h) / defecto;
  } else {
    return fallo(SIN_CARPETA);
  }
  return base / std::string(ID_APP);
}

}  // namespace

Resultado<std::filesystem::path> dir_datos() {
  return resolver("LUMO_DIR_DATOS", "XDG_CONFIG_HOME", ".config");
}

Resultado<std::filesystem::path> dir_datos_locales() {
  return resolver("LUMO_DIR_LOCAL", "XDG_DATA_HOME", ".local/share");
}

Resultado<std::filesystem::path> programa_propio() {
  std::error_code ec;
  // The kernel keeps this link pointing at the running executable. The error_code overload turns a
  // failed read into a result instead of an exception.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fallo(descripcion_error(ec));
  return p;
}

// A Linux file name can hold bytes that are not UTF-8, so the text may differ from the path's own
// bytes.
std::string ruta_a_texto(const std::filesystem::path& p) { return utf8_reparar(p.native()); }

std::filesystem::path texto_a_ruta(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

}  // namespace lumo::plataforma

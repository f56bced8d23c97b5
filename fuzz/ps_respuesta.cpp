// The runner's reading of what a script wrote: it succeeds exactly when the
// text from the first "[" or "{" (repaired as UTF-8, trimmed) is one JSON
// value at most 256 levels deep, as an independent reader sees it; a text
// `__error` member is a failure with that text; every failure text is
// well-formed UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/json_independiente.hpp"
#include "comun/utf8_independiente.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view salida(reinterpret_cast<const char*>(datos), largo);
  const auto r = lumo::ps_leer_respuesta(salida);
  if (!r) LUMO_EXIGIR(lumo::fuzz::utf8_bien_formado(r.error()), "el texto de fallo es UTF-8 bien formado");

  const std::string texto = lumo::fuzz::utf8_reparado(salida);
  const auto inicio = texto.find_first_of("[{");
  if (inicio == std::string::npos) {
    LUMO_EXIGIR(!r && r.error() == "Windows no devolvió respuesta.", "sin JSON no hay respuesta");
    return 0;
  }
  const std::string_view json = lumo::plataforma::recortar(std::string_view(texto).substr(inicio));
  const auto v = lumo::fuzz::json_independiente(json);
  const bool valido = v.valido && v.profundidad <= 256 && json.find('\0') == std::string_view::npos;
  if (!valido) {
    LUMO_EXIGIR(!r && r.error().starts_with("Respuesta inesperada de Windows: "), "lo que no es un valor JSON falla");
    return 0;
  }
  const lumo::Json valor = lumo::Json::parse(json);
  if (valor.is_object() && valor.contains("__error") && valor["__error"].is_string())
    LUMO_EXIGIR(!r && r.error() == valor["__error"].get<std::string>(), "un __error de texto es el fallo");
  else
    LUMO_EXIGIR(r && *r == valor, "un valor JSON es la respuesta");
  return 0;
}

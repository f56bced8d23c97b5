// Steam's localconfig.vdf: cutting the file into lines and joining them gives
// it back byte for byte; the tokens of every line are those of an
// independent reading; when CS2's block is found, adding -condebug leaves a
// file whose block still is found at the same brace and holds -condebug, in
// which every other line is unchanged, and adding it again changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/kv_independiente.hpp"
#include "lanzamiento/lanzamiento.hpp"
#include "lanzamiento/vdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace lumo;
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  const auto lineas = lanzamiento_partir(texto);
  LUMO_EXIGIR(lineas == fuzz::kv_trozos(texto), "las líneas son los trozos entre LF");
  LUMO_EXIGIR(lanzamiento_unir(lineas) == texto, "unir devuelve el archivo byte a byte");
  for (const auto& l : lineas) {
    const auto propios = lanzamiento_tokens(vdf_recortar(l));
    LUMO_EXIGIR(vdf_recortar(l) == fuzz::kv_recortar(l), "el recorte es el mismo");
    const auto otros = fuzz::kv_tokens(fuzz::kv_recortar(l));
    LUMO_EXIGIR(std::vector<std::string>(propios.begin(), propios.end()) == otros, "los tokens son los mismos");
  }

  const auto bloque = lanzamiento_vdf_leer(lineas, "730");
  if (!bloque) return 0;
  const std::vector<std::string> opcion = {"-condebug"};
  auto nuevas = lanzamiento_lineas_agregar(lineas, *bloque, opcion);
  if (!nuevas) {
    LUMO_EXIGIR(bloque->linea && lanzamiento_contiene(bloque->valor, "-condebug"), "solo no cambia si ya estaba");
    return 0;
  }
  const auto releido = lanzamiento_vdf_leer(*nuevas, "730");
  LUMO_EXIGIR(releido && releido->llave == bloque->llave, "el bloque sigue en la misma llave");
  LUMO_EXIGIR(releido->linea && lanzamiento_contiene(releido->valor, "-condebug"), "la opción quedó puesta");
  if (bloque->linea) {
    LUMO_EXIGIR(nuevas->size() == lineas.size(), "reemplazar no agrega líneas");
    for (std::size_t i = 0; i < lineas.size(); ++i)
      if (i != *bloque->linea) LUMO_EXIGIR((*nuevas)[i] == lineas[i], "reemplazar deja las otras líneas");
    LUMO_EXIGIR(nuevas->at(*bloque->linea).ends_with('\r') == lineas[*bloque->linea].ends_with('\r'),
                "la línea reemplazada conserva su CR");
  } else {
    LUMO_EXIGIR(nuevas->size() == lineas.size() + 1 && *releido->linea == bloque->llave + 1,
                "la línea nueva va tras la llave");
    for (std::size_t i = 0; i < lineas.size(); ++i)
      LUMO_EXIGIR((*nuevas)[i < bloque->llave + 1 ? i : i + 1] == lineas[i], "agregar deja las otras líneas");
  }
  LUMO_EXIGIR(!lanzamiento_lineas_agregar(*nuevas, *releido, opcion), "agregar dos veces no cambia nada");
  return 0;
}

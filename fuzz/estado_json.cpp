// The state-file JSON reader, both duplicate modes: it accepts exactly the
// texts that hold one JSON value (checked against an independent reader), in
// "malformado" mode refuses repeated keys, and what it accepts writes back to
// text that reads as the same value.
#include <cstdint>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/json_independiente.hpp"
#include "comun/utf8_independiente.hpp"
#include "config/estado.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace lumo;
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  const auto ultima = json_analizar(texto, Duplicadas::ultima_gana);
  const auto estricto = json_analizar(texto, Duplicadas::malformado);
  const auto ordenado = json_analizar_ordenado(texto, Duplicadas::malformado);

  const bool utf8 = fuzz::utf8_bien_formado(texto);
  const auto v = fuzz::json_independiente(texto);
  const bool valido = utf8 && texto.find('\0') == std::string_view::npos && v.valido;
  LUMO_EXIGIR(ultima.has_value() == valido, "acepta exactamente un valor JSON");
  LUMO_EXIGIR(estricto.has_value() == (valido && !v.repite_clave), "el modo estricto rechaza claves repetidas");
  LUMO_EXIGIR(ordenado.has_value() == estricto.has_value(), "la lectura ordenada acepta lo mismo");
  if (estricto) {
    LUMO_EXIGIR(*estricto == *ultima, "sin claves repetidas los dos modos leen lo mismo");
    const auto releido = json_analizar(json_texto(*estricto, Sangria::compacta), Duplicadas::malformado);
    LUMO_EXIGIR(releido && *releido == *estricto, "lo escrito se vuelve a leer igual");
    const auto releido_ordenado = json_analizar_ordenado(json_texto(*ordenado, Sangria::dos_espacios));
    LUMO_EXIGIR(releido_ordenado && *releido_ordenado == *ordenado, "el orden declarado se conserva al escribir");
  }
  return 0;
}

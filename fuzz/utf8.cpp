// UTF-8 repair: agrees with the standard's maximal-subpart rule, always gives
// well-formed text, leaves well-formed text alone.
#include <cstdint>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/utf8_independiente.hpp"
#include "plataforma/texto.hpp"

// Runs the program's UTF-8 check and repair on the raw input bytes and holds both to the
// independent table-driven reader, then repairs the result again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  const std::string reparado = lumo::plataforma::utf8_reparar(entrada);
  const bool bien = lumo::fuzz::utf8_bien_formado(entrada);
  LUMO_EXIGIR(lumo::plataforma::utf8_valido(entrada) == bien, "utf8_valido coincide con la tabla del estándar");
  LUMO_EXIGIR(lumo::fuzz::utf8_bien_formado(reparado), "lo reparado es UTF-8 bien formado");
  // E2 82 41 gives one U+FFFD and "A", since utf8_paso returns -2; C0 80 gives two, one per byte.
  LUMO_EXIGIR(reparado == lumo::fuzz::utf8_reparado(entrada), "una U+FFFD por cada subparte máxima inválida");
  LUMO_EXIGIR(!bien || reparado == entrada, "el texto bien formado queda igual");
  // Holds because U+FFFD is itself well-formed (EF BF BD).
  LUMO_EXIGIR(lumo::plataforma::utf8_reparar(reparado) == reparado, "reparar dos veces es reparar una");
  return 0;
}

// The log's scrubbing and line folding: whatever a message holds, the line
// written is well-formed UTF-8 on one line, at most 2000 characters and an
// ellipsis, and a secret JSON member placed anywhere in it stays hidden.
#include <cstdint>
#include <string>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/utf8_independiente.hpp"
#include "plataforma/texto.hpp"
#include "registro/plegar.hpp"
#include "registro/registro.hpp"

namespace {

// No raw line break of any kind, and no other control character but a tab.
bool una_sola_linea(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x85) return false;
    if (t.substr(i, 3) == "\u2028" || t.substr(i, 3) == "\u2029") return false;
  }
  return true;
}

void revisar_linea(std::string_view linea) {
  LUMO_EXIGIR(lumo::fuzz::utf8_bien_formado(linea), "la línea es UTF-8 bien formado");
  LUMO_EXIGIR(una_sola_linea(linea), "la línea no tiene saltos ni caracteres de control");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  const std::string depurado = lumo::registro_depurar(entrada);
  revisar_linea(depurado);
  LUMO_EXIGIR(lumo::plataforma::utf8_largo(depurado) <= 2001, "a lo sumo 2000 caracteres y la elipsis");
  // The origin goes through the same folding.
  revisar_linea(lumo::detalle::plegar_saltos(lumo::plataforma::utf8_reparar(entrada)));

  // A secret member after whatever the input holds: its value never shows.
  // The value is made of letters the input cannot turn into it by chance:
  // a marker no scrubbing rule produces, upper-case so no other rule takes it.
  static const char* const claves[] = {"access_token", "Password", ("contrase\xC3\xB1" "a"), "apiKey"};
  const std::string secreto = "QXZWQXZW";
  const std::string mensaje = std::string(entrada.substr(0, 1500)) + "{\"" + claves[largo % 4] + "\":\"" + secreto +
                              "\"}";
  const std::string con_secreto = lumo::registro_depurar(mensaje);
  if (entrada.find(secreto) == std::string_view::npos)
    LUMO_EXIGIR(con_secreto.find(secreto) == std::string::npos, "un miembro secreto nunca queda a la vista");
  return 0;
}

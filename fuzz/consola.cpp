// The console log of the games' relay network. The first byte chooses the
// longest line that counts, the second how the reads cut the log; the rest
// is the log. Properties: the address and the ping of every line read as an
// independent reader reads them; every line changes the session as an
// independent reading of the rules does; reading the log in pieces cut
// anywhere (characters, CR LF pairs and over-long lines split between reads,
// empty reads) leaves the same session and the same unfinished line as
// reading it whole and as the independent reading; the unfinished line never
// holds more than the longest line; the session's id is well-formed UTF-8
// without blanks or line breaks.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "comun/consola_independiente.hpp"
#include "comun/exigir.hpp"
#include "comun/utf8_independiente.hpp"
#include "servidor/servidor.hpp"

namespace {

using namespace lumo;

void exigir_id(const std::optional<servidor::SesionSdr>& s) {
  if (!s) return;
  LUMO_EXIGIR(fuzz::utf8_bien_formado(s->id), "el id de la sesión es UTF-8 bien formado");
  LUMO_EXIGIR(s->id.find_first_of(" \n") == std::string::npos, "el id no tiene blancos ni saltos");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < 2) return 0;
  constexpr std::size_t MAXIMOS[] = {0, 1, 16, 64, 200, servidor::LINEA_MAXIMA};
  const std::size_t maximo = MAXIMOS[datos[0] % std::size(MAXIMOS)];
  std::uint32_t azar = datos[1] * 2654435761u + 1;
  const std::string_view log(reinterpret_cast<const char*>(datos) + 2, largo - 2);

  // Line by line against the independent rules.
  std::optional<servidor::SesionSdr> propia, otra;
  for (const auto linea : fuzz::consola_partir(log, '\n')) {
    LUMO_EXIGIR(servidor::ip_leer(linea) == fuzz::consola_ip(linea), "la dirección es la del lector independiente");
    LUMO_EXIGIR(servidor::ping_leer(linea) == fuzz::consola_ping(linea), "el ping es el del lector independiente");
    const std::string reparada = fuzz::utf8_reparado(linea);
    servidor::linea_procesar(propia, reparada);
    fuzz::consola_linea(otra, reparada);
    LUMO_EXIGIR(propia == otra, "cada línea cambia la sesión como dicen las reglas");
    exigir_id(propia);
  }

  // The log read whole and in pieces.
  const auto esperada = fuzz::consola_log(log, maximo);
  servidor::LecturaConsola entera;
  servidor::consola_agregar(entera, log, maximo);
  servidor::LecturaConsola trozos;
  for (std::string_view resto = log;;) {
    azar = azar * 1103515245u + 12345u;
    // Mostly short pieces so that cuts land inside lines; now and then an empty read.
    const std::size_t n = std::min<std::size_t>(resto.size(), (azar >> 16) % 9 == 0 ? 0 : (azar >> 8) % 24 + 1);
    servidor::consola_agregar(trozos, resto.substr(0, n), maximo);
    LUMO_EXIGIR(trozos.pendiente.size() <= maximo, "la línea pendiente no pasa del máximo");
    exigir_id(trozos.sesion);
    resto.remove_prefix(n);
    if (resto.empty()) break;
  }
  LUMO_EXIGIR(entera == trozos, "leer en trozos es leer entero");
  LUMO_EXIGIR(entera.sesion == esperada.sesion, "la sesión es la de la lectura independiente");
  if (esperada.resto.size() <= maximo)
    LUMO_EXIGIR(!entera.descartando && entera.pendiente == esperada.resto, "lo pendiente es lo que sigue al último LF");
  else
    LUMO_EXIGIR(entera.descartando && entera.pendiente.empty(), "una línea demasiado larga no se guarda");
  return 0;
}

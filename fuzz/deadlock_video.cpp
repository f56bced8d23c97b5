// Deadlock's settings lines (video.txt, machine_convars.vcfg): the lookup
// answers what an independent reading answers; setting a key makes the
// independent reading find exactly that value, changes or adds only that one
// line (every other line comes back byte for byte, the only change in line
// endings being the text's own one after every line); removing a key takes
// out only its first line.
//
// Input: key, NUL, value, NUL, the settings text. Quotes, backslashes, CR
// and LF are dropped from the key and the value (a setting the program
// writes never holds them).
#include <cstdint>
#include <string>
#include <string_view>

#include "comun/exigir.hpp"
#include "comun/kv_independiente.hpp"
#include "deadlock/video.hpp"

namespace {

std::string limpio(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != '"' && c != '\\' && c != '\r' && c != '\n') r += c;
  return r;
}

// Lines compared without a CR at their end: a text's last line with no LF
// after it gains the text's line ending, and a CR that ended it then reads
// as part of that ending.
std::vector<std::string> sin_cr(std::vector<std::string> v) {
  for (auto& l : v)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace lumo;
  const std::string_view todo(reinterpret_cast<const char*>(datos), largo);
  const auto a = todo.find('\0');
  if (a == std::string_view::npos) return 0;
  const auto b = todo.find('\0', a + 1);
  if (b == std::string_view::npos) return 0;
  const std::string clave = limpio(todo.substr(0, a));
  const std::string valor = limpio(todo.substr(a + 1, b - a - 1));
  const std::string_view texto = todo.substr(b + 1);

  LUMO_EXIGIR(deadlock_clave_buscar(texto, clave) == fuzz::kv_buscar(texto, clave), "la búsqueda lee lo mismo");

  const auto antes = sin_cr(fuzz::kv_lineas(texto));
  const auto donde = fuzz::kv_linea_de(fuzz::kv_lineas(texto), clave);
  const std::string fin = texto.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";

  const std::string puesto = deadlock_linea_poner(texto, clave, valor);
  LUMO_EXIGIR(puesto.ends_with(fin), "termina con el fin de línea del texto");
  LUMO_EXIGIR(fuzz::kv_buscar(puesto, clave) == valor, "la clave queda con el valor puesto");
  const auto despues = sin_cr(fuzz::kv_lineas(puesto));
  if (donde) {
    LUMO_EXIGIR(despues.size() == antes.size(), "reemplazar no agrega líneas");
    for (std::size_t i = 0; i < antes.size(); ++i)
      if (i != *donde) LUMO_EXIGIR(despues[i] == antes[i], "reemplazar deja las otras líneas");
  } else {
    LUMO_EXIGIR(despues.size() == antes.size() + 1, "una clave nueva agrega una línea");
    std::size_t nueva = 0;
    while (nueva < antes.size() && despues[nueva] == antes[nueva]) ++nueva;
    for (std::size_t i = nueva; i < antes.size(); ++i)
      LUMO_EXIGIR(despues[i + 1] == antes[i], "agregar deja las otras líneas");
  }
  // Mixed endings all become the text's own: joined with it, every line.
  std::string esperado;
  for (const auto& l : fuzz::kv_lineas(puesto)) esperado += l + fin;
  LUMO_EXIGIR(esperado == puesto, "cada línea termina con el fin de línea del texto");

  const std::string quitado = deadlock_linea_poner(texto, clave, std::nullopt);
  auto sin = antes;
  if (donde) sin.erase(sin.begin() + static_cast<std::ptrdiff_t>(*donde));
  LUMO_EXIGIR(sin_cr(fuzz::kv_lineas(quitado)) == sin, "quitar saca solo la primera línea de la clave");
  return 0;
}

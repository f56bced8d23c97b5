// Deadlock's settings lines (video.txt, machine_convars.vcfg): the lookup
// answers what an independent reading answers, and setting or removing a key
// gives byte for byte the text that the independent model of the edit
// builds: the first matching line replaced (its own indentation, the key as
// given, two tabs, the quoted value) or removed, or a new line put before
// the run of closing braces that ends the text; every line joined with the
// text's own line ending and one more after the last. The key then reads
// back as the value set.
//
// Input: key, NUL, value, NUL, the settings text. Quotes, backslashes, CR
// and LF are dropped from the key and the value (a setting the program
// writes never holds them).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

std::string linea(const std::string& sangria, const std::string& clave, const std::string& valor) {
  return sangria + "\"" + clave + "\"\t\t\"" + valor + "\"";
}

// The independent model of the edit.
std::string modelo(std::string_view texto, const std::string& clave, const std::optional<std::string>& valor) {
  using namespace lumo::fuzz;
  const std::string fin = texto.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  auto lineas = kv_lineas(texto);
  const auto donde = kv_linea_de(lineas, clave);
  if (donde && valor) {
    lineas[*donde] = linea(kv_sangria(lineas[*donde]), clave, *valor);
  } else if (donde) {
    lineas.erase(lineas.begin() + static_cast<std::ptrdiff_t>(*donde));
  } else if (valor) {
    std::optional<std::size_t> ultima;
    for (std::size_t i = 0; i < lineas.size(); ++i)
      if (kv_recortar(lineas[i]) == "}") ultima = i;
    std::size_t en = lineas.size();
    if (ultima) {
      en = *ultima;
      while (en > 0 && kv_recortar(lineas[en - 1]) == "}") --en;
    }
    std::string sangria = en > 0 ? kv_sangria(lineas[en - 1]) : std::string();
    if (sangria.empty()) sangria = "\t";
    lineas.insert(lineas.begin() + static_cast<std::ptrdiff_t>(en), linea(sangria, clave, *valor));
  }
  std::string r;
  for (std::size_t i = 0; i < lineas.size(); ++i) r += (i > 0 ? fin : "") + lineas[i];
  return r + fin;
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

  const std::string puesto = deadlock_linea_poner(texto, clave, valor);
  LUMO_EXIGIR(puesto == modelo(texto, clave, valor), "poner escribe lo que arma el modelo");
  LUMO_EXIGIR(deadlock_clave_buscar(puesto, clave) == valor, "la clave queda con el valor puesto");

  const std::string quitado = deadlock_linea_poner(texto, clave, std::nullopt);
  LUMO_EXIGIR(quitado == modelo(texto, clave, std::nullopt), "quitar escribe lo que arma el modelo");
  return 0;
}

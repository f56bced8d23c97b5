/*
 * Header names are resolved once into column positions, which then pick fields out of each data
 * line without comparing names again. The number readers turn those fields into values, giving
 * none unless the whole field parses. Fields are views into the caller's line, so its buffer must
 * outlive them.
 */
#include "fps/csv.hpp"

#include <charconv>
#include <cstring>

namespace lumo {

std::optional<ColumnasPresentMon> fps_csv_encabezado(std::string_view linea) {
  ColumnasPresentMon c;
  bool con_cuadro = false;
  std::size_t i = 0;
  for (std::size_t ini = 0;; ++i) {
    const std::size_t coma = linea.find(',', ini);
    const std::string_view campo = linea.substr(ini, coma == std::string_view::npos ? std::string_view::npos : coma - ini);
    // The first match wins: with both names present, the leftmost column supplies the frame time.
    if (!con_cuadro && (campo == "MsBetweenPresents" || campo == "FrameTime")) {
      c.cuadro = i;
      con_cuadro = true;
    }
    if (!c.cadena && campo == "SwapChainAddress") c.cadena = i;
    if (!c.proceso && campo == "ProcessID") c.proceso = i;
    if (coma == std::string_view::npos) break;
    ini = coma + 1;
  }
  if (!con_cuadro) return std::nullopt;
  return c;
}

CamposLinea fps_csv_campos(std::string_view linea, const ColumnasPresentMon& c) {
  CamposLinea r;
  // The walk ends at the rightmost wanted column: with positions 1 and 4, anything past index 4 is
  // never scanned. A line that ends sooner leaves the missing fields unset, while an empty field
  // is set but empty.
  std::size_t ultima = c.cuadro;
  if (c.cadena && *c.cadena > ultima) ultima = *c.cadena;
  if (c.proceso && *c.proceso > ultima) ultima = *c.proceso;
  const char* p = linea.data();
  const char* const fin = p + linea.size();
  for (std::size_t i = 0; i <= ultima; ++i) {
    const char* coma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(fin - p)));
    const char* fin_campo = coma ? coma : fin;
    const std::string_view campo(p, static_cast<std::size_t>(fin_campo - p));
    if (i == c.cuadro) r.cuadro = campo;
    if (c.cadena && i == *c.cadena) r.cadena = campo;
    if (c.proceso && i == *c.proceso) r.proceso = campo;
    if (!coma) break;
    p = coma + 1;
  }
  return r;
}

std::optional<double> fps_csv_numero(std::string_view campo) {
  // from_chars rejects a leading "+", so it is stripped here; "+-5" must then be refused or it
  // would read as -5.
  const bool mas = !campo.empty() && campo.front() == '+';
  if (mas) campo.remove_prefix(1);
  if (campo.empty() || (mas && campo.front() == '-')) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(campo.data(), campo.data() + campo.size(), v);
  if (r.ec != std::errc{} || r.ptr != campo.data() + campo.size()) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> fps_csv_u32(std::string_view campo) {
  if (!campo.empty() && campo.front() == '+') campo.remove_prefix(1);
  if (campo.empty() || campo.front() < '0' || campo.front() > '9') return std::nullopt;
  std::uint32_t v = 0;
  auto r = std::from_chars(campo.data(), campo.data() + campo.size(), v);
  // 4294967296 overflows and "12x" stops early; both give none.
  if (r.ec != std::errc{} || r.ptr != campo.data() + campo.size()) return std::nullopt;
  return v;
}

}  // namespace lumo

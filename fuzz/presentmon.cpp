// PresentMon's output as the meter and the overlay read it. Promises:
// - the line reader gives the lines of a plain split at "\n" (one "\r"
//   before it removed, a last line without "\n" kept), whatever the sizes of
//   the reads and of its buffer;
// - the meter's reading records only frame times strictly between 0 and
//   5000 ms that parse from the frame-time field, keeps one instant per
//   frame, and its summed time is the sum of the recorded frames;
// - the frame-time field of a line is the one a plain split at "," finds.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "comun/exigir.hpp"
#include "fps/csv.hpp"
#include "fps/medidor.hpp"
#include "plataforma/hijo.hpp"

namespace {

std::vector<std::string> partir(std::string_view t) {
  std::vector<std::string> lineas;
  std::size_t ini = 0;
  while (ini < t.size()) {
    std::size_t nl = t.find('\n', ini);
    std::string l(t.substr(ini, nl == std::string_view::npos ? std::string_view::npos : nl - ini));
    const bool ultima_sin_salto = nl == std::string_view::npos;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lineas.push_back(std::move(l));
    if (ultima_sin_salto) break;
    ini = nl + 1;
  }
  return lineas;
}

std::vector<std::string_view> campos(std::string_view l) {
  std::vector<std::string_view> r;
  std::size_t ini = 0;
  for (;;) {
    std::size_t c = l.find(',', ini);
    r.push_back(l.substr(ini, c == std::string_view::npos ? std::string_view::npos : c - ini));
    if (c == std::string_view::npos) break;
    ini = c + 1;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < 2) return 0;
  // The first two bytes choose the reads' size and the buffer's.
  const std::size_t paso = 1 + datos[0] % 64, capacidad = 1 + datos[1] % 32;
  const std::string texto(reinterpret_cast<const char*>(datos + 2), largo - 2);

  std::size_t pos = 0;
  lumo::plataforma::LectorLineas lector(
      [&](char* d, std::size_t n) -> lumo::Resultado<std::size_t> {
        const std::size_t k = std::min({n, paso, texto.size() - pos});
        std::memcpy(d, texto.data() + pos, k);
        pos += k;
        return k;
      },
      capacidad);
  std::vector<std::string> leidas;
  while (auto l = lector.siguiente()) leidas.emplace_back(*l);
  LUMO_EXIGIR(leidas == partir(texto), "las líneas son las de partir en \\n");

  lumo::EntornoMedidor e;
  lumo::Instante reloj{};
  e.ahora = [&] { return reloj += std::chrono::milliseconds(40); };
  e.f9_abajo = [] { return true; };
  e.emitir = [](const lumo::Json&) {};
  lumo::LecturaMedidor lectura(std::move(e), 10);
  std::optional<lumo::ColumnasPresentMon> columnas;
  for (const auto& l : leidas) {
    if (columnas) {
      const auto c = lumo::fps_csv_campos(l, *columnas);
      const auto todos = campos(l);
      LUMO_EXIGIR(c.cuadro.has_value() == (columnas->cuadro < todos.size()), "el campo existe cuando la línea lo tiene");
      if (c.cuadro) LUMO_EXIGIR(*c.cuadro == todos[columnas->cuadro], "el campo del cuadro es el de partir en ,");
    } else {
      columnas = lumo::fps_csv_encabezado(l);
    }
    if (!lectura.linea(l)) break;
  }
  if (const auto* p = lectura.principal()) {
    double suma = 0;
    for (double ms : p->tiempos) {
      LUMO_EXIGIR(ms > 0.0 && ms < 5000.0, "solo cuadros entre 0 y 5000 ms");
      suma += ms;
    }
    LUMO_EXIGIR(p->instantes.size() == p->tiempos.size(), "un instante por cuadro");
    LUMO_EXIGIR(p->suma == suma, "la suma es la de los cuadros, en orden");
  }
  return 0;
}

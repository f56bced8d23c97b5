// PresentMon's comma-separated output as the meter and the overlay read it:
// one header line, then one line per presented frame; no quoting.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumo {

// The positions of the columns that are used; the frame time is the first
// column named "MsBetweenPresents" or "FrameTime".
struct ColumnasPresentMon {
  std::size_t cuadro = 0;
  std::optional<std::size_t> cadena;   // "SwapChainAddress"
  std::optional<std::size_t> proceso;  // "ProcessID"
};

// The columns of a header line; none when it has no frame-time column.
std::optional<ColumnasPresentMon> fps_csv_encabezado(std::string_view linea);

// The fields at up to three positions of one line, found in one walk.
struct CamposLinea {
  std::optional<std::string_view> cuadro, cadena, proceso;
};
CamposLinea fps_csv_campos(std::string_view linea, const ColumnasPresentMon& c);

// A decimal floating-point number ("16.7", "+1e1", "nan"), the whole field.
std::optional<double> fps_csv_numero(std::string_view campo);
// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> fps_csv_u32(std::string_view campo);

// A frame time the meter and the overlay accept: 0 < ms < 5000.
inline bool fps_cuadro_valido(double ms) { return ms > 0.0 && ms < 5000.0; }

}  // namespace lumo

// The measurements store: `mediciones.json` in the roaming data directory,
// one array of Medicion, oldest first, indented by two spaces, at most the
// newest 100. Every load-change-save and the listing happen under one lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fps/estadisticas.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::size_t MEDICIONES_MAXIMO = 100;

struct Medicion {
  std::string id;  // ms since the epoch of the measurement, decimal
  std::uint64_t fecha = 0;
  std::string juego;
  std::string proceso;
  std::string etapa;
  double segundos = 0;
  std::uint64_t cuadros = 0;
  double fps = 0;
  double low1 = 0;
  double low01 = 0;
  double mediana = 0;
  std::vector<float> grafico;
  std::vector<Tiron> tirones;
  std::uint32_t hz = 0;
};

// The record as the file and the "listo" event carry it (declared order;
// 32-bit floats with their shortest text).
JsonOrdenado medicion_json(const Medicion& m);
// The file's text for a list.
std::string mediciones_texto(const std::vector<Medicion>& lista);
// The list in a file's text; nothing when anything is wrong (not one array
// of complete records followed only by white space).
std::optional<std::vector<Medicion>> mediciones_analizar(std::string_view texto);

std::mutex& fps_mediciones_cerrojo();

[[nodiscard]] Resultado<std::filesystem::path> fps_mediciones_ruta();

// The stored list; empty when the file is missing, unreadable or malformed.
// A malformed file is left in place here; the next save moves it aside.
std::vector<Medicion> fps_mediciones_cargar();

// Writes the whole list (temporary file + rename). A file there that does
// not read as a list is moved aside first, never lost under the new one.
// Failure: "No se pudo guardar la medición: " + the system's text.
[[nodiscard]] Resultado<void> fps_mediciones_guardar(const std::vector<Medicion>& lista);

// The append rule: at the end, then the oldest dropped down to 100.
void fps_mediciones_anexar(std::vector<Medicion>& lista, Medicion nueva);

}  // namespace lumo

// Deadlock's graphics presets and frame-rate cap: written into video.txt and
// machine_convars.vcfg of the game's settings folder, with the values they
// replace kept in ombrevale_graficos.json so that the normal preset with no
// cap puts every touched setting back as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

enum class Nivel { normal, rendimiento, carton };

std::string_view nivel_texto(Nivel n);
std::optional<Nivel> nivel_de_texto(std::string_view t);

struct Autoexec {
  std::uint32_t fps_max = 0;  // 0: the game's own cap stays
  Nivel nivel = Nivel::normal;
  bool operator==(const Autoexec&) const = default;
};

// {fps_max: unsigned 32-bit, nivel: "normal"|"rendimiento"|"carton"}; other
// keys ignored.
[[nodiscard]] Resultado<Autoexec> autoexec_desde_json(const Json& j);
Json autoexec_a_json(const Autoexec& a);

struct Respaldo {
  std::optional<Autoexec> config;
  // Setting key -> the value before this program first changed it (nothing:
  // the key had no line).
  std::map<std::string, std::optional<std::string>> originales;
  bool operator==(const Respaldo&) const = default;
};

struct FilaGraficos {
  std::string_view clave;
  std::optional<std::string_view> rendimiento;  // nothing: the prior value
  std::string_view carton;
};
// The thirteen video.txt settings, in the order they are applied.
const std::vector<FilaGraficos>& deadlock_tabla_graficos();

// The record's text (two-space indentation) and its strict reading.
std::string deadlock_respaldo_texto(const Respaldo& r);
std::optional<Respaldo> deadlock_respaldo_desde_texto(std::string_view texto);
// ombrevale_graficos.json of the folder; missing or malformed: an empty record.
Respaldo deadlock_respaldo_leer(const std::filesystem::path& carpeta);

[[nodiscard]] Resultado<void> deadlock_graficos_aplicar(const std::filesystem::path& carpeta, std::uint32_t fps_max,
                                                        Nivel nivel);

// The checks of the save command before any file is touched: the cap's
// range, then whether the game runs.
[[nodiscard]] Resultado<void> deadlock_autoexec_comprobar(const Autoexec& a, bool abierto);

}  // namespace lumo

/*
 * Applies a graphics level and a frame cap to the game's two settings files and can put the
 * earlier values back. A record beside those files holds the last choice and the value each key
 * had before it was first changed. Applying reads the files and the record, computes both new
 * texts in memory, saves newly seen prior values, writes the game files, and then stores the
 * choice or deletes the record. Values are computed from the recorded originals rather than from
 * the current text, so levels can be switched in any order.
 */
#include "deadlock/graficos.hpp"

#include <vector>

#include "config/estado.hpp"
#include "deadlock/video.hpp"
#include "plataforma/archivos.hpp"

namespace lumo {

std::string_view nivel_texto(Nivel n) {
  switch (n) {
    case Nivel::rendimiento: return "rendimiento";
    case Nivel::carton: return "carton";
    case Nivel::normal: break;
  }
  return "normal";
}

// The match is exact and case-sensitive: "Normal" gives nothing, which autoexec_desde_json turns
// into a failure.
std::optional<Nivel> nivel_de_texto(std::string_view t) {
  if (t == "normal") return Nivel::normal;
  if (t == "rendimiento") return Nivel::rendimiento;
  if (t == "carton") return Nivel::carton;
  return std::nullopt;
}

Resultado<Autoexec> autoexec_desde_json(const Json& j) {
  const std::string malo = "La configuración de gráficos no es válida: tiene que traer fps_max (un número entero) y nivel (normal, rendimiento o carton).";
  if (!j.is_object()) return fallo(malo);
  auto fps = j.find("fps_max");
  auto nivel = j.find("nivel");
  if (fps == j.end() || nivel == j.end() || !nivel->is_string()) return fallo(malo);
  // The library keeps signed and unsigned integers apart, so a non-negative signed one is accepted
  // too. 144 passes, while -1 and 60.0 do not; 4294967296 passes here and is stopped by the
  // UINT32_MAX check below.
  const bool entero = fps->is_number_unsigned() || (fps->is_number_integer() && fps->get<std::int64_t>() >= 0);
  if (!entero || fps->get<std::uint64_t>() > UINT32_MAX) return fallo(malo);
  auto n = nivel_de_texto(nivel->get<std::string>());
  if (!n) return fallo(malo);
  return Autoexec{.fps_max = static_cast<std::uint32_t>(fps->get<std::uint64_t>()), .nivel = *n};
}

Json autoexec_a_json(const Autoexec& a) { return {{"fps_max", a.fps_max}, {"nivel", nivel_texto(a.nivel)}}; }

// These keys are also the keys of the record's originals. A row taken out of the table is no
// longer restored, even if a record on disk still holds its prior value.
const std::vector<FilaGraficos>& deadlock_tabla_graficos() {
  static const std::vector<FilaGraficos> tabla = {
      {"setting.r_citadel_ssao_quality", "0", "0"},
      {"setting.r_depth_of_field", "false", "false"},
      {"setting.r_effects_bloom", "false", "false"},
      {"setting.r_post_bloom", "false", "false"},
      {"setting.r_citadel_motion_blur", "0", "0"},
      {"setting.r_arealights", "false", "false"},
      {"setting.r_low_latency", "1", "1"},
      {"setting.r_dashboard_render_quality", std::nullopt, "0"},
      {"setting.mat_viewportscale", std::nullopt, "0.9"},
      {"setting.r_citadel_shadow_quality", std::nullopt, "0"},
      {"setting.r_citadel_fog_quality", std::nullopt, "0"},
      {"setting.shaderquality", std::nullopt, "0"},
      {"setting.r_texture_stream_mip_bias", std::nullopt, "4"},
  };
  return tabla;
}

namespace {

constexpr std::string_view ARCHIVO_RESPALDO = "ombrevale_graficos.json";
constexpr std::string_view CLAVE_FPS = "fps_max";

}  // namespace

std::string deadlock_respaldo_texto(const Respaldo& r) {
  JsonOrdenado j = JsonOrdenado::object();
  if (r.config) {
    JsonOrdenado c = JsonOrdenado::object();
    c["fps_max"] = r.config->fps_max;
    c["nivel"] = nivel_texto(r.config->nivel);
    j["config"] = std::move(c);
  } else {
    j["config"] = nullptr;
  }
  JsonOrdenado o = JsonOrdenado::object();
  // A null is kept on purpose: it says the key had no line, so restoring removes the line. Leaving
  // the key out would mean it was never recorded.
  for (const auto& [k, v] : r.originales) o[k] = v ? JsonOrdenado(*v) : JsonOrdenado(nullptr);
  j["originales"] = std::move(o);
  return json_texto(j, Sangria::dos_espacios);
}

std::optional<Respaldo> deadlock_respaldo_desde_texto(std::string_view texto) {
  // A repeated key makes the record unusable, since it would be unclear which of two values was
  // the prior one.
  auto j = json_analizar(texto, Duplicadas::malformado);
  if (!j || !j->is_object()) return std::nullopt;
  Respaldo r;
  // A missing config and a null one both mean that no choice is recorded; the originals are still
  // read.
  if (auto c = j->find("config"); c != j->end() && !c->is_null()) {
    auto a = autoexec_desde_json(*c);
    if (!a) return std::nullopt;
    r.config = *a;
  }
  auto o = j->find("originales");
  if (o == j->end() || !o->is_object()) return std::nullopt;
  // All or nothing: one value that is neither text nor null rejects the record, so a partial set
  // of originals is not used.
  for (auto it = o->begin(); it != o->end(); ++it) {
    if (it->is_string()) r.originales[it.key()] = it->get<std::string>();
    else if (it->is_null()) r.originales[it.key()] = std::nullopt;
    else return std::nullopt;
  }
  return r;
}

Respaldo deadlock_respaldo_leer(const std::filesystem::path& carpeta) {
  auto texto = plataforma::leer_archivo(carpeta / ARCHIVO_RESPALDO);
  if (!texto) return {};
  return deadlock_respaldo_desde_texto(*texto).value_or(Respaldo{});
}

Resultado<void> deadlock_graficos_aplicar(const std::filesystem::path& carpeta, std::uint32_t fps_max, Nivel nivel) {
  const auto ruta_video = carpeta / "video.txt";
  const auto ruta_convars = carpeta / "machine_convars.vcfg";
  const auto ruta_respaldo = carpeta / ARCHIVO_RESPALDO;

  // This file is required, while machine_convars.vcfg may be missing as long as no cap is asked
  // for; missing and empty are treated alike.
  auto video = plataforma::leer_archivo(ruta_video);
  if (!video) return fallo("No pudimos leer los gráficos de Deadlock.");
  const std::string convars = plataforma::leer_archivo(ruta_convars).value_or(std::string());
  // Without the file there is nowhere to put a cap: saying it was applied
  // would be a lie, so nothing is written.
  if (fps_max != 0 && convars.empty())
    return fallo("No encontramos el archivo del límite de FPS de Deadlock (machine_convars.vcfg). Abrí el juego una "
                 "vez, cerralo y volvé a tocar Aplicar, o dejá el límite en 0.");

  const Respaldo leido = deadlock_respaldo_leer(carpeta);
  Respaldo respaldo = leido;
  auto& originales = respaldo.originales;

  std::string nuevo_video = *video;
  for (const auto& fila : deadlock_tabla_graficos()) {
    const std::string clave(fila.clave);
    // The first value seen is the prior one, for good (null included).
    if (!originales.contains(clave)) originales[clave] = deadlock_clave_buscar(*video, clave);
    // Starts from the original, not from the current line. If mat_viewportscale was "1.0" and
    // carton made it "0.9", choosing rendimiento, which has no value for that row, writes "1.0"
    // again.
    std::optional<std::string> valor = originales[clave];
    if (nivel == Nivel::rendimiento && fila.rendimiento) valor = std::string(*fila.rendimiento);
    if (nivel == Nivel::carton) valor = std::string(fila.carton);
    nuevo_video = deadlock_linea_poner(nuevo_video, clave, valor);
  }

  std::string nuevo_convars = convars;
  if (!convars.empty()) {
    const std::string clave(CLAVE_FPS);
    if (!originales.contains(clave)) originales[clave] = deadlock_clave_buscar(convars, clave);
    // Cap 0 means the recorded value. With an original of "400", a cap of 144 writes "144" and a
    // later 0 writes "400"; if the key had no line, the added one is removed.
    std::optional<std::string> valor = fps_max != 0 ? std::optional(std::to_string(fps_max)) : originales[clave];
    nuevo_convars = deadlock_linea_poner(convars, clave, valor);
  }

  // The prior values reach the disk before any game file changes, so that a
  // failed write further on never loses them. The record keeps the choice
  // applied before this one until the game files hold the new one.
  if (respaldo.originales != leido.originales) {
    // Needed only when a key was recorded for the first time; a repeated apply whose record
    // already holds the keys skips this write.
    Respaldo previo = respaldo;
    previo.config = leido.config;
    if (!plataforma::escribir_atomico(ruta_respaldo, deadlock_respaldo_texto(previo)))
      return fallo("No pudimos guardar el respaldo de los gráficos.");
  }

  // This copy holds video.txt as it was read just now, so after an earlier apply it contains that
  // preset's values. It is an extra: restoring uses the record, and a failure to write the copy is
  // ignored.
  auto copia = ruta_video;
  copia += ".ombrevale";
  (void)plataforma::escribir_atomico(copia, *video);

  // If the second write fails, video.txt already has its new values, but the originals are on disk
  // and the record still names the earlier choice.
  if (!plataforma::escribir_atomico(ruta_video, nuevo_video)) return fallo("No pudimos guardar los gráficos de Deadlock.");
  if (!convars.empty() && !plataforma::escribir_atomico(ruta_convars, nuevo_convars))
    return fallo("No pudimos guardar el límite de FPS de Deadlock.");

  if (fps_max != 0 || nivel != Nivel::normal) {
    // Stored last, once the game files are written, so the recorded choice does not run ahead of
    // them.
    respaldo.config = Autoexec{.fps_max = fps_max, .nivel = nivel};
    if (!plataforma::escribir_atomico(ruta_respaldo, deadlock_respaldo_texto(respaldo)))
      return fallo("No pudimos guardar el respaldo de los gráficos.");
  } else {
    // Everything is back: the next change takes fresh prior values.
    std::error_code ec;
    std::filesystem::remove(ruta_respaldo, ec);
  }
  return {};
}

Resultado<void> deadlock_autoexec_comprobar(const Autoexec& a, bool abierto) {
  // Both ends are accepted: 30 and 1000 pass, 29 and 1001 fail, and 0 skips the range because it
  // asks for no cap.
  if (a.fps_max != 0 && (a.fps_max < 30 || a.fps_max > 1000))
    return fallo("El límite de FPS tiene que estar entre 30 y 1000 (o 0 para dejar el del juego).");
  if (abierto)
    return fallo("Cerrá Deadlock y volvé a tocar Aplicar: el juego guarda sus gráficos al salir y pisaría los cambios.");
  return {};
}

}  // namespace lumo

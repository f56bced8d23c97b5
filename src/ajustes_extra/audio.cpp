/*
 * Lists the audio endpoints through one PowerShell script, turns an endpoint id into the registry
 * value of its effects flag, and recognises such a value later. Recognition goes through the
 * builder: the path is turned back into an id, built again and compared, so both directions accept
 * the same set.
 */
#include "ajustes_extra/audio.hpp"

#include <string>

#include "ps/registro.hpp"
#include "ajustes_extra/scripts.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

constexpr std::string_view SUFIJO = "\\FxProperties";

bool es_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Resultado<Json> ajustes_audio_endpoints() {
  return ps_ejecutar(ps_con_registro(scripts::ajustes_extra::audio_listar));
}

tareas::Tarea<Resultado<Json>> ajustes_audio_listar() {
  co_return co_await tareas::bloqueante([] { return ajustes_audio_endpoints(); });
}

Resultado<Json> ajustes_audio_spec(std::string_view dispositivo) {
  auto barra = dispositivo.find('/');
  if (barra == std::string_view::npos) return fallo(std::string(TEXTO_AUDIO_DISPOSITIVO));
  auto flujo = dispositivo.substr(0, barra);
  auto guid = dispositivo.substr(barra + 1);
  // 38 is 36 GUID characters plus two braces. The flow is case-sensitive: "render/{...}" is
  // refused.
  if ((flujo != "Render" && flujo != "Capture") || guid.size() != 38 || guid.front() != '{' || guid.back() != '}')
    return fallo(std::string(TEXTO_AUDIO_DISPOSITIVO));
  for (char c : guid)
    if (static_cast<unsigned char>(c) >= 0x80) return fallo(std::string(TEXTO_AUDIO_DISPOSITIVO));
  auto dentro = guid.substr(1, 36);
  for (std::size_t i = 0; i < dentro.size(); ++i) {
    // Offsets inside the braces: groups of 8-4-4-4-12 put the hyphens at 8, 13, 18 and 23.
    bool guion = i == 8 || i == 13 || i == 18 || i == 23;
    if (guion ? dentro[i] != '-' : !es_hex(dentro[i])) return fallo(std::string(TEXTO_AUDIO_ID));
  }
  return Json{{"ruta", std::string(AUDIO_RAIZ) + std::string(flujo) + "\\" + std::string(guid) + std::string(SUFIJO)},
              {"nombre", AUDIO_VALOR}};
}

bool ajustes_audio_es_spec(const Json& spec) {
  if (!spec.is_object() || spec.value("nombre", Json()) != AUDIO_VALOR) return false;
  auto r = spec.find("ruta");
  if (r == spec.end() || !r->is_string()) return false;
  std::string_view ruta = r->get_ref<const std::string&>();
  if (!ruta.starts_with(AUDIO_RAIZ) || !ruta.ends_with(SUFIJO)) return false;
  std::string medio(ruta.substr(AUDIO_RAIZ.size(), ruta.size() - AUDIO_RAIZ.size() - SUFIJO.size()));
  auto barra = medio.find('\\');
  if (barra == std::string::npos) return false;
  // "Render\{guid}" becomes "Render/{guid}"; a second backslash would stay in the GUID part and
  // fail its length check.
  medio[barra] = '/';
  auto propia = ajustes_audio_spec(medio);
  return propia && (*propia)["ruta"] == *r;
}

}  // namespace lumo

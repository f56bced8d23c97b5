/*
 * Reads and edits the ";"-separated text in which Windows keeps its DirectX preferences, and turns
 * one key of it into a tweak state. A read first asks PowerShell for the Windows build, held in a
 * process-wide atomic, then takes the text out of a registry reading made by the caller and looks
 * the key up in it. The lookup and editing functions share one splitter and one key test, so they
 * agree on which entries belong to a key.
 */
#include "ajustes/grafico.hpp"

#include <atomic>
#include <limits>

#include "ajustes/scripts.hpp"
#include "ps/ps.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

constexpr std::string_view GRAFICO_RUTA = "HKCU:\\Software\\Microsoft\\DirectX\\UserGpuPreferences";
constexpr std::string_view GRAFICO_NOMBRE = "DirectXUserGlobalSettings";

// -1: not read yet. Written once; the first stored value stays.
std::atomic<std::int64_t> build_cache{-1};

using plataforma::recortar;

// The entries between the ";" separators; "" gives one empty entry.
std::vector<std::string_view> entradas(std::string_view texto) {
  // The pieces are views into the caller's text and must not outlive it. With no separator left,
  // substr(0, npos) takes the whole rest, so "A=1;B=0;" gives "A=1", "B=0" and "".
  std::vector<std::string_view> r;
  for (;;) {
    auto p = texto.find(';');
    r.push_back(texto.substr(0, p));
    if (p == std::string_view::npos) break;
    texto.remove_prefix(p + 1);
  }
  return r;
}

}  // namespace

Resultado<std::uint32_t> ajustes_leer_build() {
  if (auto v = build_cache.load(); v >= 0) return static_cast<std::uint32_t>(v);
  auto r = ps_ejecutar(scripts::ajustes::grafico_build);
  if (!r) return fallo(r.error());
  // The number is checked as 64 bits, so a negative or too large one is refused before the cast to
  // 32 bits could change it.
  const Json* b = r->is_object() && r->contains("build") ? &(*r)["build"] : nullptr;
  if (!b || !(b->is_number_unsigned() || b->is_number_integer()) || b->get<std::int64_t>() < 0 ||
      b->get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
    return fallo(std::string(TEXTO_BUILD_ILEGIBLE));
  // Two threads may both find the cache empty and run the script. The exchange succeeds while the
  // cache still holds -1, so the later thread drops its own number and returns the stored one.
  std::int64_t vacio = -1;
  build_cache.compare_exchange_strong(vacio, b->get<std::int64_t>());
  return static_cast<std::uint32_t>(build_cache.load());
}

void ajustes_build_olvidar() { build_cache.store(-1); }

Json ajustes_grafico_spec() { return {{"ruta", GRAFICO_RUTA}, {"nombre", GRAFICO_NOMBRE}}; }

bool ajustes_grafico_es_spec(const Json& spec) {
  return spec.is_object() && spec.value("ruta", Json()) == GRAFICO_RUTA &&
         spec.value("nombre", Json()) == GRAFICO_NOMBRE;
}

Resultado<std::string> ajustes_grafico_texto(const Json& estado) {
  if (!estado.is_object() || estado.value("existe", Json()) != true) return std::string();
  if (estado.value("tipo", Json()) != "String") return fallo(std::string(TEXTO_GRAFICO_TIPO));
  auto v = estado.find("valor");
  if (v == estado.end() || !v->is_string()) return fallo(std::string(TEXTO_GRAFICO_INVALIDA));
  return v->get<std::string>();
}

bool ajustes_grafico_entrada_es(std::string_view entrada, std::string_view clave) {
  auto igual = entrada.find('=');
  return igual != std::string_view::npos && plataforma::ascii_iguales(recortar(entrada.substr(0, igual)), clave);
}

std::optional<std::string> ajustes_grafico_entrada(std::string_view texto, std::string_view clave) {
  std::optional<std::string> valor;
  for (auto e : entradas(texto)) {
    e = recortar(e);
    // The loop goes on after a match, so "K=0;k=1" gives "1". The cut is at the first "=", which
    // the key test has already found: "K=a=b" gives "a=b".
    if (ajustes_grafico_entrada_es(e, clave)) valor = std::string(recortar(e.substr(e.find('=') + 1)));
  }
  return valor;
}

std::vector<std::string> ajustes_grafico_entradas_de(std::string_view texto, std::string_view clave) {
  std::vector<std::string> r;
  for (auto e : entradas(texto))
    if (ajustes_grafico_entrada_es(e, clave)) r.emplace_back(e);
  return r;
}

std::string ajustes_lista_editar(std::string_view texto, const std::vector<std::string>& nuevas,
                                 std::string_view clave) {
  // Editing "A=1;K=0;;" for key K with "K=1" leaves "A=1" and two empty pieces, drops the empty
  // ones at the end and returns "A=1;K=1;". An empty piece between two kept entries stays.
  std::vector<std::string> quedan;
  for (auto e : entradas(texto))
    if (!ajustes_grafico_entrada_es(e, clave)) quedan.emplace_back(e);
  while (!quedan.empty() && quedan.back().empty()) quedan.pop_back();
  quedan.insert(quedan.end(), nuevas.begin(), nuevas.end());
  if (quedan.empty()) return {};
  std::string r;
  for (const auto& e : quedan) {
    r += e;
    r += ';';
  }
  return r;
}

Resultado<Json> ajustes_grafico_leer(std::string_view id, const Json& estado) {
  const bool vrr = id == "vrr";
  auto build = ajustes_leer_build();
  if (!build) return fallo(build.error());
  // On build 22000 `vrr` passes (at least 18362) while `windowed` stops here (below 22621), before
  // the preference text is looked at.
  if (*build < (vrr ? GRAFICO_BUILD_VRR : GRAFICO_BUILD_VENTANA)) return fallo(std::string(TEXTO_BUILD_VIEJA));
  auto texto = ajustes_grafico_texto(estado);
  if (!texto) return fallo(texto.error());
  auto valor = ajustes_grafico_entrada(*texto, vrr ? GRAFICO_CLAVE_VRR : GRAFICO_CLAVE_VENTANA);
  if (!valor) return Json{{"existe", false}};
  if (*valor == "1") return Json{{"existe", true}, {"valor", 1}};
  if (*valor == "0") return Json{{"existe", true}, {"valor", 0}};
  return fallo(std::string(TEXTO_GRAFICO_DESCONOCIDO));
}

}  // namespace lumo

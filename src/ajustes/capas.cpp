/*
 * Turns the request to switch one game's layer on or off into a registry spec and a new text
 * value. A path is checked by its form, then on disk, and becomes the value name of the spec.
 * Editing the token list is pure text work on a state already read, so the registry write is left
 * to the caller.
 */
#include "ajustes/capas.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ajustes/scripts.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

bool es_blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> tokens(std::string_view t) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && es_blanco(t[i])) ++i;
    std::size_t j = i;
    while (j < t.size() && !es_blanco(t[j])) ++j;
    // Trailing blanks end the loop with j == i; the test keeps that from adding an empty token.
    if (j > i) r.emplace_back(t.substr(i, j - i));
    i = j;
  }
  return r;
}

}  // namespace

bool ajustes_capas_ruta_valida(std::string_view ruta) {
  if (ruta.empty()) return false;
  // Without the cast, a signed char would make the bytes of accented letters negative and reject
  // them.
  for (char c : ruta)
    if (static_cast<unsigned char>(c) < 0x20) return false;  // no file path holds control characters
  // Takes the text after the last dot, so "C:\a.b\juego" yields "b\juego" and is refused.
  auto punto = ruta.rfind('.');
  if (punto == std::string_view::npos || !plataforma::ascii_iguales(ruta.substr(punto + 1), "exe")) return false;
  return plataforma::texto_a_ruta(ruta).is_absolute();
}

Resultado<Json> ajustes_capas_leer(std::string_view ejecutable) {
  if (!ajustes_capas_ruta_valida(ejecutable)) return fallo(std::string(TEXTO_CAPAS_RUTA));
  std::error_code ec;
  // The error_code overload reports failure without throwing; a folder named "x.exe" fails the
  // regular-file test below.
  auto estado = std::filesystem::status(plataforma::texto_a_ruta(ejecutable), ec);
  if (ec || !std::filesystem::is_regular_file(estado)) return fallo(std::string(TEXTO_CAPAS_RUTA));
  return Json{{"ruta", CAPAS_RUTA}, {"nombre", std::string(ejecutable)}};
}

// Leaves the disk alone, so the change can still be undone after the game is deleted.
bool ajustes_capas_es_spec(const Json& spec) {
  if (!spec.is_object() || spec.value("ruta", Json()) != CAPAS_RUTA) return false;
  auto n = spec.find("nombre");
  return n != spec.end() && n->is_string() && ajustes_capas_ruta_valida(n->get_ref<const std::string&>());
}

// Every copy of the token is dropped first, so turning it on twice leaves one. From "~ OTRA", on
// gives "~ OTRA DISABLEDXMAXIMIZEDWINDOWEDMODE" and off gives "~ OTRA". A missing or non-text
// value counts as an empty list.
Json ajustes_capas_escribir(const Json& estado, bool activar) {
  std::string texto;
  if (estado.is_object())
    if (auto v = estado.find("valor"); v != estado.end() && v->is_string()) texto = v->get<std::string>();
  std::vector<std::string> quedan;
  for (auto& t : tokens(texto))
    if (!plataforma::ascii_iguales(t, CAPAS_TOKEN)) quedan.push_back(std::move(t));
  if (activar) {
    // "~" marks the list of a per-user entry and goes first.
    if (std::find(quedan.begin(), quedan.end(), "~") == quedan.end()) quedan.insert(quedan.begin(), "~");
    quedan.emplace_back(CAPAS_TOKEN);
  } else if (quedan.size() == 1 && quedan[0] == "~") {
    // A marker with no layers after it says nothing, so the value is removed instead of being left
    // as "~".
    quedan.clear();
  }
  if (quedan.empty()) return Json{{"existe", false}};
  std::string valor;
  for (const auto& t : quedan) {
    if (!valor.empty()) valor += ' ';
    valor += t;
  }
  return Json{{"existe", true}, {"valor", valor}, {"tipo", "String"}};
}

tareas::Tarea<Resultado<Json>> ajustes_juego_estado(std::string ejecutable) {
  auto spec = ajustes_capas_leer(ejecutable);
  if (!spec) co_return fallo(spec.error());
  co_return co_await ps_ejecutar_async(scripts::ajustes::capas_estado, *spec);
}

}  // namespace lumo

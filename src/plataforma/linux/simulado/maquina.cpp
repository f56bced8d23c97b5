/*
 * Reads and edits the areas of the JSON state that several simulated scripts share, and adds
 * helpers for backup files and GUIDs. The accessors that take a mutable state create or replace
 * their area, so a caller can change the returned reference in place. The functions that take a
 * const state read a missing or wrong kind as a default. Changes stay in memory here, and saving
 * them is the caller's task. Policies win only if aplicar_politicas runs after the registry write.
 */
#include "plataforma/linux/simulado/maquina.hpp"

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "plataforma/linux/simulado/valores.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {

Json& area_lista(Json& estado, const char* nombre) {
  Json& a = simulado::area(estado, nombre, Json::array());
  // The default above serves a missing area; one present with another kind is emptied here, so
  // that callers can iterate and push_back.
  if (!a.is_array()) a = Json::array();
  return a;
}

Json& area_objeto(Json& estado, const char* nombre) {
  Json& a = simulado::area(estado, nombre, Json::object());
  if (!a.is_object()) a = Json::object();
  return a;
}

Json::iterator buscar_sin_mayus(Json& objeto, std::string_view clave) {
  // JSON lookup by key is case-sensitive, hence the scan. If two keys differ only in case, the
  // first in the object's order is returned.
  for (auto it = objeto.begin(); it != objeto.end(); ++it)
    if (igual_sin_mayus(it.key(), clave)) return it;
  return objeto.end();
}

bool es_admin(const Json& estado) {
  const Json& a = miembro(estado, "admin");
  return a.is_boolean() ? a.get<bool>() : true;
}

void aplicar_politicas(Json& estado) {
  const Json& politicas = miembro(estado, "politicas");
  if (!politicas.is_array()) return;
  for (const Json& p : politicas) {
    std::string clave = ps_texto(miembro(p, "clave"));
    std::string nombre = ps_texto(miembro(p, "nombre"));
    const Json& valor = miembro(p, "valor");
    if (valor.is_object())
      simulado::reg_poner(estado, clave, nombre, ps_texto(miembro(valor, "tipo")), miembro(valor, "valor"));
    else
      simulado::reg_borrar_valor(estado, clave, nombre);
  }
}

Json& servicios(Json& estado) { return area_objeto(estado, "servicios"); }
Json& adaptadores(Json& estado) { return area_lista(estado, "adaptadores"); }
Json& planes(Json& estado) { return area_lista(estado, "planes"); }
Json& tareas(Json& estado) { return area_objeto(estado, "tareas"); }
Json& archivos(Json& estado) { return area_lista(estado, "archivos"); }
Json& papelera(Json& estado) { return area_lista(estado, "papelera"); }

Json planes_energia(const Json& estado) {
  Json lista = Json::array();
  const Json& todos = miembro(estado, "planes");
  if (!todos.is_array()) return lista;
  for (const auto& p : todos) {
    if (!p.is_object()) continue;
    lista.push_back({{"guid", plataforma::ascii_minusculas(p.value("guid", ""))},
                     {"nombre", p.value("nombre", "")},
                     {"descripcion", ""},
                     {"activo", p.value("activo", false)}});
  }
  return lista;
}

Json::iterator buscar_plan(Json& lista, std::string_view guid) {
  for (auto it = lista.begin(); it != lista.end(); ++it)
    if (it->is_object() && igual_sin_mayus(ps_texto(miembro(*it, "guid")), guid)) return it;
  return lista.end();
}

bool activar_plan(Json& estado, std::string_view guid) {
  Json& lista = planes(estado);
  // Looked up before any flag changes, so an unknown GUID leaves the active plan as it was.
  if (buscar_plan(lista, guid) == lista.end()) return false;
  // Every plan's flag is rewritten, which turns off the previous plan in the same pass.
  for (auto& p : lista)
    if (p.is_object()) p["activo"] = igual_sin_mayus(ps_texto(miembro(p, "guid")), guid);
  return true;
}

void anotar_lanzado(Json& estado, const Json& programa, const Json& argumentos) {
  // Wall-clock milliseconds since the Unix epoch, so they can be compared with times taken by
  // other processes.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  area_lista(estado, "lanzados").push_back({{"programa", programa}, {"argumentos", argumentos}, {"ms", ms}});
}

std::optional<std::string> leer_archivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  std::string t = s.str();
  // FF FE marks little-endian UTF-16. From index 2 on, the low byte of each pair is kept: 41 00 42
  // 00 becomes "AB". A lone last byte is dropped.
  if (t.size() >= 2 && static_cast<unsigned char>(t[0]) == 0xFF && static_cast<unsigned char>(t[1]) == 0xFE) {
    std::string r;
    for (std::size_t i = 2; i + 1 < t.size(); i += 2) r += t[i];
    t = r;
  } else if (t.starts_with("\xEF\xBB\xBF")) {
    t.erase(0, 3);
  }
  return t;
}

bool guid_valido(std::string_view g) {
  // Checks the length and the alphabet, not where the dashes stand. It is static so that the
  // expression is compiled once.
  static const std::regex forma("^[0-9a-fA-F-]{36}$");
  return std::regex_match(g.begin(), g.end(), forma);
}

std::string guid_nuevo() {
  std::random_device azar;
  std::mt19937_64 gen(azar());
  const char* hex = "0123456789abcdef";
  std::string g;
  // Dashes at 8, 13, 18 and 23 give the 8-4-4-4-12 grouping; the other 32 places are random hex
  // digits.
  for (int i = 0; i < 36; ++i) g += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[gen() % 16];
  return g;
}

}  // namespace lumo::sim

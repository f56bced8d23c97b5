/*
 * Compares the watched changes with what Windows holds now and, when asked, puts the reverted ones
 * back. A pass works on a snapshot of the state: one check per kind sorts entries into reverted,
 * gone or unreadable, and the repair answers which keys failed. Both results are then merged into
 * a freshly loaded state under the guardian lock. An entry in none of the lists counts as
 * unchanged. The pass lock spans the whole run, so passes never overlap, while the reads and
 * repairs run without the guardian lock.
 */
#include "guardian/pasada.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "guardian/guardian.hpp"
#include "plataforma/json.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/tiempo.hpp"
#include "plataforma/texto.hpp"

namespace lumo::guardian {
namespace {

std::mutex& candado_pasada() {
  static std::mutex m;
  return m;
}

using Claves = std::vector<std::string>;

bool contiene(const Claves& c, const std::string& k) { return std::find(c.begin(), c.end(), k) != c.end(); }

// What the checks found, per key.
struct Hallazgos {
  Claves revertidos;  // in the order of the checks
  Claves faltantes;   // target gone from this machine: removed at the end
  Claves sin_leer;    // their kind's read failed, or the read did not answer them
};

using Entradas = std::vector<std::pair<std::string, Vigilado>>;

// An unreadable entry is not a reverted one: it is neither repaired nor removed, and its state
// stays as the last pass left it.
void marcar_sin_leer(const Entradas& entradas, Hallazgos& h) {
  for (const auto& [k, v] : entradas) h.sin_leer.push_back(k);
}

void revisar_ajustes(const Entradas& entradas, Hallazgos& h) {
  if (entradas.empty()) return;
  Json ids = Json::array();
  for (const auto& [k, v] : entradas)
    if (const Json& id = json_miembro(v.datos, "id"); id.is_string()) ids.push_back(id);
  auto leido = leer_tipo("ajuste", ids);
  if (!leido) return marcar_sin_leer(entradas, h);
  for (const auto& [k, v] : entradas) {
    const Json& actual = json_miembro(*leido, json_leer_texto(v.datos, "id"));
    if (actual.is_null()) {
      h.sin_leer.push_back(k);  // the catalogue may no longer know it
      continue;
    }
    // `existe` is compared first, and the value only when both sides exist. With {existe: true,
    // valor: "1"} watched, a read of {existe: true, valor: 1} is unchanged, while valor 0 or
    // existe false is reverted.
    const Json& esperado = json_miembro(v.datos, "valor");
    const bool e = verdadero(json_miembro(esperado, "existe"));
    const Json& existe = json_miembro(actual, "existe");
    bool revertido;
    if (existe.is_boolean()) {
      const bool a = existe.get<bool>();
      if (a != e)
        revertido = true;
      else if (!a)
        revertido = false;
      else
        revertido = texto_de(json_miembro(actual, "valor")) != texto_de(json_miembro(esperado, "valor"));
    } else {
      revertido = e;
    }
    if (revertido) h.revertidos.push_back(k);
  }
}

void revisar_red(const Entradas& entradas, Hallazgos& h) {
  if (entradas.empty()) return;
  auto leido = leer_tipo("red", nullptr);
  // An answer that is no object says nothing about the tweaks: none of them
  // is taken for gone because of it.
  if (!leido || !leido->is_object()) return marcar_sin_leer(entradas, h);
  for (const auto& [k, v] : entradas) {
    // "na", or no text at all, means the tweak is gone from here; "no" and "parcial" count as
    // reverted. Any other text adds the key to no list, so the entry ends up "ok".
    const Json& estado = json_miembro(*leido, json_leer_texto(v.datos, "id"));
    if (!estado.is_string() || estado == "na")
      h.faltantes.push_back(k);
    else if (estado == "no" || estado == "parcial")
      h.revertidos.push_back(k);
  }
}

void revisar_servicios(const Entradas& entradas, Hallazgos& h) {
  if (entradas.empty()) return;
  Json nombres = Json::array();
  for (const auto& [k, v] : entradas)
    if (const Json& n = json_miembro(v.datos, "nombre"); n.is_string()) nombres.push_back(n);
  auto leido = leer_tipo("servicio", Json{{"nombres", std::move(nombres)}});
  // A failed read becomes null here and takes the same path as an answer without the object, so no
  // service is dropped from the watch list because of it.
  const Json& servicios = leido ? json_miembro(*leido, "servicios") : Json();
  if (!servicios.is_object()) return marcar_sin_leer(entradas, h);
  for (const auto& [k, v] : entradas) {
    const Json& actual = json_miembro(servicios, json_leer_texto(v.datos, "nombre"));
    if (actual.is_null()) {
      h.faltantes.push_back(k);
      continue;
    }
    const std::int64_t querido = entero64(json_miembro(v.datos, "start")).value_or(0);
    const auto start = entero64(json_miembro(actual, "start"));
    if (!start || *start != querido) {
      h.revertidos.push_back(k);
      continue;
    }
    // With start 2 and delayed true watched, a read of start 2 without `delayed` is reverted; with
    // start 3 on both sides `delayed` is not looked at.
    if (querido != 2) continue;
    // Delayed start only matters for automatic start; an entry or a read
    // without it means not delayed.
    if (verdadero(json_miembro(v.datos, "delayed")) != verdadero(json_miembro(actual, "delayed")))
      h.revertidos.push_back(k);
  }
}

void revisar_plan(const Datos& datos, Hallazgos& h) {
  auto it = datos.vigilados.find("energia");
  if (it == datos.vigilados.end()) return;
  auto leido = leer_tipo("energia", nullptr);
  const Json& planes = leido ? json_miembro(*leido, "planes") : Json();
  if (!planes.is_array()) {
    h.sin_leer.push_back("energia");
    return;
  }
  // Plans are listed in lower case; the watch keeps the GUID as its caller
  // wrote it.
  const std::string g = plataforma::ascii_minusculas(json_leer_texto(it->second.datos, "guid"));
  for (const auto& p : planes) {
    const Json& guid = json_miembro(p, "guid");
    // The first plan with the watched GUID decides: listed but not active means reverted. Only
    // when the loop ends without a match is the plan taken for gone.
    if (!guid.is_string() || plataforma::ascii_minusculas(guid.get<std::string>()) != g) continue;
    if (json_miembro(p, "activo") != true) h.revertidos.push_back("energia");
    return;
  }
  h.faltantes.push_back("energia");
}

bool reparar_uno(std::string_view tipo, const Json& arg) {
  const TipoVigilado* t = tipo_vigilado(tipo);
  if (!t || !t->reparar) return false;
  return t->reparar(arg).has_value();
}

// Re-applies every reverted entry; answers the keys whose repair failed.
Claves reparar(const Datos& datos, const Claves& revertidos) {
  Claves fallidos;
  Claves servicios;
  Json cambios = Json::array();
  for (const auto& k : revertidos) {
    // `at` finds every key because `revertidos` was filled from this same `datos`; passing a newer
    // state here would break that.
    const Json& d = datos.vigilados.at(k).datos;
    const std::string_view tipo = tipo_de_clave(k);
    bool bien = true;
    if (tipo == "ajuste") {
      bien = reparar_uno(tipo, {{"id", json_leer_texto(d, "id")}, {"valor", json_miembro(d, "valor")}});
    } else if (tipo == "red") {
      bien = reparar_uno(tipo, {{"id", json_miembro(d, "id")}, {"optimizado", true}});
    } else if (tipo == "energia") {
      bien = reparar_uno(tipo, {{"guid", json_miembro(d, "guid")}});
    } else if (tipo == "servicio") {
      // Services are only collected here and repaired together in one call after the loop, so
      // `bien` stays true and their failures are added afterwards.
      servicios.push_back(k);
      cambios.push_back(d);
    }
    if (!bien) fallidos.push_back(k);
  }
  if (servicios.empty()) return fallidos;
  const TipoVigilado* t = tipo_vigilado("servicio");
  auto r = t && t->reparar ? t->reparar(Json{{"cambios", std::move(cambios)}})
                           : Resultado<Json>(fallo("Los servicios no se pueden reparar en esta versión."));
  if (!r) {
    fallidos.insert(fallidos.end(), servicios.begin(), servicios.end());
    return fallidos;
  }
  if (const Json& errores = json_miembro(*r, "errores"); errores.is_array())
    for (const auto& e : errores)
      if (e.is_string()) {
        const std::string& texto = e.get_ref<const std::string&>();
        // The text up to the first colon is taken as the service name, and the result must equal
        // the watch key exactly: "Spooler: denegado" marks "servicio:Spooler" as failed.
        fallidos.push_back("servicio:" + texto.substr(0, texto.find(':')));
      }
  return fallidos;
}

bool competitivo_activo() {
  for (const Modulo* m : modulos())
    if (m->competitivo_estado && json_miembro(m->competitivo_estado(), "activo") == true) return true;
  return false;
}

void avisar(plataforma::Host& app, const std::string& titulo, const std::string& cuerpo) {
  for (const Modulo* m : modulos())
    if (m->avisar) return m->avisar(app, "guardian", titulo, cuerpo);
  // Without the alerts in the program nobody switches these notices off;
  // they are still held back for half an hour after one was shown.
  static std::mutex cerrojo;
  static std::optional<std::uint64_t> ultimo;
  const std::uint64_t ahora = plataforma::ahora_ms();
  {
    std::lock_guard l(cerrojo);
    // `ahora >= *ultimo` keeps the unsigned subtraction from wrapping when the clock was set back;
    // the notice is then shown. 1799999 ms give 1799 s and hold it back, 1800000 ms let it
    // through.
    if (ultimo && ahora >= *ultimo && (ahora - *ultimo) / 1000 < 1800) return;
    ultimo = ahora;
  }
  (void)app.notificar(titulo, cuerpo);
}

}  // namespace

std::optional<std::int64_t> entero64(const Json& v) {
  // Tested first because unsigned numbers also count as integers in the library, and casting one
  // above the signed maximum would turn it negative. Fractions, texts and null give nothing, so
  // 2.0 is not read as 2.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

bool verdadero(const Json& v) { return v.is_boolean() && v.get<bool>(); }

std::optional<Json> leer_tipo(std::string_view tipo, const Json& arg) {
  const TipoVigilado* t = tipo_vigilado(tipo);
  if (!t || !t->leer) return std::nullopt;
  auto r = t->leer(arg);
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::string texto_de(const Json& valor) {
  if (valor.is_null()) return {};
  if (valor.is_string()) return valor.get<std::string>();
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::pair<std::string, std::string> aviso_de(std::uint64_t reparado, std::uint64_t revertido) {
  // (1, 0) gives "1 ajuste" and the text saying it was re-applied; (2, 1) gives "3 ajustes" and
  // the text asking to open the guardian, since one unrepaired entry is enough.
  const std::uint64_t n = reparado + revertido;
  const std::string x = n == 1 ? std::string("1 ajuste") : std::to_string(n) + " ajustes";
  return {"Windows deshizo " + x,
          revertido > 0 ? "Abrí el Guardián para volver a aplicarlos." : "El Guardián ya los volvió a aplicar."};
}

}  // namespace lumo::guardian

namespace lumo {

Json guardian_revisar(plataforma::Host& app, bool reparar) {
  using namespace guardian;
  std::lock_guard pasada(candado_pasada());
  if (competitivo_activo()) return {{"omitido", "competitivo"}};

  // Loaded without the guardian lock, because reads and repairs follow. Entries may be added or
  // forgotten meanwhile, so this copy must not be saved.
  const Datos datos = guardian_cargar();
  Hallazgos h;
  revisar_ajustes(guardian_claves_de_tipo(datos, "ajuste"), h);
  revisar_red(guardian_claves_de_tipo(datos, "red"), h);
  revisar_servicios(guardian_claves_de_tipo(datos, "servicio"), h);
  revisar_plan(datos, h);

  Claves fallidos;
  // Qualified because the parameter `reparar` hides the function of that name.
  if (reparar && !h.revertidos.empty()) fallidos = guardian::reparar(datos, h.revertidos);

  const std::uint64_t ahora = plataforma::ahora_ms();
  std::uint64_t reparado = 0, revertido = 0;
  {
    auto candado = bloquear();
    // Loaded again so that what others saved during the reads and repairs survives: a key
    // forgotten meanwhile is not brought back, and a new key is in no list and gets "ok".
    Datos d = guardian_cargar();
    d.ultima = ahora;
    for (const auto& k : h.faltantes) d.vigilados.erase(k);
    for (auto& [k, v] : d.vigilados) {
      // What could not be read this time keeps what the last pass found.
      if (contiene(h.sin_leer, k)) continue;
      std::string estado = "ok";
      std::optional<std::string> accion;
      if (contiene(h.revertidos, k)) {
        if (!reparar)
          estado = "revertido";
        else if (contiene(fallidos, k))
          estado = "error";
        accion = reparar && estado == "ok" ? std::string("reparado") : estado;
      }
      // A repair is stored as "ok" but compared as "reparado", so each new repair is recorded,
      // while a lasting state is recorded once: "error" after "error" adds no event, "error" after
      // "ok" does.
      const std::string previo = std::exchange(v.estado, estado);
      if (!accion || *accion == previo) continue;
      d.eventos.insert(d.eventos.begin(), Evento{ahora, k, v.nombre, *accion});
      ++(*accion == "reparado" ? reparado : revertido);
    }
    d.reparados += reparado;
    // New events go in at the front, so cutting the tail drops the oldest.
    if (d.eventos.size() > EVENTOS_MAXIMOS) d.eventos.resize(EVENTOS_MAXIMOS);
    guardian_guardar(d);
  }

  Json resultado = {{"reparado", reparado}, {"revertido", revertido}};
  if (reparado + revertido > 0) {
    app.emitir_todas("guardian", resultado);
    auto [titulo, cuerpo] = aviso_de(reparado, revertido);
    avisar(app, titulo, cuerpo);
  }
  return resultado;
}

}  // namespace lumo

// Simulated Windows for the audio endpoints and the hibernation switch.
// Registry values go through the registry library's simulation, so the
// catalogue reads see the same registry.
//
// Areas of the state used here besides the shared ones:
//   "ajustes_extra": {"sembrado": true} once the usual audio endpoints and
//                    power values were seeded (a test that writes the area
//                    itself starts from its own registry)
//   "hibernacion":   {"soportada": bool (false: powercfg cannot turn it on),
//                     "powercfg_roto": bool (every powercfg run fails)}
#include <string>
#include <vector>

#include "ajustes_extra/audio_valores.hpp"
#include "ajustes_extra/scripts.hpp"
#include "ajustes_extra/suspension_valores.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "ps/simulado/registro.hpp"

namespace lumo::sim {
namespace {

constexpr const char* NOMBRE_AMIGABLE = "{a45c254e-df1c-4efd-8020-67d146a850e0},14";
constexpr const char* DESCRIPCION = "{a45c254e-df1c-4efd-8020-67d146a850e0},2";
const std::string AUDIO(AUDIO_RAIZ);
const std::string EFECTOS(AUDIO_VALOR);

void sembrar(Json& estado, bool& cambiado) {
  if (estado.contains("ajustes_extra")) return;
  estado["ajustes_extra"] = {{"sembrado", true}};
  cambiado = true;
  // A value already in the state wins, so a registry prepared beforehand keeps its own entries and
  // only the gaps are filled.
  auto poner = [&](const std::string& c, std::string_view n, const char* tipo, Json v) {
    if (!simulado::reg_valor(estado, c, n)) simulado::reg_poner(estado, c, n, tipo, std::move(v));
  };
  // The FxProperties key is created even when `efectos` is null, because the list skips endpoints
  // without that key. Null therefore means "configurable, flag not set yet".
  auto extremo = [&](const char* flujo, const char* guid, int estado_disp, const char* nombre, Json efectos) {
    const std::string base = AUDIO + flujo + "\\" + guid;
    poner(base, "DeviceState", "DWord", estado_disp);
    poner(base + "\\Properties", NOMBRE_AMIGABLE, "String", nombre);
    simulado::reg_crear_clave(estado, base + "\\FxProperties");
    if (!efectos.is_null()) poner(base + "\\FxProperties", EFECTOS, "DWord", std::move(efectos));
  };
  extremo("Render", "{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}", 1, "Altavoces (Realtek(R) Audio)", 0);
  // DeviceState 4 is not the 1 that audio_listar asks for, so this endpoint exists in the registry
  // but stays out of the list.
  extremo("Render", "{7a8b9c0d-1e2f-4a3b-9c4d-5e6f7a8b9c0d}", 4, "Auriculares (Realtek(R) Audio)", 0);
  extremo("Capture", "{b2c3d4e5-f6a7-4b8c-9d0e-1f2a3b4c5d6e}", 1, "Micrófono (Realtek(R) Audio)", nullptr);
  // The usual machine hibernates, fully, with a 40 % file, starts fast and
  // shows Sleep in the power menu.
  const int usuales[] = {1, 1, 40, 1, 1};
  // Defaults and values are paired by index, so `usuales` must keep the order and the length of
  // SUSPENSION_VALORES.
  for (std::size_t i = 0; i < std::size(SUSPENSION_VALORES); ++i)
    poner(std::string(SUSPENSION_VALORES[i].ruta), SUSPENSION_VALORES[i].nombre, "DWord", usuales[i]);
}

// True only for a present DWord holding exactly n. A missing value or one of another type is false
// for both 0 and 1, which is how the callers detect an unrecognised state.
bool es_dword(const Json& leido, std::int64_t n) {
  return leido["existe"] == true && leido["tipo"] == "DWord" && leido["valor"].is_number_integer() &&
         leido["valor"].get<std::int64_t>() == n;
}

// ---- audio endpoints ------------------------------------------------------------------

Json audio_listar(Entorno& e) {
  Json lista = Json::array();
  for (const char* flujo : {"Render", "Capture"}) {
    const std::string base = AUDIO + flujo;
    // A flow without a key adds no endpoints; the other flow is still listed.
    if (!simulado::reg_existe(e.estado, base)) continue;
    for (const std::string& clave : simulado::reg_subclaves(e.estado, base)) {
      const std::string k = base + "\\" + clave;
      const Json* estado_disp = simulado::reg_valor(e.estado, k, "DeviceState");
      if (!estado_disp || ps_distinto(miembro(*estado_disp, "valor"), 1)) continue;
      if (!simulado::reg_existe(e.estado, k + "\\FxProperties")) continue;
      Json estado = registro_leer(e.estado, {{"ruta", k + "\\FxProperties"}, {"nombre", EFECTOS}});
      // An absent flag keeps its normal reading. Only a flag that is present but not DWord 0 or 1
      // is replaced by the failure item, and the endpoint stays in the list: a DWord 2, for
      // example, is reported this way.
      if (estado["existe"] == true && !es_dword(estado, 0) && !es_dword(estado, 1))
        estado = {{"error", true}, {"motivo", TEXTO_AUDIO_FORMATO}};
      std::string nombre;
      // The first property with a usable value gives the name; the registry key's own name is the
      // fallback, so `nombre` is filled even without properties.
      for (const char* prop : {NOMBRE_AMIGABLE, DESCRIPCION}) {
        const Json* v = simulado::reg_valor(e.estado, k + "\\Properties", prop);
        if (v && ps_verdadero(miembro(*v, "valor"))) {
          nombre = ps_texto(miembro(*v, "valor"));
          break;
        }
      }
      if (nombre.empty()) nombre = clave;
      // The id joins flow and key with a slash, the form that ajustes_audio_spec takes apart
      // again.
      lista.push_back({{"id", std::string(flujo) + "/" + clave}, {"nombre", nombre}, {"flujo", flujo}, {"estado", estado}});
    }
  }
  return lista;
}

// ---- hibernation ----------------------------------------------------------------------

Json suspension_estado(Entorno& e) {
  Json items = Json::array();
  // The items keep the order of the specs, and the fixed indices below rely on it: 0 enabled, 1
  // type, 2 size, 3 fast start-up, 4 Sleep item.
  for (const Json& s : suspension_specs_json()) items.push_back({{"spec", s}, {"previo", registro_leer(e.estado, s)}});
  const Json& hib = items[0]["previo"];
  if (hib["existe"] != true) throw Error("No se pudo consultar el estado de hibernación de este equipo.");
  if (!es_dword(hib, 0) && !es_dword(hib, 1)) throw Error("Estado de hibernación no reconocido.");
  const bool on = es_dword(hib, 1);
  const Json& tipo_previo = items[1]["previo"];
  // The type must be readable only while hibernation is on, since restoring an "off" state never
  // passes it to powercfg.
  if (on && !es_dword(tipo_previo, 0) && !es_dword(tipo_previo, 1))
    throw Error("No se pudo respaldar el tipo de hibernación.");
  Json tipo = tipo_previo["existe"] == true ? tipo_previo["valor"] : Json(nullptr);
  Json porcentaje = items[2]["previo"]["existe"] == true ? items[2]["previo"]["valor"] : Json(nullptr);
  const Json& boot = items[3]["previo"];
  const Json& menu = items[4]["previo"];
  // 2 stands for a mixed state. The seeded 1, 1, 40, 1, 1 answers 1; the same with
  // HiberbootEnabled at 0, or missing, answers 2. Type and size do not affect the result.
  int valor = 2;
  if (on && es_dword(boot, 1) && es_dword(menu, 1)) valor = 1;
  if (!on && es_dword(boot, 0) && es_dword(menu, 0)) valor = 0;
  return {{"existe", true}, {"valor", valor},   {"habilitada", on},
          {"tipo", tipo},   {"porcentaje", porcentaje}, {"items", items}};
}

// powercfg /hibernate ...: answers {codigo, salida} like Nativo.
Json powercfg(Json& estado, const std::vector<std::string>& a) {
  const Json& h = miembro(estado, "hibernacion");
  if (miembro(h, "powercfg_roto") == true) return nativo(1, "No se puede realizar la operación solicitada.");
  // Written through the registry simulation, so the next state query sees what powercfg changed.
  auto dword = [&](const char* nombre, int v) {
    registro_escribir(estado, {{"ruta", SUSPENSION_POWER}, {"nombre", nombre}},
                      {{"existe", true}, {"valor", v}, {"tipo", "DWord"}});
  };
  // a[0] is "/hibernate", so two elements mean a single argument.
  if (a.size() == 2 && a[1] == "on") {
    if (miembro(h, "soportada") == false)
      return nativo(1, "Error de hibernación con el siguiente error: No se admite la solicitud.");
    dword("HibernateEnabled", 1);
    return nativo(0, "");
  }
  if (a.size() == 2 && a[1] == "off") {
    dword("HibernateEnabled", 0);
    return nativo(0, "");
  }
  if (a.size() == 3 && a[1] == "/type" && (a[2] == "full" || a[2] == "reduced")) {
    dword("HiberFileType", a[2] == "full" ? 1 : 0);
    return nativo(0, "");
  }
  if (a.size() == 3 && a[1] == "/size") {
    // If stoi throws, n stays -1 and both range tests fail. `fin` catches trailing text: "40x"
    // parses as 40 but stops at 2 of 3 characters, so it is refused.
    std::size_t fin = 0;
    int n = -1;
    try {
      n = std::stoi(a[2], &fin);
    } catch (...) {
    }
    if (fin == a[2].size() && n == 0) {
      // The size that Windows picks for the type.
      registro_escribir(estado, {{"ruta", SUSPENSION_POWER}, {"nombre", "HiberFileSizePercent"}},
                        {{"existe", false}, {"clave", true}});
      return nativo(0, "");
    }
    // 40 and 100 are both accepted; "39" falls through to the invalid parameters answer.
    if (fin == a[2].size() && n >= 40 && n <= 100) {
      dword("HiberFileSizePercent", n);
      return nativo(0, "");
    }
  }
  return nativo(1, "Parámetros no válidos. Intente \"/?\" para obtener ayuda.");
}

// Callers pass only what follows "/hibernate". A non-zero code becomes an exception, which ends
// the change at that step.
void power(Json& estado, std::vector<std::string> a) {
  a.insert(a.begin(), "/hibernate");
  Json r = powercfg(estado, a);
  if (r["codigo"] != 0)
    throw Error("powercfg: " + r["salida"].get<std::string>() + " (código " + std::to_string(r["codigo"].get<int>()) + ")");
}

// Two paths share this body: `restaurar` puts `previo` back, otherwise `valor` selects a profile.
// Both run powercfg first, then write registry values directly, then read back; a mismatch throws.
void cambiar(Entorno& e) {
  const Json specs = suspension_specs_json();
  if (miembro(e.arg, "restaurar") == true) {
    const Json& p = miembro(e.arg, "previo");
    if (miembro(p, "habilitada") == true) {
      power(e.estado, {"on"});
      // Clears a custom size first; a saved one is set again below, once the type is in place.
      power(e.estado, {"/size", "0"});
      power(e.estado, {"/type", ps_distinto(miembro(p, "tipo"), 0) ? "full" : "reduced"});
      const Json& pc = miembro(p, "porcentaje");
      // A percentage is passed on only from 40 to 100 and with a saved type of 1: 40 with type 1
      // runs "/size 40", while 40 with type 0 runs nothing.
      if (pc.is_number() && pc.get<double>() >= 40 && pc.get<double>() <= 100 && !ps_distinto(miembro(p, "tipo"), 1))
        power(e.estado, {"/size", std::to_string(pc.get<int>())});
    } else {
      power(e.estado, {"off"});
    }
    const Json& items = miembro(p, "items");
    // Answers null when `items` is not an array or is too short, so a damaged backup is never
    // indexed past its end.
    auto previo_de = [&](std::size_t i) -> Json {
      return items.is_array() && i < items.size() ? miembro(items[i], "previo") : Json(nullptr);
    };
    // Must follow the powercfg calls, which change the first three values themselves; written
    // last, the saved readings have the final word.
    for (std::size_t i = 0; i < specs.size(); ++i) registro_escribir(e.estado, specs[i], previo_de(i));
    for (std::size_t i = 0; i < specs.size(); ++i) {
      Json r = registro_leer(e.estado, specs[i]);
      Json q = previo_de(i);
      bool existe = r["existe"] == true;
      // Presence is compared first and the value, as text, only if it exists now. A value absent
      // both before and after passes; the registry type is not compared.
      if (existe != ps_verdadero(miembro(q, "existe")) ||
          (existe && ps_distinto(ps_texto(r["valor"]), ps_texto(miembro(q, "valor")))))
        throw Error("La restauración de energía no se pudo verificar.");
    }
    return;
  }
  const std::string v = ps_texto(miembro(e.arg, "valor"));
  if (v == "1") {
    power(e.estado, {"on"});
    power(e.estado, {"/type", "full"});
  } else if (v == "0") {
    power(e.estado, {"off"});
  } else {
    throw Error("Perfil de energía inválido.");
  }
  // Only fast start-up and the Sleep item are written here; the first three values are left to
  // powercfg, and a profile does not set the size.
  for (std::size_t i : {3u, 4u}) {
    registro_escribir(e.estado, specs[i], {{"existe", true}, {"valor", std::stoi(v)}, {"tipo", "DWord"}});
    Json r = registro_leer(e.estado, specs[i]);
    if (r["existe"] != true || ps_texto(r["valor"]) != v) throw Error("Windows no conservó el perfil de energía.");
  }
  // Checks powercfg's own effect too, as an exit code of 0 does not show that HibernateEnabled
  // holds the requested value.
  Json h = registro_leer(e.estado, specs[0]);
  if (h["existe"] != true || ps_texto(h["valor"]) != v) throw Error("Windows no conservó el estado de hibernación.");
}

// Like the real script, a failure half-way leaves what was already changed.
Json suspension_cambiar(Entorno& e) {
  // Set before the attempt, because a failure may already have changed part of the state.
  e.cambiado = true;
  try {
    cambiar(e);
  } catch (const Error& error) {
    return {{"__error", error.what()}};
  }
  return {{"ok", true}};
}

}  // namespace

void registrar_ajustes_extra(Tabla& t) {
  namespace s = scripts::ajustes_extra;
  // `cuerpo` is captured by value because the registered function runs after this lambda is gone.
  // Seeding comes first, so whichever script runs first finds a filled registry.
  auto sembrado = [&t](const ps::Script& script, Json (*cuerpo)(Entorno&)) {
    t.agregar(script.nombre, [cuerpo](Entorno& e) -> Json {
      sembrar(e.estado, e.cambiado);
      return cuerpo(e);
    });
  };
  sembrado(s::audio_listar, audio_listar);
  sembrado(s::suspension_estado, suspension_estado);
  sembrado(s::suspension_cambiar, suspension_cambiar);
}

}  // namespace lumo::sim

// Simulated Windows for the scripts of the graphics preferences, the game
// layers, the settings pages, the audio endpoints and the hibernation switch.
// Registry values go through the tweaks' registry library (sim_ajustes.hpp),
// so the catalogue reads see the same registry.
//
// Areas of the state used here besides "registro":
//   "ajustes_extra": {"sembrado": true} once the usual audio endpoints and
//                    power values were seeded (a test that writes the area
//                    itself starts from its own registry)
//   "hibernacion":   {"soportada": bool (false: powercfg cannot turn it on),
//                     "powercfg_roto": bool (every powercfg run fails)}
//   "lanzados":      [{programa, argumentos, ms}] pages and programs started
#include <cctype>
#include <chrono>
#include <string>

#include "plataforma/linux/simulador/sim_ajustes.hpp"
#include "plataforma/linux/simulador/simulador.hpp"
#include "plataforma/linux/windows_simulado.hpp"

namespace lumo::sim {
namespace {

// Answers scripts by name on a JSON state that stands in for Windows: each Registro object ties a
// script name to a handler that reads e.arg and e.estado and returns the script's JSON result. The
// handlers under "ajustes_extra/" are built with SIM_EXTRA, so the seeding runs before their body;
// those under "ajustes/" work on the state as it is. A power change goes from cambiar through
// power and powercfg to ajustes_escribir, and is then read back with ajustes_leer to verify it. A
// handler that alters the state sets e.cambiado, and failures travel as Error.
constexpr const char* AUDIO = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\";
constexpr const char* EFECTOS = "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
constexpr const char* NOMBRE_AMIGABLE = "{a45c254e-df1c-4efd-8020-67d146a850e0},14";
constexpr const char* DESCRIPCION = "{a45c254e-df1c-4efd-8020-67d146a850e0},2";
constexpr const char* POWER = "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power";

// The mere presence of the "ajustes_extra" area ends the seeding, whatever the area holds.
// cambiado is only raised here, never cleared, so a change noted earlier by the caller survives.
void sembrar(Json& estado, bool& cambiado) {
  if (estado.contains("ajustes_extra")) return;
  estado["ajustes_extra"] = {{"sembrado", true}};
  cambiado = true;
  // Fills gaps only: a value already in the state wins, so a state that starts with
  // HibernateEnabled 0 keeps 0 while its missing neighbours are still seeded.
  auto poner = [&](const std::string& c, const char* n, const char* tipo, Json v) {
    if (!simulado::reg_valor(estado, c, n)) simulado::reg_poner(estado, c, n, tipo, std::move(v));
  };
  // The FxProperties key is created even when efectos is null, because audio_listar skips an
  // endpoint without that key. Null therefore gives an endpoint that is listed but has no effects
  // value.
  auto extremo = [&](const char* flujo, const char* guid, int estado_disp, const char* nombre, Json efectos) {
    const std::string base = std::string(AUDIO) + flujo + "\\" + guid;
    poner(base, "DeviceState", "DWord", estado_disp);
    poner(base + "\\Properties", NOMBRE_AMIGABLE, "String", nombre);
    simulado::reg_crear_clave(estado, base + "\\FxProperties");
    if (!efectos.is_null()) poner(base + "\\FxProperties", EFECTOS, "DWord", std::move(efectos));
  };
  // On an empty registry, audio_listar returns the first and third of these: the second has
  // DeviceState 4 and is filtered out. The third has no effects value, so its reading says that
  // the value does not exist.
  extremo("Render", "{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}", 1, "Altavoces (Realtek(R) Audio)", 0);
  extremo("Render", "{7a8b9c0d-1e2f-4a3b-9c4d-5e6f7a8b9c0d}", 4, "Auriculares (Realtek(R) Audio)", 0);
  extremo("Capture", "{b2c3d4e5-f6a7-4b8c-9d0e-1f2a3b4c5d6e}", 1, "Micrófono (Realtek(R) Audio)", nullptr);
  poner(POWER, "HibernateEnabled", "DWord", 1);
  poner(POWER, "HiberFileType", "DWord", 1);
  poner(POWER, "HiberFileSizePercent", "DWord", 40);
  poner("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power", "HiberbootEnabled", "DWord", 1);
  poner("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FlyoutMenuSettings", "ShowSleepOption",
        "DWord", 1);
}

// The body runs after sembrar, so it can count on the seeded values. As a result even a handler
// that only reads can leave e.cambiado true on its first call.
#define SIM_EXTRA(var, nombre, cuerpo)                   \
  Registro var{nombre, [](Entorno& e) -> Json {          \
                 sembrar(e.estado, e.cambiado);          \
                 return cuerpo(e);                       \
               }}

// The order of the tests matters: a reading of an absent value has no "tipo" or "valor" member, so
// "existe" must be checked first. A string "1" or a value of another kind gives false.
bool es_dword(const Json& leido, std::int64_t n) {
  return leido["existe"] == true && leido["tipo"] == "DWord" && leido["valor"].is_number_integer() &&
         leido["valor"].get<std::int64_t>() == n;
}

// ---- graphics preferences and game layers --------------------------------------

// [int](Get-ItemProperty ...).CurrentBuildNumber
Registro r_build{"ajustes/grafico_build", [](Entorno& e) -> Json {
                   const std::string clave = "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
                   // A missing key is an error, while a missing value inside an existing key gives
                   // build 0.
                   if (!simulado::reg_existe(e.estado, clave))
                     throw Error("Cannot find path '" + clave + "' because it does not exist.");
                   const Json* v = simulado::reg_valor(e.estado, clave, "CurrentBuildNumber");
                   if (!v) return {{"build", 0}};  // [int]$null
                   const Json& dato = miembro(*v, "valor");
                   if (dato.is_number_integer()) return {{"build", dato}};
                   const std::string t = ps_texto(dato);
                   std::size_t fin = 0;
                   long n = 0;
                   // stol stops at the first character that is not a digit, and fin tells where:
                   // "19045" gives fin 5 of 5 and passes, "19045a" gives 5 of 6 and is refused
                   // below. Text without digits or out of range throws and leaves fin at 0.
                   try {
                     n = std::stol(t, &fin);
                   } catch (...) {
                     fin = 0;
                   }
                   // The empty test is needed on its own, since for empty text fin and the size
                   // are both 0 and would look like a full match.
                   if (t.empty() || fin != t.size())
                     throw Error("Cannot convert value \"" + t + "\" to type \"System.Int32\".");
                   return {{"build", n}};
                 }};

Registro r_capas{"ajustes/capas_estado", [](Entorno& e) -> Json {
                   const Json spec = {{"ruta", miembro(e.arg, "ruta")}, {"nombre", ps_texto(miembro(e.arg, "nombre"))}};
                   std::string texto;
                   // A missing key and a missing value both leave texto empty, so the answer is
                   // valor 0 and not an error. "existe" is true in every answer.
                   if (simulado::reg_existe(e.estado, ps_texto(spec["ruta"]))) {
                     Json leido = ajustes_leer(e.estado, spec);
                     if (leido["existe"] == true) texto = ps_texto(leido["valor"]);
                   }
                   // -split '\s+' then -contains, which ignores case.
                   int activa = 0;
                   std::size_t i = 0;
                   while (i < texto.size()) {
                     while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
                     std::size_t j = i;
                     while (j < texto.size() && !std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
                     // Whole words are compared, so a longer word that merely contains the flag
                     // does not count. Trailing white space ends with j equal to i, which the
                     // first test rejects. Moving i to j afterwards is what ends the loop.
                     if (j > i && !ps_distinto(texto.substr(i, j - i), "DISABLEDXMAXIMIZEDWINDOWEDMODE")) activa = 1;
                     i = j;
                   }
                   return {{"existe", true}, {"valor", activa}};
                 }};

// Start-Process of an address: the simulated desktop records what it opened.
Registro r_abrir{"ajustes/abrir_pagina", [](Entorno& e) -> Json {
                   const Json& destino = miembro(e.arg, "destino");
                   if (!destino.is_string() || destino.get<std::string>().empty())
                     throw Error("Cannot validate argument on parameter 'FilePath'. The argument is null or empty.");
                   Json& lanzados = simulado::area(e.estado, "lanzados", Json::array());
                   // A value of another type is replaced by an empty list, because push_back on an
                   // object or a string would throw.
                   if (!lanzados.is_array()) lanzados = Json::array();
                   auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
                   lanzados.push_back({{"programa", destino}, {"argumentos", Json::array()}, {"ms", ms}});
                   e.cambiado = true;
                   return {{"ok", true}};
                 }};

// ---- audio endpoints ------------------------------------------------------------------

Json audio_listar(Entorno& e) {
  Json lista = Json::array();
  for (const char* flujo : {"Render", "Capture"}) {
    const std::string base = std::string(AUDIO) + flujo;
    if (!simulado::reg_existe(e.estado, base)) continue;
    for (const std::string& clave : simulado::reg_subclaves(e.estado, base)) {
      const std::string k = base + "\\" + clave;
      const Json* estado_disp = simulado::reg_valor(e.estado, k, "DeviceState");
      // Endpoints without a DeviceState, or with one other than 1, are left out of the list
      // without an error.
      if (!estado_disp || ps_distinto(miembro(*estado_disp, "valor"), 1)) continue;
      if (!simulado::reg_existe(e.estado, k + "\\FxProperties")) continue;
      Json estado = ajustes_leer(e.estado, {{"ruta", k + "\\FxProperties"}, {"nombre", EFECTOS}});
      // An absent value and a DWORD 0 or 1 pass through as read. Anything else, such as a DWORD 2
      // or a string, becomes an error entry, and the endpoint itself stays in the list.
      if (estado["existe"] == true && !es_dword(estado, 0) && !es_dword(estado, 1))
        estado = {{"error", true}, {"motivo", "El controlador usa un formato de efectos no reconocido."}};
      std::string nombre;
      // The first property with a true value gives the name, so an empty friendly name falls
      // through to the description. If neither serves, the name of the endpoint's key is used.
      for (const char* prop : {NOMBRE_AMIGABLE, DESCRIPCION}) {
        const Json* v = simulado::reg_valor(e.estado, k + "\\Properties", prop);
        if (v && ps_verdadero(miembro(*v, "valor"))) {
          nombre = ps_texto(miembro(*v, "valor"));
          break;
        }
      }
      if (nombre.empty()) nombre = clave;
      lista.push_back({{"id", std::string(flujo) + "/" + clave}, {"nombre", nombre}, {"flujo", flujo}, {"estado", estado}});
    }
  }
  return lista;
}
SIM_EXTRA(r_audio, "ajustes_extra/audio_listar", audio_listar);

// ---- hibernation ----------------------------------------------------------------------

Json specs_energia() {
  // The order is part of the contract: suspension_estado and cambiar pick entries by position, and
  // the "items" of a saved state are matched to it by index. Moving or inserting an entry means
  // changing those indexes too, and misaligns states already saved.
  return Json::array({
      {{"ruta", POWER}, {"nombre", "HibernateEnabled"}},
      {{"ruta", POWER}, {"nombre", "HiberFileType"}},
      {{"ruta", POWER}, {"nombre", "HiberFileSizePercent"}},
      {{"ruta", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power"}, {"nombre", "HiberbootEnabled"}},
      {{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FlyoutMenuSettings"},
       {"nombre", "ShowSleepOption"}},
  });
}

Json suspension_estado(Entorno& e) {
  Json items = Json::array();
  // Each reading is kept beside its spec, in the form that cambiar expects back under "previo"
  // when it restores.
  for (const Json& s : specs_energia()) items.push_back({{"spec", s}, {"previo", ajustes_leer(e.estado, s)}});
  const Json& hib = items[0]["previo"];
  if (hib["existe"] != true) throw Error("No se pudo consultar el estado de hibernación de este equipo.");
  if (!es_dword(hib, 0) && !es_dword(hib, 1)) throw Error("Estado de hibernación no reconocido.");
  const bool on = es_dword(hib, 1);
  const Json& tipo_previo = items[1]["previo"];
  // The type must be a DWORD 0 or 1 only while hibernation is on. While it is off, a missing type
  // is accepted and reported as null.
  if (on && !es_dword(tipo_previo, 0) && !es_dword(tipo_previo, 1))
    throw Error("No se pudo respaldar el tipo de hibernación.");
  Json tipo = tipo_previo["existe"] == true ? tipo_previo["valor"] : Json(nullptr);
  Json porcentaje = items[2]["previo"]["existe"] == true ? items[2]["previo"]["valor"] : Json(nullptr);
  const Json& boot = items[3]["previo"];
  const Json& menu = items[4]["previo"];
  // 2 means that the three switches do not agree. HibernateEnabled 1 with both others at 1 gives
  // 1, all three at 0 give 0, and 1 with HiberbootEnabled 0 stays at 2.
  int valor = 2;
  if (on && es_dword(boot, 1) && es_dword(menu, 1)) valor = 1;
  if (!on && es_dword(boot, 0) && es_dword(menu, 0)) valor = 0;
  return {{"existe", true}, {"valor", valor},   {"habilitada", on},
          {"tipo", tipo},   {"porcentaje", porcentaje}, {"items", items}};
}
SIM_EXTRA(r_suspension_estado, "ajustes_extra/suspension_estado", suspension_estado);

// powercfg /hibernate ...: answers {codigo, salida} like Nativo.
Json powercfg(Json& estado, const std::vector<std::string>& a) {
  const Json& h = miembro(estado, "hibernacion");
  // The flags need an explicit boolean: only true breaks every run, and further down only false
  // refuses "on". A state without these members behaves as a working machine.
  if (miembro(h, "powercfg_roto") == true) return nativo(1, "No se puede realizar la operación solicitada.");
  auto dword = [&](const char* nombre, int v) {
    ajustes_escribir(estado, {{"ruta", POWER}, {"nombre", nombre}}, {{"existe", true}, {"valor", v}, {"tipo", "DWord"}});
  };
  // The sizes count the leading "/hibernate" that power puts in a[0], so "on" arrives as two
  // arguments and "/size 60" as three.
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
    std::size_t fin = 0;
    // If the parse fails, n stays at -1 and misses both ranges below. "40x" parses as 40 but fin
    // is 2 of 3, so it ends in the invalid parameters answer, as does "39".
    int n = -1;
    try {
      n = std::stoi(a[2], &fin);
    } catch (...) {
    }
    // Size 0 is not stored as a number: the value is written as absent from an existing key, so a
    // later reading gives a null porcentaje.
    if (fin == a[2].size() && n == 0) {
      // The size that Windows picks for the type.
      ajustes_escribir(estado, {{"ruta", POWER}, {"nombre", "HiberFileSizePercent"}}, {{"existe", false}, {"clave", true}});
      return nativo(0, "");
    }
    if (fin == a[2].size() && n >= 40 && n <= 100) {
      dword("HiberFileSizePercent", n);
      return nativo(0, "");
    }
  }
  return nativo(1, "Parámetros no válidos. Intente \"/?\" para obtener ayuda.");
}

void power(Json& estado, std::vector<std::string> a) {
  a.insert(a.begin(), "/hibernate");
  Json r = powercfg(estado, a);
  // A nonzero code becomes an exception, so a sequence of power calls stops at the first one that
  // fails.
  if (r["codigo"] != 0)
    throw Error("powercfg: " + r["salida"].get<std::string>() + " (código " + std::to_string(r["codigo"].get<int>()) + ")");
}

void cambiar(Entorno& e) {
  const Json specs = specs_energia();
  // Restoring has two phases: powercfg sets the hibernation state first, then the saved registry
  // values are written over whatever it left. The first phase can fail with a powercfg error
  // before any of the saved values is written.
  if (miembro(e.arg, "restaurar") == true) {
    const Json& p = miembro(e.arg, "previo");
    if (miembro(p, "habilitada") == true) {
      power(e.estado, {"on"});
      power(e.estado, {"/size", "0"});
      power(e.estado, {"/type", ps_distinto(miembro(p, "tipo"), 0) ? "full" : "reduced"});
      const Json& pc = miembro(p, "porcentaje");
      // The percentage is passed on only for type 1 and within the range that powercfg accepts. A
      // saved 60 with type 1 runs "/size 60"; a saved 30 is skipped here, since powercfg would
      // refuse it and abort the restore.
      if (pc.is_number() && pc.get<double>() >= 40 && pc.get<double>() <= 100 && !ps_distinto(miembro(p, "tipo"), 1))
        power(e.estado, {"/size", std::to_string(pc.get<int>())});
    } else {
      power(e.estado, {"off"});
    }
    const Json& items = miembro(p, "items");
    // A saved state with no items, or with too few, gives null for the missing positions instead
    // of an index past the end.
    auto previo_de = [&](std::size_t i) -> Json {
      return items.is_array() && i < items.size() ? miembro(items[i], "previo") : Json(nullptr);
    };
    // Turning hibernation off touches HibernateEnabled alone, so in that case this loop is the
    // only step that brings back the other four values.
    for (std::size_t i = 0; i < specs.size(); ++i) ajustes_escribir(e.estado, specs[i], previo_de(i));
    // Checks only after all writes are done. A value saved as absent must be absent again, and a
    // present one is compared as text, so its kind is not checked.
    for (std::size_t i = 0; i < specs.size(); ++i) {
      Json r = ajustes_leer(e.estado, specs[i]);
      Json q = previo_de(i);
      bool existe = r["existe"] == true;
      if (existe != ps_verdadero(miembro(q, "existe")) ||
          (existe && ps_distinto(ps_texto(r["valor"]), ps_texto(miembro(q, "valor")))))
        throw Error("La restauración de energía no se pudo verificar.");
    }
    return;
  }
  // Taken as text, so the number 1 and the string "1" choose the same profile. Anything but "0"
  // and "1" is refused before a change is made.
  const std::string v = ps_texto(miembro(e.arg, "valor"));
  if (v == "1") {
    power(e.estado, {"on"});
    power(e.estado, {"/type", "full"});
  } else if (v == "0") {
    power(e.estado, {"off"});
  } else {
    throw Error("Perfil de energía inválido.");
  }
  // Positions 3 and 4 are HiberbootEnabled and ShowSleepOption. Giving them the same 0 or 1 as
  // HibernateEnabled is what makes suspension_estado report that profile instead of 2. stoi cannot
  // fail here, as v has already been limited to "0" or "1".
  for (std::size_t i : {3u, 4u}) {
    ajustes_escribir(e.estado, specs[i], {{"existe", true}, {"valor", std::stoi(v)}, {"tipo", "DWord"}});
    Json r = ajustes_leer(e.estado, specs[i]);
    if (r["existe"] != true || ps_texto(r["valor"]) != v) throw Error("Windows no conservó el perfil de energía.");
  }
  // HibernateEnabled was written by powercfg and not by the loop above, so it gets its own check.
  Json h = ajustes_leer(e.estado, specs[0]);
  if (h["existe"] != true || ps_texto(h["valor"]) != v) throw Error("Windows no conservó el estado de hibernación.");
}

// Like the real script, a failure half-way leaves what was already changed.
Json suspension_cambiar(Entorno& e) {
  // Set before the work begins, so that writes made ahead of a failure also count as a change.
  e.cambiado = true;
  try {
    cambiar(e);
  } catch (const Error& error) {
    // An Error becomes a normal result with "__error", so the handler returns instead of throwing;
    // exceptions of other types still pass through.
    return {{"__error", error.what()}};
  }
  return {{"ok", true}};
}
SIM_EXTRA(r_suspension_cambiar, "ajustes_extra/suspension_cambiar", suspension_cambiar);

}  // namespace
}  // namespace lumo::sim

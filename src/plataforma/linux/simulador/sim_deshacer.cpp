// Simulated Windows for the undo scripts of the history: network tweaks, DNS
// per adapter, leftovers (registry imports, scheduled tasks, the Recycle Bin),
// start-up entries, services, game mode, the page file, power plans (delete,
// activate, import) and winget packages.
//
// Areas of the state used here besides "registro" and "planes":
//   "adaptadores": [{"nombre", "indice", "guid", "estado": "Up", "fisico": bool,
//                    "reinicios": n,
//                    "propiedades": {"<keyword>": {"valor", "defecto", "nombreVisible",
//                                                  "rechaza": bool, "fija": bool}}}]
//                  "rechaza": the driver refuses the cmdlets (the direct write
//                  into the driver's class key is not simulated, so it fails);
//                  "fija": the driver puts the old value back when restarted
//   "dnsCacheLimpiezas": n            times Clear-DnsClientCache ran
//   "tareas": {"\\Folder\\Name": {"acciones": [{"Execute", "Arguments"}], "habilitada": bool, "xml"}}
//   "archivos": ["C:\\Users\\...\\file"]    files and folders that exist (Recycle Bin restores)
//   "papelera": [{"carpeta", "nombre", "archivo": "$R..."}]  items in the Recycle Bin, oldest first
//   "servicios": {"<name>": {"corriendo": bool}}; start types in the registry
//   "servicios_bloqueados": ["<key>"]  keys whose Start cannot be written (sc.exe fails too, code 5)
//   "equipo": {"AutomaticManagedPagefile": bool}
//   "winget": {"instalados": ["<id>"]}
//
// Files the scripts import are real files here: a registry export is read in
// a small JSON form ({"HKCU\\Key": {"<value>": {"tipo", "valor"}}}), a task's
// XML for its <Command>, <Arguments> and <Enabled>, a power plan export
// (.pow) as {"nombre"}.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plataforma/linux/simulador/simulador.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {
namespace fs = std::filesystem;

// The plan that plan_borrar switches to when the plan to delete is the active one; it has to exist
// in "planes" for that switch to work.
constexpr const char* BALANCEADO = "381b4222-f694-41f0-9685-ff5bb260df2e";
// One message serves each refusal in archivo_de_respaldo, so a caller can't tell from the text
// which check failed.
constexpr const char* FUERA_DE_RESPALDOS =
    "Ese cambio apunta a un archivo fuera de la carpeta de respaldos; no se deshizo.";

// Windows ignores case in registry names, paths, task names and GUIDs, while JSON strings and keys
// compare exactly. Lookups of those things go through here, so "\Carpeta\Tarea" and
// "\carpeta\tarea" are the same task.
bool igual_sin_mayus(const std::string& a, const std::string& b) { return plataforma::ascii_minusculas(a) == plataforma::ascii_minusculas(b); }

// [string]$x
std::string texto(const Json& v) {
  // Strings are returned as they are, because dump() would wrap them in quotes. Numbers do go
  // through dump(), so 5 becomes "5".
  if (v.is_string()) return v.get<std::string>();
  // Null becomes an empty text, which lets callers test for an absent argument with empty().
  if (v.is_null()) return "";
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  return v.dump();
}

// [bool]$x
bool verdadero(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // As in PowerShell, any string with characters in it counts as true, including "0" and "False";
  // the text itself is not interpreted.
  if (v.is_string()) return !v.get<std::string>().empty();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_array()) return !v.empty();
  return !v.is_null();
}

// [int]$x (PowerShell rounds half to even; whole numbers are what matters here)
long long entero(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) return static_cast<long long>(std::llround(v.get<double>()));
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    try {
      // stoll throws both on text without a number and on overflow. Both are turned into Error,
      // the type that the per-item handlers below catch and report.
      return std::stoll(v.get<std::string>());
    } catch (...) {
      throw Error("No se puede convertir el valor \"" + v.get<std::string>() + "\" al tipo \"System.Int32\".");
    }
  }
  // Null, lists and objects end up as 0. A caller that must tell "absent" from "zero" has to check
  // the type first, as the DNS handler does with "indice".
  return 0;
}

// @($x): a list stays a list, $null is empty, anything else is a list of one.
Json lista(const Json& v) {
  if (v.is_array()) return v;
  if (v.is_null()) return Json::array();
  return Json::array({v});
}

// Returns a reference into the state, so edits through it change the state itself. If the area
// holds something other than a list it is replaced with an empty one and its old content is lost.
Json& lista_area(Json& estado, const char* nombre) {
  Json& a = simulado::area(estado, nombre, Json::array());
  if (!a.is_array()) a = Json::array();
  return a;
}

// Same contract as lista_area, for areas that are keyed by name: the reference is live and a value
// of the wrong type is reset to an empty object.
Json& objeto_area(Json& estado, const char* nombre) {
  Json& a = simulado::area(estado, nombre, Json::object());
  if (!a.is_object()) a = Json::object();
  return a;
}

// Gives nullopt only when the file can't be opened; an empty file gives an empty text. Callers use
// the difference to report a missing file apart from unusable content.
std::optional<std::string> leer_archivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  std::string t = s.str();
  // Task exports are UTF-16 text: keep the ASCII the XML needs.
  if (t.size() >= 2 && static_cast<unsigned char>(t[0]) == 0xFF && static_cast<unsigned char>(t[1]) == 0xFE) {
    std::string r;
    // Starts after the two-byte mark and keeps the low byte of each little-endian pair: 3C 00 2F
    // 00 becomes "</". Characters beyond one byte are not preserved, which is enough for tags and
    // plain values. A leftover odd byte is dropped by the i + 1 bound.
    for (std::size_t i = 2; i + 1 < t.size(); i += 2) r += t[i];
    t = r;
  } else if (t.starts_with("\xEF\xBB\xBF")) {
    t.erase(0, 3);
  }
  return t;
}

// ArchivoDeRespaldo of the scripts' head: the file must lie inside
// $arg.respaldos, named without "..", with no link leading out.
fs::path archivo_de_respaldo(const Json& arg, const std::string& ruta) {
  const std::string base = texto(miembro(arg, "respaldos"));
  // With no base folder there is nothing to compare against, so the request is refused instead of
  // treating any path as acceptable.
  if (base.empty() || ruta.empty()) throw Error(FUERA_DE_RESPALDOS);
  const fs::path p(ruta);
  if (!p.is_absolute()) throw Error(FUERA_DE_RESPALDOS);
  // Any ".." is refused even if the path would come back inside the folder, so the check doesn't
  // depend on how the path resolves.
  for (const auto& parte : p)
    if (parte == "..") throw Error(FUERA_DE_RESPALDOS);
  std::error_code ec;
  // Both sides are resolved, links included, before they are compared; comparing an unresolved
  // base with a resolved file would fail whenever the base itself goes through a link. The weak
  // form accepts a path whose end doesn't exist, so callers still have to deal with a missing
  // file.
  const fs::path b = fs::weakly_canonical(base, ec);
  if (ec) throw Error(FUERA_DE_RESPALDOS);
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) throw Error(FUERA_DE_RESPALDOS);
  const std::string bt = b.string(), rt = real.string();
  // A shared prefix alone is not enough, the next character must be a separator. With base "/r/b"
  // (4 characters), "/r/b/x" passes because position 4 is '/', while "/r/b2/x" shares the prefix
  // but has '2' there and is refused. The length test refuses the base folder itself and keeps the
  // index in range.
  if (rt.size() <= bt.size() + 1 || rt.compare(0, bt.size(), bt) != 0 || rt[bt.size()] != '/')
    throw Error(FUERA_DE_RESPALDOS);
  // The resolved path is returned, not the one received, so callers open the same file that was
  // checked.
  return real;
}

// Checks length and alphabet only: 36 characters, hex digits or hyphens. Whether the plan exists
// is decided later by buscar_plan.
bool guid_valido(const std::string& g) {
  static const std::regex forma("^[0-9a-fA-F-]{36}$");
  return std::regex_match(g, forma);
}

// Hyphens at positions 8, 13, 18 and 23 give the usual 8-4-4-4-12 grouping. The generator is
// reseeded on each call, so importing the same file twice yields two plans with different GUIDs.
std::string guid_nuevo() {
  std::random_device azar;
  std::mt19937_64 gen(azar());
  const char* hex = "0123456789abcdef";
  std::string g;
  for (int i = 0; i < 36; ++i) g += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[gen() % 16];
  return g;
}

// ---- Network tweaks ---------------------------------------------------------

const std::string TCPIP = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
// Subkeys here are named with a "Tcpip_" prefix before the adapter's GUID, unlike those under
// TCPIP, so the two lists can't be used interchangeably.
const std::string NETBT = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces";

// Returns the full keys of the interfaces that have an address, from DHCP or set by hand. The
// all-zero address counts as none. The manual list can only turn the answer to true, so an
// interface with a DHCP address and an empty manual list still qualifies.
std::vector<std::string> interfaces_con_direccion(const Json& estado) {
  std::vector<std::string> r;
  for (const auto& sub : simulado::reg_subclaves(estado, TCPIP)) {
    const std::string k = TCPIP + "\\" + sub;
    bool con = false;
    if (const Json* d = simulado::reg_valor(estado, k, "DhcpIPAddress"))
      con = !texto(miembro(*d, "valor")).empty() && texto(miembro(*d, "valor")) != "0.0.0.0";
    if (const Json* ip = simulado::reg_valor(estado, k, "IPAddress"))
      for (const auto& a : lista(miembro(*ip, "valor")))
        if (!texto(a).empty() && texto(a) != "0.0.0.0") con = true;
    if (con) r.push_back(k);
  }
  return r;
}

// Stores the value as the signed 32-bit number PowerShell shows for a DWord. Anything above
// 2147483647 has 2^32 subtracted: 4294967295 is stored as -1, while 10 stays 10.
void poner_dword(Json& estado, const std::string& clave, const std::string& nombre, long long valor) {
  if (valor > 2147483647LL) valor -= 4294967296LL;
  simulado::reg_poner(estado, clave, nombre, "DWord", valor);
}

// Driver keywords for each adapter tweak. A card usually has only some of them, and red_aplicar
// touches those it finds. The table is static, so the pointer red_aplicar keeps to one of its
// lists stays valid.
const std::vector<std::pair<std::string, std::vector<std::string>>>& palabras_de_placa() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> t = {
      {"interrupcion", {"*InterruptModeration"}},
      {"eee", {"*EEE", "EEELinkAdvertisement", "AdvancedEEE", "EnableGreenEthernet", "GreenEthernet"}},
      {"lso", {"*LsoV2IPv4", "*LsoV2IPv6", "*LsoV1IPv4"}},
      {"offload",
       {"*IPChecksumOffloadIPv4", "*TCPChecksumOffloadIPv4", "*TCPChecksumOffloadIPv6", "*UDPChecksumOffloadIPv4",
        "*UDPChecksumOffloadIPv6"}},
      {"rsc", {"*RscIPv4", "*RscIPv6"}},
  };
  return t;
}

// Applies one tweak, or puts it back, depending on "optimizado". Registry tweaks are plain writes
// or deletions that fall through to the common result at the end, which asks for a reboot. Any
// other id is looked up as an adapter tweak, which changes driver properties, restarts the cards
// and returns its own result without a reboot.
Json red_aplicar(Entorno& e) {
  const std::string id = texto(miembro(e.arg, "id"));
  const bool opt = verdadero(miembro(e.arg, "optimizado"));
  Json& s = e.estado;
  // For values Windows doesn't have by default: going back means deleting the value, not writing
  // some default number.
  auto poner_o_quitar = [&](const std::string& clave, const char* nombre, long long valor) {
    if (opt) poner_dword(s, clave, nombre, valor);
    else simulado::reg_borrar_valor(s, clave, nombre);
  };
  const Json registro = {{"reiniciar", true}, {"aviso", nullptr}};
  if (id == "llmnr") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows NT\\DNSClient", "EnableMulticast", 0);
  } else if (id == "throttling") {
    // This value exists by default, so both directions write it: -1 after the conversion in
    // poner_dword when optimised, 10 when put back.
    poner_dword(s, "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
                "NetworkThrottlingIndex", opt ? 4294967295LL : 10);
  } else if (id == "nagle" || id == "ack") {
    // Both tweaks work per interface and differ only in the value name. Interfaces without an
    // address are left alone, in both directions.
    for (const auto& k : interfaces_con_direccion(s)) poner_o_quitar(k, id == "nagle" ? "TcpNoDelay" : "TcpAckFrequency", 1);
  } else if (id == "ndu") {
    // Start 4 is disabled and 2 is automatic, so putting it back sets the start type instead of
    // removing it.
    poner_dword(s, "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Ndu", "Start", opt ? 4 : 2);
  } else if (id == "netbios") {
    for (const auto& sub : simulado::reg_subclaves(s, NETBT))
      if (plataforma::ascii_minusculas(sub).starts_with("tcpip_")) poner_dword(s, NETBT + "\\" + sub, "NetbiosOptions", opt ? 2 : 0);
  } else if (id == "p2p") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DeliveryOptimization", "DODownloadMode", 0);
  } else if (id == "qos") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\Psched", "NonBestEffortLimit", 0);
  } else if (id == "udp") {
    poner_o_quitar("HKLM\\SYSTEM\\CurrentControlSet\\Services\\AFD\\Parameters", "FastSendDatagramThreshold", 1500);
  } else {
    // Stays null when the id matches no adapter tweak either, and that is rejected before the
    // state is touched.
    const std::vector<std::string>* palabras = nullptr;
    for (const auto& [tweak, lista_palabras] : palabras_de_placa())
      if (tweak == id) palabras = &lista_palabras;
    if (!palabras) throw Error("Ajuste desconocido.");
    // The properties found: (adapter, keyword), physical adapters only.
    std::vector<std::pair<Json*, std::string>> props;
    for (auto& a : lista_area(s, "adaptadores")) {
      if (!a.is_object() || !verdadero(miembro(a, "fisico"))) continue;
      Json& ps = a["propiedades"];
      if (!ps.is_object()) continue;
      for (const auto& p : *palabras)
        if (ps.contains(p)) props.emplace_back(&a, p);
    }
    // A tweak with no matching keyword on any physical card is an error, not a success with
    // nothing done.
    if (props.empty()) throw Error("Tu placa de red no tiene este ajuste.");
    for (auto& [a, p] : props) {
      Json& prop = (*a)["propiedades"][p];
      if (verdadero(miembro(prop, "rechaza")))
        throw Error("La placa " + texto(miembro(*a, "nombre")) + " no aceptó el cambio: El driver no permite cambiar la propiedad.");
      // Keeps the value from before the write so the simulated restart below can bring it back. It
      // is a working field and is removed before returning.
      prop["anterior"] = prop.value("valor", "");
      // Optimising turns each of these features off with "0"; going back uses the driver's
      // declared default, not the value the property had before.
      prop["valor"] = opt ? std::string("0") : texto(miembro(prop, "defecto"));
    }
    Json aviso = nullptr;
    for (auto& a : lista_area(s, "adaptadores")) {
      // Each card restarts once however many of its properties changed: three "eee" keywords on
      // one card add 1 to "reinicios", not 3.
      bool reinicia = false;
      for (auto& [ad, p] : props) reinicia = reinicia || ad == &a;
      if (!reinicia) continue;
      a["reinicios"] = a.value("reinicios", 0) + 1;
      // A driver that keeps its own value puts it back on restart.
      for (auto& [k, prop] : a["propiedades"].items())
        if (verdadero(miembro(prop, "fija")) && prop.contains("anterior")) prop["valor"] = prop["anterior"];
    }
    // Runs after the restarts, which need "anterior", and keeps that helper field out of the
    // stored state.
    for (auto& a : lista_area(s, "adaptadores"))
      if (a.is_object() && a.contains("propiedades"))
        for (auto& [k, prop] : a["propiedades"].items()) prop.erase("anterior");
    // Reads the properties again after the restart, since only then does a fixed one show. A fixed
    // property at "1" is written as "0", returns to "1" and triggers the notice. Only the first
    // such property is named, and going back to the default never warns.
    if (opt)
      for (auto& [a, p] : props)
        if (texto(miembro((*a)["propiedades"][p], "valor")) != "0" && aviso.is_null())
          aviso = "El driver de la placa " + texto(miembro(*a, "nombre")) + " no deja cambiar '" +
                  texto(miembro((*a)["propiedades"][p], "nombreVisible")) +
                  "': lo vuelve a poner como estaba. Actualizar el driver de la placa de red suele arreglarlo.";
    e.cambiado = true;
    return {{"reiniciar", false}, {"aviso", aviso}};
  }
  e.cambiado = true;
  return registro;
}

Registro red{"red/deshacer_red", red_aplicar};

// ---- DNS --------------------------------------------------------------------

Registro dns{"red/deshacer_dns", [](Entorno& e) -> Json {
               static const std::regex ip("^\\d{1,3}(\\.\\d{1,3}){3}$");
               struct Plan {
                 long long indice;
                 std::vector<std::string> servidores;
               };
               // Works in two passes: all addresses are checked before the first write, so one
               // malformed address rejects the whole request with no adapter changed.
               std::vector<Plan> planes;
               for (const auto& a : lista(miembro(e.arg, "anteriores"))) {
                 Plan p{entero(miembro(a, "indice")), {}};
                 for (const auto& sv : lista(miembro(a, "servidores"))) {
                   const std::string t = texto(sv);
                   // Blank servers are skipped, so a list made only of blanks ends as a plan
                   // without servers.
                   if (t.empty()) continue;
                   if (!std::regex_match(t, ip)) throw Error("Dirección inválida: " + t);
                   p.servidores.push_back(t);
                 }
                 planes.push_back(std::move(p));
               }
               Json errores = Json::array();
               for (const auto& p : planes) {
                 // The integer check keeps an adapter without an index from matching a plan for
                 // index 0, because entero turns null into 0. It also guards the a["indice"]
                 // access, which on a const object needs the key to exist.
                 const Json* placa = nullptr;
                 for (const auto& a : lista_area(e.estado, "adaptadores"))
                   if (a.is_object() && miembro(a, "indice").is_number_integer() && entero(a["indice"]) == p.indice)
                     placa = &a;
                 if (!placa) {
                   // An adapter that is gone is noted and the others still get their servers; the
                   // caller learns of it through "ok" and "errores".
                   errores.push_back("No se pudo cambiar el DNS de la placa " + std::to_string(p.indice) +
                                     ": No se encontró ninguna placa de red con el índice " + std::to_string(p.indice) + ".");
                   continue;
                 }
                 std::string valor;
                 // NameServer holds one comma-separated text: servers A and B become "A,B". With
                 // no servers the value is written blank, which on Windows leaves the adapter
                 // using the servers DHCP hands out.
                 for (const auto& sv : p.servidores) valor += (valor.empty() ? "" : ",") + sv;
                 simulado::reg_poner(e.estado, TCPIP + "\\" + texto(miembro(*placa, "guid")), "NameServer", "String", valor);
               }
               // The cache is cleared once per run, not once per adapter, and also when some
               // adapters failed.
               e.estado["dnsCacheLimpiezas"] = e.estado.value("dnsCacheLimpiezas", 0) + 1;
               e.cambiado = true;
               return {{"ok", errores.empty()}, {"errores", errores}};
             }};

// ---- Leftovers --------------------------------------------------------------

void importar_reg(Json& estado, const fs::path& archivo, const std::string& nombre) {
  const auto t = leer_archivo(archivo);
  // Parsing runs with exceptions off, so bad JSON comes back as a discarded value and gets the
  // same error as an unreadable file.
  const Json j = t ? Json::parse(*t, nullptr, false) : Json();
  if (!t || j.is_discarded() || !j.is_object())
    throw Error("No se pudo restaurar del registro (" + nombre + ").");
  for (const auto& [clave, valores] : j.items()) {
    if (!simulado::reg_normalizar(clave)) throw Error("No se pudo restaurar del registro (" + nombre + ").");
    simulado::reg_crear_clave(estado, clave);
    // The key has been created by this point, so an entry with no object of values restores an
    // empty key.
    if (!valores.is_object()) continue;
    for (const auto& [v, dato] : valores.items())
      simulado::reg_poner(estado, clave, v, texto(miembro(dato, "tipo")), miembro(dato, "valor"));
  }
}

// Finds the first pair with exactly this tag; an opening tag with attributes doesn't match. In
// "<Command>a.exe</Command>" the tag starts at 0, the content at 0 + 7 + 2 = 9 and the closing tag
// at 14, giving "a.exe". A missing or unclosed tag gives an empty text.
std::string entre_etiquetas(const std::string& xml, const std::string& etiqueta) {
  const auto a = xml.find("<" + etiqueta + ">");
  if (a == std::string::npos) return "";
  const auto inicio = a + etiqueta.size() + 2;
  const auto b = xml.find("</" + etiqueta + ">", inicio);
  return b == std::string::npos ? "" : xml.substr(inicio, b - inicio);
}

// Walks the whole object because a direct key lookup would be case-sensitive. The end iterator
// belongs to the object passed in, so compare the result with that same object's end().
Json::iterator buscar_tarea(Json& tareas, const std::string& clave) {
  for (auto it = tareas.begin(); it != tareas.end(); ++it)
    if (igual_sin_mayus(it.key(), clave)) return it;
  return tareas.end();
}

// Parent folder and leaf of a Windows (or Linux) path.
std::pair<std::string, std::string> partir(const std::string& ruta) {
  // The separator goes to neither half: "C:\a\b.txt" gives "C:\a" and "b.txt". A path without
  // separators has an empty folder.
  const auto corte = ruta.find_last_of("\\/");
  if (corte == std::string::npos) return {"", ruta};
  return {ruta.substr(0, corte), ruta.substr(corte + 1)};
}

// Puts a deleted item back at its original path. If something already exists there it returns
// quietly, so repeating the undo is not an error and the bin is left as it was.
void restaurar_de_papelera(Json& estado, const std::string& ruta) {
  Json& archivos = lista_area(estado, "archivos");
  for (const auto& a : archivos)
    if (igual_sin_mayus(texto(a), ruta)) return;
  const auto [carpeta, hoja] = partir(ruta);
  const auto punto = hoja.find_last_of('.');
  // The bin may list an item without its extension, so both forms are tried: "nota.txt" also
  // matches "nota". A name whose only dot comes first, like ".config", is kept whole, since
  // cutting it would leave nothing to match.
  const std::string sin_extension = punto == std::string::npos || punto == 0 ? hoja : hoja.substr(0, punto);
  Json& papelera = lista_area(estado, "papelera");
  std::optional<std::size_t> elegido;
  for (std::size_t i = 0; i < papelera.size(); ++i) {
    const std::string nombre = texto(miembro(papelera[i], "nombre"));
    // There is no break: the list runs from oldest to newest, so the last match kept is the most
    // recent deletion of that path.
    if (igual_sin_mayus(texto(miembro(papelera[i], "carpeta")), carpeta) &&
        (igual_sin_mayus(nombre, hoja) || igual_sin_mayus(nombre, sin_extension)))
      elegido = i;
  }
  if (!elegido) throw Error(hoja + " ya no está en la papelera.");
  papelera.erase(*elegido);  // the item and its $I companion
  archivos.push_back(ruta);
}

// Undoes each entry on its own and gathers the failures, so one that can't be restored doesn't
// stop the rest. Any failure still makes the whole call end in an error, with all the messages
// joined by spaces.
Registro restos{"restos/deshacer", [](Entorno& e) -> Json {
                  Json entradas = lista(miembro(e.arg, "entradas"));
                  std::vector<std::string> mensajes;
                  // Goes from the last entry to the first, undoing in reverse order. If two
                  // registry files write the same value, the one listed first is imported last and
                  // its data remains.
                  for (auto it = entradas.rbegin(); it != entradas.rend(); ++it) {
                    const Json& ent = *it;
                    try {
                      const std::string tipo = texto(miembro(ent, "tipo"));
                      if (tipo == "reg") {
                        const std::string nombre = texto(miembro(ent, "archivo"));
                        importar_reg(e.estado, archivo_de_respaldo(e.arg, nombre), nombre);
                      } else if (tipo == "tarea") {
                        const fs::path archivo = archivo_de_respaldo(e.arg, texto(miembro(ent, "archivo")));
                        // The two are joined without a separator, so "carpeta" must bring its
                        // trailing backslash: "\Carpeta\" plus "Tarea" gives the key
                        // "\Carpeta\Tarea".
                        const std::string clave = texto(miembro(ent, "carpeta")) + texto(miembro(ent, "nombre"));
                        Json& tareas = objeto_area(e.estado, "tareas");
                        // A task that already exists is left untouched and counts as restored; its
                        // backup file isn't read, though its path has been checked above.
                        if (buscar_tarea(tareas, clave) == tareas.end()) {
                          const auto xml = leer_archivo(archivo);
                          if (!xml) throw Error("No se encuentra la ruta de acceso '" + archivo.string() + "' porque no existe.");
                          // The task is rebuilt with a single action. Without an <Enabled> tag the
                          // text is empty, which differs from "false", so the task comes back
                          // enabled.
                          tareas[clave] = {{"acciones",
                                            {{{"Execute", entre_etiquetas(*xml, "Command")},
                                              {"Arguments", entre_etiquetas(*xml, "Arguments")}}}},
                                           {"habilitada", entre_etiquetas(*xml, "Enabled") != "false"},
                                           {"xml", *xml}};
                        }
                      } else if (tipo == "papelera") {
                        restaurar_de_papelera(e.estado, texto(miembro(ent, "ruta")));
                      } else {
                        throw Error("Tipo desconocido.");
                      }
                      e.cambiado = true;
                    } catch (const Error& fallo) {
                      mensajes.push_back(fallo.what());
                    }
                  }
                  if (!mensajes.empty()) {
                    // What came back stays back, as with the real script.
                    if (e.cambiado)
                      if (auto r = simulado::guardar(e.estado); !r) throw Error(r.error());
                    std::string todo;
                    for (const auto& m : mensajes) todo += (todo.empty() ? "" : " ") + m;
                    throw Error(todo);
                  }
                  return {{"ok", true}};
                }};

// ---- Start-up entries -------------------------------------------------------

const std::string APROBADO = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
// Below this key each Store start-up task is "package\task" with its own State value; that pair is
// what "clave" holds for the "appx" type.
const std::string APPX =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData";

// Maps a kind of entry and its scope to the key where Windows keeps the on/off mark. HKLM32 is not
// a hive of its own: it lives in HKLM under Run32, and start-up folders have no such variant. Any
// other pair gives nullopt, which the caller reports as an error.
std::optional<std::string> lugar_de_marca(const std::string& tipo, const std::string& ambito) {
  if (tipo == "reg") {
    if (ambito == "HKCU") return "HKCU\\" + APROBADO + "\\Run";
    if (ambito == "HKLM") return "HKLM\\" + APROBADO + "\\Run";
    if (ambito == "HKLM32") return "HKLM\\" + APROBADO + "\\Run32";
  } else if (tipo == "carpeta") {
    if (ambito == "HKCU") return "HKCU\\" + APROBADO + "\\StartupFolder";
    if (ambito == "HKLM") return "HKLM\\" + APROBADO + "\\StartupFolder";
  }
  return std::nullopt;
}

// Switches each entry on or off and returns in "previos" how it was, with the same fields as the
// input "cambios", so that list can be sent back to reverse this run. A failed entry goes to
// "errores" and the loop continues.
Registro inicio{"inicio/deshacer", [](Entorno& e) -> Json {
                  Json previos = Json::array(), errores = Json::array();
                  for (const auto& c : lista(miembro(e.arg, "cambios"))) {
                    const std::string tipo = texto(miembro(c, "tipo")), ambito = texto(miembro(c, "ambito")),
                                      clave = texto(miembro(c, "clave"));
                    const bool activar = verdadero(miembro(c, "activar"));
                    try {
                      // An entry without a mark in the registry is enabled, so that is the
                      // starting assumption.
                      bool antes = true;
                      if (tipo == "reg" || tipo == "carpeta") {
                        const auto lugar = lugar_de_marca(tipo, ambito);
                        if (!lugar) throw Error("Lugar desconocido.");
                        if (const Json* marca = simulado::reg_valor(e.estado, *lugar, clave)) {
                          const Json bytes = lista(miembro(*marca, "valor"));
                          // The first byte decides: even is on, odd is off. 2 reads as enabled and
                          // 3 as disabled; an empty mark counts as enabled.
                          antes = bytes.empty() || entero(bytes[0]) % 2 == 0;
                        }
                        Json nueva = Json::array();
                        // The mark has 12 bytes: the state in the first, and in bytes 4 to 11 the
                        // time it was switched off, which stays zero when switching on.
                        for (int i = 0; i < 12; ++i) nueva.push_back(0);
                        nueva[0] = activar ? 2 : 3;
                        if (!activar) {
                          // The switching time as a Windows file time, little-endian.
                          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch()).count();
                          // File times count 100 ns steps from 1601, so each millisecond is 10000
                          // steps and the constant shifts the start from 1970. One second after
                          // the 1970 epoch is 1000 * 10000 = 10000000 steps plus the constant.
                          std::uint64_t ft = static_cast<std::uint64_t>(ms) * 10000ULL + 116444736000000000ULL;
                          // Writes the lowest byte first, shifting eight bits each turn, so the
                          // eight bytes fill positions 4 to 11.
                          for (int i = 4; i < 12; ++i, ft >>= 8) nueva[i] = static_cast<int>(ft & 0xFF);
                        }
                        simulado::reg_poner(e.estado, *lugar, clave, "Binary", nueva);
                      } else if (tipo == "appx") {
                        // Requires exactly two non-empty parts around one backslash, so the name
                        // always points to a task directly below a package and not to a shallower
                        // or deeper key.
                        static const std::regex forma("^[^\\\\/:*?\"<>|]+\\\\[^\\\\/:*?\"<>|]+$");
                        if (!std::regex_match(clave, forma)) throw Error("Tarea de la Store inválida.");
                        const Json* st = simulado::reg_valor(e.estado, APPX + "\\" + clave, "State");
                        if (!st) throw Error("La propiedad State no existe en la ruta " + clave + ".");
                        const long long estado = entero(miembro(*st, "valor"));
                        // State 4 is refused before anything is written, so the policy's value
                        // stays in place.
                        if (estado == 4) throw Error("La apagó una directiva de la empresa o de Windows.");
                        // 2 and 5 both read as enabled, but only 2 or 1 is written. An entry found
                        // at 5 is therefore recorded as on, and reversing this run leaves it at 2.
                        antes = estado == 2 || estado == 5;
                        simulado::reg_poner(e.estado, APPX + "\\" + clave, "State", "DWord", activar ? 2 : 1);
                      } else if (tipo == "tarea") {
                        Json& tareas = objeto_area(e.estado, "tareas");
                        auto t = buscar_tarea(tareas, clave);
                        if (t == tareas.end()) throw Error("No se encontró la tarea " + clave + ".");
                        // A task with no "habilitada" field counts as enabled.
                        antes = t->value("habilitada", true);
                        (*t)["habilitada"] = activar;
                      } else {
                        throw Error("Tipo desconocido.");
                      }
                      // Reached only after the write succeeded, so "previos" never lists an entry
                      // that failed.
                      previos.push_back({{"tipo", tipo}, {"ambito", ambito}, {"clave", clave}, {"activar", antes}});
                      e.cambiado = true;
                    } catch (const Error& f) {
                      errores.push_back(clave + ": " + f.what());
                    }
                  }
                  return {{"previos", previos}, {"errores", errores}};
                }};

// ---- Services ---------------------------------------------------------------

const std::string SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services";

// Sets the start type of each service and of its per-user copies, and returns the earlier settings
// of those that fully succeeded. The entries in "previos" have the same fields as the input, so
// they can be passed back to reverse the run.
Registro servicios{"servicios/deshacer", [](Entorno& e) -> Json {
                     static const std::regex forma("^[A-Za-z0-9_]+$");
                     const auto todas = simulado::reg_subclaves(e.estado, SERVICIOS);
                     const Json& bloqueados = miembro(e.estado, "servicios_bloqueados");
                     auto bloqueado = [&](const std::string& k) {
                       for (const auto& b : lista(bloqueados))
                         if (igual_sin_mayus(texto(b), k)) return true;
                       return false;
                     };
                     Json previos = Json::array(), errores = Json::array();
                     for (const auto& c : lista(miembro(e.arg, "cambios"))) {
                       const std::string n = texto(miembro(c, "nombre"));
                       // Names with other characters, and below it services without a Start value,
                       // are skipped without an error: they appear in neither "previos" nor
                       // "errores".
                       if (!std::regex_match(n, forma)) continue;
                       const Json* start_previo = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "Start");
                       if (!start_previo) continue;
                       // Read before any write. The values come from the service's own key only,
                       // so reversing gives its per-user copies that same start type.
                       const Json previo = {{"nombre", n},
                                            {"start", entero(miembro(*start_previo, "valor"))},
                                            {"delayed", [&] {
                                               const Json* d = simulado::reg_valor(e.estado, SERVICIOS + "\\" + n, "DelayedAutostart");
                                               return d && entero(miembro(*d, "valor")) == 1;
                                             }()}};
                       std::vector<std::string> claves;
                       // Windows names per-user copies of a service as the name, an underscore and
                       // a suffix. For "Abc" this takes "Abc" and "Abc_1f2e", but not "Abcd",
                       // which lacks the underscore.
                       for (const auto& k : todas)
                         if (igual_sin_mayus(k, n) || plataforma::ascii_minusculas(k).starts_with(plataforma::ascii_minusculas(n) + "_")) claves.push_back(k);
                       const long long start = entero(miembro(c, "start"));
                       const int delayed = verdadero(miembro(c, "delayed")) ? 1 : 0;
                       try {
                         // Start 4 means disabled, and a disabled service is also stopped. Other
                         // start types don't start anything.
                         if (start == 4) {
                           Json& corriendo = objeto_area(e.estado, "servicios");
                           for (const auto& k : claves)
                             for (auto& [nombre, s] : corriendo.items())
                               if (igual_sin_mayus(nombre, k) && s.is_object()) s["corriendo"] = false;
                         }
                         for (const auto& k : claves) {
                           // The registry write and sc.exe both fail on a protected key.
                           if (bloqueado(k)) throw Error("Windows no dejó cambiarlo (código 5).");
                           simulado::reg_poner(e.estado, SERVICIOS + "\\" + k, "Start", "DWord", start);
                           // The delay only has meaning for automatic start (2). There it is
                           // written as 0 too, so a leftover 1 doesn't keep delaying the service.
                           if (start == 2)
                             simulado::reg_poner(e.estado, SERVICIOS + "\\" + k, "DelayedAutostart", "DWord", delayed);
                         }
                         previos.push_back(previo);
                       } catch (const Error& f) {
                         errores.push_back(n + ": " + f.what());
                       }
                       // Set after a failure as well, because services may already be stopped, or
                       // some keys written, before the blocked key is reached.
                       e.cambiado = true;
                     }
                     return {{"previos", previos}, {"errores", errores}};
                   }};

// ---- Game mode and page file ------------------------------------------------

Registro modo_juego{"revision/deshacer_modo_juego", [](Entorno& e) -> Json {
                      // entero accepts a number, a boolean or a numeric text, so true and "1" both
                      // store 1; a null value stores 0.
                      simulado::reg_poner(e.estado, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled",
                                          "DWord", entero(miembro(e.arg, "valor")));
                      e.cambiado = true;
                      return {{"ok", true}};
                    }};

Registro paginacion{"revision/deshacer_paginacion", [](Entorno& e) -> Json {
                      // verdadero follows PowerShell's rules, so the value should arrive as a
                      // boolean or a number: the text "0" would switch automatic management on.
                      objeto_area(e.estado, "equipo")["AutomaticManagedPagefile"] = verdadero(miembro(e.arg, "valor"));
                      e.cambiado = true;
                      return {{"ok", true}};
                    }};

// ---- Power plans ------------------------------------------------------------

Json::iterator buscar_plan(Json& planes, const std::string& guid) {
  // Entries that aren't objects are passed over, so callers can use the result as an object
  // without checking again.
  for (auto it = planes.begin(); it != planes.end(); ++it)
    if (it->is_object() && igual_sin_mayus(texto(miembro(*it, "guid")), guid)) return it;
  return planes.end();
}

// powercfg /setactive: false when no plan has that GUID.
bool activar_plan(Json& estado, const std::string& guid) {
  Json& planes = lista_area(estado, "planes");
  // The plan is looked up before any flag changes, so an unknown GUID leaves the current plan
  // active.
  if (buscar_plan(planes, guid) == planes.end()) return false;
  // Rewrites the flag on each plan, turning the previous one off in the same pass that turns the
  // new one on.
  for (auto& p : planes)
    if (p.is_object()) p["activo"] = igual_sin_mayus(texto(miembro(p, "guid")), guid);
  return true;
}

constexpr const char* SIN_ESE_PLAN =
    "No existe ningún plan de energía con ese GUID en el sistema. Escriba \"powercfg /?\" para obtener ayuda.";

// Deletes a plan. Windows won't delete the active one, so that case first moves to the balanced
// plan and then deletes.
Registro plan_borrar{"energia/deshacer_plan_borrar", [](Entorno& e) -> Json {
                       const std::string guid = texto(miembro(e.arg, "guid"));
                       if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
                       Json& planes = lista_area(e.estado, "planes");
                       auto it = buscar_plan(planes, guid);
                       // The result is not checked here; the lookup below shows whether the switch
                       // worked.
                       if (it != planes.end() && it->value("activo", false)) activar_plan(e.estado, BALANCEADO);
                       it = buscar_plan(planes, guid);
                       // Covers three cases with one error: the plan doesn't exist, the balanced
                       // plan wasn't there to switch to, or the plan to delete is the balanced one
                       // and was active, in which case switching to it leaves it active.
                       if (it == planes.end() || it->value("activo", false))
                         throw Error(std::string("Windows no permitió borrar el plan. ") + SIN_ESE_PLAN);
                       planes.erase(it);
                       e.cambiado = true;
                       return {{"ok", true}};
                     }};

// Activates a plan and returns the one that was active, so the caller can go back to it.
Registro plan_energia{"energia/deshacer_plan_energia", [](Entorno& e) -> Json {
                        const std::string guid = texto(miembro(e.arg, "guid"));
                        if (!guid_valido(guid)) throw Error("Plan de energía inválido.");
                        // Must be read before activar_plan, which clears the old flag. Both stay
                        // null when no plan was active.
                        Json anterior = nullptr, nombre = nullptr;
                        for (const auto& p : planes_energia(e.estado))
                          if (p["activo"] == true) {
                            anterior = p["guid"];
                            nombre = p["nombre"];
                            break;
                          }
                        if (!activar_plan(e.estado, guid))
                          throw Error(std::string("Windows no permitió activar el plan. ") + SIN_ESE_PLAN);
                        e.cambiado = true;
                        return {{"anterior", anterior}, {"anteriorNombre", nombre}};
                      }};

// Adds a plan from an exported file inside the backup folder. It comes in inactive and under a new
// GUID, which is returned because the caller needs it to activate the plan through plan_energia.
Registro plan_importar{"energia/deshacer_plan_importar", [](Entorno& e) -> Json {
                         const fs::path ruta = archivo_de_respaldo(e.arg, texto(miembro(e.arg, "ruta")));
                         std::error_code ec;
                         // archivo_de_respaldo lets through paths that don't exist, and folders
                         // too, so the file itself is checked here. The extension is compared in
                         // lower case, so ".POW" is accepted.
                         if (!plataforma::ascii_minusculas(ruta.extension().string()).ends_with(".pow") || !fs::is_regular_file(ruta, ec))
                           throw Error("Elegí un archivo de plan de energía (.pow).");
                         const auto t = leer_archivo(ruta);
                         const Json pow = t ? Json::parse(*t, nullptr, false) : Json();
                         // A file that can't be read, isn't JSON or has no text under "nombre"
                         // gets the same error, before the list of plans is touched.
                         if (!t || pow.is_discarded() || !miembro(pow, "nombre").is_string())
                           throw Error("Windows no pudo importar el plan. El archivo no es un plan de energía válido.");
                         const std::string guid = guid_nuevo();
                         lista_area(e.estado, "planes").push_back({{"guid", guid}, {"nombre", pow["nombre"]}, {"activo", false}});
                         e.cambiado = true;
                         return {{"guid", guid}, {"nombre", pow["nombre"]}};
                       }};

// ---- winget -----------------------------------------------------------------

// winget's APPINSTALLER_CLI_ERROR_NO_APPLICATIONS_FOUND as $LASTEXITCODE shows it.
constexpr long long WINGET_NO_ENCONTRADO = -1978335212;

Registro winget{"apps/deshacer_winget", [](Entorno& e) -> Json {
                  // The first character must be a letter or digit, so an id can't begin with "-"
                  // and be taken for an option on a command line.
                  static const std::regex forma("^[A-Za-z0-9][A-Za-z0-9.+_-]*$");
                  const std::string id = texto(miembro(e.arg, "id"));
                  if (!std::regex_match(id, forma)) throw Error("Programa inválido.");
                  Json& w = objeto_area(e.estado, "winget");
                  // Creates the list if it is missing; the check below also replaces a value of
                  // another type, so the loop always runs over a list.
                  Json& instalados = w["instalados"];
                  if (!instalados.is_array()) instalados = Json::array();
                  for (auto it = instalados.begin(); it != instalados.end(); ++it)
                    if (igual_sin_mayus(texto(*it), id)) {
                      // Erasing invalidates the iterator, so the function returns at once. Only
                      // the first matching id is removed.
                      instalados.erase(it);
                      e.cambiado = true;
                      return {{"ok", true}};
                    }
                  // Reached when no installed id matches, including when the list is empty.
                  // Uninstalling the same program twice therefore fails the second time.
                  throw Error("No se pudo desinstalar (código " + std::to_string(WINGET_NO_ENCONTRADO) + ").");
                }};

}  // namespace
}  // namespace lumo::sim

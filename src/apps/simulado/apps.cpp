// Simulated Windows for the uninstaller's scripts and the undo of winget
// installs. Areas besides the registry's Uninstall keys:
//   "winget":                  {"instalados": ["<id>"]}
//   "paquetes_appx":           [{"Name", "PackageFamilyName", "PackageFullName",
//                              "Publisher", "Version", "InstallLocation",
//                              "IsFramework", "IsResourcePackage",
//                              "NonRemovable", "SignatureKind"}]
//   "paquetes_aprovisionados": [{"DisplayName", "PackageName"}]
//   "menu_inicio":             [{"Name", "AppID"}] (Get-StartApps)
//   "archivos", "tamanos" {"<file>": bytes}, "fechas" {"<folder>":
//                              "yyyy-MM-dd"}, "iconos" {"<file or Store
//                              folder>": data URL}
//   "desinstalar_cancela":     ["<Uninstall key name>"], uninstallers the
//                              user cancels (the key stays)
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "apps/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

// ---- winget -----------------------------------------------------------------

// winget's APPINSTALLER_CLI_ERROR_NO_APPLICATIONS_FOUND as $LASTEXITCODE shows it.
constexpr long long WINGET_NO_ENCONTRADO = -1978335212;

// Takes the id out of `instalados`, the list that the simulated install fills, and marks the state
// as changed. The id has to pass the same pattern as in the installer: "-x" fails because its
// first character is no letter or digit.
Json deshacer(Entorno& e) {
  static const std::regex forma("^[A-Za-z0-9][A-Za-z0-9.+_-]*$");
  const std::string id = ps_texto(miembro(e.arg, "id"));
  if (!std::regex_match(id, forma)) throw Error("Programa inválido.");
  Json& w = area_objeto(e.estado, "winget");
  Json& instalados = w["instalados"];
  // Indexing creates the member as null when it is missing, so it is turned into a list before the
  // loop walks it.
  if (!instalados.is_array()) instalados = Json::array();
  for (auto it = instalados.begin(); it != instalados.end(); ++it)
    if (igual_sin_mayus(ps_texto(*it), id)) {
      // Erasing invalidates the iterator, so the function returns at once and only the first match
      // goes.
      instalados.erase(it);
      e.cambiado = true;
      return {{"ok", true}};
    }
  throw Error("No se pudo desinstalar (código " + std::to_string(WINGET_NO_ENCONTRADO) + ").");
}

// ---- Installed apps ---------------------------------------------------------

const char* const UNINSTALL[] = {
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};
// Package names that listar flags with `sugerida`. The flag changes nothing about whether a
// package is listed.
const std::vector<std::string> SUGERIDAS = {
    "Clipchamp.Clipchamp", "Microsoft.BingNews", "Microsoft.BingWeather", "Microsoft.BingSearch", "Microsoft.GetHelp",
    "Microsoft.Getstarted", "Microsoft.MicrosoftSolitaireCollection", "Microsoft.People",
    "Microsoft.PowerAutomateDesktop", "Microsoft.Todos", "Microsoft.WindowsFeedbackHub", "Microsoft.MicrosoftOfficeHub",
    "Microsoft.549981C3F5F10", "Microsoft.WindowsMaps", "Microsoft.ZuneVideo", "Microsoft.MicrosoftStickyNotes",
    "Microsoft.OutlookForWindows", "MicrosoftCorporationII.MicrosoftFamily", "MicrosoftCorporationII.QuickAssist",
    "Microsoft.Copilot", "MSTeams", "Microsoft.WindowsSoundRecorder", "Microsoft.WindowsAlarms",
    "Microsoft.Windows.DevHome", "Microsoft.YourPhone"};
// Package names that listar leaves out of its answer.
const std::vector<std::string> PROTEGIDAS = {"Microsoft.WindowsStore", "Microsoft.DesktopAppInstaller",
                                             "Microsoft.SecHealthUI", "Microsoft.StorePurchaseApp",
                                             "Microsoft.Winget.Source"};

bool en(const std::vector<std::string>& lista, const std::string& n) {
  return std::any_of(lista.begin(), lista.end(), [&](const std::string& x) { return igual_sin_mayus(x, n); });
}

// Cuts the characters of `quitar` from both ends and leaves inner ones alone. A text made only of
// them gives "", checked first because substr would throw on a start of npos.
std::string recortar(std::string t, std::string_view quitar) {
  const auto a = t.find_first_not_of(quitar);
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(quitar) - a + 1);
}

// The registry provider's PSPath of a key in the simulated form.
std::string pspath(const std::string& clave) {
  // "HKLM" and "HKCU" both have four characters, so substr(4) keeps everything from the first
  // backslash. Any prefix other than HKLM counts as the current user, which holds for the bases in
  // UNINSTALL.
  std::string hive = clave.starts_with("HKLM") ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  return "Microsoft.PowerShell.Core\\Registry::" + hive + clave.substr(4);
}
// Undoes only the provider part of pspath: "Registry::HKEY_..." remains, and desinstalar hands
// that to reg_normalizar for the short form.
std::string desde_pspath(const std::string& p) {
  constexpr std::string_view PROVEEDOR = "Microsoft.PowerShell.Core\\";
  return p.starts_with(PROVEEDOR) ? p.substr(PROVEEDOR.size()) : p;
}

// A value that is not there answers JSON null, so callers can chain the conversions without
// checking first.
Json propiedad(const Json& estado, const std::string& clave, const char* nombre) {
  const Json* v = simulado::reg_valor(estado, clave, nombre);
  return v ? miembro(*v, "valor") : Json();
}

// Gathers Store packages first and registry programs second, then sorts both together by name. The
// id prefixes "appx:" and "win32:" tell desinstalar which kind it gets back.
Json listar(Entorno& e) {
  const Json& est = e.estado;
  std::map<std::string, std::string> menu;
  static const std::regex appid("^(.+)!");
  for (const auto& s : ps_lista(miembro(est, "menu_inicio"))) {
    std::smatch m;
    const std::string id = ps_texto(miembro(s, "AppID"));
    // The part of the AppID before its last "!" is the package family: "Fam_abc!App" is stored
    // under "Fam_abc". When a package has several entries, the last one gives the name.
    if (std::regex_search(id, m, appid)) menu[m[1]] = ps_texto(miembro(s, "Name"));
  }
  Json lista = Json::array();
  std::vector<std::string> vistos;
  static const std::regex junto("([a-z])([A-Z])"), hex36("^[0-9A-Fa-f-]{36}$");
  for (const auto& p : ps_lista(miembro(est, "paquetes_appx"))) {
    const std::string n = ps_texto(miembro(p, "Name"));
    // Besides system parts and protected packages, this drops a second package with a name already
    // listed, since the id holds only the name and two rows would share it.
    if (ps_verdadero(miembro(p, "IsFramework")) || ps_verdadero(miembro(p, "IsResourcePackage")) ||
        ps_verdadero(miembro(p, "NonRemovable")) || igual_sin_mayus(ps_texto(miembro(p, "SignatureKind")), "System") ||
        en(PROTEGIDAS, n) || en(vistos, n))
      continue;
    // Noted only after the filters, so a skipped framework or resource package does not hide a
    // later one of the same name.
    vistos.push_back(n);
    // For an unknown family operator[] inserts an empty text, which leads to the fallback below.
    std::string nombre = menu[ps_texto(miembro(p, "PackageFamilyName"))];
    if (nombre.empty()) {
      // The prefix has 10 characters. "Microsoft.ZuneVideo" becomes "ZuneVideo", and `junto` then
      // puts a space between a small and a capital letter: "Zune Video".
      std::string sin = plataforma::ascii_minusculas(n).starts_with("microsoft.") ? n.substr(10) : n;
      nombre = std::regex_replace(sin, junto, "$1 $2");
    }
    std::string editor = ps_texto(miembro(p, "Publisher"));
    // Keeps only the common name: in "CN=Ejemplo, O=Otro" the comma is at 10, so 7 characters from
    // position 3 give "Ejemplo". Without a comma the rest of the text is taken.
    if (editor.starts_with("CN=")) editor = editor.substr(3, editor.find(',') == std::string::npos ? std::string::npos : editor.find(',') - 3);
    if (std::regex_match(editor, hex36)) editor = "Microsoft Store";
    lista.push_back({{"id", "appx:" + n}, {"nombre", nombre}, {"editor", editor}, {"tipo", "store"},
                     {"sugerida", en(SUGERIDAS, n)}, {"version", ps_texto(miembro(p, "Version"))},
                     {"ruta", ps_texto(miembro(p, "InstallLocation"))}, {"icono", ""}, {"tamano", nullptr},
                     {"fecha", nullptr}});
  }
  std::vector<std::string> nombres;
  static const std::regex fecha8("^(\\d{4})(\\d{2})(\\d{2})$"), indice(",\\s*-?\\d+$"),
      excluidos("WebView2|Ombrevale Lumo", std::regex::icase);
  // The order of the bases matters: when two keys share a DisplayName, the first one read is kept,
  // so the machine's keys win over the user's.
  for (const char* base : UNINSTALL)
    for (const auto& sub : simulado::reg_subclaves(est, base)) {
      const std::string k = std::string(base) + "\\" + sub;
      const std::string dn = ps_texto(propiedad(est, k, "DisplayName"));
      if (dn.empty() || ps_texto(propiedad(est, k, "UninstallString")).empty()) continue;
      // Leaves out entries marked as system components and those that belong to another entry
      // through ParentKeyName.
      if (ps_entero(propiedad(est, k, "SystemComponent")) == 1 || !ps_texto(propiedad(est, k, "ParentKeyName")).empty())
        continue;
      if (std::regex_search(dn, excluidos) || en(nombres, dn)) continue;
      nombres.push_back(dn);
      Json fecha = nullptr;
      std::smatch m;
      // Kept in a variable because the match `m` points into this text. "20240315" gives
      // "2024-03-15", while "20241315" fails the month check and leaves the date null.
      const std::string d = ps_texto(propiedad(est, k, "InstallDate"));
      if (std::regex_match(d, m, fecha8)) {
        const int mes = std::stoi(m[2]), dia = std::stoi(m[3]);
        if (mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31) fecha = m[1].str() + "-" + m[2].str() + "-" + m[3].str();
      }
      // EstimatedSize is in KiB and the answer in bytes: 2048 becomes 2097152. Zero is answered as
      // null, an unknown size.
      const long long kb = ps_entero(propiedad(est, k, "EstimatedSize"));
      // Quotes go first, so that a backslash before the closing quote is then at the end and can
      // be removed. debajo adds its own backslash and would find nothing with two.
      std::string ruta = recortar(ps_texto(propiedad(est, k, "InstallLocation")), " \"");
      while (!ruta.empty() && ruta.back() == '\\') ruta.pop_back();
      const Json editor = propiedad(est, k, "Publisher");
      // The icon loses its index before its quotes: "C:\App\a.exe",0 with a quoted path ends as
      // C:\App\a.exe. Trimming first would leave the closing quote in the middle, out of reach.
      lista.push_back({{"id", "win32:" + pspath(k)}, {"nombre", dn}, {"editor", editor}, {"tipo", "programa"},
                       {"sugerida", false}, {"version", ps_texto(propiedad(est, k, "DisplayVersion"))}, {"ruta", ruta},
                       {"icono", recortar(std::regex_replace(ps_texto(propiedad(est, k, "DisplayIcon")), indice, ""), " \"")},
                       {"tamano", kb ? Json(kb * 1024) : Json()}, {"fecha", fecha}});
    }
  // The sort is stable, so a Store app stays ahead of a program of the same name. Only ASCII
  // letters are folded, so accented initials sort after "z".
  std::stable_sort(lista.begin(), lista.end(), [](const Json& a, const Json& b) {
    return plataforma::ascii_minusculas(a["nombre"].get<std::string>()) <
           plataforma::ascii_minusculas(b["nombre"].get<std::string>());
  });
  return lista;
}

// ---- Details ----------------------------------------------------------------

const Json& mapa(const Json& estado, const char* area) { return miembro(estado, area); }
// Looks a path up without regard to case, as Windows paths are compared, which is why it walks the
// keys instead of using find. No match, or an area that is no object, gives null.
Json en_mapa(const Json& estado, const char* area, const std::string& clave) {
  const Json& m = mapa(estado, area);
  if (m.is_object())
    for (const auto& [k, v] : m.items())
      if (igual_sin_mayus(k, clave)) return v;
  return nullptr;
}
bool existe(const Json& estado, const std::string& ruta) {
  if (ruta.empty()) return false;
  for (const auto& a : ps_lista(miembro(estado, "archivos")))
    if (igual_sin_mayus(ps_texto(a), ruta)) return true;
  return false;
}
// The files below a folder (the folder exists when it is listed itself or
// holds one); `directos` only those right inside it.
std::vector<std::string> debajo(const Json& estado, const std::string& carpeta, bool directos) {
  std::vector<std::string> r;
  // The closing backslash keeps "C:\App" from also taking the files of "C:\App2".
  const std::string prefijo = plataforma::ascii_minusculas(carpeta) + "\\";
  for (const auto& a : ps_lista(miembro(estado, "archivos"))) {
    const std::string t = ps_texto(a);
    if (!plataforma::ascii_minusculas(t).starts_with(prefijo)) continue;
    // Lowercasing ASCII keeps the length, so the prefix size also fits the original text. Another
    // backslash after it means the file is in a subfolder.
    if (directos && t.find('\\', prefijo.size()) != std::string::npos) continue;
    r.push_back(t);
  }
  return r;
}
bool carpeta_existe(const Json& estado, const std::string& ruta) {
  return !ruta.empty() && (existe(estado, ruta) || !debajo(estado, ruta, false).empty());
}

Json icono_de_archivo(const Json& estado, const std::string& icono, const std::string& ruta) {
  std::string archivo;
  if (existe(estado, icono)) {
    archivo = icono;
  } else if (carpeta_existe(estado, ruta)) {
    // Searched anywhere in the file name, so "MiUpdater.exe" is passed over because of "update".
    static const std::regex evitar("unins|setup|update|crash|helper|install", std::regex::icase);
    // Starts below zero so that an .exe of size 0 can still be chosen. On equal sizes the first
    // one stays.
    long long mayor = -1;
    for (const auto& f : debajo(estado, ruta, true)) {
      const std::string nombre = f.substr(f.rfind('\\') + 1);
      if (!plataforma::ascii_minusculas(nombre).ends_with(".exe") || std::regex_search(nombre, evitar)) continue;
      const long long t = ps_entero(en_mapa(estado, "tamanos", f));
      if (t > mayor) {
        mayor = t;
        archivo = f;
      }
    }
  }
  if (archivo.empty()) return nullptr;
  return en_mapa(estado, "iconos", archivo);
}

// Answers an object keyed by item id, in one of two modes: icons when `que` is "iconos", otherwise
// sizes and dates. An item whose folder does not exist still gets an entry, an empty one.
Json detalles(Entorno& e) {
  const Json& est = e.estado;
  Json r = Json::object();
  const bool iconos = igual_sin_mayus(ps_texto(miembro(e.arg, "que")), "iconos");
  for (const auto& a : ps_lista(miembro(e.arg, "items"))) {
    Json d = Json::object();
    const std::string ruta = ps_texto(miembro(a, "ruta"));
    if (iconos) {
      // A Store app's icon is looked up by its install folder, a program's by the file
      // icono_de_archivo picks.
      d["icono"] = ps_texto(miembro(a, "tipo")) == "store" ? en_mapa(est, "iconos", ruta)
                                                           : icono_de_archivo(est, ps_texto(miembro(a, "icono")), ruta);
    } else if (carpeta_existe(est, ruta)) {
      // Only what the caller lacks is worked out, and the flag must be the JSON boolean true: a 1
      // does not count.
      if (miembro(a, "sinTamano") == true) {
        long long suma = 0;
        for (const auto& f : debajo(est, ruta, false)) suma += ps_entero(en_mapa(est, "tamanos", f));
        d["tamano"] = suma;
      }
      if (miembro(a, "sinFecha") == true) d["fecha"] = en_mapa(est, "fechas", ruta);
    }
    r[ps_texto(miembro(a, "id"))] = d;
  }
  return r;
}

// ---- Uninstall ----------------------------------------------------------------

// What the leftover head's ValidarClave and PistaPrograma do, reduced to the
// install folder as the program's one folder.
Json pista_de(const Json& estado, const std::string& ruta, const std::string& clave) {
  // Cleaned the same way as in listar, so both give the same folder for a key.
  std::string carpeta = recortar(ps_texto(propiedad(estado, clave, "InstallLocation")), " \"");
  while (!carpeta.empty() && carpeta.back() == '\\') carpeta.pop_back();
  std::string nombre_clave = clave.substr(clave.rfind('\\') + 1);
  // Removes the suffix Inno Setup adds to its keys: "MiApp_is1" gives "MiApp". A key that is only
  // a GUID, with or without the suffix, ends up empty.
  if (plataforma::ascii_minusculas(nombre_clave).ends_with("_is1")) nombre_clave.resize(nombre_clave.size() - 4);
  static const std::regex guid("\\{[0-9A-Fa-f-]{36}\\}");
  nombre_clave = std::regex_replace(nombre_clave, guid, "");
  return {{"nombre", ps_texto(propiedad(estado, clave, "DisplayName"))},
          {"editor", ps_texto(propiedad(estado, clave, "Publisher"))},
          {"carpetas", carpeta.empty() ? Json::array() : Json::array({carpeta})},
          {"claveDesinstalar", ruta},
          {"nombreClave", nombre_clave}};
}

// Chooses by id prefix between removing a Store package and running a program's uninstaller.
// `sigue` tells whether the program is still there, and `pista` carries what is known of it for
// the search of leftovers.
Json desinstalar(Entorno& e) {
  const std::string id = ps_texto(miembro(e.arg, "id"));
  if (id.starts_with("appx:")) {
    const std::string nombre = id.substr(5);
    static const std::regex literal("^[A-Za-z0-9._-]+$");
    if (!std::regex_match(nombre, literal)) throw Error("App inválida.");
    Json& paquetes = area_lista(e.estado, "paquetes_appx");
    const auto antes = paquetes.size();
    // Removes every package of that name, since listar shows them as one row. erase already
    // answers the next position, so the iterator advances only when nothing was erased.
    for (auto it = paquetes.begin(); it != paquetes.end();)
      it = igual_sin_mayus(ps_texto(miembro(*it, "Name")), nombre) ? paquetes.erase(it) : it + 1;
    if (paquetes.size() == antes) throw Error("La app ya no está instalada.");
    // The provisioned copy goes too, as Windows would install it again for new users. Finding none
    // is no error.
    Json& aprovisionados = area_lista(e.estado, "paquetes_aprovisionados");
    for (auto it = aprovisionados.begin(); it != aprovisionados.end();)
      it = igual_sin_mayus(ps_texto(miembro(*it, "DisplayName")), nombre) ? aprovisionados.erase(it) : it + 1;
    e.cambiado = true;
    return {{"ok", true}, {"sigue", false}, {"pista", nullptr}};
  }
  if (id.starts_with("win32:")) {
    const std::string ruta = id.substr(6);
    static const std::regex valida(
        "^Microsoft\\.PowerShell\\.Core\\\\Registry::HKEY_(LOCAL_MACHINE|CURRENT_USER)\\\\SOFTWARE\\\\(WOW6432Node\\\\)?"
        "Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\[^\\\\]+$",
        std::regex::icase);
    // The last part allows no backslash, so the path must name a key directly under Uninstall, not
    // Uninstall itself or something deeper.
    if (!std::regex_match(ruta, valida)) throw Error("Programa inválido.");
    const auto clave = simulado::reg_normalizar(desde_pspath(ruta));
    if (!clave || !simulado::reg_existe(e.estado, *clave))
      throw Error("No se encuentra la ruta de acceso '" + ruta + "' porque no existe.");
    // Read before the key is deleted below, as its values are the source of the hint.
    const Json pista = pista_de(e.estado, ruta, *clave);
    std::string cadena = ps_texto(propiedad(e.estado, *clave, "UninstallString"));
    // The quiet command wins whenever it is not empty.
    if (const std::string q = ps_texto(propiedad(e.estado, *clave, "QuietUninstallString")); !q.empty()) cadena = q;
    std::string programa = cadena, argumentos;
    static const std::regex msi("msiexec", std::regex::icase), guid("\\{[0-9A-Fa-f-]{36}\\}"),
        comillas("^\\s*\"([^\"]*)\"\\s*(.*)$"), exe("^(.+?\\.exe)\\s*(.*)$", std::regex::icase);
    std::smatch m;
    // An MSI command is rebuilt from its GUID alone, so "MsiExec.exe /I{GUID}" runs as "/x {GUID}
    // /qb /norestart" and uninstalls whatever its own option was.
    if (std::regex_search(cadena, msi) && std::regex_search(cadena, m, guid)) {
      programa = "msiexec.exe";
      argumentos = "/x " + m[0].str() + " /qb /norestart";
    } else if (std::regex_match(cadena, m, comillas) || std::regex_match(cadena, m, exe)) {
      programa = m[1];
      argumentos = m[2];
    }
    anotar_lanzado(e.estado, programa, argumentos.empty() ? Json() : Json(argumentos));
    bool cancela = false;
    // Compared with the key's own name, the part after the last backslash, and not with
    // DisplayName.
    for (const auto& c : ps_lista(miembro(e.estado, "desinstalar_cancela")))
      if (igual_sin_mayus(ps_texto(c), clave->substr(clave->rfind('\\') + 1))) cancela = true;
    if (!cancela) simulado::reg_borrar_clave(e.estado, *clave);
    // Set even when the user cancels, because the launch was noted in the state.
    e.cambiado = true;
    return {{"ok", true}, {"sigue", cancela}, {"pista", pista}};
  }
  throw Error("App inválida.");
}

}  // namespace

void registrar_apps_instalar(Tabla& t);  // simulado/instalar.cpp

// Each function is registered under the name of the script it stands in for, so the simulated
// machine answers the same scripts.
void registrar_apps(Tabla& t) {
  registrar_apps_instalar(t);
  t.agregar(scripts::apps::deshacer_winget.nombre, deshacer);
  t.agregar(scripts::apps::listar.nombre, listar);
  t.agregar(scripts::apps::detalles.nombre, detalles);
  t.agregar(scripts::apps::desinstalar.nombre, desinstalar);
}

}  // namespace lumo::sim

// Simulated Windows for the leftover scripts: the hint, the search and the
// removal, over the machine's shared areas and these of their own:
//
//   "carpetasWindows": {"ProgramFiles", "ProgramFiles(x86)", "ProgramData",
//                       "APPDATA", "LOCALAPPDATA", "Desktop",
//                       "CommonDesktopDirectory"}  Windows paths of the
//                       environment folders (missing: the usual ones)
//   "archivos":        ["C:\\...\\file"]; a folder exists when it is listed
//                       or something lies inside it; an entry ending in "\"
//                       is an empty folder
//   "tamanos":         {"C:\\...\\file": bytes}
//   "registroNoExportable": ["HKEY_..."]  keys `reg export` fails on
//   "serviciosNoBorrables": ["name"]      services `sc.exe delete` refuses
// Services are the keys of Services\<name> with an ImagePath (Win32_Service's
// PathName) and a DisplayName; their running state is in "servicios".
// The removal's backups are real files in the backup folder: a registry
// export in the JSON form the undo imports, a task's XML in UTF-16.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "restos/scripts.hpp"

namespace lumo::sim {
namespace {

using plataforma::ascii_minusculas;

// ---- The leftover head ------------------------------------------------------

const char* const INTOCABLES[] = {"Microsoft",    "Windows",     "Windows NT",   "Windows Defender",
                                  "Common Files", "WindowsApps", "Packages",     "Temp",
                                  "Microsoft.NET", "dotnet",     "Package Cache", "Installer",
                                  "Programs",     "Start Menu",  "Classes",      "Policies",
                                  "Clients",      "RegisteredApplications",      "WOW6432Node",
                                  "Ombrevale Lumo", "com.ombrevale.lumo"};

// Compares whole names, ignoring case: "windows nt" is protected, while "Windows Tools" is not.
bool intocable(const std::string& n) {
  for (const char* i : INTOCABLES)
    if (igual_sin_mayus(n, i)) return true;
  return false;
}

// Reduces a name to its ASCII letters and digits in lower case, so "Foo-Bar 2" and "foobar2"
// compare equal. A name with none of these becomes empty, and the length checks of the search then
// ignore it.
std::string normal(const std::string& t) {
  std::string r;
  for (char c : ascii_minusculas(t))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) r += c;
  return r;
}

// Callers that test for containment pass a prefix ending in a backslash, so that C:\Foo does not
// claim C:\Foobar.
bool empieza(const std::string& t, const std::string& p) {
  return t.size() >= p.size() && igual_sin_mayus(std::string_view(t).substr(0, p.size()), p);
}

std::string sin_barra(std::string t) {
  while (!t.empty() && t.back() == '\\') t.pop_back();
  return t;
}

// Empty parts are kept: an empty text gives one empty part, and a trailing separator adds one at
// the end.
std::vector<std::string> partir(const std::string& t, char sep) {
  std::vector<std::string> r;
  std::string parte;
  for (char c : t) {
    if (c == sep) {
      r.push_back(parte);
      parte.clear();
    } else {
      parte += c;
    }
  }
  r.push_back(parte);
  return r;
}

// [IO.Path]::GetFullPath of "X:\..." ("." and ".." resolved, "/" read as
// "\"), without trailing backslashes; nothing for any other form.
std::optional<std::string> completa(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '/', '\\');
  static const std::regex unidad("^[A-Za-z]:\\\\.*");
  if (!std::regex_match(ruta, unidad)) return std::nullopt;
  std::vector<std::string> partes;
  for (const auto& s : partir(ruta.substr(3), '\\')) {
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      // A ".." at the drive root is ignored, so "C:\A\..\..\B" becomes "C:\B".
      if (!partes.empty()) partes.pop_back();
      continue;
    }
    // A segment with a character that Windows forbids in names makes the whole path invalid.
    if (s.find_first_of(":*?\"<>|") != std::string::npos) return std::nullopt;
    partes.push_back(s);
  }
  // Rebuilding from the kept segments drops repeated and trailing backslashes: "C:/Data/./Foo/"
  // becomes "C:\Data\Foo", and a bare drive root becomes "C:".
  std::string r = ruta.substr(0, 2);
  for (const auto& p : partes) r += "\\" + p;
  return r;
}

std::string carpeta_windows(Json& estado, const char* nombre) {
  static const std::pair<const char*, const char*> defecto[] = {
      {"ProgramFiles", "C:\\Program Files"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"ProgramData", "C:\\ProgramData"},
      {"APPDATA", "C:\\Users\\Usuario\\AppData\\Roaming"},
      {"LOCALAPPDATA", "C:\\Users\\Usuario\\AppData\\Local"},
      {"Desktop", "C:\\Users\\Usuario\\Desktop"},
      {"CommonDesktopDirectory", "C:\\Users\\Public\\Desktop"},
  };
  Json& c = area_objeto(estado, "carpetasWindows");
  // A folder set in the state wins over the default, even when its text is empty. `Cabeza` and the
  // search skip empty folders, so this is how a machine without one is described.
  if (auto it = buscar_sin_mayus(c, nombre); it != c.end()) return ps_texto(*it);
  for (const auto& [n, v] : defecto)
    if (std::string_view(n) == nombre) return v;
  return "";
}

// ---- Files ------------------------------------------------------------------

struct Archivos {
  // Answers file questions from the flat path list. Folders have no records of their own: they are
  // inferred from the paths that start with them.
  Json& estado;

  std::vector<std::string> todos() {
    std::vector<std::string> r;
    for (const auto& a : archivos(estado)) r.push_back(ps_texto(a));
    return r;
  }
  bool existe(const std::string& p) {
    const std::string q = sin_barra(p);
    for (const auto& a : todos())
      if (igual_sin_mayus(sin_barra(a), q) || empieza(a, q + "\\")) return true;
    return false;
  }
  bool es_carpeta(const std::string& p) {
    const std::string q = sin_barra(p);
    // An empty folder is listed with its trailing backslash, so it passes this test, while a file
    // listed under its plain path does not.
    for (const auto& a : todos())
      if (empieza(a, q + "\\")) return true;
    return false;
  }
  // The direct items of a folder: (full path, is a folder).
  std::vector<std::pair<std::string, bool>> hijos(const std::string& carpeta) {
    const std::string base = sin_barra(carpeta) + "\\";
    std::vector<std::pair<std::string, bool>> r;
    for (const auto& a : todos()) {
      // An entry equal to the base is the listed folder itself, not a child.
      if (!empieza(a, base) || a.size() == base.size()) continue;
      const std::string resto = a.substr(base.size());
      // A backslash in the remainder means that the child is a folder. Under C:\A\, the entry
      // C:\A\B\x.txt gives the folder C:\A\B, and C:\A\y.txt gives a file.
      const auto corte = resto.find('\\');
      const std::string hoja = resto.substr(0, corte);
      const std::string ruta = base + hoja;
      const bool carpeta_hija = corte != std::string::npos;
      // Several entries can share one child, so it is reported once, in its first spelling, and
      // counts as a folder if at least one entry goes deeper.
      auto it = std::find_if(r.begin(), r.end(), [&](const auto& x) { return igual_sin_mayus(x.first, ruta); });
      if (it == r.end())
        r.emplace_back(ruta, carpeta_hija);
      else
        it->second = it->second || carpeta_hija;
    }
    return r;
  }
  long long tamano(const std::string& carpeta) {
    const std::string base = sin_barra(carpeta) + "\\";
    long long suma = 0;
    // Sizes come from "tamanos" and not from the file list, so a file without a recorded size adds
    // nothing.
    Json& t = area_objeto(estado, "tamanos");
    for (const auto& [k, v] : t.items())
      if (empieza(k, base) && v.is_number()) suma += v.get<long long>();
    return suma;
  }
};

// "{0:N1}" / "{0:N0}" as the es-AR culture writes them (halves away from zero).
std::string numero(double v, int decimales) {
  const double escala = decimales == 1 ? 10.0 : 1.0;
  // For the non-negative sizes used here, adding 0.5 before rounding down sends halves upward:
  // 1.25 with one decimal becomes 13 tenths, written "1,3".
  const long long n = static_cast<long long>(std::floor(v * escala + 0.5));
  std::string entero = std::to_string(n / static_cast<long long>(escala));
  // Dots go in from the right, so the positions still to be handled do not shift: 1234567 becomes
  // 1234.567 and then 1.234.567.
  for (int i = static_cast<int>(entero.size()) - 3; i > 0; i -= 3) entero.insert(static_cast<std::size_t>(i), ".");
  if (decimales == 0) return entero;
  return entero + "," + std::to_string(n % 10);
}

std::string tamano_texto(long long bytes) {
  // Exactly 1048576 bytes gives "1,0 MB". One byte less stays in kilobytes and rounds to "1.024
  // KB".
  if (bytes >= 1048576) return numero(static_cast<double>(bytes) / 1048576.0, 1) + " MB";
  return numero(static_cast<double>(bytes) / 1024.0, 0) + " KB";
}

// ---- The head's roots and DentroDeRaiz ---------------------------------------

struct Cabeza {
  // `raices` are scanned for program folders, `menus` and `escritorios` for shortcuts. `dentro`
  // accepts locations below all three.
  std::vector<std::string> raices, menus, escritorios;

  explicit Cabeza(Json& estado) {
    Archivos f{estado};
    auto poner = [&](std::vector<std::string>& v, const std::string& r, bool debe_existir) {
      // Empty folders, required roots that do not exist and exact repeats are left out.
      if (r.empty() || (debe_existir && !f.existe(r))) return;
      for (const auto& x : v)
        if (x == r) return;
      v.push_back(r);
    };
    for (const char* n : {"ProgramFiles", "ProgramFiles(x86)", "ProgramData", "APPDATA", "LOCALAPPDATA"})
      poner(raices, carpeta_windows(estado, n), true);
    // Programs is a root in its own right because its name is on the protected list. Folders
    // inside it would otherwise be refused as paths under LOCALAPPDATA.
    if (const std::string l = carpeta_windows(estado, "LOCALAPPDATA"); !l.empty())
      poner(raices, l + "\\Programs", true);
    // Menu folders are added without checking that they exist; the search skips the missing ones
    // itself.
    for (const char* n : {"APPDATA", "ProgramData"})
      if (const std::string b = carpeta_windows(estado, n); !b.empty())
        menus.push_back(b + "\\Microsoft\\Windows\\Start Menu\\Programs");
    escritorios = {carpeta_windows(estado, "Desktop"), carpeta_windows(estado, "CommonDesktopDirectory")};
  }

  // Tells whether a path lies strictly below a root with no protected name on the way. The search
  // uses it to vet hint folders, and the removal to vet what it may delete.
  bool dentro(const std::string& ruta) const {
    const auto c = completa(ruta);
    if (!c) return false;
    std::vector<std::string> todas = menus;
    todas.insert(todas.end(), escritorios.begin(), escritorios.end());
    todas.insert(todas.end(), raices.begin(), raices.end());
    for (const auto& r : todas) {
      if (r.empty()) continue;
      const std::string raiz = sin_barra(r);
      // A path that is a root or contains one, such as C:\Program Files or C:, is refused at once,
      // since removing it would take the root along.
      if (igual_sin_mayus(raiz, *c) || empieza(raiz, *c + "\\")) return false;
      if (!empieza(*c, raiz + "\\")) continue;
      // A protected segment rules out this root only. ...\Local\Programs\Foo fails under ...\Local
      // because of "Programs", but passes under ...\Local\Programs, where only "Foo" is left to
      // check.
      bool tocada = false;
      for (const auto& s : partir(c->substr(raiz.size() + 1), '\\')) tocada = tocada || intocable(s);
      if (!tocada) return true;
    }
    return false;
  }
};

// ---- Registry -----------------------------------------------------------------

const char* const DESINSTALAR[] = {
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};

// "HKEY_LOCAL_MACHINE\..." of a key in any accepted form.
std::string nombre_completo(const std::string& clave) {
  // The normalized form starts with a four-letter hive, HKCU or HKLM, which is swapped for the
  // long name. A key that cannot be normalized comes back as it was.
  const auto c = simulado::reg_normalizar(clave);
  if (!c) return clave;
  return (c->starts_with("HKCU") ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE") + c->substr(4);
}

std::string valor_texto(const Json& estado, const std::string& clave, const char* nombre) {
  const Json* v = simulado::reg_valor(estado, clave, nombre);
  return v ? ps_texto(miembro(*v, "valor")) : "";
}

// Accepts only a direct child of an Uninstall key, written in PowerShell's full provider form, and
// throws otherwise. A last segment made of dots is refused too.
void validar_clave(const std::string& ruta) {
  static const std::regex forma(
      "^Microsoft\\.PowerShell\\.Core\\\\Registry::HKEY_(LOCAL_MACHINE|CURRENT_USER)\\\\SOFTWARE\\\\(WOW6432Node\\\\)?"
      "Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\[^\\\\\\x01-\\x1f]+$",
      std::regex::icase);
  static const std::regex puntos(".*\\\\\\.+$");
  if (!std::regex_match(ruta, forma) || std::regex_match(ruta, puntos)) throw Error("Programa inválido.");
}

std::string recortar(std::string t, const std::string& que) {
  // `que` is a set of characters, not a word: with blank and quote, both are stripped from the two
  // ends in whatever mix they appear.
  const auto a = t.find_first_not_of(que);
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(que) - a + 1);
}

std::string padre(const std::string& ruta) {
  const auto corte = ruta.find_last_of('\\');
  return corte == std::string::npos ? "" : ruta.substr(0, corte);
}

// Builds the hint from the uninstall key. Candidate folders come from the install location, the
// icon and the uninstall command, in that order, and only those that pass `dentro` are kept.
Json pista_programa(Json& estado, const std::string& ruta) {
  if (!simulado::reg_existe(estado, ruta))
    throw Error("No se encuentra la ruta de acceso '" + ruta + "' porque no existe.");
  std::vector<std::string> candidatas = {recortar(valor_texto(estado, ruta, "InstallLocation"), " \"")};
  // An icon may carry an index after its path: "C:\Foo\foo.exe",0 loses the ",0", then its quotes,
  // and its parent C:\Foo becomes the candidate.
  static const std::regex indice(",\\s*-?\\d+\\s*$");
  const std::string icono = recortar(std::regex_replace(valor_texto(estado, ruta, "DisplayIcon"), indice, ""), " \"");
  if (!icono.empty()) candidatas.push_back(padre(icono));
  const std::string desinstalar = valor_texto(estado, ruta, "UninstallString");
  static const std::regex msi("msiexec|rundll32", std::regex::icase);
  static const std::regex citado("^\\s*\"([^\"]+)\".*");
  static const std::regex exe("^(.+?\\.exe).*", std::regex::icase);
  // Commands run through msiexec or rundll32 name a Windows tool, so their folder says nothing
  // about the program.
  if (!desinstalar.empty() && !std::regex_search(desinstalar, msi)) {
    std::smatch m;
    if (std::regex_match(desinstalar, m, citado) || std::regex_match(desinstalar, m, exe))
      candidatas.push_back(padre(m[1].str()));
  }
  const Cabeza cabeza(estado);
  static const std::regex excluida("(^|\\\\)(Package Cache|Installer)(\\\\|$)", std::regex::icase);
  Json carpetas = Json::array();
  for (auto c : candidatas) {
    c = sin_barra(c);
    if (c.empty() || std::regex_search(c, excluida) || !cabeza.dentro(c)) continue;
    // Duplicates are compared without case, and the spelling found first stays.
    bool repetida = false;
    for (const auto& x : carpetas) repetida = repetida || igual_sin_mayus(x.get<std::string>(), c);
    if (!repetida) carpetas.push_back(c);
  }
  std::string hoja = ruta.substr(ruta.find_last_of('\\') + 1);
  static const std::regex is1("_is1$", std::regex::icase);
  static const std::regex guid("\\{[0-9A-Fa-f-]{36}\\}");
  // What remains of the key name is a second name to search by: "Foo_is1" gives "Foo". A key named
  // only by a GUID gives an empty text, which the search discards.
  hoja = std::regex_replace(std::regex_replace(hoja, is1, ""), guid, "");
  return {{"nombre", valor_texto(estado, ruta, "DisplayName")},
          {"editor", valor_texto(estado, ruta, "Publisher")},
          {"carpetas", carpetas},
          {"claveDesinstalar", ruta},
          {"nombreClave", hoja}};
}

Json pista(Entorno& e) {
  static const std::regex prefijo("^win32:", std::regex::icase);
  const std::string ruta = std::regex_replace(ps_texto(miembro(e.arg, "id")), prefijo, "");
  // Validation comes before the registry is read, and on the id without its prefix, so that just
  // an Uninstall entry can be consulted.
  validar_clave(ruta);
  return pista_programa(e.estado, ruta);
}

// ---- The search ---------------------------------------------------------------

struct Busqueda {
  // One search. The constructor turns the hint into comparison keys, `correr` visits the places
  // where leftovers stay, and `agregar` decides whether and how a find is listed.
  Json& estado;
  Cabeza cabeza;
  Archivos f;
  // `claves` holds the normalized names and `exactas` adds those with the publisher in front.
  // `carpetas` holds the accepted program folders, and `marcas` the same in lower case with a
  // closing backslash, for finding them inside command lines.
  std::vector<std::string> claves, exactas, carpetas, marcas;
  // `editor` is the normalized publisher. `otros` is the lower-case text of the paths that other
  // installed programs register.
  std::string editor, otros;
  Json restos = Json::array();

  Busqueda(Json& e, const Json& pista) : estado(e), cabeza(e), f{e} {
    std::string base = ps_texto(miembro(pista, "nombre"));
    // Strips what varies between releases: "Foo Player 2.1.0 (x64)" loses the parentheses, then
    // the version, and normalizes to "fooplayer". A version needs a dot to be removed, so "Foo 7"
    // keeps its 7.
    base = std::regex_replace(base, std::regex("\\(.*?\\)"), "");
    base = std::regex_replace(base, std::regex("\\s+v?\\d+(\\.\\d+)+.*$", std::regex::icase), "");
    base = std::regex_replace(base, std::regex("\\b(x64|x86|64-bit|32-bit)\\b", std::regex::icase), "");
    // Keys under three characters would match too much and are dropped, as is a key name equal to
    // the program name.
    for (const auto& c : {normal(base), normal(ps_texto(miembro(pista, "nombreClave")))})
      if (c.size() >= 3 && std::find(claves.begin(), claves.end(), c) == claves.end()) claves.push_back(c);
    // Company endings are removed before normalizing, so "Foo, Inc." becomes "foo" and can match a
    // folder named just Foo.
    editor = normal(std::regex_replace(
        ps_texto(miembro(pista, "editor")),
        std::regex(",?\\s*\\b(inc|corp|corporation|llc|ltd|limited|gmbh|co|s\\.?a|s\\.?r\\.?l)\\b\\.?", std::regex::icase),
        ""));
    // With publisher "foo" and name "player", both "player" and "fooplayer" count as exact
    // matches.
    exactas = claves;
    if (editor.size() >= 3)
      for (const auto& c : claves)
        if (std::find(exactas.begin(), exactas.end(), editor + c) == exactas.end()) exactas.push_back(editor + c);
    // The hint arrives as an argument, so its folders are tested against the roots again before
    // they are used as evidence.
    for (const auto& c : ps_lista(miembro(pista, "carpetas")))
      if (!c.is_null() && cabeza.dentro(ps_texto(c))) {
        carpetas.push_back(sin_barra(ps_texto(c)));
        marcas.push_back(ascii_minusculas(carpetas.back()) + "\\");
      }
    const std::string propia = ps_texto(miembro(pista, "claveDesinstalar"));
    std::string texto;
    for (const char* b : DESINSTALAR)
      for (const auto& sub : simulado::reg_subclaves(estado, b)) {
        const std::string k = std::string(b) + "\\" + sub;
        const auto ka = simulado::reg_normalizar(k), kb = simulado::reg_normalizar(propia);
        // The program's own entry is skipped. Its paths would otherwise make its own folder look
        // as if another program used it.
        if (kb && igual_sin_mayus(*ka, *kb)) continue;
        // Bars separate the values so that the end of one and the start of the next cannot read as
        // one path.
        texto += (texto.empty() ? "" : "|") + valor_texto(estado, k, "InstallLocation") + "|" +
                 valor_texto(estado, k, "DisplayIcon") + "|" + valor_texto(estado, k, "UninstallString");
      }
    otros = ascii_minusculas(texto);
  }

  // Grades a name: 2 for an exact match, 1 for a partial one, 0 for none. With the key
  // "fooplayer", "Foo Player" gives 2, "FooPlayer Cache" gives 1 and "Foo" gives 0. Callers mark a
  // find as `seguro` on 2, not on 1.
  int coincide(const std::string& nombre) const {
    if (intocable(nombre)) return 0;
    const std::string x = normal(nombre);
    if (x.size() < 3) return 0;
    if (std::find(exactas.begin(), exactas.end(), x) != exactas.end()) return 2;
    // Containment counts in both directions, but only with five characters or more on each side,
    // to limit chance matches between short names.
    if (x.size() >= 5)
      for (const auto& c : claves)
        if (c.size() >= 5 && (c.find(x) != std::string::npos || x.find(c) != std::string::npos)) return 1;
    return 0;
  }

  bool en_carpeta(const std::string& t) const {
    std::string x = ascii_minusculas(t);
    // Quotes are removed because a command line may wrap the path in them. The closing backslash
    // in each mark prevents c:\foo from matching c:\foobar.
    std::erase(x, '"');
    for (const auto& m : marcas)
      if (x.find(m) != std::string::npos) return true;
    return false;
  }

  void agregar(const std::string& tipo, const std::string& ruta, bool seguro, std::string detalle) {
    // The first find for a path wins and later ones are dropped, whatever their type. The order of
    // the steps in `correr` therefore decides which detail and which certainty are shown.
    for (const auto& r : restos)
      if (igual_sin_mayus(r["ruta"].get<std::string>(), ruta)) return;
    // A folder that appears in another program's registered paths stays listed but loses its
    // `seguro` mark, and the detail says why.
    if (tipo == "carpeta" && otros.find(ascii_minusculas(sin_barra(ruta)) + "\\") != std::string::npos) {
      seguro = false;
      detalle += " · la usa otro programa instalado";
    }
    // Trim(' ·'): blanks and middle dots at both ends.
    while (detalle.starts_with(" ") || detalle.starts_with("·"))
      detalle.erase(0, detalle.starts_with(" ") ? 1 : std::string("·").size());
    // The middle dot takes more than one byte in UTF-8, so its full length is removed at once;
    // cutting a single byte would leave broken text.
    while (detalle.ends_with(" ") || detalle.ends_with("·"))
      detalle.erase(detalle.size() - (detalle.ends_with(" ") ? 1 : std::string("·").size()));
    restos.push_back({{"tipo", tipo}, {"ruta", ruta}, {"seguro", seguro}, {"detalle", detalle}});
  }

  void carpeta_hallada(const std::string& ruta, int m) {
    agregar("carpeta", ruta, m == 2, tamano_texto(f.tamano(ruta)));
  }

  // Looks at the direct subkeys of a base and, under one named after the publisher, a level
  // deeper. A publisher key that does not match the program is never listed itself, as it may hold
  // other products.
  void registro_bajo(const std::string& base) {
    for (const auto& sub : simulado::reg_subclaves(estado, base)) {
      const std::string k = base + "\\" + sub;
      if (const int m = coincide(sub); m > 0) {
        agregar("registro", nombre_completo(k), m == 2, "");
        // A matching key is removed with its subkeys, so there is no need to look inside it.
        continue;
      }
      if (editor.size() >= 3 && normal(sub) == editor && !intocable(sub))
        for (const auto& s : simulado::reg_subclaves(estado, k))
          if (const int m = coincide(s); m > 0) agregar("registro", nombre_completo(k + "\\" + s), m == 2, "");
    }
  }

  Json correr(bool forzado, const std::string& clave_desinstalar) {
    // The program's own folders go first, so they are listed as `seguro` with this detail before
    // the name scan below can meet them.
    for (const auto& c : carpetas)
      if (f.es_carpeta(c)) agregar("carpeta", c, true, "Carpeta del programa · " + tamano_texto(f.tamano(c)));
    for (const auto& r : cabeza.raices)
      for (const auto& [d, es_dir] : f.hijos(r)) {
        if (!es_dir) continue;
        const std::string hoja = d.substr(d.find_last_of('\\') + 1);
        if (const int m = coincide(hoja); m > 0) {
          carpeta_hallada(d, m);
          continue;
        }
        // A publisher folder is opened one level, and only its matching subfolders are listed, not
        // the folder itself.
        if (editor.size() >= 3 && normal(hoja) == editor && !intocable(hoja))
          for (const auto& [s, s_dir] : f.hijos(d))
            if (s_dir)
              if (const int m = coincide(s.substr(s.find_last_of('\\') + 1)); m > 0) carpeta_hallada(s, m);
      }
    std::vector<std::string> accesos = cabeza.menus;
    accesos.insert(accesos.end(), cabeza.escritorios.begin(), cabeza.escritorios.end());
    for (const auto& c : accesos) {
      // Desktop paths can be empty and menu folders can be missing, so both are tested here.
      if (c.empty() || !f.existe(c)) continue;
      for (const auto& [i, es_dir] : f.hijos(c)) {
        std::string nombre = i.substr(i.find_last_of('\\') + 1);
        std::string tipo = "carpeta";
        if (!es_dir) {
          const auto punto = nombre.find_last_of('.');
          const std::string ext = punto == std::string::npos ? "" : ascii_minusculas(nombre.substr(punto));
          // Of the files, only shortcuts are considered. Their extension is cut off before
          // matching, so "Foo Player.lnk" compares as "Foo Player", while the listed path keeps
          // it.
          if (ext != ".lnk" && ext != ".url") continue;
          nombre = nombre.substr(0, punto);
          tipo = "archivo";
        }
        if (const int m = coincide(nombre); m > 0) agregar(tipo, i, m == 2, "Acceso directo");
      }
    }
    // WOW6432Node is passed as a base of its own because, as a protected name, the scan of
    // HKLM\SOFTWARE steps over it.
    for (const char* b : {"HKCU\\Software", "HKLM\\SOFTWARE", "HKLM\\SOFTWARE\\WOW6432Node"}) registro_bajo(b);
    if (forzado) {
      bool valida = true;
      // An invalid uninstall key just leaves this entry out; the rest of the search still counts.
      try {
        validar_clave(clave_desinstalar);
      } catch (const Error&) {
        valida = false;
      }
      if (valida && simulado::reg_existe(estado, clave_desinstalar))
        agregar("registro", nombre_completo(clave_desinstalar), true, "Entrada de desinstalación");
    }
    for (const char* run : {"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                            "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"}) {
      if (!simulado::reg_existe(estado, run)) continue;
      for (const auto& v : simulado::reg_valores(estado, run)) {
        if (v.empty()) continue;
        const int m = coincide(v);
        const bool en = en_carpeta(valor_texto(estado, run, v.c_str()));
        // The key and value are joined with a bar, the form the removal splits again. A command
        // that points into a program folder makes the find `seguro` even if the name does not
        // match.
        if (m > 0 || en) agregar("inicio", nombre_completo(run) + "|" + v, en || m == 2, "Arranca con Windows");
      }
    }
    for (const auto& [ruta, t] : tareas(estado).items()) {
      const auto corte = ruta.find_last_of('\\');
      const std::string carpeta = ruta.substr(0, corte + 1), nombre = ruta.substr(corte + 1);
      if (empieza(carpeta, "\\Microsoft\\")) continue;
      std::string programas;
      // The programs of all the task's actions are joined, so one that runs from a program folder
      // is enough.
      for (const auto& a : ps_lista(miembro(t, "acciones")))
        programas += (programas.empty() ? "" : " ") + ps_texto(miembro(a, "Execute"));
      const int m = coincide(nombre);
      const bool en = en_carpeta(programas);
      if (m > 0 || en) agregar("tarea", ruta, en || m == 2, "Tarea programada");
    }
    // Services are recognized only by an ImagePath inside a program folder, never by name. Without
    // a known folder there is nothing to compare, so the step is skipped.
    if (!marcas.empty()) {
      const std::string base = "HKLM\\SYSTEM\\CurrentControlSet\\Services";
      for (const auto& s : simulado::reg_subclaves(estado, base)) {
        const std::string k = base + "\\" + s;
        if (!simulado::reg_valor(estado, k, "ImagePath")) continue;
        if (en_carpeta(valor_texto(estado, k, "ImagePath"))) {
          const std::string visible = valor_texto(estado, k, "DisplayName");
          // The item carries the service's key name, which the removal needs; the visible name
          // serves only as its detail.
          agregar("servicio", s, true, visible.empty() ? s : visible);
        }
      }
    }
    // Removing a folder takes its contents along, so finds inside a `seguro` folder would be
    // redundant. Folders that are not `seguro` do not count, since the user may leave them
    // unchosen.
    std::vector<std::string> seguras;
    for (const auto& r : restos)
      if (r["tipo"] == "carpeta" && r["seguro"] == true) seguras.push_back(sin_barra(r["ruta"].get<std::string>()) + "\\");
    Json final = Json::array();
    for (const auto& r : restos) {
      bool dentro = false;
      if (r["tipo"] == "carpeta" || r["tipo"] == "archivo")
        for (const auto& s : seguras) dentro = dentro || empieza(r["ruta"].get<std::string>(), s);
      // The closing backslash in `seguras` keeps a folder from being dropped as part of itself.
      // Registry, startup, task and service finds are never filtered here.
      if (!dentro) final.push_back(r);
    }
    return final;
  }
};

Json buscar(Entorno& e) {
  const Json& p = miembro(e.arg, "pista");
  Busqueda b(e.estado, p);
  // The uninstall key is passed along even without `forzado`, but `correr` reads it only when that
  // flag is set.
  return b.correr(ps_verdadero(miembro(e.arg, "forzado")), ps_texto(miembro(p, "claveDesinstalar")));
}

}  // namespace

// Shared with the removal's simulation (borrar.cpp).
bool restos_dentro_de_raiz(Json& estado, const std::string& ruta) { return Cabeza(estado).dentro(ruta); }
std::optional<std::string> restos_ruta_completa(const std::string& ruta) { return completa(ruta); }
bool restos_intocable(const std::string& nombre) { return intocable(nombre); }

void registrar_restos_buscar(Tabla& t) {
  t.agregar(scripts::restos::pista.nombre, pista);
  t.agregar(scripts::restos::buscar.nombre, buscar);
}

}  // namespace lumo::sim

// Simulated Windows for the start-up entries: the listing, and the apply
// (and undo) script that switches the StartupApproved marks of Run keys and
// Startup folders, Store apps' startup tasks and scheduled tasks. Areas the
// listing reads besides the registry:
//   "carpetas_inicio": {"HKCU"|"HKLM": {"ruta", "archivos": [{"nombre",
//                       "destino"?, "argumentos"?}]}} (a "destino" makes a
//                       readable shortcut)
//   "paquetes_appx":    [{"Name", "PackageFamilyName", "InstallLocation",
//                       "manifiesto": {"DisplayName", "Executable"}, ...}]
//   "tareas":           task "disparadores" [{"tipo": "AtLogOn",
//                       "habilitado"?}], "acciones" [{"Execute",
//                       "Arguments"}], "habilitada", "autor"
//   "archivos":         the files that exist; "versiones": {"<file>":
//                       {"FileDescription", "CompanyName"}}; "iconos":
//                       {"<file>": "data:image/png;base64,..."}
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "inicio/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

// ---- Start-up entries -------------------------------------------------------

const std::string APROBADO = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
// Subkeys run family, then task, and the number in a task's State value tells whether it starts
// with the session. Both listar and deshacer build paths from this root.
const std::string APPX =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData";

// Maps a kind and scope to the key that holds its on/off marks. The 32-bit scope has no hive of
// its own: HKLM32 lands in HKLM under Run32, beside the Run key of HKLM. Any other pair, such as
// carpeta with HKLM32, gives nothing, and the caller must check for that before dereferencing.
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

// Applies a list of changes one by one and returns the state each had before, in the same shape as
// the input, so that previos can be passed back as cambios to undo them. A change that throws
// Error lands in errores and the loop goes on with the next one.
Json deshacer(Entorno& e) {
  Json previos = Json::array(), errores = Json::array();
  for (const auto& c : ps_lista(miembro(e.arg, "cambios"))) {
    const std::string tipo = ps_texto(miembro(c, "tipo")), ambito = ps_texto(miembro(c, "ambito")),
                      clave = ps_texto(miembro(c, "clave"));
    const bool activar = ps_verdadero(miembro(c, "activar"));
    try {
      // An entry without a mark counts as switched on, so undoing its first switch-off writes an
      // "on" mark; it does not remove the mark.
      bool antes = true;
      if (tipo == "reg" || tipo == "carpeta") {
        const auto lugar = lugar_de_marca(tipo, ambito);
        if (!lugar) throw Error("Lugar desconocido.");
        if (const Json* marca = simulado::reg_valor(e.estado, *lugar, clave)) {
          const Json bytes = ps_lista(miembro(*marca, "valor"));
          // The lowest bit of the first byte decides: 2 is even and means on, 3 is odd and means
          // off. An empty mark counts as on. marca_encendida must keep the same reading, or the
          // listing and the undo would disagree.
          antes = bytes.empty() || ps_entero(bytes[0]) % 2 == 0;
        }
        // The mark is rebuilt whole as twelve bytes, so nothing of the old one survives. When
        // switching on, the bytes after the first stay zero; when switching off, bytes 4 to 11
        // carry the time.
        Json nueva = Json::array();
        for (int i = 0; i < 12; ++i) nueva.push_back(0);
        nueva[0] = activar ? 2 : 3;
        if (!activar) {
          // The switching time as a Windows file time, little-endian.
          const auto ms =
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
          // Milliseconds times 10000 gives units of 100 nanoseconds, and the constant moves the
          // start from 1970 to 1601, where Windows file times begin.
          std::uint64_t ft = static_cast<std::uint64_t>(ms) * 10000ULL + 116444736000000000ULL;
          // Eight bytes are taken from the low end, one per turn: the lowest goes to index 4 and
          // the highest to index 11.
          for (int i = 4; i < 12; ++i, ft >>= 8) nueva[i] = static_cast<int>(ft & 0xFF);
        }
        simulado::reg_poner(e.estado, *lugar, clave, "Binary", nueva);
      } else if (tipo == "appx") {
        // Accepts exactly two non-empty parts with one backslash between them, the family\task
        // form that listar puts in clave. A longer path is refused before it can be joined to the
        // registry root.
        static const std::regex forma("^[^\\\\/:*?\"<>|]+\\\\[^\\\\/:*?\"<>|]+$");
        if (!std::regex_match(clave, forma)) throw Error("Tarea de la Store inválida.");
        // State has to exist already. Unlike the marks of Run keys and folders, it is not created
        // here, so an unknown task is reported as an error.
        const Json* st = simulado::reg_valor(e.estado, APPX + "\\" + clave, "State");
        if (!st) throw Error("La propiedad State no existe en la ruta " + clave + ".");
        const long long estado = ps_entero(miembro(*st, "valor"));
        // State 4 is refused before anything is written. The listing shows the same state as
        // bloqueado.
        if (estado == 4) throw Error("La apagó una directiva de la empresa o de Windows.");
        // Both 2 and 5 count as on, but previos keeps just a boolean. A task that stood at 5, once
        // switched off and undone, therefore comes back as 2.
        antes = estado == 2 || estado == 5;
        simulado::reg_poner(e.estado, APPX + "\\" + clave, "State", "DWord", activar ? 2 : 1);
      } else if (tipo == "tarea") {
        // The task path needs at least one backslash and a non-empty name after the last one.
        // Folders before it are optional, so \Tarea and \Carpeta\Tarea both pass while a bare
        // Tarea does not.
        static const std::regex forma("^[^/:*?\"<>|]*\\\\[^\\\\/:*?\"<>|]+$");
        if (!std::regex_match(clave, forma)) throw Error("Tarea programada inválida.");
        // The list is taken by reference because the flag is changed in place in the simulated
        // state. The scope of the change plays no part for tasks.
        Json& lista = tareas(e.estado);
        auto t = buscar_sin_mayus(lista, clave);
        if (t == lista.end()) throw Error("No se encontró la tarea " + clave + ".");
        // A task without the field counts as enabled, as it does in the listing.
        antes = t->value("habilitada", true);
        (*t)["habilitada"] = activar;
      } else {
        throw Error("Tipo desconocido.");
      }
      // Reached after the write has succeeded, so previos holds no change that failed. An undo
      // built from it touches nothing that was left alone.
      previos.push_back({{"tipo", tipo}, {"ambito", ambito}, {"clave", clave}, {"activar", antes}});
      e.cambiado = true;
    } catch (const Error& f) {
      // The key goes in front of the message so that each error can be matched to its entry.
      errores.push_back(clave + ": " + f.what());
    }
  }
  return {{"previos", previos}, {"errores", errores}};
}

// ---- Listing ---------------------------------------------------------------

const std::pair<const char*, const char*> ENTORNO[] = {
    {"%programfiles%", "C:\\Program Files"},
    {"%programfiles(x86)%", "C:\\Program Files (x86)"},
    {"%systemroot%", "C:\\Windows"},
    {"%windir%", "C:\\Windows"},
    {"%localappdata%", "C:\\Users\\Usuario\\AppData\\Local"},
    {"%appdata%", "C:\\Users\\Usuario\\AppData\\Roaming"},
    {"%userprofile%", "C:\\Users\\Usuario"},
};

// Replaces the known variables whatever their case, for example %WinDir%\a.exe becomes
// C:\Windows\a.exe. The search runs on a lower-cased copy, whose positions also fit the original
// because ASCII lower-casing keeps the length. The names in the table must be lower case to be
// found, and no value may contain its own variable, or the inner loop would not end.
std::string expandir(std::string l) {
  for (const auto& [var, valor] : ENTORNO) {
    std::size_t i = plataforma::ascii_minusculas(l).find(var);
    while (i != std::string::npos) {
      l.replace(i, std::string_view(var).size(), valor);
      i = plataforma::ascii_minusculas(l).find(var);
    }
  }
  return l;
}

std::string recortar(const std::string& t) {
  const auto a = t.find_first_not_of(" \t\r\n");
  // Text that is all white space has no first character to keep; without this exit the substr
  // below would start at npos and throw.
  if (a == std::string::npos) return "";
  return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

bool existe_archivo(const Json& estado, const std::string& ruta) {
  // An entry with no known program has an empty path and must count as not existing.
  if (ruta.empty()) return false;
  for (const auto& a : ps_lista(miembro(estado, "archivos")))
    if (igual_sin_mayus(ps_texto(a), ruta)) return true;
  return false;
}

// The program file of a command line, as the script's ArchivoDe.
std::string archivo_de(const Json& estado, const std::string& linea) {
  // Variables are expanded first, since the tests below look at the drive letter and the extension
  // of the real path.
  const std::string l = recortar(expandir(linea));
  if (l.empty()) return "";
  std::string f;
  // The shortest match that ends in a known extension wins, so an unquoted path may contain
  // spaces: C:\Mis Juegos\a.exe -min gives C:\Mis Juegos\a.exe. The extension must be followed by
  // white space or the end, otherwise C:\my.company\a.exe would be cut at C:\my.com.
  static const std::regex programa("^(.+?\\.(exe|bat|cmd|com|lnk|vbs))(\\s|$)", std::regex::icase);
  std::smatch m;
  if (l.front() == '"') {
    const auto fin = l.find('"', 1);
    if (fin != std::string::npos) {
      // With a closing quote the program is what stands between the quotes, and the arguments
      // after it are dropped.
      f = l.substr(1, fin - 1);
    } else {
      // Without a closing quote there is no telling where the program ends, so the whole line is
      // kept minus its quotes.
      f = l;
      std::erase(f, '"');
    }
  } else if (std::regex_search(l, m, programa)) {
    f = m[1];
  } else {
    // With no known extension the first word is taken; if there is no blank, substr receives npos
    // and returns the whole line.
    f = l.substr(0, l.find_first_of(" \t"));
  }
  // The size test comes first so that f[1] and f[2] can be read. Drive paths and network paths
  // starting with two backslashes are complete and skip the search; other names are tried in the
  // two folders and stay as they are when neither has them.
  const bool raiz = f.size() >= 3 && f[1] == ':' && (f[2] == '\\' || f[2] == '/');
  if (!f.empty() && !raiz && !f.starts_with("\\\\")) {
    // Get-Command on the search path: System32, then the Windows folder.
    for (const char* d : {"C:\\Windows\\System32\\", "C:\\Windows\\"})
      if (existe_archivo(estado, d + f)) return d + f;
  }
  return f;
}

// Returns the field of the first file whose name matches without regard to case, or an empty text
// when the area or the file is absent.
Json version_de(const Json& estado, const std::string& exe, const char* campo) {
  const Json& v = miembro(estado, "versiones");
  if (v.is_object())
    for (const auto& [k, info] : v.items())
      if (igual_sin_mayus(k, exe)) return ps_texto(miembro(info, campo));
  return "";
}

// Builds one row of the listing. The id joins kind, scope and key, the same three values that
// deshacer needs to find the entry again. Description, maker and icon are looked up just for a
// program that exists.
void agregar(Json& lista, const Json& estado, const std::string& tipo, const std::string& ambito,
             const std::string& clave, const std::string& nombre, const std::string& comando,
             const std::string& exe, const char* origen, bool activo, const Json& extra) {
  const bool existe = existe_archivo(estado, exe);
  Json icono = nullptr;
  if (existe) {
    const Json& iconos = miembro(estado, "iconos");
    if (iconos.is_object())
      for (const auto& [k, v] : iconos.items())
        if (igual_sin_mayus(k, exe)) icono = v;
  }
  Json e = {{"id", tipo + ":" + ambito + ":" + clave},
            {"tipo", tipo},
            {"ambito", ambito},
            {"clave", clave},
            {"nombre", nombre},
            {"descripcion", existe ? version_de(estado, exe, "FileDescription") : Json("")},
            {"fabricante", existe ? version_de(estado, exe, "CompanyName") : Json("")},
            {"comando", comando},
            {"exe", exe},
            {"origen", origen},
            {"activo", activo},
            {"existe", existe},
            {"microsoft", false},
            {"propio", plataforma::ascii_minusculas(nombre + " " + exe).find("ombrevale") != std::string::npos},
            {"icono", icono}};
  // The extra fields go in last and replace those of the same name; this is how scheduled tasks
  // override the default microsoft value of false.
  if (extra.is_object())
    for (const auto& [k, v] : extra.items()) e[k] = v;
  lista.push_back(std::move(e));
}

// Reads a mark by the parity rule of deshacer: no mark, or an empty one, means the entry is on.
bool marca_encendida(const Json& estado, const std::string& lugar, const std::string& nombre) {
  const Json* marca = simulado::reg_valor(estado, lugar, nombre);
  if (!marca) return true;
  const Json bytes = ps_lista(miembro(*marca, "valor"));
  return bytes.empty() || ps_entero(bytes[0]) % 2 == 0;
}

// Makes a readable name from a package family: Uno.PhotoEditor_abc loses what follows the
// underscore, then what precedes the last dot, and a space goes between a small and a capital
// letter, giving Photo Editor. It serves when the manifest has no usable name.
std::string nombre_de_familia(const std::string& familia) {
  std::string n = familia.substr(0, familia.find('_'));
  if (const auto punto = n.rfind('.'); punto != std::string::npos) n = n.substr(punto + 1);
  static const std::regex junto("([a-z])([A-Z])");
  return std::regex_replace(n, junto, "$1 $2");
}

// Collects the entries in a fixed order: Run keys, Startup folders, Store tasks, scheduled tasks.
// It reads the state through a const reference and changes nothing; switched-off entries are
// listed too, with activo false.
Json listar(Entorno& e) {
  Json lista = Json::array();
  const Json& est = e.estado;
  const std::tuple<const char*, const char*, const char*> runs[] = {
      {"HKCU", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Registro (tu usuario)"},
      {"HKLM", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Registro (todos los usuarios)"},
      {"HKLM32", "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run",
       "Registro (todos, 32 bits)"},
  };
  for (const auto& [ambito, clave, origen] : runs) {
    // The dereference relies on lugar_de_marca knowing all three scopes of the table above; a new
    // row there needs its place added too.
    const std::string marcas = *lugar_de_marca("reg", ambito);
    for (const auto& n : simulado::reg_valores(est, clave)) {
      if (n.empty()) continue;
      const std::string comando = ps_texto(miembro(*simulado::reg_valor(est, clave, n), "valor"));
      agregar(lista, est, "reg", ambito, n, n, comando, archivo_de(est, comando), origen,
              marca_encendida(est, marcas, n), nullptr);
    }
  }
  const std::pair<const char*, const char*> carpetas[] = {{"HKCU", "Carpeta Inicio (tu usuario)"},
                                                          {"HKLM", "Carpeta Inicio (todos)"}};
  for (const auto& [ambito, origen] : carpetas) {
    const Json& c = miembro(miembro(est, "carpetas_inicio"), ambito);
    const std::string ruta = ps_texto(miembro(c, "ruta"));
    if (ruta.empty()) continue;
    const std::string marcas = *lugar_de_marca("carpeta", ambito);
    for (const auto& f : ps_lista(miembro(c, "archivos"))) {
      const std::string nombre = ps_texto(miembro(f, "nombre"));
      // desktop.ini holds folder settings and is not a program that starts.
      if (nombre.empty() || igual_sin_mayus(nombre, "desktop.ini")) continue;
      const std::string completo = ruta + "\\" + nombre;
      // A plain file is its own program and command. A shortcut with a known target replaces both
      // below, while one without a target stays listed as the .lnk itself.
      std::string exe = completo, comando = completo;
      const auto punto = nombre.rfind('.');
      const std::string ext = punto == std::string::npos ? "" : plataforma::ascii_minusculas(nombre.substr(punto));
      if (ext == ".lnk" && !ps_texto(miembro(f, "destino")).empty()) {
        exe = ps_texto(miembro(f, "destino"));
        // The target is quoted because it may contain spaces; trimming removes the blank left when
        // there are no arguments.
        comando = recortar("\"" + exe + "\" " + ps_texto(miembro(f, "argumentos")));
      }
      // The key and the mark use the full file name, the shown name drops the extension: Juego.lnk
      // is looked up as Juego.lnk and shown as Juego.
      agregar(lista, est, "carpeta", ambito, nombre, punto == std::string::npos ? nombre : nombre.substr(0, punto),
              comando, exe, origen, marca_encendida(est, marcas, nombre), Json{{"archivo", completo}});
    }
  }
  if (simulado::reg_existe(est, APPX)) {
    for (const auto& familia : simulado::reg_subclaves(est, APPX)) {
      // A family with no matching package is still listed, with a name derived from the family and
      // no program file.
      const Json* paquete = nullptr;
      const Json& paquetes = miembro(est, "paquetes_appx");
      if (paquetes.is_array())
        for (const auto& p : paquetes)
          if (!paquete && igual_sin_mayus(ps_texto(miembro(p, "PackageFamilyName")), familia)) paquete = &p;
      for (const auto& tarea : simulado::reg_subclaves(est, APPX + "\\" + familia)) {
        const Json* st = simulado::reg_valor(est, APPX + "\\" + familia + "\\" + tarea, "State");
        // A subkey without State is not a start-up task; deshacer would reject it as well.
        if (!st) continue;
        const long long estado = ps_entero(miembro(*st, "valor"));
        std::string nombre = nombre_de_familia(familia), exe;
        if (paquete && !ps_texto(miembro(*paquete, "InstallLocation")).empty()) {
          const Json& m = miembro(*paquete, "manifiesto");
          const std::string dn = ps_texto(miembro(m, "DisplayName"));
          // A name starting with ms-resource: points to a text resource and is not readable, so
          // the name made from the family stays.
          if (!dn.empty() && !dn.starts_with("ms-resource:")) nombre = dn;
          const std::string x = ps_texto(miembro(m, "Executable"));
          if (!x.empty()) exe = ps_texto(miembro(*paquete, "InstallLocation")) + "\\" + x;
        }
        agregar(lista, est, "appx", "HKCU", familia + "\\" + tarea, nombre, "", exe, "Microsoft Store",
                estado == 2 || estado == 5, Json{{"bloqueado", estado == 4}});
      }
    }
  }
  const Json& ts = miembro(est, "tareas");
  if (ts.is_object())
    for (const auto& [clave, t] : ts.items()) {
      // A task belongs here when at least one logon trigger is enabled. A trigger without
      // habilitado counts as enabled, because the comparison fails just for an explicit false.
      bool al_entrar = false;
      for (const auto& d : ps_lista(miembro(t, "disparadores")))
        if (ps_texto(miembro(d, "tipo")) == "AtLogOn" && miembro(d, "habilitado") != false) al_entrar = true;
      if (!al_entrar) continue;
      const auto corte = clave.rfind('\\');
      const std::string carpeta = clave.substr(0, corte + 1), nombre = clave.substr(corte + 1);
      std::string exe, comando;
      const Json acciones = ps_lista(miembro(t, "acciones"));
      // The first action alone gives the command and the program; a task without actions is listed
      // with both empty.
      if (!acciones.empty()) {
        std::string programa = ps_texto(miembro(acciones[0], "Execute"));
        comando = recortar(programa + " " + ps_texto(miembro(acciones[0], "Arguments")));
        // Quotes are removed and then put back around the whole text, so archivo_de takes its
        // quoted branch and a program path with spaces is not cut. The shown command keeps the
        // original quoting.
        std::erase(programa, '"');
        exe = archivo_de(est, "\"" + programa + "\"");
      }
      const bool microsoft = plataforma::ascii_minusculas(carpeta).starts_with("\\microsoft\\") ||
                             plataforma::ascii_minusculas(ps_texto(miembro(t, "autor"))).starts_with("microsoft");
      agregar(lista, est, "tarea", "HKLM", clave, nombre, comando, exe, "Tarea programada",
              miembro(t, "habilitada") != false, Json{{"microsoft", microsoft}});
    }
  return lista;
}

}  // namespace

// Ties each script name to its simulation. The names come from the script objects themselves, so
// the table follows them if they change.
void registrar_inicio(Tabla& t) {
  t.agregar(scripts::inicio::deshacer.nombre, deshacer);
  t.agregar(scripts::inicio::listar.nombre, listar);
}

}  // namespace lumo::sim

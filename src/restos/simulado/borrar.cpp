// Simulated Windows for the leftover removal script (the areas are described
// in buscar.cpp). A folder or file sent to the Recycle Bin leaves "archivos"
// with what lay inside it, which the bin item keeps in "contenido" so that
// the undo puts it all back.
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

// These are defined in buscar.cpp, so search and removal judge paths and names by the same roots
// and the same protected list. The signatures must match there and here.
bool restos_dentro_de_raiz(Json& estado, const std::string& ruta);
std::optional<std::string> restos_ruta_completa(const std::string& ruta);
bool restos_intocable(const std::string& nombre);

namespace {
namespace fs = std::filesystem;

bool empieza(const std::string& t, const std::string& p) {
  return t.size() >= p.size() && igual_sin_mayus(std::string_view(t).substr(0, p.size()), p);
}

bool en_lista(const Json& lista, const std::string& x) {
  for (const auto& v : ps_lista(lista))
    if (igual_sin_mayus(ps_texto(v), x)) return true;
  return false;
}

// Accepts a key in one of two ways: as a direct child of Uninstall or Run, or as a path below
// SOFTWARE with no protected segment. HKEY_CURRENT_USER\Software\Foo\Bar passes;
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Foo is refused at its first segment.
bool clave_permitida(const std::string& k) {
  static const std::regex directa(
      "^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\\\SOFTWARE\\\\(WOW6432Node\\\\)?Microsoft\\\\Windows\\\\CurrentVersion\\\\"
      "(Uninstall|Run)\\\\[^\\\\]+$",
      std::regex::icase);
  static const std::regex puntos(".*\\\\\\.+$");
  static const std::regex software("^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\\\SOFTWARE\\\\(WOW6432Node\\\\)?(.+)$",
                                   std::regex::icase);
  static const std::regex solo_puntos("^\\.*$");
  // The direct form needs its own test because its path contains Microsoft and Windows, which the
  // segment loop below would refuse. A last segment made only of dots is still rejected.
  if (std::regex_match(k, directa)) return !std::regex_match(k, puntos);
  std::smatch m;
  if (!std::regex_match(k, m, software)) return false;
  // The optional group needs a backslash after WOW6432Node. The bare key SOFTWARE\WOW6432Node
  // therefore leaves "WOW6432Node" here, and the protected list refuses it.
  std::string resto = m[3].str();
  std::size_t inicio = 0;
  while (true) {
    const auto corte = resto.find('\\', inicio);
    const std::string s = resto.substr(inicio, corte == std::string::npos ? std::string::npos : corte - inicio);
    // The dots pattern also matches an empty segment, so doubled or trailing backslashes are
    // refused.
    if (std::regex_match(s, solo_puntos) || restos_intocable(s)) return false;
    if (corte == std::string::npos) return true;
    inicio = corte + 1;
  }
}

bool clave_run(const std::string& k) {
  static const std::regex run(
      "^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\\\SOFTWARE\\\\(WOW6432Node\\\\)?Microsoft\\\\Windows\\\\CurrentVersion\\\\Run$",
      std::regex::icase);
  return std::regex_match(k, run);
}

// The state of one removal run. Each method handles one item, throws Error to refuse it, and adds
// to `deshacer` only as its last step, so a failed item never leaves an undo entry.
struct Borrado {
  Json& estado;
  fs::path respaldo;
  Json deshacer = Json::array();

  fs::path archivo(const std::string& nombre) const { return respaldo / nombre; }

  // reg export: the key with its subkeys, in the JSON form the undo imports.
  void respaldar(const std::string& clave, const fs::path& destino) {
    // An unreadable key name, a missing key and a key listed as not exportable all give the same
    // error. Callers back up before they delete, so this throw leaves the key in place.
    const auto canonica = simulado::reg_normalizar(clave);
    if (!canonica || !simulado::reg_existe(estado, *canonica) ||
        en_lista(miembro(estado, "registroNoExportable"), clave))
      throw Error("No se pudo respaldar del registro, así que no se borró.");
    Json copia = Json::object();
    const std::string base = plataforma::ascii_minusculas(*canonica);
    for (const auto& [k, valores] : estado["registro"].items()) {
      const std::string m = plataforma::ascii_minusculas(k);
      // The added backslash limits the copy to real subkeys: exporting ...\Foo takes ...\Foo\Bar
      // but not ...\Foobar.
      if (m == base || m.starts_with(base + "\\")) copia[k] = valores;
    }
    // A key that exists without an entry of its own or below it is still written, with no values.
    if (copia.empty()) copia[*canonica] = Json::object();
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    f << copia.dump(2);
    if (!f) throw Error("No se pudo respaldar del registro, así que no se borró.");
  }

  void a_la_papelera(const std::string& ruta) {
    Json& lista = archivos(estado);
    Json contenido = Json::array();
    Json queda = Json::array();
    for (const auto& a : lista) {
      std::string t = ps_texto(a);
      // Trailing backslashes are dropped only for the comparison, so an empty folder listed as
      // "C:\Foo\" matches "C:\Foo". `contenido` keeps the listed spelling, which the undo needs to
      // recreate the entry.
      std::string sin = t;
      while (!sin.empty() && sin.back() == '\\') sin.pop_back();
      if (igual_sin_mayus(sin, ruta) || empieza(t, ruta + "\\"))
        contenido.push_back(t);
      else
        queda.push_back(a);
    }
    if (contenido.empty()) return;  // a path that no longer exists counts as done
    lista = queda;
    // The path has no trailing backslash, so the last one splits parent from name: C:\Program
    // Files\Foo gives "C:\Program Files" and "Foo".
    const auto corte = ruta.find_last_of('\\');
    papelera(estado).push_back(
        {{"carpeta", ruta.substr(0, corte)}, {"nombre", ruta.substr(corte + 1)}, {"contenido", contenido}});
    deshacer.push_back({{"tipo", "papelera"}, {"ruta", ruta}});
  }

  void registro(const std::string& ruta, int n) {
    // Permission is checked before existence, so a protected key is an error even when absent. A
    // permitted key that is already gone counts as done, with no backup and no undo entry.
    if (!clave_permitida(ruta)) throw Error("Clave protegida.");
    if (!simulado::reg_existe(estado, ruta)) return;
    const fs::path a = archivo("registro-" + std::to_string(n) + ".reg");
    respaldar(ruta, a);
    simulado::reg_borrar_clave(estado, ruta);
    deshacer.push_back({{"tipo", "reg"}, {"archivo", plataforma::ruta_a_texto(a)}});
  }

  void inicio(const std::string& ruta, int n) {
    // The item is written as key|value and cut at the first bar, so a value name may itself
    // contain bars.
    const auto corte = ruta.find('|');
    if (corte == std::string::npos) throw Error("Clave protegida.");
    const std::string clave = ruta.substr(0, corte), valor = ruta.substr(corte + 1);
    if (!clave_run(clave)) throw Error("Clave protegida.");
    // Unlike a missing key or task, a missing startup value is reported as an error.
    bool existe = false;
    for (const auto& v : simulado::reg_valores(estado, clave)) existe = existe || igual_sin_mayus(v, valor);
    if (!existe) throw Error("La propiedad " + valor + " no existe en la ruta de acceso " + clave + ".");
    const fs::path a = archivo("inicio-" + std::to_string(n) + ".reg");
    // The export works on whole keys, so the backup holds the other Run values too, as they are at
    // this moment.
    respaldar(clave, a);
    simulado::reg_borrar_valor(estado, clave, valor);
    deshacer.push_back({{"tipo", "reg"}, {"archivo", plataforma::ruta_a_texto(a)}});
  }

  void tarea(const std::string& ruta, int n) {
    Json& lista = tareas(estado);
    auto it = buscar_sin_mayus(lista, ruta);
    if (it == lista.end()) return;
    const std::string clave = it.key();
    const auto corte = clave.find_last_of('\\');
    // The folder keeps its trailing backslash: "\Foo\Bar" splits into "\Foo\" and "Bar", and a
    // task at the root gets "\". The protection test below relies on that ending.
    const std::string carpeta = clave.substr(0, corte + 1), nombre = clave.substr(corte + 1);
    if (empieza(carpeta, "\\Microsoft\\")) throw Error("Tarea protegida.");
    std::string xml = ps_texto(miembro(*it, "xml"));
    // A task without stored XML gets a minimal definition built from its first action. It is
    // written as enabled unless `habilitada` is exactly false.
    if (xml.empty()) {
      const Json accion = ps_lista(miembro(*it, "acciones")).empty() ? Json::object() : ps_lista((*it)["acciones"])[0];
      xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Task><Settings><Enabled>" +
            std::string(miembro(*it, "habilitada") == Json(false) ? "false" : "true") +
            "</Enabled></Settings><Actions><Exec><Command>" + ps_texto(miembro(accion, "Execute")) +
            "</Command><Arguments>" + ps_texto(miembro(accion, "Arguments")) + "</Arguments></Exec></Actions></Task>\n";
    }
    const fs::path a = archivo("tarea-" + std::to_string(n) + ".xml");
    std::string utf16 = "\xFF\xFE";  // Out-File -Encoding Unicode
    // A zero byte follows each byte of the text, so "A" is written as 41 00, low byte first as the
    // mark announces.
    for (char c : xml) {
      utf16 += c;
      utf16 += '\0';
    }
    std::ofstream f(a, std::ios::binary | std::ios::trunc);
    f << utf16;
    if (!f) throw Error("No se pudo escribir " + plataforma::ruta_a_texto(a) + ".");
    f.close();
    // `nombre` and `carpeta` are copies, so they remain valid after the entry they came from is
    // erased.
    lista.erase(it);
    deshacer.push_back(
        {{"tipo", "tarea"}, {"archivo", plataforma::ruta_a_texto(a)}, {"nombre", nombre}, {"carpeta", carpeta}});
  }

  void servicio(const std::string& ruta, int n) {
    static const std::regex forma("^[A-Za-z0-9_.\\- ]+$");
    static const std::regex puntos("^[. ]+$");
    // The name is appended to a registry path, so the pattern admits no backslash that could lead
    // to another key. Names of only dots and spaces are refused as well.
    if (!std::regex_match(ruta, forma) || std::regex_match(ruta, puntos)) throw Error("Servicio inválido.");
    const std::string clave = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\" + ruta;
    const fs::path a = archivo("servicio-" + std::to_string(n) + ".reg");
    // A service without a registry key fails here, because the backup requires the key to exist.
    respaldar(clave, a);
    Json& s = servicios(estado);
    // The service is stopped and the command logged before the refusal is tested. A service that
    // cannot be deleted therefore ends up stopped, with its backup on disk but no undo entry.
    if (auto it = buscar_sin_mayus(s, ruta); it != s.end() && it->is_object()) (*it)["corriendo"] = false;
    anotar_lanzado(estado, "sc.exe", {"delete", ruta});
    if (en_lista(miembro(estado, "serviciosNoBorrables"), ruta))
      throw Error("Windows no dejó borrar el servicio. [SC] DeleteService ERROR 5:\n\nAcceso denegado.");
    simulado::reg_borrar_clave(estado, clave);
    if (auto it = buscar_sin_mayus(s, ruta); it != s.end()) s.erase(it);
    deshacer.push_back({{"tipo", "reg"}, {"archivo", plataforma::ruta_a_texto(a)}});
  }
};

// Failing to create the backup folder aborts the whole run. After that, an Error from one item
// becomes its result and the loop goes on, giving one result per item in the order received.
Json borrar(Entorno& e) {
  Borrado b{e.estado, plataforma::texto_a_ruta(ps_texto(miembro(e.arg, "respaldo")))};
  std::error_code ec;
  fs::create_directories(b.respaldo, ec);
  if (ec) throw Error("No se pudo crear la carpeta " + plataforma::ruta_a_texto(b.respaldo) + ": " + ec.message());
  Json resultados = Json::array();
  int n = 0;
  for (const auto& item : ps_lista(miembro(e.arg, "items"))) {
    // The number advances for failed items too, so it stays the item's position and keeps backup
    // names distinct within the run.
    ++n;
    const std::string ruta = ps_texto(miembro(item, "ruta"));
    const std::string tipo = ps_texto(miembro(item, "tipo"));
    try {
      if (tipo == "carpeta" || tipo == "archivo") {
        if (!restos_dentro_de_raiz(e.estado, ruta)) throw Error("Ubicación protegida.");
        // The dereference holds because `restos_dentro_de_raiz` already refuses paths that have no
        // complete form. The completed path is the one removed, with "." and ".." resolved.
        b.a_la_papelera(*restos_ruta_completa(ruta));
      } else if (tipo == "registro") {
        b.registro(ruta, n);
      } else if (tipo == "inicio") {
        b.inicio(ruta, n);
      } else if (tipo == "tarea") {
        b.tarea(ruta, n);
      } else if (tipo == "servicio") {
        b.servicio(ruta, n);
      } else {
        throw Error("Tipo desconocido.");
      }
      resultados.push_back({{"ruta", ruta}, {"ok", true}});
    } catch (const Error& f) {
      resultados.push_back({{"ruta", ruta}, {"ok", false}, {"error", f.what()}});
    }
  }
  // Set even when items failed, since a refused service deletion has already altered the state.
  e.cambiado = true;
  return {{"resultados", resultados}, {"deshacer", b.deshacer}};
}

}  // namespace

void registrar_restos_borrar(Tabla& t) { t.agregar(scripts::restos::borrar.nombre, borrar); }

}  // namespace lumo::sim

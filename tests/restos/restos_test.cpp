// The leftovers of a desktop program on the simulated Windows: its hint,
// the search of what it left behind, the removal of the chosen finds with
// its backups and history entry, and the undo that puts them all back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "restos/modulo.hpp"
#include "restos/restos.hpp"

namespace lumo {
namespace {
namespace fs = std::filesystem;

// Ends in a backslash so that a subkey name can be appended; kServicios does the same.
const std::string kUninstall = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The same registry place as kUninstall in the path form of the PowerShell registry provider,
// which is how program ids and the hint's "claveDesinstalar" name it.
const std::string kProveedor =
    "Microsoft.PowerShell.Core\\Registry::HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kRun = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The same key as kRun. The helpers of the simulated machine are given the short hive name, while
// finds and items to remove carry the long one, joined to the value name with "|".
const std::string kRunLargo = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kServicios = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
const std::string kPrograma = "C:\\Program Files\\FooSoft\\FooEditor";
const std::string kRoaming = "C:\\Users\\Usuario\\AppData\\Roaming";
const std::string kMenu = kRoaming + "\\Microsoft\\Windows\\Start Menu\\Programs";

// Foo Editor by Foo Soft, with its files, keys, start-up value, task and
// service; a second program uses a folder named like it; and things of
// Windows and of other programs that must never be found.
Json maquina_foo() {
  // The tests depend on exact counts over this machine: a search gives twelve finds, a forced one
  // thirteen, and eleven of those are marked seguro. Adding a file, key or value that resembles
  // Foo Editor changes them.
  Json e = simulado::estado_por_defecto();
  const std::string k = kUninstall + "FooEditor_is1";
  simulado::reg_poner(e, k, "DisplayName", "String", "Foo Editor (x64) 2.3.1");
  simulado::reg_poner(e, k, "Publisher", "String", "Foo Soft, Inc.");
  simulado::reg_poner(e, k, "InstallLocation", "String", kPrograma + "\\");
  // The quotes and the ",0" icon index have to be stripped to get at the folder. It is the same
  // one as in InstallLocation and UninstallString, so the hint lists it once.
  simulado::reg_poner(e, k, "DisplayIcon", "String", "\"" + kPrograma + "\\foo.exe\",0");
  simulado::reg_poner(e, k, "UninstallString", "String", "\"" + kPrograma + "\\unins000.exe\" /SILENT");
  simulado::reg_poner(e, kUninstall + "Compartido", "DisplayName", "String", "Compartido");
  // This uninstaller lives in a folder named after Foo Soft and Foo Editor, which is why that
  // folder is found but not marked seguro.
  simulado::reg_poner(e, kUninstall + "Compartido", "UninstallString", "String",
                      "C:\\ProgramData\\FooSoftFooEditor\\helper.exe /x");
  // Plain file paths; a folder exists through the files below it. Among them are near misses:
  // FooEditor below Common Files and below Microsoft, a folder whose name merely starts with
  // FooEditor, and a desktop file with the right name that is not a shortcut.
  e["archivos"] = {
      kPrograma + "\\foo.exe",
      kPrograma + "\\unins000.exe",
      "C:\\Program Files\\Common Files\\FooEditor\\foo.dll",
      "C:\\Program Files\\Microsoft\\FooEditor\\x.dll",
      "C:\\ProgramData\\FooSoftFooEditor\\datos.bin",
      kRoaming + "\\FooEditor\\config.ini",
      "C:\\Users\\Usuario\\AppData\\Local\\FooEditorCache\\cache.bin",
      "C:\\Users\\Usuario\\AppData\\Local\\Otro\\otro.bin",
      kMenu + "\\Foo Editor\\Foo Editor.lnk",
      kMenu + "\\Otro.lnk",
      "C:\\Users\\Usuario\\Desktop\\Foo Editor.lnk",
      "C:\\Users\\Usuario\\Desktop\\FooEditor.txt",
  };
  // 2097152 bytes show as "2,0 MB" and 1536, one and a half KB, as "2 KB". Files without an entry
  // here count as zero, hence the "0 KB" of other folders.
  e["tamanos"] = {{kPrograma + "\\foo.exe", 2097152}, {kRoaming + "\\FooEditor\\config.ini", 1536}};
  simulado::reg_poner(e, "HKCU\\Software\\FooSoft\\FooEditor", "Tema", "String", "oscuro");
  // A subkey with its own value, so that the backup and the undo must cover the whole tree below
  // the key.
  simulado::reg_poner(e, "HKCU\\Software\\FooSoft\\FooEditor\\Recientes", "1", "String", "a.txt");
  simulado::reg_poner(e, "HKLM\\SOFTWARE\\FooEditor", "Version", "String", "2.3.1");
  // The right name below Microsoft's key, which a search must leave out.
  simulado::reg_poner(e, "HKLM\\SOFTWARE\\Microsoft\\FooEditor", "X", "DWord", 1);
  simulado::reg_poner(e, kRun, "FooEditorTray", "String", "\"" + kPrograma + "\\tray.exe\" -min");
  // The value name says nothing about Foo Editor, so it can be found only through the path of its
  // program. It also starts with "PS", like the properties PowerShell adds to a registry item
  // (PSPath, PSProvider), and must not be dropped along with them.
  simulado::reg_poner(e, kRun, "PSUpdater", "String", kPrograma + "\\psu.exe");
  simulado::reg_poner(e, kRun, "Otro", "String", "C:\\otro.exe");
  // The second task has a matching name but lies in the \Microsoft folder, so it must be neither
  // found nor removed.
  e["tareas"] = {
      {"\\FooEditor Update", {{"acciones", {{{"Execute", kPrograma + "\\upd.exe"}, {"Arguments", "/q"}}}},
                              {"habilitada", true}}},
      {"\\Microsoft\\Windows\\FooEditor", {{"acciones", {{{"Execute", "C:\\Windows\\x.exe"}}}}}},
  };
  // The service name does not contain "FooEditor"; what ties it to the program is the quoted path
  // in ImagePath, and DisplayName becomes the detail of the find.
  simulado::reg_poner(e, kServicios + "FooSvc", "ImagePath", "ExpandString", "\"" + kPrograma + "\\svc.exe\"");
  simulado::reg_poner(e, kServicios + "FooSvc", "DisplayName", "String", "Foo Editor Service");
  simulado::reg_poner(e, kServicios + "FooSvc", "Start", "DWord", 2);
  simulado::reg_poner(e, kServicios + "Spooler", "ImagePath", "ExpandString", "C:\\Windows\\System32\\spoolsv.exe");
  e["servicios"] = {{"FooSvc", {{"corriendo", true}}}};
  return e;
}

// Used in two ways: as the answer expected from app_pista and as the input of the searches.
// "nombreClave" is the display name without the part in parentheses, the version and the spaces:
// "Foo Editor (x64) 2.3.1" gives "FooEditor". The final backslash of InstallLocation is gone from
// the folder.
Json pista_foo() {
  return {{"nombre", "Foo Editor (x64) 2.3.1"},
          {"editor", "Foo Soft, Inc."},
          {"carpetas", {kPrograma}},
          {"claveDesinstalar", kProveedor + "FooEditor_is1"},
          {"nombreClave", "FooEditor"}};
}

// One find as the search answers it. `seguro` tells a firm match from one that merely looks alike
// or is shared with another program.
Json resto(const std::string& tipo, const std::string& ruta, bool seguro, const std::string& detalle) {
  return {{"tipo", tipo}, {"ruta", ruta}, {"seguro", seguro}, {"detalle", detalle}};
}

// The tests chain the module's own functions: app_pista gives the hint, restos_buscar turns it
// into finds, restos_borrar removes the chosen ones, and historial_deshacer_cambio brings them
// back. The state stored by maquina() is what each of them reads and changes.
class Restos : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // The undo starts from the history, which knows an entry by its type; registering the module
    // is what lets a "restos" entry reach its code. The array is static so that it outlives SetUp.
    static const Modulo* const lista[] = {&restos_modulo()};
    modulos_fijar(lista);
  }
  void maquina(const Json& e) { ASSERT_TRUE(simulado::guardar(e)); }
  Json cargar() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    return e ? *e : Json::object();
  }
  Json buscar(const Json& pista, bool forzado) {
    auto r = tareas::esperar(restos_buscar(pista, forzado));
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::array();
  }
  // Sorted, because files that come back from the Recycle Bin need not return to their old
  // positions in the list.
  std::vector<std::string> archivos() {
    std::vector<std::string> r;
    const Json e = cargar();
    for (const auto& a : e["archivos"]) r.push_back(a.get<std::string>());
    std::sort(r.begin(), r.end());
    return r;
  }
  bool existe(const std::string& clave) { return simulado::reg_existe(cargar(), clave); }
  bool valor(const std::string& clave, const std::string& nombre) {
    // Kept in a local so that the state is still alive while the pointer from reg_valor is tested.
    const Json e = cargar();
    return simulado::reg_valor(e, clave, nombre) != nullptr;
  }
};

TEST_F(Restos, LaPistaDeUnProgramaInstalado) {
  maquina(maquina_foo());
  auto r = tareas::esperar(app_pista("win32:" + kProveedor + "FooEditor_is1"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, pista_foo());
}

TEST_F(Restos, LaPistaSoloDeUnaSubclaveDirectaDeDesinstalacion) {
  maquina(maquina_foo());
  const std::string raiz = "Microsoft.PowerShell.Core\\Registry::HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
  // An id is accepted only if it names a direct subkey of Uninstall in the provider form. Refused
  // here are the key itself with and without a final backslash, a deeper subkey, "..", a
  // neighbouring key, the HKLM: drive form, a trailing line break, another hive and the empty
  // text.
  const std::string casos[] = {
      "appx:Microsoft.BingNews",
      "win32:" + raiz + "Uninstall",
      "win32:" + raiz + "Uninstall\\",
      "win32:" + raiz + "Uninstall\\FooEditor_is1\\Sub",
      "win32:" + raiz + "Uninstall\\..",
      "win32:" + raiz + "Run\\FooEditorTray",
      "win32:HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FooEditor_is1",
      "win32:" + kProveedor + "FooEditor_is1\n",
      "win32:Microsoft.PowerShell.Core\\Registry::HKEY_CLASSES_ROOT\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
      "Uninstall\\X",
      "",
  };
  for (const auto& id : casos) {
    SCOPED_TRACE(id);
    auto r = tareas::esperar(app_pista(id));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Programa inválido.");
  }
}

TEST_F(Restos, BuscarMarcaLoSeguroYLoParecido) {
  maquina(maquina_foo());
  // The order is part of the answer: folders, shortcuts, registry keys, start-up values, tasks,
  // services. Two folders are not marked seguro: the one another program uses, and FooEditorCache,
  // whose name goes on after the program's. For FooSoft\FooEditor the find is the inner key, not
  // the publisher's key above it.
  const Json esperado = {
      resto("carpeta", kPrograma, true, "Carpeta del programa · 2,0 MB"),
      resto("carpeta", "C:\\ProgramData\\FooSoftFooEditor", false, "0 KB · la usa otro programa instalado"),
      resto("carpeta", kRoaming + "\\FooEditor", true, "2 KB"),
      resto("carpeta", "C:\\Users\\Usuario\\AppData\\Local\\FooEditorCache", false, "0 KB"),
      resto("carpeta", kMenu + "\\Foo Editor", true, "Acceso directo"),
      resto("archivo", "C:\\Users\\Usuario\\Desktop\\Foo Editor.lnk", true, "Acceso directo"),
      resto("registro", "HKEY_CURRENT_USER\\Software\\FooSoft\\FooEditor", true, ""),
      resto("registro", "HKEY_LOCAL_MACHINE\\SOFTWARE\\FooEditor", true, ""),
      resto("inicio", kRunLargo + "|FooEditorTray", true, "Arranca con Windows"),
      resto("inicio", kRunLargo + "|PSUpdater", true, "Arranca con Windows"),
      resto("tarea", "\\FooEditor Update", true, "Tarea programada"),
      resto("servicio", "FooSvc", true, "Foo Editor Service"),
  };
  EXPECT_EQ(buscar(pista_foo(), false), esperado);
  // Forced: the Uninstall entry too, after the registry keys.
  Json forzado = esperado;
  // Position 8 comes after five folders, one shortcut and two registry keys.
  forzado.insert(forzado.begin() + 8,
                 resto("registro", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FooEditor_is1",
                       true, "Entrada de desinstalación"));
  EXPECT_EQ(buscar(pista_foo(), true), forzado);
}

TEST_F(Restos, UnaPistaConCarpetasFueraDeLasRaicesNoMarcaNada) {
  maquina(maquina_foo());
  Json p = pista_foo();
  // The other members are made to match nothing, so that a find could come only from the folders
  // in the hint.
  p["nombre"] = "Nada Parecido";
  p["nombreClave"] = "xx";
  p["editor"] = "";
  p["claveDesinstalar"] = "";
  // Hint folders are not taken on trust: a drive root, a shared root such as Program Files or
  // AppData, a relative path and a folder on another drive are ignored, even in a forced search.
  p["carpetas"] = {"C:\\", "C:\\Program Files", "C:\\Users\\Usuario\\AppData", "..\\..", "D:\\Juegos"};
  EXPECT_EQ(buscar(p, true), Json::array());
}

TEST_F(Restos, ClavesDeNombreCortasYCarpetasAdentroDeOtraSegura) {
  Json e = simulado::estado_por_defecto();
  // "Zedit" begins with the key and "Ze" is one letter short of it, so a looser comparison in
  // either direction would show up as an extra find.
  e["archivos"] = {"C:\\Program Files\\Zed\\zed.exe", "C:\\Program Files\\Zedit\\a", "C:\\Program Files\\Ze\\a",
                   kRoaming + "\\Zed\\bin\\z.dll"};
  maquina(e);
  // "Zed" is a key of three letters: only a folder of exactly that name.
  // Its folder in Roaming holds the program's own "bin": one find for both.
  const Json p = {{"nombre", "Zed 1.0"}, {"editor", ""}, {"carpetas", {kRoaming + "\\Zed\\bin"}},
                  {"claveDesinstalar", ""}, {"nombreClave", "Z"}};
  // The find that stays is the outer Roaming folder, with its own size as the detail and not the
  // "Carpeta del programa" label of a folder from the hint.
  EXPECT_EQ(buscar(p, false), (Json{resto("carpeta", "C:\\Program Files\\Zed", true, "0 KB"),
                                    resto("carpeta", kRoaming + "\\Zed", true, "0 KB")}));
}

TEST_F(Restos, BorrarYDeshacerLoDevuelveTodo) {
  maquina(maquina_foo());
  const auto antes = archivos();
  Json elegidos = Json::array();
  for (const auto& r : buscar(pista_foo(), true))
    if (r["seguro"] == true) elegidos.push_back(r);
  ASSERT_EQ(elegidos.size(), 11u);

  // The finds go in just as the search gave them. The last argument is false although the search
  // was forced: here it decides the wording of the history entry, "Limpiaste" against "Forzaste".
  auto r = tareas::esperar(restos_borrar("Foo Editor", std::vector<Json>(elegidos.begin(), elegidos.end()), false));
  ASSERT_TRUE(r) << r.error();
  for (const auto& x : (*r)["resultados"]) EXPECT_EQ(x["ok"], true) << x.dump();
  EXPECT_EQ((*r)["resultados"].size(), 11u);
  // Gone: the folders and shortcuts (to the Recycle Bin), keys, values, task, service.
  EXPECT_EQ(archivos(), (std::vector<std::string>{
                            "C:\\Program Files\\Common Files\\FooEditor\\foo.dll",
                            "C:\\Program Files\\Microsoft\\FooEditor\\x.dll",
                            "C:\\ProgramData\\FooSoftFooEditor\\datos.bin",
                            "C:\\Users\\Usuario\\AppData\\Local\\FooEditorCache\\cache.bin",
                            "C:\\Users\\Usuario\\AppData\\Local\\Otro\\otro.bin",
                            kMenu + "\\Otro.lnk",
                            "C:\\Users\\Usuario\\Desktop\\FooEditor.txt",
                        }));
  // Three folders and the desktop shortcut. A folder goes into the bin as one item, whatever the
  // number of files in it.
  EXPECT_EQ(cargar()["papelera"].size(), 4u);
  EXPECT_FALSE(existe("HKCU\\Software\\FooSoft\\FooEditor"));
  EXPECT_FALSE(existe("HKLM\\SOFTWARE\\FooEditor"));
  EXPECT_FALSE(existe(kUninstall + "FooEditor_is1"));
  // What belongs to other programs in the same keys has to survive: this entry, the "Otro" value
  // and the task below \Microsoft.
  EXPECT_TRUE(existe(kUninstall + "Compartido"));
  EXPECT_FALSE(valor(kRun, "FooEditorTray"));
  EXPECT_FALSE(valor(kRun, "PSUpdater"));
  EXPECT_TRUE(valor(kRun, "Otro"));
  EXPECT_FALSE(cargar()["tareas"].contains("\\FooEditor Update"));
  EXPECT_TRUE(cargar()["tareas"].contains("\\Microsoft\\Windows\\FooEditor"));
  EXPECT_FALSE(existe(kServicios + "FooSvc"));

  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "restos");
  EXPECT_EQ(h[0].descripcion, "Limpiaste 11 restos de Foo Editor");
  ASSERT_EQ(h[0].deshacer["tipo"], "restos");
  // The answer and the history entry carry the same undo list, so undoing needs nothing but the
  // stored entry.
  EXPECT_EQ(h[0].deshacer["entradas"], (*r)["deshacer"]);
  // Every backup lies in one folder of its own inside the backups folder.
  auto respaldos = historial_ruta_respaldos();
  ASSERT_TRUE(respaldos);
  std::size_t archivos_respaldo = 0;
  for (const auto& d : (*r)["deshacer"]) {
    // A file or folder in the Recycle Bin is its own backup, so such an entry has no file to look
    // for.
    if (d["tipo"] == "papelera") continue;
    const fs::path a = d["archivo"].get<std::string>();
    // Two levels up from the file must be the backups folder itself, neither nearer nor deeper.
    EXPECT_EQ(a.parent_path().parent_path(), *respaldos);
    EXPECT_TRUE(fs::exists(a)) << a;
    ++archivos_respaldo;
  }
  // Eleven items less the four in the bin; the count also keeps the loop above from passing with
  // nothing checked.
  EXPECT_EQ(archivos_respaldo, 7u);  // two keys, Uninstall entry, two Run values, task, service

  auto d = tareas::esperar(historial_deshacer_cambio(h[0].id));
  ASSERT_TRUE(d) << d.error();
  // The full list is compared, so a file restored to the wrong place would fail as much as a
  // missing one.
  EXPECT_EQ(archivos(), antes);
  EXPECT_TRUE(cargar()["papelera"].empty());
  EXPECT_TRUE(valor("HKCU\\Software\\FooSoft\\FooEditor", "Tema"));
  // From the subkey: the restore brings back the tree, not just the values of the top key.
  EXPECT_TRUE(valor("HKCU\\Software\\FooSoft\\FooEditor\\Recientes", "1"));
  EXPECT_TRUE(valor("HKLM\\SOFTWARE\\FooEditor", "Version"));
  EXPECT_TRUE(valor(kUninstall + "FooEditor_is1", "DisplayName"));
  EXPECT_TRUE(valor(kRun, "FooEditorTray"));
  EXPECT_TRUE(valor(kRun, "PSUpdater"));
  EXPECT_TRUE(valor(kServicios + "FooSvc", "ImagePath"));
  const Json tarea = cargar()["tareas"]["\\FooEditor Update"];
  // The program and its arguments are checked apart, since a task restored by name alone would
  // have lost its action.
  EXPECT_EQ(tarea["acciones"][0]["Execute"], kPrograma + "\\upd.exe");
  EXPECT_EQ(tarea["acciones"][0]["Arguments"], "/q");
  // Undoing keeps the entry in the history and marks it as undone.
  EXPECT_TRUE(historial_listar()[0].deshecho);
}

TEST_F(Restos, LasGuardasRechazanCadaItemYNoTocanNada) {
  maquina(maquina_foo());
  // Taken before the call, to compare with the state after it.
  const Json antes = cargar();
  const std::string cv = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
  struct Caso {
    const char* tipo;
    std::string ruta;
    std::string error;
  };
  // Each guard has near misses. Folders: a root, a protected place, "..", a relative path, another
  // drive and a network path that leads back to Program Files. Registry: Uninstall itself and
  // anything deeper than its direct subkeys, Microsoft, Classes, services, and a whole SOFTWARE
  // key, also when reached through "..". Start-up: any key but Run itself, or no "|". For the
  // value "*" the error repeats the star, so it is taken as a literal name and not as a pattern
  // that would match the whole key.
  const std::vector<Caso> casos = {
      {"carpeta", "C:\\Program Files", "Ubicación protegida."},
      {"carpeta", "C:\\Program Files\\", "Ubicación protegida."},
      {"carpeta", "C:\\", "Ubicación protegida."},
      {"carpeta", "C:\\Users\\Usuario\\AppData", "Ubicación protegida."},
      {"carpeta", "C:\\Program Files\\Common Files\\FooEditor", "Ubicación protegida."},
      {"carpeta", "C:\\Program Files\\Microsoft\\FooEditor", "Ubicación protegida."},
      {"carpeta", "C:\\Program Files\\FooSoft\\..\\..\\Windows", "Ubicación protegida."},
      {"carpeta", "C:\\Program Files\\FooSoft\\..", "Ubicación protegida."},
      {"carpeta", "Program Files\\FooSoft", "Ubicación protegida."},
      {"archivo", "D:\\Juegos\\x.lnk", "Ubicación protegida."},
      {"archivo", "\\\\servidor\\c$\\Program Files\\FooSoft\\FooEditor\\foo.exe", "Ubicación protegida."},
      {"registro", cv + "Uninstall", "Clave protegida."},
      {"registro", cv + "Uninstall\\", "Clave protegida."},
      {"registro", cv + "Run", "Clave protegida."},
      {"registro", cv + "Uninstall\\..", "Clave protegida."},
      {"registro", cv + "Uninstall\\FooEditor_is1\\Sub", "Clave protegida."},
      {"registro", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\FooEditor", "Clave protegida."},
      {"registro", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\FooEditor", "Clave protegida."},
      {"registro", "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\FooSvc", "Clave protegida."},
      {"registro", "HKEY_CURRENT_USER\\SOFTWARE", "Clave protegida."},
      {"registro", "HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node", "Clave protegida."},
      {"registro", "HKEY_CURRENT_USER\\SOFTWARE\\FooSoft\\..", "Clave protegida."},
      {"registro", "HKEY_CLASSES_ROOT\\FooEditor", "Clave protegida."},
      {"inicio", "HKEY_CURRENT_USER\\Software\\FooSoft\\FooEditor|Tema", "Clave protegida."},
      {"inicio", kRunLargo + "Once|FooEditorTray", "Clave protegida."},
      {"inicio", kRunLargo + "\\Sub|FooEditorTray", "Clave protegida."},
      {"inicio", kRunLargo, "Clave protegida."},
      {"inicio", kRunLargo + "|NoExiste", "La propiedad NoExiste no existe en la ruta de acceso " + kRunLargo + "."},
      {"inicio", kRunLargo + "|*", "La propiedad * no existe en la ruta de acceso " + kRunLargo + "."},
      {"tarea", "\\Microsoft\\Windows\\FooEditor", "Tarea protegida."},
      {"servicio", "Foo;Svc", "Servicio inválido."},
      {"servicio", "..", "Servicio inválido."},
      {"servicio", "Foo\\..\\Bar", "Servicio inválido."},
      {"servicio", "*", "Servicio inválido."},
      {"servicio", "", "Servicio inválido."},
      {"otro", "C:\\Program Files\\FooSoft\\FooEditor", "Tipo desconocido."},
  };
  std::vector<Json> items;
  for (const auto& c : casos) items.push_back({{"tipo", c.tipo}, {"ruta", c.ruta}});
  // The items go in one call: a refusal is the result of that item, while the call itself succeeds
  // and goes on with the next.
  auto r = tareas::esperar(restos_borrar("Foo Editor", items, false));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ((*r)["resultados"].size(), casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].ruta);
    // Results keep the order of the items and repeat the path as it was given, which is how a
    // caller matches them.
    EXPECT_EQ((*r)["resultados"][i], (Json{{"ruta", casos[i].ruta}, {"ok", false}, {"error", casos[i].error}}));
  }
  EXPECT_EQ((*r)["deshacer"], Json::array());
  const Json despues = cargar();
  // Files, registry, tasks and services are compared one by one, to show that a refused item was
  // not partly removed.
  EXPECT_EQ(despues["archivos"], antes["archivos"]);
  EXPECT_EQ(despues["registro"], antes["registro"]);
  EXPECT_EQ(despues["tareas"], antes["tareas"]);
  EXPECT_EQ(despues["servicios"], antes["servicios"]);
  // With no item removed there is no history entry.
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Restos, LasGuardasAceptanLoQueEsDelPrograma) {
  maquina(maquina_foo());
  // The other side of the guards. "SOFTWARE" here against "Software" in the machine shows that
  // case does not matter; a direct subkey of Uninstall is allowed; and the menu folder is accepted
  // although its path runs through Roaming\Microsoft.
  const std::vector<Json> items = {
      {{"tipo", "registro"}, {"ruta", "HKEY_CURRENT_USER\\SOFTWARE\\FooSoft\\FooEditor"}},
      {{"tipo", "registro"},
       {"ruta", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FooEditor_is1"}},
      {{"tipo", "carpeta"}, {"ruta", kMenu + "\\Foo Editor"}},
  };
  auto r = tareas::esperar(restos_borrar("Foo Editor", items, true));
  ASSERT_TRUE(r) << r.error();
  for (const auto& x : (*r)["resultados"]) EXPECT_EQ(x["ok"], true) << x.dump();
  EXPECT_FALSE(existe("HKCU\\Software\\FooSoft\\FooEditor"));
  EXPECT_FALSE(existe(kUninstall + "FooEditor_is1"));
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  // With the last argument true the entry speaks of a forced uninstall and gives no count.
  EXPECT_EQ(h[0].descripcion, "Forzaste la desinstalación de Foo Editor");
}

TEST_F(Restos, SinRespaldoNoSeBorraYUnServicioQueWindowsNoDejaBorrar) {
  Json e = maquina_foo();
  // This key exists but cannot be exported. The backup comes before the removal, so the key must
  // still be there afterwards.
  e["registroNoExportable"] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\FooEditor"};
  // Here the backup works and the deletion is what Windows refuses; the answer adds the text of
  // the sc tool to its own message.
  e["serviciosNoBorrables"] = {"FooSvc"};
  maquina(e);
  const std::vector<Json> items = {
      {{"tipo", "registro"}, {"ruta", "HKEY_LOCAL_MACHINE\\SOFTWARE\\FooEditor"}},
      {{"tipo", "servicio"}, {"ruta", "FooSvc"}},
      {{"tipo", "servicio"}, {"ruta", "NoExiste"}},
  };
  auto r = tareas::esperar(restos_borrar("Foo Editor", items, false));
  ASSERT_TRUE(r) << r.error();
  const Json& res = (*r)["resultados"];
  EXPECT_EQ(res[0]["error"], "No se pudo respaldar del registro, así que no se borró.");
  EXPECT_EQ(res[1]["error"], "Windows no dejó borrar el servicio. [SC] DeleteService ERROR 5:\n\nAcceso denegado.");
  // The name is well formed, so it passes the guard, but there is no key to export and the message
  // is the one for a failed backup. A missing registry key or task, in contrast, counts as done.
  EXPECT_EQ(res[2]["error"], "No se pudo respaldar del registro, así que no se borró.");
  EXPECT_TRUE(existe("HKLM\\SOFTWARE\\FooEditor"));
  EXPECT_TRUE(existe(kServicios + "FooSvc"));
  // Three failures leave no entry, even though a backup of FooSvc had been possible.
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Restos, LoQueYaNoEstabaCuentaComoHechoSinDeshacer) {
  maquina(maquina_foo());
  // A folder, a key and a task that pass the guards but are not on the machine. The wanted end is
  // already reached, so each answers ok.
  const std::vector<Json> items = {
      {{"tipo", "carpeta"}, {"ruta", kRoaming + "\\YaNoEsta"}},
      {{"tipo", "registro"}, {"ruta", "HKEY_CURRENT_USER\\Software\\YaNoEsta"}},
      {{"tipo", "tarea"}, {"ruta", "\\YaNoEsta"}},
  };
  auto r = tareas::esperar(restos_borrar("Foo Editor", items, false));
  ASSERT_TRUE(r) << r.error();
  for (const auto& x : (*r)["resultados"]) EXPECT_EQ(x["ok"], true) << x.dump();
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  // Items that were already gone are counted as well, hence three.
  EXPECT_EQ(h[0].descripcion, "Limpiaste 3 restos de Foo Editor");
  // Nothing was moved or backed up, so the entry has no undo data at all, not an empty list.
  EXPECT_TRUE(h[0].deshacer.is_null());
}

}  // namespace
}  // namespace lumo

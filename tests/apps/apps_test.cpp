// The uninstaller on the simulated Windows: what the list shows of Store apps
// and desktop programs, the details fetched afterwards, and an uninstall
// with its history entry; plus the undo of a winget install.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "apps/apps.hpp"
#include "comun/estado_simulado.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/modulo.hpp"

namespace lumo {
namespace {

// The simulated registry is keyed by these short hive names, while the ids the app hands out carry
// the long spelling of kPsHklm. Each path ends in a backslash, so a test appends the subkey name
// directly.
const std::string kHklm = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kHklm32 = "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kHkcu = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Must stay above kPsHklm, which is built from it: strings at namespace scope in one file are
// initialised from top to bottom.
const std::string kProveedor = "Microsoft.PowerShell.Core\\Registry::";
const std::string kPsHklm = kProveedor + "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A registry value in the simulated state is an object with its type and its data, so a test can
// tell a String from a DWord.
Json texto(const std::string& v) { return {{"tipo", "String"}, {"valor", v}}; }
Json dword(long long v) { return {{"tipo", "DWord"}, {"valor", v}}; }

// Builds one Store package with the family and full names derived from its name, so two packages
// with the same name belong to the same family. The fields in `extra` are added on top or replace
// the defaults.
Json paquete(const std::string& nombre, Json extra = Json::object()) {
  Json p = {{"Name", nombre},
            {"PackageFamilyName", nombre + "_8wekyb3d8bbwe"},
            {"PackageFullName", nombre + "_1.0.0.0_x64__8wekyb3d8bbwe"},
            {"Publisher", "CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond"},
            {"Version", "1.0.0.0"},
            {"InstallLocation", "C:\\Program Files\\WindowsApps\\" + nombre}};
  // A merge patch replaces keys that exist and adds those that don't; a null in `extra` would
  // remove the key instead of storing a null.
  p.merge_patch(extra);
  return p;
}

// Fixture that gives each test a fresh machine. Tests read the machine with estado(), change a
// copy and store it with poner_estado(), and then look at what the app's calls left behind.
class Apps : public prueba::EstadoSimulado {
 protected:
  // The base SetUp runs first and the machine is stored last, after LUMO_POWERSHELL has been
  // pointed at the simulator that acts on that state.
  void SetUp() override {
    EstadoSimulado::SetUp();
    modulos_fijar(app_modulos());
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    poner_estado(maquina());
  }
  // Builds the starting machine anew on each call, so a test can compare the current state with an
  // untouched copy. Most entries exist to be kept out of the list or to have one value normalised.
  static Json maquina() {
    Json registro = Json::object();
    // The raw values need cleaning: the folder has outer spaces, quotes and a trailing backslash,
    // the icon has quotes and a ",0" index, the date has no dashes and the size is in KiB.
    registro[kHklm + "Juego"] = {{"DisplayName", texto("Juego Genial")},
                                 {"UninstallString", texto("\"C:\\Juegos\\Genial\\unins000.exe\" /SILENT")},
                                 {"Publisher", texto("Estudio")},
                                 {"DisplayVersion", texto("2.1")},
                                 {"InstallLocation", texto(" \"C:\\Juegos\\Genial\\\" ")},
                                 {"DisplayIcon", texto("\"C:\\Juegos\\Genial\\genial.exe\",0")},
                                 {"InstallDate", texto("20240513")},
                                 {"EstimatedSize", dword(2048)}};
    // The same display name in the 32-bit view. The list must show "Juego Genial" once, under the
    // id of the 64-bit key.
    registro[kHklm32 + "Juego"] = {{"DisplayName", texto("Juego Genial")}, {"UninstallString", texto("otro.exe")}};
    // Registered with the /I switch, with month 13 in its date and a size of zero. The first
    // matters when uninstalling; the other two must be listed as null.
    registro[kHklm + "{11111111-2222-3333-4444-555555555555}"] = {
        {"DisplayName", texto("Herramienta MSI")},
        {"UninstallString", texto("MsiExec.exe /I{11111111-2222-3333-4444-555555555555}")},
        {"InstallDate", texto("20241305")},
        {"EstimatedSize", dword(0)}};
    registro[kHkcu + "PSPad"] = {{"DisplayName", texto("PSPad editor")}, {"UninstallString", texto("C:\\PSPad\\uninst.exe")}};
    // Marked as a system component, so it must not be listed.
    registro[kHklm + "Componente"] = {{"DisplayName", texto("Runtime")}, {"UninstallString", texto("x.exe")}, {"SystemComponent", dword(1)}};
    // ParentKeyName makes this a part of another program, so it stays out of the list.
    registro[kHklm + "Parche"] = {{"DisplayName", texto("Parche 1")}, {"UninstallString", texto("x.exe")}, {"ParentKeyName", texto("Juego")}};
    // Nothing but its name tells this entry from an ordinary program, and the list still has to
    // leave it out.
    registro[kHklm + "WebView"] = {{"DisplayName", texto("Microsoft Edge WebView2 Runtime")}, {"UninstallString", texto("x.exe")}};
    registro[kHklm + "Lumo"] = {{"DisplayName", texto("Ombrevale Lumo")}, {"UninstallString", texto("x.exe")}};
    // Without an UninstallString there is nothing to run, so the entry is not listed.
    registro[kHklm + "SinDesinstalador"] = {{"DisplayName", texto("Sin nada")}};
    registro[kHklm + "Steam App 730"] = {{"DisplayName", texto("Counter Juego")},
                                         {"UninstallString", texto("\"C:\\Steam\\steam.exe\" steam://uninstall/730")}};
    return {
        {"registro", registro},
        {"paquetes_appx",
         {paquete("Microsoft.BingNews"), paquete("Microsoft.WindowsSoundRecorder"),
          paquete("Contoso.Notas", {{"Publisher", "CN=6E08453F-9A6A-4F4C-8A4B-1234567890AB"}}),
          paquete("Microsoft.VCLibs", {{"IsFramework", true}}), paquete("Microsoft.Idioma", {{"IsResourcePackage", true}}),
          paquete("Microsoft.Fijo", {{"NonRemovable", true}}), paquete("Microsoft.Sistema", {{"SignatureKind", "System"}}),
          paquete("Microsoft.WindowsStore"), paquete("Microsoft.BingNews", {{"Version", "2.0.0.0"}})}},
        {"paquetes_aprovisionados", {{{"DisplayName", "Microsoft.BingNews"}, {"PackageName", "Microsoft.BingNews_1"}}}},
        {"menu_inicio", {{{"Name", "Noticias"}, {"AppID", "Microsoft.BingNews_8wekyb3d8bbwe!App"}}}},
        {"archivos",
         {"C:\\Juegos\\Genial\\unins000.exe", "C:\\Juegos\\Genial\\game.exe", "C:\\Juegos\\Genial\\datos\\mapa.pak",
          "C:\\Otro\\logo.png"}},
        {"tamanos",
         {{"C:\\Juegos\\Genial\\unins000.exe", 9000000}, {"C:\\Juegos\\Genial\\game.exe", 500},
          {"C:\\Juegos\\Genial\\datos\\mapa.pak", 1500}}},
        {"fechas", {{"C:\\Juegos\\Genial", "2023-02-01"}}},
        {"iconos",
         {{"C:\\Juegos\\Genial\\game.exe", "data:image/png;base64,R0FNRQ=="},
          {"C:\\Juegos\\Genial\\unins000.exe", "data:image/png;base64,VU5JTlM="},
          {"C:\\Program Files\\WindowsApps\\Microsoft.BingNews", "data:image/png;base64,TE9HTw=="}}},
    };
  }
  // Returns a value, so it cannot use ASSERT: a failure is recorded with its text and the test
  // goes on with an empty list.
  Json listar() {
    auto r = tareas::esperar(apps_listar());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::array();
  }
  // Returns null when no entry has the id, which the tests use to check that an app is gone. Each
  // entry must have an "id" key, because the list is read as const.
  static Json por_id(const Json& lista, const std::string& id) {
    for (const auto& e : lista)
      if (e["id"] == id) return e;
    return nullptr;
  }
};

// Checks the whole list at once, so an entry that should be filtered out shows up as an extra
// name, and then the normalised fields of single entries.
TEST_F(Apps, ListaStoreYProgramasOrdenadosPorNombre) {
  const Json l = listar();
  std::vector<std::string> nombres;
  for (const auto& a : l) nombres.push_back(a["nombre"]);
  // Three packages and four programs in one alphabetical order. "Noticias" comes from the start
  // menu entry whose AppID begins with the package's family name; "Windows Sound Recorder" has no
  // such entry, so its package name loses "Microsoft." and is split into words.
  EXPECT_EQ(nombres, (std::vector<std::string>{"Contoso.Notas", "Counter Juego", "Herramienta MSI", "Juego Genial",
                                               "Noticias", "PSPad editor", "Windows Sound Recorder"}));
  // Size and date are null and the icon is empty at this stage: the list does not wait for them,
  // and apps_detalles is what fetches them.
  EXPECT_EQ(por_id(l, "appx:Microsoft.BingNews"),
            (Json{{"id", "appx:Microsoft.BingNews"},
                  {"nombre", "Noticias"},
                  {"editor", "Microsoft Corporation"},
                  {"tipo", "store"},
                  {"sugerida", true},
                  {"version", "1.0.0.0"},
                  {"ruta", "C:\\Program Files\\WindowsApps\\Microsoft.BingNews"},
                  {"icono", ""},
                  {"tamano", nullptr},
                  {"fecha", nullptr}}));
  // This publisher's CN is a bare identifier rather than a readable name, so the editor falls back
  // to "Microsoft Store".
  EXPECT_EQ(por_id(l, "appx:Contoso.Notas")["editor"], "Microsoft Store");
  EXPECT_EQ(por_id(l, "appx:Contoso.Notas")["sugerida"], false);
  EXPECT_EQ(por_id(l, "appx:Microsoft.WindowsSoundRecorder")["sugerida"], true);

  // A program's id is "win32:" followed by the full provider path of its registry key, which is
  // also what app_desinstalar takes.
  const Json juego = por_id(l, "win32:" + kPsHklm + "Juego");
  // Shows the cleaned values: EstimatedSize 2048 KiB becomes 2048 * 1024 = 2097152 bytes,
  // "20240513" becomes "2024-05-13", and the folder and the icon lose their quotes, spaces, last
  // backslash and ",0".
  EXPECT_EQ(juego, (Json{{"id", "win32:" + kPsHklm + "Juego"},
                         {"nombre", "Juego Genial"},
                         {"editor", "Estudio"},
                         {"tipo", "programa"},
                         {"sugerida", false},
                         {"version", "2.1"},
                         {"ruta", "C:\\Juegos\\Genial"},
                         {"icono", "C:\\Juegos\\Genial\\genial.exe"},
                         {"tamano", 2048 * 1024},
                         {"fecha", "2024-05-13"}}));
  const Json msi = por_id(l, "win32:" + kPsHklm + "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(msi["fecha"], nullptr);   // month 13
  EXPECT_EQ(msi["tamano"], nullptr);  // EstimatedSize 0
  EXPECT_EQ(msi["editor"], nullptr);
  // A program whose name begins with "PS" is a program like any other.
  EXPECT_TRUE(por_id(l, "win32:" + kProveedor + "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PSPad").is_object());
}

// The second argument selects what is fetched, icons or sizes with dates, and the answer is an
// object keyed by the ids that were sent.
TEST_F(Apps, DetallesTraeIconosTamanosYFechas) {
  const Json iconos = {
      {{"id", "win32:juego"}, {"tipo", "programa"}, {"ruta", "C:\\Juegos\\Genial"}, {"icono", ""}},
      {{"id", "win32:png"}, {"tipo", "programa"}, {"ruta", ""}, {"icono", "C:\\Otro\\logo.png"}},
      {{"id", "appx:Microsoft.BingNews"}, {"tipo", "store"}, {"ruta", "C:\\Program Files\\WindowsApps\\Microsoft.BingNews"}},
      {{"id", "win32:nada"}, {"tipo", "programa"}, {"ruta", "C:\\NoEsta"}, {"icono", "C:\\NoEsta\\x.exe"}},
  };
  // The requests are copied out of the JSON array because apps_detalles takes a vector.
  auto r = tareas::esperar(apps_detalles(std::vector<Json>(iconos.begin(), iconos.end()), "iconos"));
  ASSERT_TRUE(r) << r.error();
  // The biggest .exe that is not an uninstaller, setup or helper.
  EXPECT_EQ((*r)["win32:juego"]["icono"], "data:image/png;base64,R0FNRQ==");
  // This request has no "icono" key at all; the icon is found from the package folder alone.
  EXPECT_EQ((*r)["appx:Microsoft.BingNews"]["icono"], "data:image/png;base64,TE9HTw==");
  // A folder and an icon file that don't exist give no icon, and the rest of the batch is still
  // answered.
  EXPECT_EQ((*r)["win32:nada"]["icono"], nullptr);

  // sinTamano and sinFecha tell which details an entry still lacks, and nothing else is looked up
  // for it.
  auto t = tareas::esperar(apps_detalles(
      {Json{{"id", "win32:juego"}, {"ruta", "C:\\Juegos\\Genial"}, {"sinTamano", true}, {"sinFecha", true}},
       Json{{"id", "win32:solo"}, {"ruta", "C:\\Juegos\\Genial"}, {"sinTamano", false}, {"sinFecha", true}},
       Json{{"id", "win32:nada"}, {"ruta", "C:\\NoEsta"}, {"sinTamano", true}, {"sinFecha", true}}},
      "tamanos"));
  ASSERT_TRUE(t) << t.error();
  // The size adds up the files below the folder, subfolders included: 9000000 + 500 + 1500 =
  // 9002000. "win32:solo" already had its size, so it gets the date alone, and a folder that
  // doesn't exist gives an empty object rather than an error.
  EXPECT_EQ(*t, (Json{{"win32:juego", {{"tamano", 9000000 + 500 + 1500}, {"fecha", "2023-02-01"}}},
                      {"win32:solo", {{"fecha", "2023-02-01"}}},
                      {"win32:nada", Json::object()}}));
}

// Follows one removal through the package list, the provisioned copy and the history, then repeats
// it to see the failure.
TEST_F(Apps, DesinstalarUnaAppDeLaStoreQuitaTambienLaAprovisionada) {
  auto r = tareas::esperar(app_desinstalar("appx:Microsoft.BingNews", "Noticias"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"ok", true}, {"sigue", false}, {"pista", nullptr}}));
  // Null means that neither of the two BingNews packages is left, since both would be listed under
  // this id.
  EXPECT_TRUE(por_id(listar(), "appx:Microsoft.BingNews").is_null());
  // A provisioned package is installed again for new user accounts, so removing the installed one
  // alone would not be enough.
  EXPECT_EQ(estado()["paquetes_aprovisionados"], Json::array());
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "desinstalar");
  EXPECT_EQ(h[0].descripcion, "Desinstalaste Noticias");
  // The entry is kept as a record only: a null undo means the change cannot be reverted from the
  // history.
  EXPECT_TRUE(h[0].deshacer.is_null());

  // A failed uninstall must leave the history as it was, still with the one entry from the first
  // call.
  auto otra = tareas::esperar(app_desinstalar("appx:Microsoft.BingNews", "Noticias"));
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), "La app ya no está instalada.");
  EXPECT_EQ(historial_listar().size(), 1u);
}

// Covers both endings of a desktop uninstaller. Whether the registry key is still there afterwards
// decides the "sigue" of the answer and whether the history gets an entry.
TEST_F(Apps, DesinstalarUnProgramaCorreSuDesinstaladorYDaLaPista) {
  const std::string id = "win32:" + kPsHklm + "{11111111-2222-3333-4444-555555555555}";
  auto r = tareas::esperar(app_desinstalar(id, "Herramienta MSI"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["sigue"], false);
  EXPECT_EQ((*r)["pista"]["nombre"], "Herramienta MSI");
  // substr(6) drops the "win32:" prefix, so the hint carries the plain registry path.
  EXPECT_EQ((*r)["pista"]["claveDesinstalar"], id.substr(6));
  // An MSI product is removed with /x, never with the install switch it was registered with.
  const Json lanzados = estado()["lanzados"];
  ASSERT_EQ(lanzados.size(), 1u);
  EXPECT_EQ(lanzados[0]["programa"], "msiexec.exe");
  // The product code is taken from the registered "MsiExec.exe /I{...}" and put in a new command
  // line.
  EXPECT_EQ(lanzados[0]["argumentos"], "/x {11111111-2222-3333-4444-555555555555} /qb /norestart");
  EXPECT_FALSE(clave_existe(kHklm + "{11111111-2222-3333-4444-555555555555}"));
  EXPECT_EQ(historial_listar().size(), 1u);

  // An uninstaller the user cancels leaves the key: not removed, nothing recorded.
  Json e = estado();
  // The state is changed as a whole copy, so the earlier launch stays in "lanzados" and the next
  // one is found at index 1.
  e["desinstalar_cancela"] = {"Juego"};
  poner_estado(e);
  auto c = tareas::esperar(app_desinstalar("win32:" + kPsHklm + "Juego", "Juego Genial"));
  ASSERT_TRUE(c) << c.error();
  // The call itself succeeds: a program that is still there is reported in the answer, not as an
  // error.
  EXPECT_EQ((*c)["sigue"], true);
  // The registered command line is split at its quotes: the path becomes the program and "/SILENT"
  // its arguments.
  EXPECT_EQ(estado()["lanzados"][1]["programa"], "C:\\Juegos\\Genial\\unins000.exe");
  EXPECT_EQ(estado()["lanzados"][1]["argumentos"], "/SILENT");
  EXPECT_EQ(historial_listar().size(), 1u);
}

// An id that is not exactly one app or one program must be refused before anything runs, because a
// wildcard or a list could remove more than was asked.
TEST_F(Apps, DesinstalarRechazaIdentificadoresQueNoSonUnaApp) {
  // The "appx:" cases try wildcards, a list and an empty name, and two more have no prefix. The
  // "win32:" cases try the Uninstall key itself (kPsHklm without its last backslash), a key one
  // level too deep, a key outside Uninstall and a file path.
  const std::pair<std::string, std::string> casos[] = {
      {"appx:*", "App inválida."},
      {"appx:Microsoft.*", "App inválida."},
      {"appx:Microsoft.Bing?ews", "App inválida."},
      {"appx:Microsoft.BingNews, Microsoft.People", "App inválida."},
      {"appx:", "App inválida."},
      {"Microsoft.BingNews", "App inválida."},
      {"", "App inválida."},
      {"win32:" + kPsHklm.substr(0, kPsHklm.size() - 1), "Programa inválido."},
      {"win32:" + kPsHklm + "Juego\\Sub", "Programa inválido."},
      {"win32:" + kProveedor + "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\x", "Programa inválido."},
      {"win32:C:\\Windows\\System32\\cmd.exe", "Programa inválido."},
  };
  for (const auto& [id, texto] : casos) {
    SCOPED_TRACE(id);
    auto r = tareas::esperar(app_desinstalar(id, "X"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto);
  }
  // The simulator may have no "lanzados" key or an empty one; both mean that no uninstaller was
  // started.
  EXPECT_FALSE(estado().contains("lanzados") && !estado()["lanzados"].empty());
  // Compared with a newly built machine, so the check holds when packages are added to maquina().
  EXPECT_EQ(estado()["paquetes_appx"].size(), maquina()["paquetes_appx"].size());
  EXPECT_TRUE(historial_listar().empty());
}

// The undo takes its winget id from the history entry, so it has to check the id itself instead of
// relying on the installer having done so.
TEST_F(Apps, DeshacerUnaInstalacionDeWingetRechazaIdsQueParecenOpciones) {
  Json e = estado();
  e["winget"] = {{"instalados", {"Valve.Steam"}}};
  poner_estado(e);
  const char* malos[] = {"--source", "-h", "Valve.Steam --force", "", "Valve*"};
  for (const char* id : malos) {
    SCOPED_TRACE(id);
    // The entry is written straight into the history, since the point is an id that did not come
    // from an install.
    ASSERT_TRUE(historial_agregar("instalar", "Instalaste algo", Json{{"tipo", "winget_desinstalar"}, {"id", id}}));
    // The newest entry comes first in the list, so front() is the one just added.
    auto r = tareas::esperar(historial_deshacer_cambio(historial_listar().front().id));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Programa inválido.");
  }
  // The same path with a valid id goes through, which shows that the refusals above came from the
  // id and not from the way the entry is built.
  ASSERT_TRUE(historial_agregar("instalar", "Instalaste Steam", Json{{"tipo", "winget_desinstalar"}, {"id", "Valve.Steam"}}));
  ASSERT_TRUE(tareas::esperar(historial_deshacer_cambio(historial_listar().front().id)));
  EXPECT_EQ(estado()["winget"]["instalados"], Json::array());
}

}  // namespace
}  // namespace lumo

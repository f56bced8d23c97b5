// Each kind of undo against the simulated Windows, through the real runner:
// the machine as the change left it, the history entry with its undo data,
// the undo, and the machine as it was before.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "deshacer/deshacer.hpp"
#include "historial/scripts.hpp"
#include "restos/scripts.hpp"
#include "fijacion.hpp"
#include "guardian/guardian.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "ps/ps.hpp"

using lumo::Json;
namespace fs = std::filesystem;
namespace prueba = lumo::prueba;

namespace {

// The tests describe a machine as one JSON document, hand it to the simulated Windows, add a
// history entry holding undo data, run the undo and read the document back to compare. Two tables
// carry the bulk of the cases: rows of the first must succeed and mark their entry, rows of the
// second must fail with an exact message and leave the entry open for a retry. The remaining tests
// cover what one row cannot show: a partial undo and its retry, a plan imported from a backup, the
// folder check inside the script, the watch list and two overlapping undos. The machine has to be
// written before the undo runs, because the scripts work on that document.
const char* const BALANCEADO = "381b4222-f694-41f0-9685-ff5bb260df2e";
const char* const ALTO = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
const char* const MAXIMO = "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b";
// Ends in a backslash so that an interface id can be appended directly, as in TCPIP + "{a}".
// SERVICIOS and APPX follow the same rule.
const std::string TCPIP = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
const std::string SERVICIOS = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
// A complete key with no trailing backslash: the programs are values inside it, not subkeys.
const std::string APROBADO = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const std::string APPX =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData\\";

// Registry values in the simulated state carry their type beside the value, and the tests must
// write both. The number is kept signed: dword(-1) is stored as -1, not as 4294967295.
Json dword(long long v) { return {{"tipo", "DWord"}, {"valor", v}}; }
Json texto(const std::string& v) { return {{"tipo", "String"}, {"valor", v}}; }

// Checks compare this list with the whole "planes" array, so the order, the names and the active
// flag all count. With con_maximo false the list has two plans, which is also what must remain
// after the third is deleted.
Json planes(const char* activo, bool con_maximo = false) {
  Json p = Json::array();
  for (const auto& [guid, nombre] : std::vector<std::pair<const char*, const char*>>{
           {BALANCEADO, "Equilibrado"}, {ALTO, "Alto rendimiento"}, {MAXIMO, "Máximo rendimiento"}}) {
    // This compares addresses, not text. It works because the list above holds the MAXIMO pointer
    // itself; a copy of the same text would need a string comparison like the one for activo
    // below.
    if (guid == MAXIMO && !con_maximo) continue;
    p.push_back({{"guid", guid}, {"nombre", nombre}, {"activo", std::string(guid) == activo}});
  }
  return p;
}

// Adds the simulated machine to the history fixture. The state file lives in the test's own
// temporary data folder, so one test's machine does not reach another.
class Escena : public prueba::Deshacer {
 protected:
  // Writes the complete document, not a patch: whatever a scene needs from an earlier state has to
  // be in the argument, as the retry in the leftovers test does by editing the state it read.
  void maquina(const Json& estado) { prueba::escribir(carpeta / "windows-simulado.json", estado.dump()); }
  // A load that fails is recorded without stopping the test, and an empty object is answered in
  // its place.
  Json estado() {
    auto r = lumo::simulado::cargar();
    EXPECT_TRUE(r) << r.error();
    return r.value_or(Json::object());
  }
  // Answers null when the value does not exist, which lets a check tell a deleted value from one
  // that holds 0 or an empty text. The registry type is dropped, so these checks do not cover it.
  static Json valor(const Json& e, const std::string& clave, const std::string& nombre) {
    const Json* v = lumo::simulado::reg_valor(e, clave, nombre);
    return v ? (*v)["valor"] : Json();
  }
  // Copies a fixture into the backups folder, as the removal had left it.
  std::string respaldo(const std::string& fixture, const std::string& carpeta = "1700000000000") {
    // The parameter carpeta hides the fixture's member of the same name here, so the base has to
    // come from respaldos(). An empty carpeta puts the file directly in the backups folder, which
    // the plan test uses.
    const fs::path destino = respaldos() / carpeta / fixture;
    fs::create_directories(destino.parent_path());
    fs::copy_file(fs::path(LUMO_FIXTURES) / "deshacer" / fixture, destino, fs::copy_options::overwrite_existing);
    return destino.string();
  }
};

// One row of the success table. comprobar receives the state read after the undo and is called
// without a null check, so a row must supply it.
struct Caso {
  const char* nombre;
  Json maquina;
  Json deshacer;
  std::function<void(const Json& estado)> comprobar;
};

// The rows run one after another in the same data folder, so history entries pile up. That does no
// harm, as a row works with the id it got back from agregar and replaces the machine first.
TEST_F(Escena, CadaTipoDejaLaMaquinaComoEstabaYMarcaLaEntrada) {
  const std::vector<Caso> casos = {
      {"red, valor del registro",
       {{"registro",
         {{"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
           {{"NetworkThrottlingIndex", dword(-1)}}}}}},
       {{"tipo", "red"}, {"id", "throttling"}, {"optimizado", false}, {"nombre", "Límite de red"}},
       [](const Json& e) {
         // The undo data says just "optimizado": false and carries no earlier number, so the 10
         // has to come from the setting's own definition, not from the entry.
         EXPECT_EQ(valor(e, "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
                         "NetworkThrottlingIndex"),
                   10);
       }},
      {"red, en cada interfaz con dirección",
       {{"registro",
         {{TCPIP + "{a}", {{"DhcpIPAddress", texto("192.168.0.10")}, {"TcpNoDelay", dword(1)}}},
          {TCPIP + "{b}", {{"IPAddress", {{"tipo", "MultiString"}, {"valor", {"10.0.0.2"}}}}, {"TcpNoDelay", dword(1)}}},
          {TCPIP + "{c}", {{"DhcpIPAddress", texto("0.0.0.0")}, {"TcpNoDelay", dword(1)}}}}}},
       {{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}},
       [](const Json& e) {
         EXPECT_TRUE(valor(e, TCPIP + "{a}", "TcpNoDelay").is_null());
         EXPECT_TRUE(valor(e, TCPIP + "{b}", "TcpNoDelay").is_null());
         EXPECT_EQ(valor(e, TCPIP + "{c}", "TcpNoDelay"), 1);  // no address: not one of ours
       }},
      {"red, propiedad de la placa",
       {{"adaptadores",
         {{{"nombre", "Ethernet"}, {"indice", 7}, {"guid", "{a}"}, {"estado", "Up"}, {"fisico", true},
           {"propiedades", {{"*EEE", {{"valor", "0"}, {"defecto", "1"}, {"nombreVisible", "Energy Efficient Ethernet"}}}}}}}}},
       {{"tipo", "red"}, {"id", "eee"}, {"optimizado", false}},
       [](const Json& e) {
         // The property returns from "0" to the "1" in its "defecto" field. Adapter properties are
         // texts, so a comparison with the number 1 would fail.
         EXPECT_EQ(e["adaptadores"][0]["propiedades"]["*EEE"]["valor"], "1");
         EXPECT_EQ(e["adaptadores"][0]["reinicios"], 1);
       }},
      {"red, placa cuyo driver vuelve a poner su valor (aviso, no falla)",
       {{"adaptadores",
         {{{"nombre", "Ethernet"}, {"indice", 7}, {"guid", "{a}"}, {"estado", "Up"}, {"fisico", true},
           {"propiedades", {{"*RscIPv4", {{"valor", "1"}, {"defecto", "1"}, {"fija", true}}}}}}}}},
       {{"tipo", "red"}, {"id", "rsc"}, {"optimizado", true}},
       [](const Json& e) {
         // "fija" makes the simulated driver hold its value, so "1" remains although the undo ran.
         // The undo still has to count as done, and the single restart below shows that the change
         // was attempted and not skipped.
         EXPECT_EQ(e["adaptadores"][0]["propiedades"]["*RscIPv4"]["valor"], "1");
         EXPECT_EQ(e["adaptadores"][0]["reinicios"], 1);
       }},
      {"dns",
       {{"adaptadores",
         {{{"nombre", "Ethernet"}, {"indice", 7}, {"guid", "{a}"}, {"estado", "Up"}, {"fisico", true}},
          {{"nombre", "Wi-Fi"}, {"indice", 9}, {"guid", "{b}"}, {"estado", "Up"}, {"fisico", true}}}},
        {"registro", {{TCPIP + "{a}", {{"NameServer", texto("1.1.1.1,1.0.0.1")}}},
                      {TCPIP + "{b}", {{"NameServer", texto("1.1.1.1,1.0.0.1")}}}}}},
       {{"tipo", "dns"},
        {"anteriores",
         {{{"indice", 7}, {"nombre", "Ethernet"}, {"servidores", {"8.8.8.8", "", "8.8.4.4"}}},
          {{"indice", 9}, {"nombre", "Wi-Fi"}, {"servidores", Json::array()}}}}},
       [](const Json& e) {
         EXPECT_EQ(valor(e, TCPIP + "{a}", "NameServer"), "8.8.8.8,8.8.4.4");
         // The value must exist and be empty. Had it been deleted, valor would answer null and
         // this comparison would fail.
         EXPECT_EQ(valor(e, TCPIP + "{b}", "NameServer"), "");  // back to what the router hands out
         // Two adapters changed but the cache is flushed once for the whole undo.
         EXPECT_EQ(e["dnsCacheLimpiezas"], 1);
       }},
      {"inicio",
       {{"registro",
         {{APROBADO, {{"Discord", {{"tipo", "Binary"}, {"valor", {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}}}}}},
          {APPX + "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\Spotify", {{"State", dword(1)}}}}},
        {"tareas", {{"\\FooSoft\\Actualizar", {{"habilitada", false}}}}}},
       {{"tipo", "inicio"},
        {"cambios",
         {{{"tipo", "reg"}, {"ambito", "HKCU"}, {"clave", "Discord"}, {"activar", true}},
          {{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\Spotify"}, {"activar", true}},
          {{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\FooSoft\\Actualizar"}, {"activar", true}}}}},
       [](const Json& e) {
         // The whole value is rewritten, not just its first byte: 3 becomes 2 and the eight bytes
         // from 1 to 8 that followed the zeros are cleared.
         EXPECT_EQ(valor(e, APROBADO, "Discord"), Json({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
         // Store apps keep their switch in a State value under their own key, so "activar" moves
         // it from 1 to 2 there and the list used for Discord is not involved.
         EXPECT_EQ(valor(e, APPX + "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\Spotify", "State"), 2);
         EXPECT_EQ(e["tareas"]["\\FooSoft\\Actualizar"]["habilitada"], true);
       }},
      {"servicios, con sus copias por usuario",
       {{"registro",
         {{SERVICIOS + "DiagTrack", {{"Start", dword(4)}}},
          {SERVICIOS + "BcastDVRUserService", {{"Start", dword(4)}}},
          {SERVICIOS + "BcastDVRUserService_3f2a1", {{"Start", dword(4)}}}}}},
       {{"tipo", "servicios"},
        {"cambios",
         {{{"nombre", "DiagTrack"}, {"start", 2}, {"delayed", true}},
          {{"nombre", "BcastDVRUserService"}, {"start", 3}, {"delayed", false}}}}},
       [](const Json& e) {
         // "delayed" is a separate value next to Start: DiagTrack gets Start 2 plus
         // DelayedAutostart 1.
         EXPECT_EQ(valor(e, SERVICIOS + "DiagTrack", "Start"), 2);
         EXPECT_EQ(valor(e, SERVICIOS + "DiagTrack", "DelayedAutostart"), 1);
         EXPECT_EQ(valor(e, SERVICIOS + "BcastDVRUserService", "Start"), 3);
         // The entry names just BcastDVRUserService. The copy with the _3f2a1 suffix has to be
         // found by the undo and given the same Start.
         EXPECT_EQ(valor(e, SERVICIOS + "BcastDVRUserService_3f2a1", "Start"), 3);
         // With "delayed" false and no such value beforehand, none is created.
         EXPECT_TRUE(valor(e, SERVICIOS + "BcastDVRUserService", "DelayedAutostart").is_null());
       }},
      {"modo de juego", Json::object(), {{"tipo", "modo_juego"}, {"valor", 0}},
       [](const Json& e) { EXPECT_EQ(valor(e, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), 0); }},
      {"paginación", {{"equipo", {{"AutomaticManagedPagefile", true}}}}, {{"tipo", "paginacion"}, {"valor", false}},
       [](const Json& e) { EXPECT_EQ(e["equipo"]["AutomaticManagedPagefile"], false); }},
      {"borrar el plan activo que se creó", {{"planes", planes(MAXIMO, true)}}, {{"tipo", "plan_borrar"}, {"guid", MAXIMO}},
       [](const Json& e) { EXPECT_EQ(e["planes"], planes(BALANCEADO)); }},
      {"volver al plan anterior", {{"planes", planes(ALTO)}},
       {{"tipo", "plan_energia"}, {"guid", "381B4222-F694-41F0-9685-FF5BB260DF2E"}, {"nombre", "Equilibrado"}},
       [](const Json& e) { EXPECT_EQ(e["planes"], planes(BALANCEADO)); }},
      {"winget", {{"winget", {{"instalados", {"Valve.Steam", "Mozilla.Firefox"}}}}},
       {{"tipo", "winget_desinstalar"}, {"id", "Mozilla.Firefox"}},
       [](const Json& e) { EXPECT_EQ(e["winget"]["instalados"], Json({"Valve.Steam"})); }},
      {"ajuste del catálogo",
       {{"registro", {{"HKCU\\Software\\Microsoft\\GameBar", {{"AutoGameModeEnabled", dword(0)}}}}}},
       {{"tipo", "ajustes"},
        {"spec", {{"ruta", "HKCU:\\Software\\Microsoft\\GameBar"}, {"nombre", "AutoGameModeEnabled"}, {"tipo", "DWord"},
                  {"valores", {"0", "1"}}}},
        {"previo", {{"existe", true}, {"clave", true}, {"valor", 1}, {"tipo", "DWord"}}}},
       [](const Json& e) { EXPECT_EQ(valor(e, "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), 1); }},
      {"frecuencia de pantalla",
       {{"pantallas",
         {{{"dispositivo", "\\\\.\\DISPLAY1"},
           {"actual", {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}},
           {"modos",
            {{{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 60}, {"entrelazado", true}},
             {{"ancho", 1280}, {"alto", 720}, {"bits", 32}, {"hz", 60}},
             {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 60}},
             {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}}}}}}},
       {{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"hz", 60.0}},
       [](const Json& e) {
         // The target keeps the current 1920x1080 at 32 bits and changes just the rate. Two 60 Hz
         // modes come earlier in the list and must be passed over: the first is interlaced and the
         // second is 1280x720. The rate arrives as 60.0, a floating number with a whole value,
         // which is accepted.
         EXPECT_EQ(e["pantallas"][0]["actual"], (Json{{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 60}}));
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Replaces what the previous row left, so rows do not depend on their order.
    maquina(c.maquina);
    const std::string id = agregar(c.deshacer);
    auto r = deshacer(id);
    // A failed ASSERT leaves the test function, so later rows do not run; the trace set above
    // names the row that stopped it.
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(deshecho(id));
    // The machine is checked before the second attempt, so what is seen here is the work of the
    // first undo alone.
    c.comprobar(estado());
    // An entry that is marked cannot be undone again. Without that refusal a repeat could
    // overwrite changes made since.
    auto otra = deshacer(id);
    ASSERT_FALSE(otra);
    EXPECT_EQ(otra.error(), lumo::TEXTO_YA_DESHECHO);
  }
}

TEST_F(Escena, RestosVuelvenEnOrdenInversoYUnoQueFaltaNoFrenaALosDemas) {
  // Both files go under the backups folder, because the undo refuses archives from elsewhere.
  const std::string reg = respaldo("registro-1.reg");
  const std::string xml = respaldo("tarea-2.xml");
  const Json deshacer_datos = {
      {"tipo", "restos"},
      {"entradas",
       {{{"tipo", "papelera"}, {"ruta", "C:\\Users\\jugador\\AppData\\Local\\FooEditor"}},
        {{"tipo", "papelera"}, {"ruta", "C:\\Users\\jugador\\Desktop\\FooEditor.lnk"}},
        {{"tipo", "reg"}, {"archivo", reg}},
        {{"tipo", "tarea"}, {"nombre", "FooEditor Update"}, {"carpeta", "\\FooSoft\\"}, {"archivo", xml}}}}};
  // The shortcut was emptied from the Recycle Bin; the folder is still there.
  maquina({{"papelera", {{{"carpeta", "C:\\Users\\jugador\\AppData\\Local"}, {"nombre", "FooEditor"}, {"archivo", "$RX1Y2Z3"}}}}});
  // Four leftovers are entered, and the one that cannot return, the shortcut, sits second. The
  // folder is on one side of it and the registry and task on the other, so whichever way the list
  // is walked something comes after the failure.
  const std::string id = agregar(deshacer_datos, "restos");

  auto r = deshacer(id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "FooEditor.lnk ya no está en la papelera.");
  // Three of the four came back, yet the entry stays unmarked: a partial undo has to remain open
  // so that it can be run again.
  EXPECT_FALSE(deshecho(id));
  Json e = estado();
  EXPECT_EQ(valor(e, "HKCU\\Software\\FooSoft\\FooEditor", "Idioma"), "es-AR");
  // Checks the key itself, as valor can see a key just through a value inside it.
  EXPECT_TRUE(lumo::simulado::reg_existe(e, "HKCU\\Software\\FooSoft\\FooEditor\\Recientes"));
  EXPECT_EQ(e["tareas"]["\\FooSoft\\FooEditor Update"]["acciones"][0]["Execute"],
            "C:\\Program Files\\FooSoft\\FooEditor\\update.exe");
  // The exact list matters: the folder is back and the missing shortcut was not invented.
  EXPECT_EQ(e["archivos"], Json({"C:\\Users\\jugador\\AppData\\Local\\FooEditor"}));
  EXPECT_EQ(e["papelera"], Json::array());

  // The shortcut turns up again (restored by hand): the retry skips what is
  // back, imports the registry again and marks the entry.
  e["archivos"].push_back("C:\\Users\\jugador\\Desktop\\FooEditor.lnk");
  // Leaves a trace for the last check. If the retry registered the task again from its backup,
  // this change made after the first undo could be lost.
  e["tareas"]["\\FooSoft\\FooEditor Update"]["habilitada"] = false;
  // Writes back the edited state, so the retry starts from what the first undo achieved and not
  // from the original scene.
  maquina(e);
  r = deshacer(id);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(deshecho(id));
  EXPECT_EQ(estado()["tareas"]["\\FooSoft\\FooEditor Update"]["habilitada"], false);  // an existing task is kept
}

// A row of the failure table. comprobar may be null when the message is enough; otherwise it shows
// how much of the undo was applied before or after the failure.
struct Falla {
  const char* nombre;
  Json maquina;
  Json deshacer;
  // Compared as a whole, so a change of wording in a script or in the code breaks the row.
  std::string texto;
  std::function<void(const Json& estado)> comprobar;
};

// A failure does not have one single effect on the machine. When WSearch is locked, DiagTrack
// still gets Start 3, and when adapter 12 is gone, adapter 7 still gets 9.9.9.9. A malformed
// address is different: "1.2.3" belongs to the second adapter, yet the first is left unwritten, so
// addresses have to be checked before the first write.
TEST_F(Escena, UnaReversionQueFallaDejaLaEntradaParaReintentar) {
  // Some rows show that input is refused even when the simulated machine would go along. "--force"
  // is listed as installed and is still an invalid program, since it would read as an option. 75
  // Hz exists, but at 1280x720 and not at the current 1920x1080. 59.5 is read as 0, so it does not
  // match the 59 Hz mode.
  const std::vector<Falla> casos = {
      {"servicio que Windows no deja cambiar",
       {{"registro", {{SERVICIOS + "DiagTrack", {{"Start", dword(4)}}}, {SERVICIOS + "WSearch", {{"Start", dword(4)}}}}},
        {"servicios_bloqueados", {"WSearch"}}},
       {{"tipo", "servicios"},
        {"cambios", {{{"nombre", "DiagTrack"}, {"start", 3}, {"delayed", false}}, {{"nombre", "WSearch"}, {"start", 2}, {"delayed", true}}}}},
       "WSearch: Windows no dejó cambiarlo (código 5).",
       [](const Json& e) { EXPECT_EQ(valor(e, SERVICIOS + "DiagTrack", "Start"), 3); }},
      {"tarea de la Store apagada por una directiva",
       {{"registro", {{APPX + "Pkg\\Tarea", {{"State", dword(4)}}}}}},
       {{"tipo", "inicio"}, {"cambios", {{{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "Pkg\\Tarea"}, {"activar", true}}}}},
       "Pkg\\Tarea: La apagó una directiva de la empresa o de Windows.",
       [](const Json& e) { EXPECT_EQ(valor(e, APPX + "Pkg\\Tarea", "State"), 4); }},
      {"placa de red que ya no está",
       {{"adaptadores", {{{"nombre", "Ethernet"}, {"indice", 7}, {"guid", "{a}"}, {"estado", "Up"}, {"fisico", true}}}}},
       {{"tipo", "dns"},
        {"anteriores", {{{"indice", 12}, {"servidores", {"8.8.8.8"}}}, {{"indice", 7}, {"servidores", {"9.9.9.9"}}}}}},
       "No se pudo cambiar el DNS de la placa 12: No se encontró ninguna placa de red con el índice 12.",
       [](const Json& e) { EXPECT_EQ(valor(e, TCPIP + "{a}", "NameServer"), "9.9.9.9"); }},
      {"dirección inválida",
       {{"adaptadores", {{{"nombre", "Ethernet"}, {"indice", 7}, {"guid", "{a}"}, {"estado", "Up"}, {"fisico", true}}}}},
       {{"tipo", "dns"}, {"anteriores", {{{"indice", 7}, {"servidores", {"9.9.9.9"}}}, {{"indice", 8}, {"servidores", {"1.2.3"}}}}}},
       "Dirección inválida: 1.2.3",
       [](const Json& e) { EXPECT_TRUE(valor(e, TCPIP + "{a}", "NameServer").is_null()); }},
      {"ajuste de red desconocido", Json::object(), {{"tipo", "red"}, {"id", "turbo"}, {"optimizado", false}},
       "Ajuste desconocido.", nullptr},
      {"placa sin ese ajuste",
       {{"adaptadores", {{{"nombre", "Wi-Fi"}, {"indice", 9}, {"fisico", true}, {"propiedades", {{"*EEE", {{"valor", "0"}}}}}}}}},
       {{"tipo", "red"}, {"id", "rsc"}, {"optimizado", false}}, "Tu placa de red no tiene este ajuste.", nullptr},
      {"plan con GUID mal formado", {{"planes", planes(ALTO)}}, {{"tipo", "plan_energia"}, {"guid", "alto; del *"}},
       "Plan de energía inválido.", [](const Json& e) { EXPECT_EQ(e["planes"], planes(ALTO)); }},
      {"plan que ya no existe", {{"planes", planes(ALTO)}}, {{"tipo", "plan_borrar"}, {"guid", MAXIMO}},
       "Windows no permitió borrar el plan. No existe ningún plan de energía con ese GUID en el sistema. Escriba "
       "\"powercfg /?\" para obtener ayuda.",
       nullptr},
      {"paquete que se desinstaló por fuera", {{"winget", {{"instalados", Json::array()}}}},
       {{"tipo", "winget_desinstalar"}, {"id", "Mozilla.Firefox"}}, "No se pudo desinstalar (código -1978335212).", nullptr},
      {"paquete con un id que parece una opción", {{"winget", {{"instalados", {"--force"}}}}},
       {{"tipo", "winget_desinstalar"}, {"id", "--force"}}, "Programa inválido.", nullptr},
      {"frecuencia que la pantalla no ofrece",
       {{"pantallas",
         {{{"dispositivo", "\\\\.\\DISPLAY1"},
           {"actual", {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}},
           {"modos", {{{"ancho", 1280}, {"alto", 720}, {"bits", 32}, {"hz", 75}}}}}}}},
       {{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"hz", 75}},
       "La pantalla no ofrece esa frecuencia en la resolución actual.", nullptr},
      {"frecuencia fraccionaria, que se lee como 0",
       {{"pantallas",
         {{{"dispositivo", "\\\\.\\DISPLAY1"},
           {"actual", {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}},
           {"modos", {{{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 59}}}}}}}},
       {{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"hz", 59.5}},
       "La pantalla no ofrece esa frecuencia en la resolución actual.", nullptr},
      {"frecuencia sin dispositivo", Json::object(), {{"tipo", "hz"}, {"hz", 60}}, "Esa pantalla ya no está conectada.",
       nullptr},
      {"pantalla que rechaza el cambio",
       {{"pantallas",
         {{{"dispositivo", "\\\\.\\DISPLAY1"},
           {"actual", {{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 144}}},
           {"modos", {{{"ancho", 1920}, {"alto", 1080}, {"bits", 32}, {"hz", 60}}}},
           {"rechazo", -1}}}}},
       {{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"hz", 60}}, "Windows no aceptó el cambio (código -1).",
       [](const Json& e) { EXPECT_EQ(e["pantallas"][0]["actual"]["hz"], 144); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    maquina(c.maquina);
    const std::string id = agregar(c.deshacer);
    auto r = deshacer(id);
    // Stops here if the undo unexpectedly succeeded, because there would be no error to read in
    // the next check.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.texto);
    // This is what makes a retry possible: the entry is marked after a complete undo and not when
    // it starts.
    EXPECT_FALSE(deshecho(id));
    if (c.comprobar) c.comprobar(estado());
  }
}

TEST_F(Escena, PlanBorradoVuelveDesdeSuRespaldoConOtroGuid) {
  maquina({{"planes", planes(BALANCEADO)}});
  // The undo data holds nothing but the path of the backup, so the name checked below has to come
  // out of the file.
  const std::string id = agregar({{"tipo", "plan_importar"}, {"ruta", respaldo("plan-1700000000000.pow", "")}}, "energia");
  auto r = deshacer(id);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(deshecho(id));
  const Json p = estado()["planes"];
  // Two plans existed and the import adds a third at the end. This has to stop the test on a
  // mismatch, as p[2] is read next.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2]["nombre"], "Ombrevale Competitivo");
  // The id is not known in advance, so just its length is checked: 32 hexadecimal digits and 4
  // hyphens.
  EXPECT_EQ(p[2]["guid"].get<std::string>().size(), 36u);
  // Importing must not switch plans; the balanced one stays in use.
  EXPECT_EQ(p[2]["activo"], false);
}

TEST_F(Escena, ElScriptTambienRechazaArchivosFueraDeRespaldos) {
  // Straight through the runner, without the check made before the script.
  prueba::escribir(carpeta / "afuera.reg", R"({"HKLM\\SOFTWARE\\Malo": {"x": {"tipo": "DWord", "valor": 1}}})");
  // Calling the runner directly means that the test has to supply the "respaldos" folder itself,
  // next to the entries. The archive sits one level above it, in the data folder.
  const Json arg = {{"tipo", "restos"},
                    {"respaldos", respaldos().string()},
                    {"entradas", {{{"tipo", "reg"}, {"archivo", (carpeta / "afuera.reg").string()}}}}};
  // The two scripts run as one text, with the backup one in front. The line break keeps the last
  // line of the first from joining the first line of the second.
  const std::string texto =
      std::string(lumo::scripts::historial::respaldos.texto) + "\n" + std::string(lumo::scripts::restos::deshacer.texto);
  auto r = lumo::ps_ejecutar(texto, arg);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), lumo::TEXTO_FUERA_DE_RESPALDOS);
  // The message alone would not prove that the import was stopped; the absent key does.
  EXPECT_FALSE(lumo::simulado::reg_existe(estado(), "HKLM\\SOFTWARE\\Malo"));
}

TEST_F(Escena, ElGuardianOlvidaLasClavesDelCambioDeshecho) {
  // Sets up three watched settings: the first two match the undos below, by service name and as
  // the energy plan.
  lumo::guardian_vigilar("servicio:DiagTrack", "DiagTrack", {{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}});
  lumo::guardian_vigilar("energia", "Plan de energía Alto rendimiento", {{"guid", ALTO}});
  // The control: no undo here concerns it, so it must survive. Without it, an undo that emptied
  // the whole list would also pass.
  lumo::guardian_vigilar("red:ack", "Ack", {{"id", "ack"}});
  // One machine serves both undos, so it needs the service and the plans from the start.
  maquina({{"registro", {{SERVICIOS + "DiagTrack", {{"Start", dword(4)}}}}}, {"planes", planes(ALTO)}});
  ASSERT_TRUE(deshacer(agregar({{"tipo", "servicios"}, {"cambios", {{{"nombre", "DiagTrack"}, {"start", 2}, {"delayed", false}}}}})));
  ASSERT_TRUE(deshacer(agregar({{"tipo", "plan_energia"}, {"guid", BALANCEADO}, {"nombre", "Equilibrado"}})));
  // Loaded after both undos, so it reflects what was saved and not an earlier copy.
  const auto vigilados = lumo::guardian_cargar().vigilados;
  EXPECT_FALSE(vigilados.contains("servicio:DiagTrack"));
  EXPECT_FALSE(vigilados.contains("energia"));
  EXPECT_TRUE(vigilados.contains("red:ack"));
}

TEST_F(Escena, UnSegundoDeshacerDelMismoCambioSeRechazaMientrasCorreElPrimero) {
  maquina({{"planes", planes(ALTO)}});
  const std::string id = agregar({{"tipo", "plan_energia"}, {"guid", BALANCEADO}, {"nombre", "Equilibrado"}}, "energia");
  std::future<lumo::Resultado<void>> a, b;
  {
    // While the simulated Windows is held, the first undo's script cannot
    // finish, so both undos overlap for sure.
    auto cerrojo = lumo::simulado::bloquear();
    ASSERT_TRUE(cerrojo) << cerrojo.error();
    // Started with futures because the fixture's deshacer waits for the result, and waiting here
    // would block the test while it holds the lock.
    a = asio::co_spawn(lumo::tareas::contexto(), lumo::historial_deshacer_cambio(id), asio::use_future);
    b = asio::co_spawn(lumo::tareas::contexto(), lumo::historial_deshacer_cambio(id), asio::use_future);
    // The refused one answers at once, without touching Windows.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool respondio = false;
    // Either of the two may be the one refused, so both are polled. The 20 second limit turns a
    // missing refusal into a failed check instead of an endless wait.
    while (!respondio && std::chrono::steady_clock::now() < limite)
      respondio = a.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready ||
                  b.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready;
    // Not an ASSERT, so the test goes on to release the lock and collect both results even when
    // nobody answered in time.
    EXPECT_TRUE(respondio) << "ninguno de los dos se rechazó mientras el otro corría";
  }
  // This must come after the block: its end releases the lock that the accepted undo is waiting
  // for, and calling get() inside would wait forever. A future gives its result once, so both are
  // kept.
  auto ra = a.get(), rb = b.get();
  // Exactly one succeeded. Equal values would mean that both ran or that both were refused.
  ASSERT_NE(ra.has_value(), rb.has_value());
  // Picks the loser: if ra succeeded the error is in rb, otherwise in ra.
  EXPECT_EQ((ra ? rb : ra).error(), lumo::TEXTO_EN_CURSO);
  EXPECT_TRUE(deshecho(id));
  EXPECT_EQ(estado()["planes"], planes(BALANCEADO));
  // Once it is over the entry answers as undone, not as in progress.
  EXPECT_EQ(deshacer(id).error(), lumo::TEXTO_YA_DESHECHO);
}

}  // namespace

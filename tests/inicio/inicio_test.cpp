// The start-up entries on the simulated Windows: what the listing finds in
// each place, how switching writes the marks Windows keeps, and the history
// entry that switches everything back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "app/app.hpp"
#include "comun/estado_simulado.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "inicio/inicio.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/modulo.hpp"

namespace lumo {
namespace {

const std::string kRunHkcu = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunHklm = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Has no hive in front, because the marks exist under both: tests put "HKCU\\" or "HKLM\\" before
// it and "\\Run" after it.
const std::string kAprobado = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
// Store tasks sit below this key as package family, then task name, and their switch is the
// "State" value.
const std::string kAppx =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\SystemAppData";
const std::string kInicio = "C:\\Users\\Usuario\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";

// These three build a registry value in the shape the simulated state holds, a type name plus the
// data. Binary data is an array of byte numbers, so a mark can be compared byte by byte.
Json texto(const std::string& v) { return {{"tipo", "String"}, {"valor", v}}; }
Json marca(std::initializer_list<int> bytes) { return {{"tipo", "Binary"}, {"valor", Json(bytes)}}; }
Json dword(int v) { return {{"tipo", "DWord"}, {"valor", v}}; }

// Puts a whole simulated machine in place before each test. Tests then list or switch entries
// through the real functions, wait for the result with tareas::esperar(), and check what was
// written with valor() or with a second listing.
class Inicio : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    modulos_fijar(app_modulos());
    // Commands meant for PowerShell go to the simulator instead, which answers from the state set
    // on the next line.
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    poner_estado(maquina());
  }
  // A machine with an entry of every place.
  static Json maquina() {
    // The registry part maps key path to value name to value. In the approval marks the first byte
    // decides: 2 and 6 read as on, 3 and 7 as off, and an entry without a mark, such as Discord or
    // Viejo, is on. PSPad's mark has only two bytes and still has to be read. For Store tasks
    // State 2 is on, 1 is off and 4 is blocked by policy. Some entries are here to be left out of
    // the listing, such as the daily task. Tests rely on these exact values, so a new entry also
    // changes the expected count.
    return {
        {"registro",
         {{kRunHkcu,
           {{"Discord", texto("\"C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe\" --processStart Discord.exe")},
            {"Steam", texto("C:\\Program Files (x86)\\Steam\\steam.exe -silent")},
            {"PSPad", texto("%ProgramFiles%\\PSPad\\PSPad.exe")},
            {"OneDrive", texto("OneDrive.exe /background")},
            {"Ombrevale Lumo", texto("\"C:\\Program Files\\Ombrevale Lumo\\lumo.exe\" --minimizada")}}},
          {kRunHklm, {{"Audio", texto("C:\\Drivers\\audio.exe")}, {"Viejo", texto("C:\\Drivers\\viejo.exe")}}},
          {"HKCU\\" + kAprobado + "\\Run", {{"Steam", marca({7, 0, 0, 0})}, {"PSPad", marca({6, 0})}}},
          {"HKLM\\" + kAprobado + "\\Run", {{"Audio", marca({3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})}}},
          {kAppx + "\\SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask", {{"State", dword(2)}}},
          {kAppx + "\\Contoso.Chat_8wekyb3d8bbwe\\ChatStartup", {{"State", dword(1)}}},
          {kAppx + "\\Empresa.Bloqueada_abc\\Tarea", {{"State", dword(4)}}},
          {kAppx + "\\Empresa.SinEstado_abc\\Tarea", {{"Otro", dword(1)}}}}},
        {"archivos",
         {"C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe", "C:\\Program Files\\PSPad\\PSPad.exe",
          "C:\\Windows\\System32\\OneDrive.exe", "C:\\Juegos\\lanzador.exe"}},
        {"versiones",
         {{"C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe",
           {{"FileDescription", "Discord"}, {"CompanyName", "Discord Inc."}}}}},
        {"iconos", {{"C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe", "data:image/png;base64,AAAA"}}},
        {"carpetas_inicio",
         {{"HKCU",
           {{"ruta", kInicio},
            {"archivos",
             {{{"nombre", "Lanzador.lnk"}, {"destino", "C:\\Juegos\\lanzador.exe"}, {"argumentos", "-tray"}},
              {{"nombre", "desktop.ini"}},
              {{"nombre", "nota.bat"}}}}}}}},
        {"paquetes_appx",
         {{{"Name", "Contoso.Chat"},
           {"PackageFamilyName", "Contoso.Chat_8wekyb3d8bbwe"},
           {"InstallLocation", "C:\\Program Files\\WindowsApps\\Contoso.Chat_1.0"},
           {"manifiesto", {{"DisplayName", "Chat de Contoso"}, {"Executable", "Chat.exe"}}}}}},
        {"tareas",
         {{"\\Microsoft\\Office\\Sincronizar",
           {{"disparadores", {{{"tipo", "AtLogOn"}}}}, {"acciones", {{{"Execute", "C:\\Office\\sync.exe"}}}}}},
          {"\\Actualizador",
           {{"disparadores", {{{"tipo", "AtLogOn"}}}},
            {"acciones", {{{"Execute", "\"C:\\Juegos\\lanzador.exe\""}, {"Arguments", "/update"}}}},
            {"habilitada", false},
            {"autor", "Juegos SA"}}},
          {"\\ConDisparadorApagado", {{"disparadores", {{{"tipo", "AtLogOn"}, {"habilitado", false}}}}}},
          {"\\Diaria", {{"disparadores", {{{"tipo", "Daily"}}}}}}}},
    };
  }
  Json listar() {
    auto r = tareas::esperar(inicio_listar());
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. A
    // failed listing is reported here and the test goes on with an empty array.
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::array();
  }
  // Gives a null Json when no entry has the id, which is how tests check that something is not
  // listed.
  static Json por_id(const Json& lista, const std::string& id) {
    for (const auto& e : lista)
      if (e["id"] == id) return e;
    return nullptr;
  }
  static Resultado<void> deshacer(const std::string& id) { return tareas::esperar(historial_deshacer_cambio(id)); }
};

TEST_F(Inicio, ListaCadaLugarConSuEstadoYSuPrograma) {
  const Json l = listar();
  struct Caso {
    const char* id;
    const char* exe;
    bool activo;
  };
  // An id is the place, the scope and the entry's own key, joined by colons. The exe column shows
  // how commands are resolved: quotes and arguments are removed, %ProgramFiles% is expanded, and
  // Steam's unquoted path is cut after steam.exe despite its spaces and although the file is not
  // on the machine. Contoso's exe joins the package's install folder with the Executable of its
  // manifest; the two Store tasks whose package is not installed have an empty one.
  const Caso casos[] = {
      {"reg:HKCU:Discord", "C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe", true},
      {"reg:HKCU:Steam", "C:\\Program Files (x86)\\Steam\\steam.exe", false},  // mark 7: off
      {"reg:HKCU:PSPad", "C:\\Program Files\\PSPad\\PSPad.exe", true},          // mark 6: on
      {"reg:HKCU:OneDrive", "C:\\Windows\\System32\\OneDrive.exe", true},       // found on the search path
      {"reg:HKLM:Audio", "C:\\Drivers\\audio.exe", false},
      {"reg:HKLM:Viejo", "C:\\Drivers\\viejo.exe", true},
      {"carpeta:HKCU:Lanzador.lnk", "C:\\Juegos\\lanzador.exe", true},
      {"carpeta:HKCU:nota.bat", "C:\\Users\\Usuario\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\nota.bat", true},
      {"appx:HKCU:SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask", "", true},
      {"appx:HKCU:Contoso.Chat_8wekyb3d8bbwe\\ChatStartup", "C:\\Program Files\\WindowsApps\\Contoso.Chat_1.0\\Chat.exe", false},
      {"appx:HKCU:Empresa.Bloqueada_abc\\Tarea", "", false},
      {"tarea:HKLM:\\Microsoft\\Office\\Sincronizar", "C:\\Office\\sync.exe", true},
      {"tarea:HKLM:\\Actualizador", "C:\\Juegos\\lanzador.exe", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    const Json e = por_id(l, c.id);
    // Has to stop the test here: reading a key from a constant null Json throws, which would hide
    // which entry was missing.
    ASSERT_TRUE(e.is_object());
    EXPECT_EQ(e["exe"], c.exe);
    EXPECT_EQ(e["activo"], c.activo);
  }
  // desktop.ini, a Store task without State, a disabled sign-in trigger and a
  // daily task are not start-up entries.
  EXPECT_EQ(l.size(), std::size(casos) + 1);  // + this program's own entry
  EXPECT_TRUE(por_id(l, "carpeta:HKCU:desktop.ini").is_null());
  EXPECT_TRUE(por_id(l, "tarea:HKLM:\\ConDisparadorApagado").is_null());
}

TEST_F(Inicio, LosDetallesDeCadaEntrada) {
  const Json l = listar();
  const Json discord = por_id(l, "reg:HKCU:Discord");
  // Compares the whole object, so a field added to or removed from the listing has to be changed
  // here too. The description and maker come from the exe's version data, and "existe" from the
  // machine's list of files.
  EXPECT_EQ(discord, (Json{{"id", "reg:HKCU:Discord"},
                           {"tipo", "reg"},
                           {"ambito", "HKCU"},
                           {"clave", "Discord"},
                           {"nombre", "Discord"},
                           {"descripcion", "Discord"},
                           {"fabricante", "Discord Inc."},
                           {"comando", "\"C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe\" --processStart Discord.exe"},
                           {"exe", "C:\\Users\\Usuario\\AppData\\Local\\Discord\\Update.exe"},
                           {"origen", "Registro (tu usuario)"},
                           {"activo", true},
                           {"existe", true},
                           {"microsoft", false},
                           {"propio", false},
                           {"icono", "data:image/png;base64,AAAA"}}));
  const Json steam = por_id(l, "reg:HKCU:Steam");
  // steam.exe is not among the machine's files, so the entry stays in the list but without icon or
  // description.
  EXPECT_EQ(steam["existe"], false);
  EXPECT_EQ(steam["icono"], nullptr);
  EXPECT_EQ(steam["descripcion"], "");
  EXPECT_EQ(por_id(l, "reg:HKCU:Ombrevale Lumo")["propio"], true);
  EXPECT_EQ(por_id(l, "reg:HKLM:Audio")["origen"], "Registro (todos los usuarios)");

  const Json atajo = por_id(l, "carpeta:HKCU:Lanzador.lnk");
  EXPECT_EQ(atajo["nombre"], "Lanzador");
  // The command is rebuilt from the shortcut's target, put in quotes, and its arguments. "archivo"
  // still points at the .lnk itself, not at the target.
  EXPECT_EQ(atajo["comando"], "\"C:\\Juegos\\lanzador.exe\" -tray");
  EXPECT_EQ(atajo["archivo"], kInicio + "\\Lanzador.lnk");
  EXPECT_EQ(atajo["origen"], "Carpeta Inicio (tu usuario)");

  // Spotify has no installed package to give a display name, so the name comes from the family
  // name: the part between the dot and the underscore, "SpotifyMusic", split before the inner
  // capital. Contoso has a manifest, and its DisplayName wins.
  EXPECT_EQ(por_id(l, "appx:HKCU:SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask")["nombre"], "Spotify Music");
  EXPECT_EQ(por_id(l, "appx:HKCU:Contoso.Chat_8wekyb3d8bbwe\\ChatStartup")["nombre"], "Chat de Contoso");
  // Blocked is more than off: State 4 sets the flag, while State 1 below is an entry the user can
  // switch back on.
  EXPECT_EQ(por_id(l, "appx:HKCU:Empresa.Bloqueada_abc\\Tarea")["bloqueado"], true);
  EXPECT_EQ(por_id(l, "appx:HKCU:Contoso.Chat_8wekyb3d8bbwe\\ChatStartup")["bloqueado"], false);

  const Json office = por_id(l, "tarea:HKLM:\\Microsoft\\Office\\Sincronizar");
  // This task has no author and its exe is in C:\Office; its folder in the task tree is what ties
  // it to Microsoft.
  EXPECT_EQ(office["microsoft"], true);
  EXPECT_EQ(office["nombre"], "Sincronizar");
  const Json propia = por_id(l, "tarea:HKLM:\\Actualizador");
  EXPECT_EQ(propia["microsoft"], false);
  // Execute already came with its quotes, and they are not doubled when the arguments are added.
  EXPECT_EQ(propia["comando"], "\"C:\\Juegos\\lanzador.exe\" /update");
  EXPECT_EQ(propia["origen"], "Tarea programada");
}

TEST_F(Inicio, SinNadaQueArranqueLaListaEstaVacia) {
  poner_estado(Json::object());
  // A machine with none of these places is a normal, successful listing: an empty array, not an
  // error and not null.
  EXPECT_EQ(listar(), Json::array());
}

TEST_F(Inicio, ApagarEscribeLaMarcaConLaHoraYDeshacerLaVuelveAPrender) {
  // Taken before the switch, so the time stored in the mark can be checked against a known lower
  // bound.
  const auto antes = std::chrono::system_clock::now();
  const std::vector<Json> cambios = {
      {{"tipo", "reg"}, {"ambito", "HKCU"}, {"clave", "Discord"}, {"activar", false}},
      {{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask"}, {"activar", false}},
      {{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Actualizador"}, {"activar", true}},
  };
  auto r = tareas::esperar(inicio_aplicar(cambios, "Apagaste programas al prender"));
  ASSERT_TRUE(r) << r.error();
  // "previos" has the same shape as the changes asked for, in the same order, but "activar" holds
  // the state before. Applying it as a new list of changes is therefore the undo. Discord had no
  // mark at all and still counts as having been on.
  const Json previos = {
      {{"tipo", "reg"}, {"ambito", "HKCU"}, {"clave", "Discord"}, {"activar", true}},
      {{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask"}, {"activar", true}},
      {{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Actualizador"}, {"activar", false}},
  };
  EXPECT_EQ(*r, (Json{{"previos", previos}, {"errores", Json::array()}}));

  // Switching off leaves the command in the Run key alone and writes a mark under the same value
  // name in the approval key.
  const Json m = valor("HKCU\\" + kAprobado + "\\Run", "Discord")["valor"];
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ(m[0], 3);
  std::uint64_t ft = 0;
  // Bytes 4 to 11 hold the switch-off time as a Windows FILETIME, lowest byte first, so the loop
  // goes from byte 11 down to build the number.
  for (int i = 11; i >= 4; --i) ft = (ft << 8) | m[i].get<std::uint64_t>();
  // FILETIME counts 100 ns units from 1601. Subtracting the units up to 1970 and dividing by 10000
  // gives Unix milliseconds, comparable with system_clock.
  const auto ms = static_cast<std::int64_t>((ft - 116444736000000000ULL) / 10000ULL);
  const auto ms_antes = std::chrono::duration_cast<std::chrono::milliseconds>(antes.time_since_epoch()).count();
  EXPECT_GE(ms, ms_antes - 1000);
  // The range allows a second of rounding below and a minute above for a slow run.
  EXPECT_LE(ms, ms_antes + 60000);
  EXPECT_EQ(valor(kAppx + "\\SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask", "State")["valor"], 1);
  Json l = listar();
  EXPECT_EQ(por_id(l, "reg:HKCU:Discord")["activo"], false);
  EXPECT_EQ(por_id(l, "tarea:HKLM:\\Actualizador")["activo"], true);

  const auto h = historial_listar();
  // Three changes applied together make a single history entry, so one undo reverts them all.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "inicio");
  EXPECT_EQ(h[0].descripcion, "Apagaste programas al prender");
  EXPECT_EQ(h[0].deshacer, (Json{{"tipo", "inicio"}, {"cambios", previos}}));

  ASSERT_TRUE(deshacer(h[0].id));
  // Undo does not delete the mark, although there was none at the start: it writes 2 followed by
  // zeros, which reads as on and holds no time.
  EXPECT_EQ(valor("HKCU\\" + kAprobado + "\\Run", "Discord")["valor"], (Json{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(valor(kAppx + "\\SpotifyAB.SpotifyMusic_zpdnekdrzrea0\\SpotifyStartupTask", "State")["valor"], 2);
  // A listing is a snapshot, so it has to be asked for again after the undo.
  l = listar();
  EXPECT_EQ(por_id(l, "reg:HKCU:Discord")["activo"], true);
  EXPECT_EQ(por_id(l, "tarea:HKLM:\\Actualizador")["activo"], false);
}

TEST_F(Inicio, UnaEntradaQueFallaNoFrenaALasDemas) {
  struct Caso {
    Json cambio;
    const char* error;
  };
  // An error is the entry's key, a colon and the reason. Store keys must be a family and a task: a
  // path that climbs with "..", a single part or a colon is refused before any write. Scopes match
  // by exact letter case, so "hkcu" is unknown. Task names need the leading backslash and a name
  // after the last one, and cannot hold * or ?. Brackets are accepted in a name, so
  // "\\Actualizado[r]" is looked up literally and not found, where a pattern would have matched
  // \\Actualizador.
  const Caso casos[] = {
      {{{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "Empresa.Bloqueada_abc\\Tarea"}, {"activar", true}},
       "Empresa.Bloqueada_abc\\Tarea: La apagó una directiva de la empresa o de Windows."},
      {{{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "..\\..\\Run"}, {"activar", false}},
       "..\\..\\Run: Tarea de la Store inválida."},
      {{{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "Solo"}, {"activar", false}},
       "Solo: Tarea de la Store inválida."},
      {{{"tipo", "appx"}, {"ambito", "HKCU"}, {"clave", "A\\B:C"}, {"activar", false}},
       "A\\B:C: Tarea de la Store inválida."},
      {{{"tipo", "reg"}, {"ambito", "hkcu"}, {"clave", "Discord"}, {"activar", false}}, "Discord: Lugar desconocido."},
      {{{"tipo", "carpeta"}, {"ambito", "HKLM32"}, {"clave", "x.lnk"}, {"activar", false}}, "x.lnk: Lugar desconocido."},
      {{{"tipo", "servicio"}, {"ambito", "HKLM"}, {"clave", "Spooler"}, {"activar", false}}, "Spooler: Tipo desconocido."},
      // Task names are taken as names, never as patterns.
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\*"}, {"activar", false}}, "\\*: Tarea programada inválida."},
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Microsoft\\Office\\Sincroniza?"}, {"activar", false}},
       "\\Microsoft\\Office\\Sincroniza?: Tarea programada inválida."},
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Microsoft\\*\\Sincronizar"}, {"activar", false}},
       "\\Microsoft\\*\\Sincronizar: Tarea programada inválida."},
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "Actualizador"}, {"activar", false}},
       "Actualizador: Tarea programada inválida."},
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Microsoft\\Office\\"}, {"activar", false}},
       "\\Microsoft\\Office\\: Tarea programada inválida."},
      {{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\Actualizado[r]"}, {"activar", true}},
       "\\Actualizado[r]: No se encontró la tarea \\Actualizado[r]."},
  };
  std::vector<Json> cambios;
  for (const auto& c : casos) cambios.push_back(c.cambio);
  // The one valid change goes last, so it is applied only if the failures before it did not stop
  // the loop.
  cambios.push_back({{"tipo", "reg"}, {"ambito", "HKLM"}, {"clave", "Viejo"}, {"activar", false}});
  auto r = tareas::esperar(inicio_aplicar(cambios, "Apagaste uno"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["previos"], (Json{{{"tipo", "reg"}, {"ambito", "HKLM"}, {"clave", "Viejo"}, {"activar", true}}}));
  const Json& errores = (*r)["errores"];
  // Errors come in the order of the changes, which lets the loop below pair them by index. The
  // size must match first, or the indexes could run past the end.
  ASSERT_EQ(errores.size(), std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(errores[i], casos[i].error);
  // Nothing was written where the refused entries point.
  EXPECT_EQ(valor(kAppx + "\\Empresa.Bloqueada_abc\\Tarea", "State")["valor"], 4);
  // Discord's refused change had the right key and only a wrong scope, so a mark here would mean
  // it was written anyway.
  EXPECT_TRUE(valor("HKCU\\" + kAprobado + "\\Run", "Discord").is_null());
  const Json l = listar();
  // The patterns above would have matched these two tasks: this one would now be off, and
  // Actualizador on.
  EXPECT_EQ(por_id(l, "tarea:HKLM:\\Microsoft\\Office\\Sincronizar")["activo"], true);
  EXPECT_EQ(por_id(l, "tarea:HKLM:\\Actualizador")["activo"], false);
  // The entry is for the one change that worked; refused ones have nothing to undo.
  ASSERT_EQ(historial_listar().size(), 1u);
}

TEST_F(Inicio, SinNadaCambiadoNoSeAnota) {
  auto vacio = tareas::esperar(inicio_aplicar({}, "Nada"));
  ASSERT_TRUE(vacio) << vacio.error();
  // An empty list of changes is a success with both arrays empty, not an error.
  EXPECT_EQ(*vacio, (Json{{"previos", Json::array()}, {"errores", Json::array()}}));
  auto mal = tareas::esperar(
      inicio_aplicar({Json{{"tipo", "tarea"}, {"ambito", "HKLM"}, {"clave", "\\NoExiste"}, {"activar", false}}}, "Nada"));
  ASSERT_TRUE(mal) << mal.error();
  // The call itself succeeds even when all its changes fail. The failure is only in "errores", so
  // a caller has to look there, and the history stays empty because nothing was switched.
  EXPECT_EQ((*mal)["errores"].size(), 1u);
  EXPECT_TRUE(historial_listar().empty());
}

}  // namespace
}  // namespace lumo

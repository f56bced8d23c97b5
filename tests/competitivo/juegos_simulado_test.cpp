// Game discovery on the simulated Windows: one small machine per store, with
// the records that store leaves (registry values, manifests, packages), and
// the list of detected games that a discovery leaves behind.
#include <gtest/gtest.h>

#include <map>

#include "comun/estado_simulado.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/prefs.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

// Each test describes a computer in maquina_, hands it over through detectar or poner_estado, and
// checks the JSON that comes back or the list kept by juegos_detectados. That list and the cached
// preferences outlive a test, so they are emptied on both sides of it; otherwise a game left by
// one test would be counted by the next.
class Descubrimiento : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    juegos_detectados_vaciar();
    competitivo_prefs_descartar_cache();
  }
  void TearDown() override {
    juegos_detectados_vaciar();
    competitivo_prefs_descartar_cache();
    EstadoSimulado::TearDown();
  }

  // A file of the simulated machine with its content (and size, when the
  // content is not what counts).
  void archivo(const std::string& ruta, const std::string& texto = "", std::uint64_t tamano = 0) {
    // Zero means that no size is declared: the "tamano" key is written just for a non-zero value.
    // A second call with the same path replaces the whole entry.
    Json f = {{"texto", texto}};
    if (tamano) f["tamano"] = tamano;
    maquina_["ficheros"][ruta] = f;
  }
  // Calls with the same key add up, so a key with several values is built one value at a time, as
  // the GOG entries below are.
  void registro(const std::string& clave, const std::string& nombre, const std::string& valor) {
    maquina_["registro"][clave][nombre] = prueba::valor_texto(valor);
  }
  // Writes maquina_ as it stands now and then runs the discovery, so whatever a test adds
  // afterwards needs another call. A failed run marks the test as failed and gives an empty array,
  // which lets the caller go on without reading a result that is not there.
  Json detectar(const std::vector<std::string>& manuales = {}) {
    poner_estado(maquina_);
    auto r = competitivo_juegos_detectar(manuales);
    EXPECT_TRUE(r) << r.error();
    if (!r) return Json::array();
    EXPECT_TRUE(r->is_array());
    return *r;
  }
  // Indexes the list by id so that checks don't depend on its order. Two entries with one id
  // collapse into the last, so the size of the map counts distinct ids. Check that size before
  // looking anything up: operator[] on an absent id inserts a null entry and makes the map grow.
  static std::map<std::string, Json> por_id(const Json& lista) {
    std::map<std::string, Json> r;
    for (const auto& j : lista) r[j["id"].get<std::string>()] = j;
    return r;
  }

  // Starts as an object and not as null, so that a test which adds nothing still describes a valid
  // machine with nothing installed.
  Json maquina_ = Json::object();
};

constexpr const char* STEAM = "C:\\Program Files (x86)\\Steam";

// Five manifests over two libraries give three games. 228980 is left out although its folder and
// an executable exist, and 404 is left out because its folder is not on the disk.
TEST_F(Descubrimiento, SteamConSusBibliotecasTablaYFiltros) {
  // The registry value has forward slashes and the files below have backslashes; the paths
  // expected in the results have backslashes.
  registro("HKCU\\Software\\Valve\\Steam", "SteamPath", "C:/Program Files (x86)/Steam");
  // The second library listed twice: with doubled backslashes and with
  // forward slashes.
  archivo(std::string(STEAM) + "\\steamapps\\libraryfolders.vdf",
          "\"libraryfolders\"\n{\n \"0\"\n {\n  \"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n }\n"
          " \"1\"\n {\n  \"path\"\t\t\"D:\\\\SteamLibrary\"\n }\n \"2\"\n {\n  \"path\"\t\t\"D:/SteamLibrary\"\n }\n}\n");
  const std::string apps = std::string(STEAM) + "\\steamapps";
  // This manifest nests its pairs inside "AppState", while the ones below are bare pairs on
  // separate lines. Both shapes have to be read.
  archivo(apps + "\\appmanifest_730.acf",
          "\"AppState\"\n{\n\t\"appid\"\t\t\"730\"\n\t\"name\"\t\t\"Counter-Strike 2\"\n\t\"installdir\"\t\t\"Counter-Strike "
          "Global Offensive\"\n\t\"SizeOnDisk\"\t\t\"123456\"\n}\n");
  archivo(apps + "\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe", "", 1000);
  // Five times larger than cs2.exe, so that the two answers part: "exe" follows the size and gives
  // grande.exe, while "proceso" stays cs2.
  archivo(apps + "\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\grande.exe", "", 5000);
  // The cover lies directly in the folder of the app id and the logo one folder deeper. Their
  // three-letter contents keep the expected data URLs short: "JPG" is SlBH in base64 and "PNG" is
  // UE5H.
  archivo(std::string(STEAM) + "\\appcache\\librarycache\\730\\header.jpg", "JPG");
  archivo(std::string(STEAM) + "\\appcache\\librarycache\\730\\abc\\logo.png", "PNG");
  archivo(apps + "\\appmanifest_228980.acf",
          "\"appid\" \"228980\"\n\"name\" \"Steamworks Common Redistributables\"\n\"installdir\" \"Steamworks Shared\"\n");
  // With an executable in place, the absence of 228980 from the list can't be put down to an empty
  // folder.
  archivo(apps + "\\common\\Steamworks Shared\\x.exe", "", 10);
  archivo(apps + "\\appmanifest_404.acf", "\"appid\" \"404\"\n\"name\" \"Sin carpeta\"\n\"installdir\" \"NoEsta\"\n");
  archivo("D:\\SteamLibrary\\steamapps\\appmanifest_999.acf",
          "\"appid\" \"999\"\n\"name\" \"Juego Suelto\"\n\"installdir\" \"Suelto\"\n");
  archivo("D:\\SteamLibrary\\steamapps\\common\\Suelto\\Suelto.exe", "", 300);
  // At 900 against 300 this would win on size alone, so the result shows that crash handlers are
  // set aside before sizes are compared.
  archivo("D:\\SteamLibrary\\steamapps\\common\\Suelto\\UnityCrashHandler64.exe", "", 900);
  archivo("D:\\SteamLibrary\\steamapps\\appmanifest_31.acf", "\"appid\" \"31\"\n\"name\" \"Solo Datos\"\n\"installdir\" \"Datos\"\n");
  archivo("D:\\SteamLibrary\\steamapps\\common\\Datos\\leeme.txt", "hola");

  Json lista = detectar();
  auto j = por_id(lista);
  // Counts the list and not the map: a game found twice through the repeated D: library would
  // share its id, and the map would hide it.
  ASSERT_EQ(lista.size(), 3u) << lista.dump(1);
  // Counter-Strike 2: the table's process whatever the largest executable is.
  const Json& cs = j["steam:730"];
  EXPECT_EQ(cs["nombre"], "Counter-Strike 2");
  EXPECT_EQ(cs["tienda"], "Steam");
  EXPECT_EQ(cs["proceso"], "cs2");
  EXPECT_EQ(cs["exe"], apps + "\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\grande.exe");
  // Comes from "SizeOnDisk", turned from text into a number, and not from the executables, which
  // add up to 6000.
  EXPECT_EQ(cs["tamano"], 123456);
  EXPECT_EQ(cs["lanzar"], (Json{{"tipo", "url"}, {"valor", "steam://rungameid/730"}, {"args", ""}}));
  EXPECT_EQ(cs["portada"], "data:image/jpeg;base64,SlBH");
  EXPECT_EQ(cs["logo"], "data:image/png;base64,UE5H");
  EXPECT_TRUE(cs["icono"].is_null());
  // Outside the table: the largest executable that is not a crash handler.
  EXPECT_EQ(j["steam:999"]["proceso"], "Suelto");
  // Its manifest has no "SizeOnDisk". The size is then null, and the 300 of its executable is not
  // used in its place.
  EXPECT_TRUE(j["steam:999"]["tamano"].is_null());
  // No qualifying executable: no process at all.
  EXPECT_EQ(j["steam:31"]["proceso"], "");
  EXPECT_EQ(j["steam:31"]["exe"], "");
  // Sorted by name.
  EXPECT_EQ(lista[0]["nombre"], "Counter-Strike 2");
  EXPECT_EQ(lista[1]["nombre"], "Juego Suelto");
  EXPECT_EQ(lista[2]["nombre"], "Solo Datos");
  // The list the backend keeps.
  auto detectados = juegos_detectados();
  ASSERT_EQ(detectados.size(), 3u);
  EXPECT_EQ(detectados[0].id, "steam:730");
  EXPECT_EQ(detectados[0].proceso, "cs2");
  EXPECT_EQ(detectados[0].lanzar, cs["lanzar"]);
}

// Five app names appear across the manifests and the launcher's own list, and three come out.
// SinCarpeta points at a folder that doesn't exist, and Motor at one that holds just a text file.
TEST_F(Descubrimiento, EpicDeManifiestosAunRotosYDeLaListaDelLanzador) {
  const std::string datos = "C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data";
  // "LaunchExecutable" is relative to the install folder. It is joined with its own forward
  // slashes kept, which is why the path expected below mixes both separators.
  archivo(datos + "\\Manifests\\A1.item",
          R"({"AppName":"Fortnite","DisplayName":"Fortnite","InstallLocation":"C:\\Epic\\Fortnite","LaunchExecutable":"FortniteGame/Binaries/Win64/FortniteLauncher.exe","CatalogNamespace":"fn","CatalogItemId":"4fe7","InstallSize":777})");
  archivo("C:\\Epic\\Fortnite\\FortniteGame\\Binaries\\Win64\\FortniteLauncher.exe", "", 10);
  // Not valid JSON: the fields are taken by pattern.
  archivo(datos + "\\Manifests\\B2.item",
          "{\"AppName\": \"Roto\", \"DisplayName\": \"Juego \\/ Roto\", \"InstallLocation\": \"C:\\\\Epic\\\\Roto\", "
          "\"CatalogNamespace\": \"ns\", \"CatalogItemId\": \"it\", \"InstallSize\": 55,,, ");
  archivo("C:\\Epic\\Roto\\Roto.exe", "", 10);
  archivo(datos + "\\Manifests\\C3.item", R"({"AppName":"SinCarpeta","InstallLocation":"C:\\Epic\\NoEsta"})");
  // Fortnite is here as well as in its manifest, and the manifest's data must win, since the size
  // of 777 is found there alone. Extra has no display name, so it takes the last part of its
  // folder, "Extra Juego".
  archivo("C:\\ProgramData\\Epic\\UnrealEngineLauncher\\LauncherInstalled.dat",
          R"({"InstallationList":[{"AppName":"Fortnite","InstallLocation":"C:\\Epic\\Fortnite"},{"AppName":"Extra","InstallLocation":"C:\\Epic\\Extra Juego","NamespaceId":"n","ItemId":"i"},{"AppName":"Motor","InstallLocation":"C:\\Epic\\UE_5.3"}]})");
  archivo("C:\\Epic\\Extra Juego\\bin\\Extra.exe", "", 10);
  archivo("C:\\Epic\\UE_5.3\\Engine\\leeme.txt", "x");

  auto j = por_id(detectar());
  ASSERT_EQ(j.size(), 3u);
  // Differs from the launch executable on purpose: FortniteLauncher.exe is what "exe" holds, but
  // the process to look for has another name.
  EXPECT_EQ(j["epic:Fortnite"]["proceso"], "FortniteClient-Win64-Shipping");
  EXPECT_EQ(j["epic:Fortnite"]["exe"], "C:\\Epic\\Fortnite\\FortniteGame/Binaries/Win64/FortniteLauncher.exe");
  EXPECT_EQ(j["epic:Fortnite"]["tamano"], 777);
  // Namespace, item and app name are joined by colons, and the colons are percent-encoded:
  // fn:4fe7:Fortnite becomes fn%3A4fe7%3AFortnite.
  EXPECT_EQ(j["epic:Fortnite"]["lanzar"]["valor"],
            "com.epicgames.launcher://apps/fn%3A4fe7%3AFortnite?action=launch&silent=true");
  EXPECT_EQ(j["epic:Roto"]["nombre"], "Juego / Roto");
  EXPECT_EQ(j["epic:Roto"]["proceso"], "Roto");
  EXPECT_EQ(j["epic:Roto"]["tamano"], 55);
  EXPECT_EQ(j["epic:Extra"]["nombre"], "Extra Juego");
  EXPECT_EQ(j["epic:Extra"]["lanzar"]["valor"], "com.epicgames.launcher://apps/n%3Ai%3AExtra?action=launch&silent=true");
}

// Four stores on one machine give five games. The GOG entry numbered 2 is dropped because its
// executable is not on the disk, whereas League is kept with an empty "exe".
TEST_F(Descubrimiento, RiotGogUbisoftYXbox) {
  archivo("C:\\ProgramData\\Riot Games\\RiotClientInstalls.json",
          R"({"rc_default":"C:/Riot Games/Riot Client/RiotClientServices.exe"})");
  // This path is quoted and is followed by another line; League's below has no quotes. The reader
  // has to accept both and stop at the end of the line.
  archivo("C:\\ProgramData\\Riot Games\\Metadata\\valorant.live\\valorant.live.product_settings.yaml",
          "product_install_full_path: \"C:/Riot Games/VALORANT/live\"\nother: 1\n");
  archivo("C:\\Riot Games\\VALORANT\\live\\VALORANT.exe", "", 100);
  // League's settings point at a folder without its executable.
  archivo("C:\\ProgramData\\Riot Games\\Metadata\\league_of_legends.live\\league_of_legends.live.product_settings.yaml",
          "product_install_full_path: C:/Riot Games/League of Legends\n");
  registro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658924", "gameName", "The Witcher");
  registro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658924", "exe", "C:\\GOG\\Witcher\\witcher.exe");
  registro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658924", "path", "C:\\GOG\\Witcher");
  archivo("C:\\GOG\\Witcher\\witcher.exe", "", 10);
  registro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\2", "gameName", "Sin Exe");
  registro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\2", "exe", "C:\\GOG\\Falta\\falta.exe");
  // There is no name in this key, so the name is the last folder of the path. The trailing slash
  // has to go first, or that last part would be empty.
  registro("HKLM\\SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs\\635", "InstallDir", "C:/Ubisoft/Rainbow Six Siege/");
  // Two candidates of 50 and 40: the larger one becomes "exe".
  archivo("C:\\Ubisoft\\Rainbow Six Siege\\RainbowSix.exe", "", 50);
  archivo("C:\\Ubisoft\\Rainbow Six Siege\\RainbowSix_Vulkan.exe", "", 40);
  // The identity name is the link between the sources: it matches the package "Microsoft.Halo",
  // and the family of that package matches the Start menu ids up to the "!". The executable is
  // still resolved next to this file, not in the package's location.
  archivo("D:\\XboxGames\\Halo Infinite\\Content\\MicrosoftGame.config",
          "<?xml version=\"1.0\"?><Game><Identity Name=\"Microsoft.Halo\" Publisher=\"x\"/><ShellVisuals "
          "DefaultDisplayName=\"ms-resource:Nombre\"/><ExecutableList><Executable Name=\"HaloInfinite.exe\" "
          "/></ExecutableList></Game>");
  maquina_["appx"] = {{{"nombre", "Microsoft.Halo"}, {"familia", "Microsoft.Halo_8wekyb3d8bbwe"}, {"ubicacion", "C:\\WA\\Halo"}}};
  // The two ids differ in letter case as well as in the app after the "!". The family is therefore
  // compared without regard to case, and the launch value keeps the spelling of the id that was
  // chosen.
  maquina_["aplicacionesInicio"] = {{{"id", "Microsoft.Halo_8wekyb3d8bbwe!Otra"}}, {{"id", "microsoft.halo_8wekyb3d8bbwe!Game"}}};

  auto j = por_id(detectar());
  ASSERT_EQ(j.size(), 5u) << Json(j).dump(1);
  EXPECT_EQ(j["riot:valorant"]["exe"], "C:\\Riot Games\\VALORANT\\live\\VALORANT.exe");
  EXPECT_EQ(j["riot:valorant"]["proceso"], "VALORANT-Win64-Shipping");
  // Riot games start through the client with arguments, not through their own executable, and the
  // client's path comes back with backslashes.
  EXPECT_EQ(j["riot:valorant"]["lanzar"],
            (Json{{"tipo", "exe"},
                  {"valor", "C:\\Riot Games\\Riot Client\\RiotClientServices.exe"},
                  {"args", "--launch-product=valorant --launch-patchline=live"}}));
  EXPECT_EQ(j["riot:league_of_legends"]["exe"], "");
  EXPECT_EQ(j["gog:1207658924"]["proceso"], "witcher");
  EXPECT_EQ(j["gog:1207658924"]["lanzar"]["valor"], "C:\\GOG\\Witcher\\witcher.exe");
  EXPECT_EQ(j["ubisoft:635"]["nombre"], "Rainbow Six Siege");
  EXPECT_EQ(j["ubisoft:635"]["exe"], "C:\\Ubisoft\\Rainbow Six Siege\\RainbowSix.exe");
  EXPECT_EQ(j["ubisoft:635"]["lanzar"]["valor"], "uplay://launch/635/0");
  // The last Start menu app of the family; the folder's name for a resource name.
  EXPECT_EQ(j["xbox:Microsoft.Halo"]["nombre"], "Halo Infinite");
  EXPECT_EQ(j["xbox:Microsoft.Halo"]["lanzar"]["valor"], "shell:AppsFolder\\microsoft.halo_8wekyb3d8bbwe!Game");
  EXPECT_EQ(j["xbox:Microsoft.Halo"]["exe"], "D:\\XboxGames\\Halo Infinite\\Content\\HaloInfinite.exe");
  EXPECT_EQ(j["xbox:Microsoft.Halo"]["proceso"], "HaloInfinite");
}

// Known games are recognised by their uninstall entries or packages. Four come out: Overwatch from
// Steam, Minecraft, Roblox and Bedrock.
TEST_F(Descubrimiento, JuegosConocidosTiendaYDuplicadosPorClave) {
  registro("HKCU\\Software\\Valve\\Steam", "SteamPath", STEAM);
  archivo(std::string(STEAM) + "\\steamapps\\appmanifest_2357570.acf",
          "\"appid\" \"2357570\"\n\"name\" \"Overwatch® 2\"\n\"installdir\" \"Overwatch\"\n");
  archivo(std::string(STEAM) + "\\steamapps\\common\\Overwatch\\Overwatch.exe", "", 10);
  const std::string u = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  registro(u + "Overwatch", "DisplayName", "Overwatch");
  registro(u + "Overwatch", "InstallLocation", "C:\\Battle.net\\Overwatch");
  // Both copies of Overwatch exist on the disk in different folders, so it is the shared key that
  // removes the second one and not a lack of files.
  archivo("C:\\Battle.net\\Overwatch\\Overwatch.exe", "", 10);
  registro(u + "Mine", "DisplayName", "Minecraft Launcher");
  // An icon value carries quotes and an index after the path. Both are cut to reach the
  // executable, and as this entry has no install location, "carpeta" is the folder of that
  // executable.
  registro(u + "Mine", "DisplayIcon", "\"C:\\XboxGames\\Minecraft Launcher\\MinecraftLauncher.exe\", -3");
  archivo("C:\\XboxGames\\Minecraft Launcher\\MinecraftLauncher.exe", "", 10);
  registro("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rob", "DisplayName", "Roblox Player for x");
  // The value has outer spaces, quotes and a final backslash, and has to be reduced to C:\Roblox.
  // The entry is under the current user's hive, so that one is read as well as the machine's.
  registro("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rob", "InstallLocation", " \"C:\\Roblox\\\" ");
  archivo("C:\\Roblox\\Versions\\v1\\RobloxPlayerBeta.exe", "", 10);
  // Larger than the player, 90 against 10, yet the player is the one expected: size alone does not
  // decide here.
  archivo("C:\\Roblox\\Versions\\v1\\RobloxPlayerInstaller.exe", "", 90);
  registro(u + "Nada", "DisplayName", "Genshin Impact");  // nothing on disk
  maquina_["appx"] = {{{"nombre", "Microsoft.MinecraftUWP"}, {"familia", "Microsoft.MinecraftUWP_8wekyb3d8bbwe"}, {"ubicacion", "C:\\WA\\Mc"}},
                      {{"nombre", "Microsoft.4297127D64EC6"}, {"familia", "Microsoft.4297127D64EC6_8wekyb3d8bbwe"}}};
  maquina_["aplicacionesInicio"] = {{{"id", "Microsoft.MinecraftUWP_8wekyb3d8bbwe!App"}}};

  auto j = por_id(detectar());
  ASSERT_EQ(j.size(), 4u) << Json(j).dump(1);
  // "Overwatch® 2" and "Overwatch 2" are one key: listed once, from Steam.
  EXPECT_EQ(j.count("otro:overwatch2"), 0u);
  EXPECT_EQ(j["steam:2357570"]["proceso"], "Overwatch");
  EXPECT_EQ(j["otro:minecraft"]["exe"], "C:\\XboxGames\\Minecraft Launcher\\MinecraftLauncher.exe");
  // The game runs inside Java, so the process to look for is javaw and not the launcher that "exe"
  // names.
  EXPECT_EQ(j["otro:minecraft"]["proceso"], "javaw");
  EXPECT_EQ(j["otro:minecraft"]["tienda"], "Independiente");
  EXPECT_EQ(j["otro:minecraft"]["carpeta"], "C:\\XboxGames\\Minecraft Launcher");
  EXPECT_EQ(j["otro:roblox"]["exe"], "C:\\Roblox\\Versions\\v1\\RobloxPlayerBeta.exe");
  EXPECT_EQ(j["otro:roblox"]["carpeta"], "C:\\Roblox");
  // The Store's Minecraft (Java) has no Start menu app: not listed.
  EXPECT_EQ(j["appx:Microsoft.MinecraftUWP"]["nombre"], "Minecraft Bedrock");
  EXPECT_EQ(j["appx:Microsoft.MinecraftUWP"]["proceso"], "Minecraft.Windows");
  EXPECT_EQ(j["appx:Microsoft.MinecraftUWP"]["exe"], "");
  EXPECT_EQ(j["appx:Microsoft.MinecraftUWP"]["lanzar"]["tipo"], "appx");
}

// Six paths go in and three games come out: the absent file, the text file and the empty path are
// skipped without making the run fail. The name is the trimmed description, else the product name,
// else the file name without its extension.
TEST_F(Descubrimiento, AgregadosAMano) {
  // Entries are written directly because archivo has no way to set a description or a product.
  maquina_["ficheros"]["C:\\Juegos\\TLauncher.exe"] = {{"texto", ""}};
  maquina_["ficheros"]["C:\\Juegos\\mio.EXE"] = {{"texto", ""}, {"descripcion", "  Mi Juego  "}};
  maquina_["ficheros"]["C:\\Juegos\\prod.exe"] = {{"texto", ""}, {"producto", "Producto"}};
  maquina_["ficheros"]["C:\\Juegos\\notas.txt"] = {{"texto", ""}};
  Json lista = detectar({"C:\\Juegos\\TLauncher.exe", "C:\\Juegos\\mio.EXE", "C:\\Juegos\\prod.exe",
                         "C:\\Juegos\\falta.exe", "C:\\Juegos\\notas.txt", ""});
  auto j = por_id(lista);
  ASSERT_EQ(j.size(), 3u) << lista.dump(1);
  EXPECT_EQ(j["manual:C:\\Juegos\\TLauncher.exe"]["proceso"], "javaw");
  EXPECT_EQ(j["manual:C:\\Juegos\\TLauncher.exe"]["nombre"], "TLauncher");
  EXPECT_EQ(j["manual:C:\\Juegos\\TLauncher.exe"]["tienda"], "Agregado");
  EXPECT_EQ(j["manual:C:\\Juegos\\mio.EXE"]["nombre"], "Mi Juego");
  // The extension is recognised and removed in capitals too, while the id keeps the path exactly
  // as it was given.
  EXPECT_EQ(j["manual:C:\\Juegos\\mio.EXE"]["proceso"], "mio");
  EXPECT_EQ(j["manual:C:\\Juegos\\prod.exe"]["nombre"], "Producto");
  EXPECT_EQ(j["manual:C:\\Juegos\\prod.exe"]["carpeta"], "C:\\Juegos");
}

// Two separate limits, on the number of paths and on their length. A refused request must leave
// the stored list as it was, which the old entry shows.
TEST_F(Descubrimiento, DemasiadasRutasAManoNoCorrenElScript) {
  juegos_detectados_reemplazar({juego_reducir(Json{{"id", "viejo"}})});
  // Repeated paths still count one by one. Together they come to 8008 characters, far less than
  // the 40000 of the next case, so the two cases don't exceed the same limit.
  std::vector<std::string> muchas(1001, "C:\\a.exe");
  EXPECT_FALSE(tareas::esperar(juegos_listar(muchas)));
  EXPECT_FALSE(tareas::esperar(juegos_listar({std::string(40000, 'a')})));
  EXPECT_EQ(juegos_detectados().size(), 1u);
}

// Finding nothing is a success: the old entry goes away and the time of the detection is recorded.
// The next test covers a failure, where the list has to stay.
TEST_F(Descubrimiento, UnSistemaVacioVaciaLaLista) {
  juegos_detectados_reemplazar({juego_reducir(Json{{"id", "viejo"}})});
  EXPECT_EQ(detectar(), Json::array());
  EXPECT_TRUE(juegos_detectados().empty());
  EXPECT_TRUE(juegos_ultima_deteccion().has_value());
}

TEST_F(Descubrimiento, ElComandoRespondeTodoYUnFalloNoTocaLaLista) {
  archivo("C:\\Juegos\\uno.exe");
  poner_estado(maquina_);
  auto r = tareas::esperar(juegos_listar({"C:\\Juegos\\uno.exe"}));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 1u);
  // The command's answer is the full JSON with the picture fields, not the reduced records that
  // are stored.
  EXPECT_TRUE((*r)[0].contains("portada"));
  ASSERT_EQ(juegos_detectados().size(), 1u);
  // A machine whose state cannot be read makes the script fail.
  escribir(simulado, "{ roto");
  auto f = tareas::esperar(juegos_listar({}));
  EXPECT_FALSE(f);
  // The game of the first run is still there. Had the failure been treated as an empty machine,
  // this would be 0.
  EXPECT_EQ(juegos_detectados().size(), 1u);
}

// The refresh takes no paths: it reads them from the saved preferences, so the save has to come
// before the call.
TEST_F(Descubrimiento, ElRefrescoCorreUnaVezPorHoraConLosManualesDeLasPreferencias) {
  archivo("C:\\Juegos\\uno.exe");
  poner_estado(maquina_);
  Prefs p;
  p.manuales = {"C:\\Juegos\\uno.exe"};
  ASSERT_TRUE(competitivo_auto_guardar(p));
  competitivo_config_refrescar();
  ASSERT_EQ(juegos_detectados().size(), 1u);
  // Within the hour a second call runs nothing, even with another machine.
  archivo("C:\\Juegos\\dos.exe");
  // The machine and the preferences both gain the second game, so a run would find two. A count of
  // 1 can then be explained by the hourly limit alone.
  poner_estado(maquina_);
  p.manuales.push_back("C:\\Juegos\\dos.exe");
  ASSERT_TRUE(competitivo_auto_guardar(p));
  competitivo_config_refrescar();
  EXPECT_EQ(juegos_detectados().size(), 1u);
  auto pares = competitivo_juegos_leer();
  ASSERT_EQ(pares.size(), 1u);
  EXPECT_EQ(pares[0].second, "C:\\Juegos\\uno.exe");
}

}  // namespace
}  // namespace lumo

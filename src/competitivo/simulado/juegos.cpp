// Simulated Windows for the game discovery: the stores' installation records
// are the simulated registry plus files with their contents,
//   "ficheros": {"C:\\...\\file": {"tamano": bytes, "texto": content,
//                "descripcion": version description, "producto": product name}}
// (a folder exists when a file lies under it; the entries of "archivos"
// count as empty files), the installed packages and the Start menu's apps:
//   "appx": [{"nombre", "familia", "ubicacion"}]
//   "aplicacionesInicio": [{"id": "<family>!<app>"}]
// ProgramData is "C:\\ProgramData". Pictures that the real script would
// decode and scale (folder covers, the Steam banner) and the executables'
// icons have nothing to be drawn from here and answer null; pictures taken
// as they are (the Steam cover and logo, a ".png" icon) are the file's
// content in Base64.
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "competitivo/scripts.hpp"
#include "competitivo/simulado/registros.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

using plataforma::ascii_minusculas;

// Searched anywhere in a Steam title and case sensitive, so "Source SDK Base" is dropped while a
// title that merely contains "sdk" in lower case stays. The other stores do not use this list.
const std::regex FILTRO_NO_JUEGO(
    "Redistributable|Proton|Steam Linux Runtime|Steamworks|SteamVR|Soundtrack|Dedicated Server|SDK|Wallpaper Engine");
// Tested against an executable's file name in any letter case, never against its folders:
// "UnityCrashHandler64.exe" is dropped through "crash", while "Launcher\\Game.exe" stays a
// candidate.
const std::regex FILTRO_EXE("unins|crash|redist|setup|report|helper|vcredist|dxsetup|install|update|launcher|console|benchmark",
                            std::regex::icase);
// Hand-added programs that start Minecraft: the process to follow is then "javaw", not the program
// the user picked.
const std::regex FILTRO_MINECRAFT("minecraft|tlauncher|prism|lunar|badlion", std::regex::icase);

// Steam appid to process name without ".exe". An entry here wins over the name of the largest
// executable, which is only a guess at what really runs.
const std::map<std::string, std::string> PROCESOS_STEAM = {
    {"730", "cs2"},           {"1422450", "deadlock"},   {"570", "dota2"},        {"578080", "TslGame"},
    {"1172470", "r5apex"},    {"252490", "RustClient"},  {"359550", "RainbowSix"}, {"271590", "GTA5"},
    {"1085660", "destiny2"},  {"2357570", "Overwatch"},  {"440", "tf_win64"},     {"1938090", "cod"},
    {"2767030", "MarvelRivals-Win64-Shipping"},          {"1203220", "NarakaBladepoint"}};

// `id` builds both the metadata path and the launch arguments, `exe` is the file looked for in the
// installation, and `proceso` is reported as the running game. The last two may differ, as they do
// for both rows below.
struct Riot {
  const char* id;
  const char* nombre;
  const char* proceso;
  const char* exe;
};
const Riot RIOT[] = {{"valorant", "VALORANT", "VALORANT-Win64-Shipping", "VALORANT.exe"},
                     {"league_of_legends", "League of Legends", "League of Legends", "LeagueClient.exe"}};

// `patron` has two readings: a regular expression over installed program names in CONOCIDOS, a
// whole package name compared literally in TIENDA.
struct Conocido {
  const char* patron;
  const char* nombre;
  const char* proceso;
};
// Each row yields at most one game. The patterns are anchored at the start and matched in any
// letter case, and `proceso` is given here because the program found is often a launcher whose own
// name is not the game's process.
const Conocido CONOCIDOS[] = {
    {"^Minecraft Launcher", "Minecraft", "javaw"},
    {"^TLauncher", "Minecraft (TLauncher)", "javaw"},
    {"^Prism Launcher", "Minecraft (Prism Launcher)", "javaw"},
    {"^Lunar Client", "Minecraft (Lunar Client)", "javaw"},
    {"^Badlion Client", "Minecraft (Badlion Client)", "javaw"},
    {"^Hytale", "Hytale", "HytaleClient"},
    {"^Roblox Player", "Roblox", "RobloxPlayerBeta"},
    {"^osu!", "osu!", "osu!"},
    {"^Overwatch", "Overwatch 2", "Overwatch"},
    {"^Call of Duty", "Call of Duty", "cod"},
    {"^Diablo IV", "Diablo IV", "Diablo IV"},
    {"^World of Warcraft", "World of Warcraft", "Wow"},
    {"^Genshin Impact", "Genshin Impact", "GenshinImpact"},
    {"^Honkai: Star Rail", "Honkai: Star Rail", "StarRail"},
    {"^Zenless Zone Zero", "Zenless Zone Zero", "ZenlessZoneZero"},
    {"^Wuthering Waves", "Wuthering Waves", "Client-Win64-Shipping"},
    {"^Escape From Tarkov", "Escape from Tarkov", "EscapeFromTarkov"},
    {"^War Thunder", "War Thunder", "aces"},
    {"^World of Tanks", "World of Tanks", "WorldOfTanks"},
    {"^Albion Online", "Albion Online", "Albion-Online"},
};
// The first row shares the name "Minecraft" with the first row of CONOCIDOS. Since those run
// earlier, the store's entry is left out when the desktop launcher was already listed.
const Conocido TIENDA[] = {{"Microsoft.4297127D64EC6", "Minecraft", "javaw"},
                           {"Microsoft.MinecraftUWP", "Minecraft Bedrock", "Minecraft.Windows"}};

// Three bytes become four characters, and one or two left over are padded with "=". The single
// byte "M" (77) gives v = 77 << 16, whose top two groups of six bits are 19 and 16: "TQ==". An
// empty input gives an empty text.
std::string base64(std::string_view bytes) {
  static const char* tabla = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  std::size_t i = 0;
  // Written as i + 2 < size, since size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte from 0x80 up would otherwise extend its sign
    // over the bits of its neighbours. The shifts below bind tighter than the `&`.
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    r += tabla[v >> 18 & 63], r += tabla[v >> 12 & 63], r += tabla[v >> 6 & 63], r += tabla[v & 63];
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    r += tabla[v >> 18 & 63], r += tabla[v >> 12 & 63], r += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    r += tabla[v >> 18 & 63], r += tabla[v >> 12 & 63], r += tabla[v >> 6 & 63], r += '=';
  }
  return r;
}

// The JSON value of a text, or nothing (ConvertFrom-Json failing).
std::optional<Json> json_analizar(const std::string& texto) {
  // With exceptions turned off, a syntax error comes back as a discarded value. The text "null"
  // does parse, so it gives a null value and not nothing.
  Json v = Json::parse(texto, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::string barras(std::string p) {
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}
// Stops at three characters so that "C:\\" keeps the backslash that makes it a drive's root.
std::string sin_barra_final(std::string p) {
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}
// Adds a separator only when `a` does not end in one: "D:\\" and "XboxGames" give "D:\\XboxGames".
// An empty `a` leaves `b` as it is.
std::string unir(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '\\' ? a + b : a + "\\" + b;
}
// The last part of a path, trailing backslashes ignored: "C:\\Juegos\\Hades\\" gives "Hades". A
// text without a backslash is its own last part.
std::string hoja(const std::string& p) {
  auto i = sin_barra_final(p).find_last_of('\\');
  return i == std::string::npos ? p : sin_barra_final(p).substr(i + 1);
}
// Cuts at the last backslash and answers empty when there is none, which epic() tests for. A
// trailing backslash is not skipped first: "C:\\Juegos\\" gives "C:\\Juegos".
std::string padre(const std::string& p) {
  auto i = p.find_last_of('\\');
  return i == std::string::npos ? std::string() : p.substr(0, i);
}
// Removes the text from the last dot only, so "Minecraft.Windows.exe" gives "Minecraft.Windows". A
// name whose only dot is its first character stays whole.
std::string sin_extension(const std::string& nombre) {
  auto h = hoja(nombre);
  auto i = h.find_last_of('.');
  return i == std::string::npos || i == 0 ? h : h.substr(0, i);
}
// The length is compared first because the subtraction would wrap around for a shorter text and
// substr would throw.
bool termina_sin_mayus(const std::string& t, std::string_view fin) {
  return t.size() >= fin.size() && ascii_minusculas(t.substr(t.size() - fin.size())) == ascii_minusculas(fin);
}

// Clave: lower case, a-z and 0-9 only.
std::string clave(const std::string& t) {
  // The result is the key by which the same title from two stores is recognised: "Baldur's Gate 3"
  // and "BALDURS GATE 3" both give "baldursgate3". Letters outside a-z are dropped, not converted:
  // "Pokémon" gives "pokmon".
  std::string r;
  for (char c : plataforma::minusculas_unicode(t))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) r += c;
  return r;
}

// `ruta` keeps the spelling of the state, with backslashes; the lower-cased form exists only as
// the key in Disco. The results show `ruta`, the searches use the key.
struct Fichero {
  std::string ruta;
  std::uint64_t tamano = 0;
  std::string texto, descripcion, producto;
};

// The files of the simulated machine, by lower-cased path.
class Disco {
 public:
  // "archivos" goes in first and poner() overwrites, so a path named in both lists ends up with
  // the contents from "ficheros".
  explicit Disco(const Json& estado) {
    for (const auto& a : miembro(estado, "archivos"))
      if (a.is_string()) {
        Fichero x;
        x.ruta = barras(a.get<std::string>());
        poner(std::move(x));
      }
    const Json& f = miembro(estado, "ficheros");
    // Only an object's iterator has keys; key() on an array's iterator throws.
    if (f.is_object()) {
      for (auto it = f.begin(); it != f.end(); ++it) {
        Fichero x;
        x.ruta = barras(it.key());
        x.tamano = it->value("tamano", std::uint64_t{0});
        x.texto = ps_texto(miembro(*it, "texto"));
        x.descripcion = ps_texto(miembro(*it, "descripcion"));
        x.producto = ps_texto(miembro(*it, "producto"));
        // Without a stated size the length of the content counts, so a file with five bytes of
        // text has size 5 when executables are compared or the logo's limit is applied.
        if (x.tamano == 0) x.tamano = x.texto.size();
        poner(std::move(x));
      }
    }
  }
  // Accepts either slash and any ASCII letter case. The pointer stays valid as long as the Disco
  // does: the map is filled by the constructor and not changed afterwards.
  const Fichero* archivo(const std::string& ruta) const {
    auto it = archivos_.find(ascii_minusculas(barras(ruta)));
    return it == archivos_.end() ? nullptr : &it->second;
  }
  bool carpeta(const std::string& ruta) const {
    // An empty path would otherwise become the prefix "\\".
    if (ruta.empty()) return false;
    // The backslash at the end keeps "C:\\Juegos\\Hades" from being found through
    // "C:\\Juegos\\Hades2\\a.exe". In the sorted map lower_bound lands on the first key with the
    // prefix if there is one, so a single look is enough.
    std::string p = ascii_minusculas(sin_barra_final(barras(ruta))) + "\\";
    auto it = archivos_.lower_bound(p);
    return it != archivos_.end() && it->first.starts_with(p);
  }
  // Files below the folder down to `profundidad` levels of subfolders, in
  // path order.
  std::vector<const Fichero*> debajo(const std::string& carpeta, int profundidad) const {
    std::vector<const Fichero*> r;
    std::string p = ascii_minusculas(sin_barra_final(barras(carpeta))) + "\\";
    // Keys with a common prefix stand next to each other in the map, so the walk ends at the first
    // one without it.
    for (auto it = archivos_.lower_bound(p); it != archivos_.end() && it->first.starts_with(p); ++it) {
      auto resto = it->first.substr(p.size());
      // The backslashes left after the prefix are the levels: "bin\\x64\\a.exe" has two, so it
      // needs a `profundidad` of at least 2, and 0 accepts only files directly in the folder.
      if (std::count(resto.begin(), resto.end(), '\\') <= profundidad) r.push_back(&it->second);
    }
    return r;
  }
  // Direct subfolders' full paths (stored spelling).
  std::vector<std::string> subcarpetas(const std::string& carpeta) const {
    // Holds lower-cased paths, so files stored as "Hades\\a" and "hades\\b" yield one subfolder,
    // in the spelling met first.
    std::set<std::string> vistos;
    std::vector<std::string> r;
    std::string p = sin_barra_final(barras(carpeta)) + "\\";
    for (const auto* f : debajo(carpeta, 64)) {
      // The prefix was matched on the lower-cased key but is cut from the stored path. That works
      // because lowering ASCII letters does not change the length.
      auto resto = f->ruta.substr(p.size());
      auto i = resto.find('\\');
      if (i == std::string::npos) continue;
      // The parent part keeps the caller's spelling; only the subfolder's own name comes from the
      // stored path.
      std::string sub = p + resto.substr(0, i);
      if (vistos.insert(ascii_minusculas(sub)).second) r.push_back(sub);
    }
    return r;
  }
  // The roots of the drives that hold at least one file, each once and in order: "d:\\x.txt" gives
  // "D:\\". The drive letter is raised so that both cases count as one.
  std::vector<std::string> unidades() const {
    std::set<std::string> r;
    for (const auto& [k, f] : archivos_)
      if (f.ruta.size() > 2 && f.ruta[1] == ':') r.insert(std::string(1, static_cast<char>(std::toupper(f.ruta[0]))) + ":\\");
    return {r.begin(), r.end()};
  }

 private:
  void poner(Fichero f) { archivos_[ascii_minusculas(f.ruta)] = std::move(f); }
  std::map<std::string, Fichero> archivos_;
};

// A missing value and an empty one both answer "", so callers need a single test for either.
std::string texto_reg(const Json& estado, const std::string& clave_reg, const std::string& nombre) {
  const Json* v = simulado::reg_valor(estado, clave_reg, nombre);
  return v ? ps_texto(miembro(*v, "valor")) : std::string();
}

// One discovery run over one state. Every store's method adds to `juegos_`; `claves_` and `ids_`
// remember the titles and ids so far, which lets later stores leave out what an earlier one
// listed. correr() moves the games out, so an object serves for one run.
class Descubrimiento {
 public:
  Descubrimiento(const Json& estado, const Json& arg) : estado_(estado), arg_(arg), disco_(estado) {}

  Json correr() {
    // The order decides which entry survives for a title found twice. Steam, Epic and Riot add
    // without comparing titles; the stores from GOG to tienda() give way to any title already
    // listed, so a game from Epic is not repeated by its entry among the installed programs. The
    // manual ones are added regardless.
    steam();
    epic();
    riot();
    gog();
    ubisoft();
    xbox();
    conocidos();
    tienda();
    manuales();
    // Stable, so two games whose names differ only in letter case keep the order in which their
    // stores were searched.
    std::stable_sort(juegos_.begin(), juegos_.end(), [](const Json& a, const Json& b) {
      return plataforma::minusculas_unicode(a["nombre"].get<std::string>()) <
             plataforma::minusculas_unicode(b["nombre"].get<std::string>());
    });
    Json r = Json::array();
    for (auto& j : juegos_) r.push_back(std::move(j));
    return r;
  }

 private:
  // The largest executable within four levels of subfolders is taken for the game, helpers
  // filtered out by name. With equal sizes the first in path order wins, which is also what
  // happens among "archivos" entries, all of size 0. Nothing when no candidate is left.
  std::optional<std::string> exe_principal(const std::string& carpeta) const {
    const Fichero* mejor = nullptr;
    for (const auto* f : disco_.debajo(carpeta, 4)) {
      if (!termina_sin_mayus(f->ruta, ".exe") || std::regex_search(hoja(f->ruta), FILTRO_EXE)) continue;
      if (!mejor || f->tamano > mejor->tamano) mejor = f;
    }
    return mejor ? std::optional(mejor->ruta) : std::nullopt;
  }
  // Answers the picture as a data URI, or null when the file does not exist. `tipo` is the
  // caller's word for the format; the content is not examined.
  Json imagen(const std::string& ruta, const char* tipo) const {
    const Fichero* f = disco_.archivo(ruta);
    if (!f) return nullptr;
    return std::string("data:image/") + tipo + ";base64," + base64(f->texto);
  }
  Json icono(const std::string& ruta) const {
    if (ruta.empty() || !disco_.archivo(ruta)) return nullptr;
    if (termina_sin_mayus(ruta, ".png")) return imagen(ruta, "png");
    return nullptr;
  }
  // How a game is started, in three kinds here: "url" for a store's link, "exe" for a program's
  // path and "appx" for a shell path. Only Riot passes `args`.
  static Json lanzar(const char* tipo, const std::string& valor, const std::string& args = "") {
    return {{"tipo", tipo}, {"valor", valor}, {"args", args}};
  }
  // Adds without looking for duplicates; that is the caller's part. The title and id are noted
  // before the move, after which `j` can no longer be read.
  void agregar(Json j) {
    claves_.insert(clave(j["nombre"].get<std::string>()));
    ids_.insert(j["id"].get<std::string>());
    juegos_.push_back(std::move(j));
  }
  // For the stores that give way to an earlier listing: the title is compared through clave(), so
  // "HADES" from GOG is skipped after "Hades" from Steam. An empty `proceso` is filled from the
  // executable's name; with no executable either it stays empty.
  void agregar_juego(const std::string& id, const std::string& nombre, const char* tienda, std::string proceso,
                     const std::string& carpeta, const std::string& exe, Json lanza) {
    if (claves_.contains(clave(nombre))) return;
    if (proceso.empty() && !exe.empty()) proceso = sin_extension(exe);
    agregar({{"id", id}, {"nombre", nombre}, {"tienda", tienda}, {"proceso", proceso}, {"carpeta", carpeta},
             {"exe", exe}, {"tamano", nullptr}, {"lanzar", std::move(lanza)}, {"portada", nullptr},
             {"heroe", nullptr}, {"icono", icono(exe)}});
  }
  // Reads a quoted key and value from Valve's text format, as in "appid" "730". The first match
  // counts, and a present but empty value answers "" and not nothing. `nombre` goes into the
  // expression unescaped, so it must not contain special characters.
  static std::optional<std::string> campo(const std::string& texto, const std::string& nombre) {
    std::smatch m;
    if (std::regex_search(texto, m, std::regex("\"" + nombre + "\"\\s+\"([^\"]*)\""))) return m[1].str();
    return std::nullopt;
  }
  // Finds the Start menu id by the family before the "!": for "Foo_abc!Game" the family is
  // "Foo_abc" and the whole id goes into the shell path. When a family has several apps, the last
  // one listed is used. Nothing means the package cannot be launched, and the callers then skip
  // it.
  std::optional<Json> lanzar_appx(const std::string& familia) const {
    std::optional<std::string> id;
    for (const auto& a : miembro(estado_, "aplicacionesInicio")) {
      std::string t = ps_texto(miembro(a, "id"));
      auto corte = t.find('!');
      if (corte != std::string::npos && corte > 0 && igual_sin_mayus(t.substr(0, corte), familia)) id = t;
    }
    if (!id) return std::nullopt;
    return lanzar("appx", "shell:AppsFolder\\" + *id);
  }
  // The pointer leads into `estado_`, so it is good only while the caller's state lives and stays
  // unchanged.
  const Json* paquete(const std::string& nombre) const {
    for (const auto& p : miembro(estado_, "appx"))
      if (igual_sin_mayus(ps_texto(miembro(p, "nombre")), nombre)) return &p;
    return nullptr;
  }

  void steam() {
    std::string raiz = texto_reg(estado_, "HKCU\\Software\\Valve\\Steam", "SteamPath");
    if (raiz.empty()) return;
    // The registry value may be written with forward slashes; the joins and cuts below know only
    // backslashes.
    raiz = barras(raiz);
    // The root itself is a library, so its games are found even without libraryfolders.vdf.
    std::vector<std::string> bibliotecas{raiz};
    if (const Fichero* vdf = disco_.archivo(unir(raiz, "steamapps\\libraryfolders.vdf"))) {
      std::regex ruta("\"path\"\\s+\"([^\"]*)\"");
      for (std::sregex_iterator it(vdf->texto.begin(), vdf->texto.end(), ruta), fin; it != fin; ++it) {
        // The file writes each backslash twice: "D:\\\\SteamLibrary" in the text becomes
        // "D:\\SteamLibrary".
        std::string p = std::regex_replace((*it)[1].str(), std::regex("\\\\\\\\"), "\\");
        // Compares the exact spelling, so the root can come up again in another letter case. Its
        // games are then read twice, and the `ids_` test below drops the repeats.
        if (std::find(bibliotecas.begin(), bibliotecas.end(), p) == bibliotecas.end()) bibliotecas.push_back(p);
      }
    }
    const std::string cache = unir(raiz, "appcache\\librarycache");
    for (const auto& b : bibliotecas) {
      const std::string apps = unir(b, "steamapps");
      for (const auto* f : disco_.debajo(apps, 0)) {
        std::string nombre_archivo = hoja(f->ruta);
        if (!ascii_minusculas(nombre_archivo).starts_with("appmanifest_") || !termina_sin_mayus(nombre_archivo, ".acf"))
          continue;
        auto appid = campo(f->texto, "appid");
        auto nombre = campo(f->texto, "name");
        auto dir = campo(f->texto, "installdir");
        auto tam = campo(f->texto, "SizeOnDisk");
        // An empty "installdir" has to be refused, because the joined path would be the "common"
        // folder with every game in it. A missing title is no reason to skip: the game is added
        // with an empty name.
        if (!appid || appid->empty() || std::regex_search(nombre.value_or(""), FILTRO_NO_JUEGO) ||
            ids_.contains("steam:" + *appid) || !dir || dir->empty())
          continue;
        const std::string carpeta = unir(unir(apps, "common"), *dir);
        // A manifest alone does not count; the game's folder must hold at least one file.
        if (!disco_.carpeta(carpeta)) continue;
        auto exe = exe_principal(carpeta);
        std::string proceso;
        if (auto it = PROCESOS_STEAM.find(*appid); it != PROCESOS_STEAM.end()) proceso = it->second;
        else if (exe) proceso = sin_extension(*exe);
        Json portada = nullptr, logo = nullptr;
        // The places to look for pictures, nearest first: the appid's cache folder, then its
        // direct subfolders. The first cover found is kept, and within one folder "header.jpg"
        // goes before "library_header.jpg".
        std::vector<std::string> dirs;
        if (disco_.carpeta(unir(cache, *appid))) {
          dirs.push_back(unir(cache, *appid));
          for (const auto& s : disco_.subcarpetas(unir(cache, *appid))) dirs.push_back(s);
        }
        for (const auto& d : dirs) {
          for (const char* n : {"header.jpg", "library_header.jpg"})
            if (portada.is_null() && disco_.archivo(unir(d, n))) portada = imagen(unir(d, n), "jpeg");
          // The limit is 614400 bytes, exclusive. A larger logo is passed over and the search goes
          // on in the next folder.
          if (const Fichero* l = disco_.archivo(unir(d, "logo.png")); logo.is_null() && l && l->tamano < 600 * 1024)
            logo = imagen(unir(d, "logo.png"), "png");
        }
        // Last resort: a cover lying directly in the cache, such as "730_header.jpg".
        if (portada.is_null() && disco_.archivo(unir(cache, *appid + "_header.jpg")))
          portada = imagen(unir(cache, *appid + "_header.jpg"), "jpeg");
        Json tamano = nullptr;
        // The digit test comes first because stoull throws on a text that does not start with a
        // number; any other content leaves the size null.
        if (tam && !tam->empty() && std::all_of(tam->begin(), tam->end(), ::isdigit)) tamano = std::stoull(*tam);
        // The store's prefix keeps ids of different stores apart. The executable's icon is asked
        // for only when no cover was found.
        agregar({{"id", "steam:" + *appid}, {"nombre", nombre.value_or("")}, {"tienda", "Steam"}, {"proceso", proceso},
                 {"carpeta", carpeta}, {"exe", exe.value_or("")}, {"tamano", tamano},
                 {"lanzar", lanzar("url", "steam://rungameid/" + *appid)}, {"portada", portada}, {"heroe", nullptr},
                 {"logo", logo}, {"icono", portada.is_null() && exe ? icono(*exe) : Json(nullptr)}});
      }
    }
  }

  // Picks one field out of a manifest that does not parse as JSON. The expression steps over
  // escaped characters, so a \\" does not end the value; doubled backslashes are then halved and
  // "\\/" becomes "/". A missing field answers "".
  static std::string campo_epic(const std::string& texto, const std::string& nombre) {
    std::smatch m;
    if (!std::regex_search(texto, m, std::regex("\"" + nombre + "\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""))) return {};
    std::string v = std::regex_replace(m[1].str(), std::regex("\\\\\\\\"), "\\");
    return std::regex_replace(v, std::regex("\\\\/"), "/");
  }
  // "%3A" is an encoded colon: the three parts travel as one namespace:item:app segment of the
  // link.
  static std::string enlace_epic(const std::string& espacio, const std::string& item, const std::string& app) {
    return "com.epicgames.launcher://apps/" + espacio + "%3A" + item + "%3A" + app + "?action=launch&silent=true";
  }
  // Two sources, in this order: the manifests, which carry title, size and program, then the
  // LauncherInstalled.dat lists, which add only the games no manifest gave.
  void epic() {
    std::vector<std::string> datos{"C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data"};
    std::string otra = texto_reg(estado_, "HKLM\\SOFTWARE\\WOW6432Node\\Epic Games\\EpicGamesLauncher", "AppDataPath");
    // May name the same folder as the default one. Reading it twice does no harm, since the `ids_`
    // test skips every app already added.
    if (!otra.empty()) datos.push_back(sin_barra_final(otra));
    for (const auto& d : datos) {
      for (const auto* f : disco_.debajo(unir(d, "Manifests"), 0)) {
        if (!termina_sin_mayus(f->ruta, ".item")) continue;
        Json m;
        if (auto v = json_analizar(f->texto); v && v->is_object()) {
          m = *v;
        } else {
          // The text was not a JSON object: the same fields are gathered one by one, so the code
          // below need not know which way they came.
          m = {{"AppName", campo_epic(f->texto, "AppName")}, {"DisplayName", campo_epic(f->texto, "DisplayName")},
               {"InstallLocation", campo_epic(f->texto, "InstallLocation")},
               {"LaunchExecutable", campo_epic(f->texto, "LaunchExecutable")},
               {"CatalogNamespace", campo_epic(f->texto, "CatalogNamespace")},
               {"CatalogItemId", campo_epic(f->texto, "CatalogItemId")}};
          std::smatch s;
          if (std::regex_search(f->texto, s, std::regex("\"InstallSize\"\\s*:\\s*(\\d+)"))) m["InstallSize"] = std::stoull(s[1]);
        }
        const std::string app = ps_texto(miembro(m, "AppName"));
        const std::string carpeta = ps_texto(miembro(m, "InstallLocation"));
        if (app.empty() || carpeta.empty() || !disco_.carpeta(carpeta) || ids_.contains("epic:" + app)) continue;
        const std::string lanza = ps_texto(miembro(m, "LaunchExecutable"));
        // The program the manifest names goes before the guess by size. With neither, the game is
        // still added, with an empty `exe`.
        std::string exe = !lanza.empty() ? unir(carpeta, lanza) : exe_principal(carpeta).value_or("");
        // Fortnite's running process is not named after the program that launches it, so its name
        // is fixed here and again for the lists below.
        std::string proceso = app == "Fortnite" ? "FortniteClient-Win64-Shipping" : (exe.empty() ? "" : sin_extension(exe));
        std::string nombre = ps_texto(miembro(m, "DisplayName"));
        if (nombre.empty()) nombre = app;
        Json tamano = miembro(m, "InstallSize").is_number() ? miembro(m, "InstallSize") : Json(nullptr);
        agregar({{"id", "epic:" + app}, {"nombre", nombre}, {"tienda", "Epic"}, {"proceso", proceso}, {"carpeta", carpeta},
                 {"exe", exe}, {"tamano", tamano},
                 {"lanzar", lanzar("url", enlace_epic(ps_texto(miembro(m, "CatalogNamespace")),
                                                      ps_texto(miembro(m, "CatalogItemId")), app))},
                 {"portada", nullptr}, {"heroe", nullptr}, {"icono", icono(exe)}});
      }
    }
    std::vector<std::string> dats;
    // Two levels up from the data folder: "C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data" leads
    // to "C:\\ProgramData\\Epic", next to which the list's own folder is joined. For the default
    // folder this equals the fixed path added after the loop, hence `vistos`.
    for (const auto& d : datos)
      if (auto p = padre(d); !p.empty()) dats.push_back(unir(padre(p), "UnrealEngineLauncher\\LauncherInstalled.dat"));
    dats.push_back("C:\\ProgramData\\Epic\\UnrealEngineLauncher\\LauncherInstalled.dat");
    std::set<std::string> vistos;
    for (const auto& dat : dats) {
      if (!vistos.insert(ascii_minusculas(dat)).second) continue;
      const Fichero* f = disco_.archivo(dat);
      if (!f) continue;
      auto v = json_analizar(f->texto);
      if (!v) continue;
      for (const auto& e : ps_lista(miembro(*v, "InstallationList"))) {
        const std::string app = ps_texto(miembro(e, "AppName"));
        const std::string carpeta = ps_texto(miembro(e, "InstallLocation"));
        if (app.empty() || carpeta.empty() || !disco_.carpeta(carpeta) || ids_.contains("epic:" + app)) continue;
        auto exe = exe_principal(carpeta);
        // Stricter than with the manifests: an entry without a usable executable is left out.
        if (!exe) continue;
        // No title is read from these entries, so the installation folder's name serves as one.
        agregar({{"id", "epic:" + app}, {"nombre", app == "Fortnite" ? std::string("Fortnite") : hoja(carpeta)},
                 {"tienda", "Epic"}, {"proceso", app == "Fortnite" ? "FortniteClient-Win64-Shipping" : sin_extension(*exe)},
                 {"carpeta", carpeta}, {"exe", *exe}, {"tamano", nullptr},
                 {"lanzar", lanzar("url", enlace_epic(ps_texto(miembro(e, "NamespaceId")), ps_texto(miembro(e, "ItemId")), app))},
                 {"portada", nullptr}, {"heroe", nullptr}, {"icono", icono(*exe)}});
      }
    }
  }

  // A product is listed only when both the Riot client's path and the product's settings file are
  // found, since the game is started through the client.
  void riot() {
    const std::string raiz = "C:\\ProgramData\\Riot Games";
    std::string cliente;
    if (const Fichero* f = disco_.archivo(unir(raiz, "RiotClientInstalls.json"))) {
      if (auto v = json_analizar(f->texto)) {
        cliente = ps_texto(miembro(*v, "rc_default"));
        // "rc_live" is the fallback for a missing or empty "rc_default".
        if (cliente.empty()) cliente = ps_texto(miembro(*v, "rc_live"));
      }
    }
    for (const auto& p : RIOT) {
      const std::string id = p.id;
      const Fichero* f = disco_.archivo(unir(raiz, "Metadata\\" + id + ".live\\" + id + ".live.product_settings.yaml"));
      if (cliente.empty() || !f) continue;
      std::smatch m;
      // Matches a whole line of the YAML text; the lazy group leaves blanks at the end outside.
      // From product_install_full_path: "C:/Riot Games/VALORANT/live" the next steps drop the
      // quotes and turn the slashes, giving "C:\\Riot Games\\VALORANT\\live".
      if (!std::regex_search(f->texto, m, std::regex("(^|\\n)\\s*product_install_full_path:\\s*([^\\r\\n]*?)\\s*(\\r|\\n|$)")))
        continue;
      std::string carpeta = m[2].str();
      carpeta.erase(std::remove(carpeta.begin(), carpeta.end(), '"'), carpeta.end());
      carpeta = barras(carpeta);
      if (carpeta.empty()) continue;
      std::string exe;
      // Takes the first match in path order, at most two subfolders down. If there is none the
      // game is still listed, with an empty `exe` and no icon.
      for (const auto* x : disco_.debajo(carpeta, 2))
        if (igual_sin_mayus(hoja(x->ruta), p.exe)) {
          exe = x->ruta;
          break;
        }
      agregar({{"id", "riot:" + id}, {"nombre", p.nombre}, {"tienda", "Riot"}, {"proceso", p.proceso},
               {"carpeta", carpeta}, {"exe", exe}, {"tamano", nullptr},
               {"lanzar", lanzar("exe", barras(cliente), "--launch-product=" + id + " --launch-patchline=live")},
               {"portada", nullptr}, {"heroe", nullptr}, {"icono", icono(exe)}});
    }
  }

  void gog() {
    const std::string raiz = "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games";
    for (const auto& k : simulado::reg_subclaves(estado_, raiz)) {
      const std::string c = raiz + "\\" + k;
      const std::string nombre = texto_reg(estado_, c, "gameName");
      const std::string exe = texto_reg(estado_, c, "exe");
      // A registry entry can outlive its game, so the executable itself must exist.
      if (nombre.empty() || exe.empty() || !disco_.archivo(exe)) continue;
      agregar_juego("gog:" + k, nombre, "GOG", "", texto_reg(estado_, c, "path"), exe, lanzar("exe", exe));
    }
  }

  // The registry gives only a number and a folder: the number serves for the id and the link, the
  // folder's name for the title. Without a usable executable `exe` and `proceso` stay empty, and
  // the link still launches the game.
  void ubisoft() {
    const std::string raiz = "HKLM\\SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs";
    for (const auto& k : simulado::reg_subclaves(estado_, raiz)) {
      std::string carpeta = texto_reg(estado_, raiz + "\\" + k, "InstallDir");
      carpeta = barras(carpeta);
      if (!carpeta.empty() && carpeta.back() == '\\') carpeta.pop_back();
      if (carpeta.empty() || !disco_.carpeta(carpeta)) continue;
      agregar_juego("ubisoft:" + k, hoja(carpeta), "Ubisoft", "", carpeta, exe_principal(carpeta).value_or(""),
                    lanzar("url", "uplay://launch/" + k + "/0"));
    }
  }

  // "[^>]*" keeps the search inside one tag, across line breaks too. The word boundary before the
  // name stops "Name" from matching inside "DisplayName". A missing element or attribute answers
  // "".
  static std::string atributo(const std::string& xml, const std::string& elemento, const std::string& nombre) {
    std::smatch m;
    if (std::regex_search(xml, m, std::regex("<" + elemento + "\\b[^>]*\\b" + nombre + "=\"([^\"]*)\""))) return m[1].str();
    return {};
  }
  // Follows a chain and skips the folder at the first missing link: the game's config gives the
  // package identity, the package its family, and the family the Start menu id that launches it.
  void xbox() {
    for (const auto& u : disco_.unidades()) {
      const std::string raiz = unir(u, "XboxGames");
      for (const auto& d : disco_.subcarpetas(raiz)) {
        const std::string contenido = unir(d, "Content");
        const Fichero* cfg = disco_.archivo(unir(contenido, "MicrosoftGame.config"));
        if (!cfg) continue;
        const std::string identidad = atributo(cfg->texto, "Identity", "Name");
        if (identidad.empty()) continue;
        const Json* p = paquete(identidad);
        if (!p) continue;
        auto l = lanzar_appx(ps_texto(miembro(*p, "familia")));
        if (!l) continue;
        std::string nombre = atributo(cfg->texto, "ShellVisuals", "DefaultDisplayName");
        // A name beginning "ms-resource" refers to a text resource and is not a readable title, so
        // the folder's name takes its place.
        if (nombre.empty() || nombre.starts_with("ms-resource")) nombre = hoja(d);
        std::string exe = atributo(cfg->texto, "Executable", "Name");
        agregar_juego("xbox:" + identidad, nombre, "Xbox", "", contenido, exe.empty() ? "" : unir(contenido, exe), *l);
      }
    }
  }

  void conocidos() {
    struct Programa {
      std::string nombre, carpeta, icono;
    };
    // Gathered once for all the rows. The order of the registry roots matters, because each row
    // takes the first program that matches and does not try another.
    std::vector<Programa> programas;
    for (const char* r : {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                          "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                          "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}) {
      for (const auto& k : simulado::reg_subclaves(estado_, r)) {
        const std::string c = std::string(r) + "\\" + k;
        std::string n = texto_reg(estado_, c, "DisplayName");
        if (!n.empty()) programas.push_back({n, texto_reg(estado_, c, "InstallLocation"), texto_reg(estado_, c, "DisplayIcon")});
      }
    }
    // Blanks are trimmed on both sides of the quote removal: outer ones would hide the quotes, and
    // inner ones only show once the quotes are gone.
    auto limpiar = [](std::string t) {
      auto sin_blancos = [](std::string s) { return std::string(plataforma::recortar(s)); };
      t = sin_blancos(t);
      while (!t.empty() && t.front() == '"') t.erase(0, 1);
      while (!t.empty() && t.back() == '"') t.pop_back();
      return sin_blancos(t);
    };
    for (const auto& fila : CONOCIDOS) {
      std::regex patron(fila.patron, std::regex::icase);
      auto it = std::find_if(programas.begin(), programas.end(), [&](const Programa& p) { return std::regex_search(p.nombre, patron); });
      if (it == programas.end()) continue;
      std::string carpeta = limpiar(it->carpeta);
      if (!carpeta.empty() && carpeta.back() == '\\') carpeta.pop_back();
      // The icon index goes before the quotes: in "C:\\Juegos\\osu!.exe",0 the closing quote is
      // not at the end until ",0" has been cut, and cleaning first would leave it in the path.
      std::string ruta = limpiar(std::regex_replace(it->icono, std::regex(",\\s*-?\\d+\\s*$"), ""));
      std::string exe;
      // The icon's program is used without the name filter, so a launcher is accepted here. Only
      // when it is not an existing .exe is the folder searched for its largest one.
      if (termina_sin_mayus(ruta, ".exe") && disco_.archivo(ruta)) exe = ruta;
      else if (disco_.carpeta(carpeta)) exe = exe_principal(carpeta).value_or("");
      if (exe.empty()) continue;
      // Many entries have no usable folder; the executable's own folder stands in.
      if (carpeta.empty() || !disco_.carpeta(carpeta)) carpeta = padre(exe);
      // The process comes from the table and not from `exe`, which may be just the launcher: Lunar
      // Client is started, "javaw" is followed.
      agregar_juego("otro:" + clave(fila.nombre), fila.nombre, "Independiente", fila.proceso, carpeta, exe, lanzar("exe", exe));
    }
  }

  // These packages are found by name alone. `exe` is passed empty, so there is no icon, and the
  // process has to come from the table.
  void tienda() {
    for (const auto& fila : TIENDA) {
      const Json* p = paquete(fila.patron);
      if (!p) continue;
      auto l = lanzar_appx(ps_texto(miembro(*p, "familia")));
      if (!l) continue;
      agregar_juego(std::string("appx:") + fila.patron, fila.nombre, "Microsoft Store", fila.proceso,
                    ps_texto(miembro(*p, "ubicacion")), "", *l);
    }
  }

  // Paths the user added. Each must end in .exe and exist; the title is the version description,
  // else the product name, else the file name without its extension.
  void manuales() {
    for (const auto& r : ps_lista(miembro(arg_, "manuales"))) {
      const std::string ruta = ps_texto(r);
      const Fichero* f = disco_.archivo(ruta);
      if (ruta.empty() || !termina_sin_mayus(ruta, ".exe") || !f) continue;
      std::string nombre(plataforma::recortar(f->descripcion));
      if (nombre.empty()) nombre = std::string(plataforma::recortar(f->producto));
      if (nombre.empty()) nombre = sin_extension(ruta);
      const std::string proceso = std::regex_search(hoja(ruta), FILTRO_MINECRAFT) ? "javaw" : sin_extension(ruta);
      // Added without the title comparison, so a program the user chose appears even when a store
      // already listed a game of that name.
      agregar({{"id", "manual:" + ruta}, {"nombre", nombre}, {"tienda", "Agregado"}, {"proceso", proceso},
               {"carpeta", padre(ruta)}, {"exe", ruta}, {"tamano", nullptr}, {"lanzar", lanzar("exe", ruta)},
               {"portada", nullptr}, {"heroe", nullptr}, {"icono", icono(ruta)}});
    }
  }

  // Both are references: the state and the arguments must outlive the object. The disk index below
  // is a copy made at construction and does not follow later changes to the state.
  const Json& estado_;
  const Json& arg_;
  Disco disco_;
  std::vector<Json> juegos_;
  // `claves_` holds titles as clave() reduces them, `ids_` the full ids with their store prefix.
  std::set<std::string> claves_, ids_;
};

}  // namespace

void registrar_competitivo_juegos(Tabla& t) {
  // Each call builds a new Descubrimiento, so the files are indexed again and changes a test made
  // to the state since the last call are seen.
  t.agregar(scripts::competitivo::juegos_detectar.nombre,
            [](Entorno& e) -> Json { return Descubrimiento(e.estado, e.arg).correr(); });
}

}  // namespace lumo::sim

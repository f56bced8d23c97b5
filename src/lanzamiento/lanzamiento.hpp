// Steam's launch options of a game: the signed-in user's localconfig.vdf,
// read for the game's managed options and extended with missing ones (a
// byte copy of the file is kept beside it before each write), and the
// sequence that closes Steam around the write and opens it again.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo {

struct JuegoLanzamiento {
  std::string_view app;     // Steam application id
  std::string_view id;      // game key of the pages, also its process name
  std::string_view nombre;  // display name
  std::vector<std::string_view> permitidas;
};

// The two managed games (cs2, deadlock), both with the single option -condebug.
const std::vector<JuegoLanzamiento>& lanzamiento_juegos();
const JuegoLanzamiento* lanzamiento_juego(std::string_view id);

struct BloqueApp {
  std::size_t llave = 0;             // line of the block's opening brace
  std::string sangria;               // that line's leading white space
  std::optional<std::size_t> linea;  // its LaunchOptions line, when there is one
  std::string valor;                 // that line's raw value
};

// The file's lines cut at every LF, each keeping a CR before it: joined with
// LF they give the file back byte for byte.
std::vector<std::string> lanzamiento_partir(std::string_view texto);
std::string lanzamiento_unir(const std::vector<std::string>& lineas);

// <steam>/userdata/<account>/config/localconfig.vdf, or nothing without an
// account or a Steam folder.
std::optional<std::filesystem::path> lanzamiento_ruta();
std::filesystem::path lanzamiento_ruta_en(const std::filesystem::path& steam, std::uint64_t cuenta);

// The first block of the game under userlocalconfigstore/Software/Valve/Steam/apps.
std::optional<BloqueApp> lanzamiento_vdf_leer(const std::vector<std::string>& lineas, std::string_view app);
// Whether the option's pieces stand as consecutive pieces of the text (ASCII
// case ignored).
bool lanzamiento_contiene(std::string_view opciones, std::string_view opcion);

// The game's managed options that stand in its launch options, or nothing
// when there is no file or no block of the game.
std::optional<std::vector<std::string>> lanzamiento_leer(const JuegoLanzamiento& juego);
std::optional<std::vector<std::string>> lanzamiento_leer_en(const std::filesystem::path& ruta,
                                                            const JuegoLanzamiento& juego);
// The lines with every option standing in the block's launch options (a
// new LaunchOptions line after the block's brace, or the missing options
// appended to the value); nothing when all of them already stand there.
std::optional<std::vector<std::string>> lanzamiento_lineas_agregar(std::vector<std::string> lineas, const BloqueApp& bloque,
                                                                   const std::vector<std::string>& opciones);
// Makes every option stand in the game's launch options.
[[nodiscard]] Resultado<void> lanzamiento_escribir(const std::filesystem::path& ruta, const JuegoLanzamiento& juego,
                                                   const std::vector<std::string>& opciones);

// What the Steam restart needs of the machine; the program's own is
// lanzamiento_entorno_real(), tests pass stand-ins.
struct EntornoLanzamiento {
  std::function<std::optional<std::filesystem::path>()> ruta;
  std::function<std::set<std::string>()> procesos;   // running names, lower case, no ".exe"
  std::function<void(const std::string&)> abrir_url;  // explorer.exe <url>, not awaited
  std::function<void(std::chrono::milliseconds)> esperar;
  std::function<std::chrono::steady_clock::time_point()> ahora;
};
EntornoLanzamiento lanzamiento_entorno_real();

// Opens a steam:// link through explorer.exe without a console window; a
// failure to start is ignored.
void lanzamiento_url_abrir(const std::string& url);

[[nodiscard]] Resultado<void> lanzamiento_aplicar(const JuegoLanzamiento& juego, const std::vector<std::string>& opciones,
                                                  const EntornoLanzamiento& entorno);

}  // namespace lumo

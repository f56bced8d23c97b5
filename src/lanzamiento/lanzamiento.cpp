/*
 * Finds a game's block in Steam's configuration by walking the file line by line, and adds missing
 * launch options by changing one line or inserting one. Reading and writing share the same parser,
 * whose BloqueApp carries line indexes that hold just for the lines it was given.
 * lanzamiento_aplicar drives the whole change: it validates, checks whether there is work, closes
 * Steam if it runs, writes, and opens it again. The machine is reached through EntornoLanzamiento
 * there, so that sequence can run without a real Steam.
 */
#include "lanzamiento/lanzamiento.hpp"

#include <algorithm>
#include <thread>

#include "competitivo/prefs.hpp"
#include "lanzamiento/vdf.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/texto.hpp"

namespace lumo {

const std::vector<JuegoLanzamiento>& lanzamiento_juegos() {
  // Static, so pointers handed out by lanzamiento_juego stay valid for the life of the program.
  static const std::vector<JuegoLanzamiento> juegos = {
      {"730", "cs2", "CS2", {"-condebug"}},
      {"1422450", "deadlock", "Deadlock", {"-condebug"}},
  };
  return juegos;
}

const JuegoLanzamiento* lanzamiento_juego(std::string_view id) {
  for (const auto& j : lanzamiento_juegos())
    if (j.id == id) return &j;
  return nullptr;
}

// Text after the last LF is a line too, even when empty: "a\nb\n" gives "a", "b" and "", and an
// empty text gives one empty line. lanzamiento_unir needs that last piece to restore the final LF.
std::vector<std::string> lanzamiento_partir(std::string_view texto) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t lf = texto.find('\n', inicio);
    if (lf == std::string_view::npos) {
      r.emplace_back(texto.substr(inicio));
      return r;
    }
    r.emplace_back(texto.substr(inicio, lf - inicio));
    inicio = lf + 1;
  }
}

std::string lanzamiento_unir(const std::vector<std::string>& lineas) {
  std::string r;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (i > 0) r += '\n';
    r += lineas[i];
  }
  return r;
}

std::filesystem::path lanzamiento_ruta_en(const std::filesystem::path& steam, std::uint64_t cuenta) {
  return steam_carpeta_usuario(steam, cuenta) / "config" / "localconfig.vdf";
}

std::optional<std::filesystem::path> lanzamiento_ruta() {
  auto cuenta = steam_cuenta_numero();
  if (!cuenta) return std::nullopt;
  auto steam = steam_carpeta();
  if (!steam) return std::nullopt;
  return lanzamiento_ruta_en(*steam, *cuenta);
}

// Keeps a stack of the keys of the open blocks and compares it with the path when a block opens.
// It works by line, so a brace counts when it stands alone on its line, with the block's key on a
// line before it.
std::optional<BloqueApp> lanzamiento_vdf_leer(const std::vector<std::string>& lineas, std::string_view app) {
  // The path of block keys from the file's top to the game's block.
  const std::string_view camino[] = {"userlocalconfigstore", "Software", "Valve", "Steam", "apps", app};
  constexpr std::size_t HONDO = std::size(camino);
  std::vector<std::optional<std::string>> pila;
  std::optional<std::string> pendiente;
  std::optional<BloqueApp> hallado;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const std::string_view limpia = vdf_recortar(lineas[i]);
    if (limpia == "}") {
      // The brace that closes the found block ends the search; braces of blocks nested inside it
      // just pop the stack.
      if (hallado && pila.size() == HONDO) return hallado;
      if (!pila.empty()) pila.pop_back();
      continue;
    }
    if (limpia == "{") {
      // The waiting key becomes the name of this level. A brace without a key pushes an empty
      // entry, which keeps the depth right and cannot match the path.
      pila.push_back(std::move(pendiente));
      pendiente.reset();
      if (!hallado && pila.size() == HONDO) {
        bool coincide = true;
        for (std::size_t k = 0; k < HONDO && coincide; ++k)
          coincide = pila[k] && plataforma::ascii_iguales(*pila[k], camino[k]);
        if (coincide) hallado = BloqueApp{.llave = i, .sangria = std::string(vdf_sangria(lineas[i])), .linea = {}, .valor = {}};
      }
      continue;
    }
    const auto tokens = lanzamiento_tokens(limpia);
    if (tokens.size() == 2) {
      // The depth test keeps out a LaunchOptions that sits in a block nested inside the game's.
      if (hallado && pila.size() == HONDO && plataforma::ascii_iguales(tokens[0], "LaunchOptions")) {
        hallado->linea = i;
        hallado->valor = std::string(tokens[1]);
      }
    } else if (tokens.size() == 1) {
      // A lone token is the name of a block whose brace is still to come.
      pendiente = std::string(tokens[0]);
    }
  }
  return hallado;
}

// Compares whole pieces, not substrings: the pieces -b 1 are found in -a -b 1 at index 1, while -b
// alone is not found in -bc. An option with no pieces is never contained.
bool lanzamiento_contiene(std::string_view opciones, std::string_view opcion) {
  const auto texto = vdf_piezas(opciones);
  const auto buscada = vdf_piezas(opcion);
  if (buscada.empty() || buscada.size() > texto.size()) return false;
  for (std::size_t i = 0; i + buscada.size() <= texto.size(); ++i) {
    bool igual = true;
    for (std::size_t k = 0; k < buscada.size() && igual; ++k) igual = plataforma::ascii_iguales(texto[i + k], buscada[k]);
    if (igual) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> lanzamiento_leer_en(const std::filesystem::path& ruta,
                                                            const JuegoLanzamiento& juego) {
  auto texto = plataforma::leer_archivo(ruta);
  if (!texto) return std::nullopt;
  auto bloque = lanzamiento_vdf_leer(lanzamiento_partir(*texto), juego.app);
  // No block gives nothing, while a block without the options gives an empty list; callers treat
  // the two differently.
  if (!bloque) return std::nullopt;
  std::vector<std::string> r;
  for (auto opcion : juego.permitidas)
    if (lanzamiento_contiene(bloque->valor, opcion)) r.emplace_back(opcion);
  return r;
}

std::optional<std::vector<std::string>> lanzamiento_leer(const JuegoLanzamiento& juego) {
  auto ruta = lanzamiento_ruta();
  if (!ruta) return std::nullopt;
  return lanzamiento_leer_en(*ruta, juego);
}

namespace {

std::string unidas(const std::vector<std::string>& opciones) {
  std::string r;
  for (const auto& o : opciones) {
    if (!r.empty()) r += ' ';
    r += o;
  }
  return r;
}

// Without trailing white space (the Unicode set of the trimming).
std::string_view sin_final_blanco(std::string_view t) {
  const std::string_view sangria = vdf_sangria(t);
  const std::string_view limpia = vdf_recortar(t);
  if (limpia.empty()) return {};
  // Leading white space is kept and counted: two blanks, one letter and two blanks give a length
  // of 2 + 1, which cuts just the tail.
  return t.substr(0, sangria.size() + limpia.size());
}

}  // namespace

// The block must come from these same lines, since its indexes are used without a check.
std::optional<std::vector<std::string>> lanzamiento_lineas_agregar(std::vector<std::string> lineas, const BloqueApp& bloque,
                                                                   const std::vector<std::string>& opciones) {
  if (!bloque.linea) {
    // The new line copies the ending of the brace line, so a file with CR LF stays uniform.
    const bool cr = lineas[bloque.llave].ends_with('\r');
    // One tab deeper than the brace, as a child of the block.
    std::string nueva = bloque.sangria + "\t\"LaunchOptions\"\t\t\"" + unidas(opciones) + "\"" + (cr ? "\r" : "");
    lineas.insert(lineas.begin() + static_cast<std::ptrdiff_t>(bloque.llave + 1), std::move(nueva));
  } else {
    std::vector<std::string> faltan;
    // Adding just what is missing keeps a repeated call from doubling an option.
    for (const auto& o : opciones)
      if (!lanzamiento_contiene(bloque.valor, o)) faltan.push_back(o);
    if (faltan.empty()) return std::nullopt;
    const std::string_view actual = sin_final_blanco(bloque.valor);
    // The user's own options stay in front: a value of "-a " plus -condebug becomes "-a
    // -condebug".
    const std::string valor = actual.empty() ? unidas(faltan) : std::string(actual) + " " + unidas(faltan);
    std::string& linea = lineas[*bloque.linea];
    const bool cr = linea.ends_with('\r');
    linea = std::string(vdf_sangria(linea)) + "\"LaunchOptions\"\t\t\"" + valor + "\"" + (cr ? "\r" : "");
  }

  return lineas;
}

Resultado<void> lanzamiento_escribir(const std::filesystem::path& ruta, const JuegoLanzamiento& juego,
                                     const std::vector<std::string>& opciones) {
  auto texto = plataforma::leer_archivo(ruta);
  if (!texto) return fallo("No pudimos leer la configuración de Steam.");
  auto lineas = lanzamiento_partir(*texto);
  // Must run before the lines are moved below; the block owns its strings and indexes, so it stays
  // usable afterwards.
  auto bloque = lanzamiento_vdf_leer(lineas, juego.app);
  if (!bloque) return fallo("Abrí " + std::string(juego.nombre) + " una vez desde Steam y volvé a probar.");

  auto nuevas = lanzamiento_lineas_agregar(std::move(lineas), *bloque, opciones);
  // Nothing is missing, so this is a success without touching the file or the copy.
  if (!nuevas) return {};

  // The copy is best effort: Steam's own file is what matters.
  auto copia = ruta;
  // Adds to the full name, giving localconfig.vdf.ombrevale in the same folder. It receives the
  // text as read, before the change.
  copia += ".ombrevale";
  (void)plataforma::escribir_atomico(copia, *texto);
  if (!plataforma::escribir_atomico(ruta, lanzamiento_unir(*nuevas))) return fallo("No pudimos guardar la configuración de Steam.");
  return {};
}

void lanzamiento_url_abrir(const std::string& url) { (void)plataforma::lanzar_sin_esperar("explorer.exe", {url}); }

EntornoLanzamiento lanzamiento_entorno_real() {
  return {
      .ruta = [] { return lanzamiento_ruta(); },
      .procesos = [] { return competitivo_procesos_abiertos(); },
      .abrir_url = lanzamiento_url_abrir,
      .esperar = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
      .ahora = [] { return std::chrono::steady_clock::now(); },
  };
}

namespace {

bool permitida(const JuegoLanzamiento& juego, std::string_view opcion) {
  for (auto p : juego.permitidas)
    if (p == opcion) return true;
  return false;
}

}  // namespace

// Checks run from cheapest to most intrusive, so Steam is not closed for a refused option, a
// missing path, options already present or a running game.
Resultado<void> lanzamiento_aplicar(const JuegoLanzamiento& juego, const std::vector<std::string>& opciones,
                                    const EntornoLanzamiento& entorno) {
  const std::string no_permitida = "Opción de lanzamiento no permitida.";
  if (opciones.empty()) return fallo(no_permitida);
  for (const auto& o : opciones)
    if (!permitida(juego, o)) return fallo(no_permitida);

  auto ruta = entorno.ruta();
  if (!ruta) return fallo("No encontramos Steam en esta PC.");
  // An unreadable file or absent block does not stop here; lanzamiento_escribir reports it later
  // with its own message.
  if (auto actuales = lanzamiento_leer_en(*ruta, juego); actuales && !actuales->empty()) {
    bool todas = true;
    for (const auto& o : opciones) todas = todas && std::find(actuales->begin(), actuales->end(), o) != actuales->end();
    if (todas) return {};
  }

  auto abiertos = entorno.procesos();
  if (abiertos.contains(std::string(juego.id)))
    return fallo("Cerrá " + std::string(juego.nombre) + " y volvé a tocar el botón.");
  // With Steam not running the file is written directly, and Steam is not started afterwards.
  if (!abiertos.contains("steam")) return lanzamiento_escribir(*ruta, juego, opciones);

  entorno.abrir_url("steam://exit");
  const auto desde = entorno.ahora();
  constexpr auto TOPE = std::chrono::seconds(40);
  // Looks again every half second. The process check comes before the time check, so a Steam that
  // has just closed is accepted even past the limit; on a timeout nothing has been written.
  while (true) {
    auto ahora = entorno.procesos();
    if (ahora.empty() || !ahora.contains("steam")) break;
    if (entorno.ahora() - desde > TOPE) return fallo("Steam no se cerró. Cerralo a mano y volvé a tocar el botón.");
    entorno.esperar(std::chrono::milliseconds(500));
  }
  entorno.esperar(std::chrono::seconds(1));
  // The file is read afresh here, after Steam has gone, so what Steam saved while closing is kept
  // in the result.
  auto r = lanzamiento_escribir(*ruta, juego, opciones);
  // Steam comes back whatever the write did.
  entorno.abrir_url("steam://open/main");
  return r;
}

}  // namespace lumo

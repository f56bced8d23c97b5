/*
 * Tests how launch options are added to a game in Steam's localconfig.vdf. The first part checks
 * the text work: splitting into lines and joining them, finding an option in a value, and finding
 * a game's block. The middle part writes real files and compares them byte by byte. The last part
 * runs lanzamiento_aplicar() with child processes in place of Steam and the games, where the order
 * matters: Steam must be gone before the file is written, and is opened again afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "lanzamiento/comandos.hpp"
#include "lanzamiento/lanzamiento.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/procesos_hijo.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/procesos_abiertos.hpp"

namespace lumo {
namespace {

std::string fixture(const std::string& nombre) {
  // The fixtures are compared byte by byte, so their line endings are part of the test: converting
  // crlf.vdf to LF would break the tests that use it.
  return prueba::leer(std::filesystem::path(LUMO_FIXTURES_LANZAMIENTO) / nombre);
}

// The lookup gives a null pointer for an unknown id, so these two may only name games that are in
// the table.
const JuegoLanzamiento& cs2() { return *lanzamiento_juego("cs2"); }
const JuegoLanzamiento& deadlock() { return *lanzamiento_juego("deadlock"); }

TEST(LanzamientoTabla, DosJuegosConCondebug) {
  ASSERT_NE(lanzamiento_juego("cs2"), nullptr);
  EXPECT_EQ(cs2().app, "730");
  EXPECT_EQ(deadlock().app, "1422450");
  EXPECT_EQ(deadlock().nombre, "Deadlock");
  // Ids match by exact letter case, unlike the keys inside the vdf file.
  EXPECT_EQ(lanzamiento_juego("CS2"), nullptr);
  EXPECT_EQ(lanzamiento_juego(""), nullptr);
}

TEST(LanzamientoPartir, UnirDevuelveElArchivoByteAByte) {
  // Covers the shapes where splitting could lose something: empty text, only line ends, no final
  // line end, and a CR without its LF.
  for (const std::string& t : {fixture("crlf.vdf"), fixture("lf.vdf"), std::string(), std::string("\n\n"),
                              std::string("a\r\nb"), std::string("\r")})
    EXPECT_EQ(lanzamiento_unir(lanzamiento_partir(t)), t);
  // A final LF leaves an empty last line; the CR stays on its line.
  EXPECT_EQ(lanzamiento_partir("a\r\n"), (std::vector<std::string>{"a\r", ""}));
}

TEST(LanzamientoContiene, PiezasConsecutivasSinMayusculas) {
  // Both texts are cut at blanks and tabs and compared piece by piece. A longer piece such as
  // -condebugx is no match, an option with a value needs both pieces next to each other, and an
  // empty option is never found.
  struct {
    const char* texto;
    const char* opcion;
    bool esta;
  } casos[] = {
      {"-novid -CONDEBUG", "-condebug", true},
      {"-condebugx", "-condebug", false},
      {"", "-condebug", false},
      {"  -condebug  ", "-condebug", true},
      {"-a +fps_max 100 -b", "+fps_max 100", true},
      {"-a +fps_max -b 100", "+fps_max 100", false},
      {"+FPS_MAX\t100", "+fps_max 100", true},
      {"-x", "", false},
  };
  for (const auto& c : casos) EXPECT_EQ(lanzamiento_contiene(c.texto, c.opcion), c.esta) << c.texto << " / " << c.opcion;
}

TEST(LanzamientoVdf, BloquesEncontradosYNo) {
  const auto crlf = lanzamiento_partir(fixture("crlf.vdf"));
  auto b = lanzamiento_vdf_leer(crlf, "730");
  ASSERT_TRUE(b);
  // "llave" is the index of the line with the block's opening brace, and that line still has its
  // CR. "sangria" is the brace's indentation, which a new line is built from.
  EXPECT_EQ(crlf[b->llave], "\t\t\t\t\t{\r");
  EXPECT_EQ(b->sangria, "\t\t\t\t\t");
  ASSERT_TRUE(b->linea);
  EXPECT_EQ(b->valor, "-novid");

  // Deadlock's only LaunchOptions is inside a sub-block: not the game's.
  auto d = lanzamiento_vdf_leer(crlf, "1422450");
  ASSERT_TRUE(d);
  // Two different answers: a block without its own LaunchOptions line, where one can be added, and
  // no block at all, as for 440 below, where writing has to fail.
  EXPECT_FALSE(d->linea);
  EXPECT_FALSE(lanzamiento_vdf_leer(crlf, "440"));

  const auto lf = lanzamiento_partir(fixture("lf.vdf"));
  // Other letter cases of the keys; the block under "friends" and the
  // second block with the same id are never taken.
  auto primero = lanzamiento_vdf_leer(lf, "730");
  ASSERT_TRUE(primero && primero->linea);
  EXPECT_EQ(primero->valor, "  ");
  auto dl = lanzamiento_vdf_leer(lf, "1422450");
  ASSERT_TRUE(dl);
  // The value is given as it stands in the file, with the backslashes before the inner quotes.
  EXPECT_EQ(dl->valor, R"(-novid -CONDEBUG \"x\")");

  // A block whose closing brace is missing runs to the end of the file.
  auto abierto = lanzamiento_vdf_leer(lanzamiento_partir(fixture("sin_cierre.vdf")), "730");
  ASSERT_TRUE(abierto);
  EXPECT_FALSE(abierto->linea);

  // A key and its brace on one line do not open a block.
  EXPECT_FALSE(lanzamiento_vdf_leer(lanzamiento_partir("\"userlocalconfigstore\" {\n\"software\"\n{\n}\n}\n"), "730"));
}

class LanzamientoArchivo : public prueba::EnCarpetaDatos {
 protected:
  std::filesystem::path poner(const std::string& contenido) {
    auto ruta = carpeta / "localconfig.vdf";
    escribir(ruta, contenido);
    return ruta;
  }
  // The copy sits beside the file, with the suffix added after the full name, .vdf included.
  std::filesystem::path copia() const { return carpeta / "localconfig.vdf.ombrevale"; }
};

TEST_F(LanzamientoArchivo, CrlfSeConservaEnLaLineaReemplazada) {
  const std::string original = fixture("crlf.vdf");
  auto ruta = poner(original);
  ASSERT_TRUE(lanzamiento_escribir(ruta, cs2(), {"-condebug"}));
  std::string esperado = original;
  const std::string antes = "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid\"\r\n";
  // The expected text is the original with one line replaced, so a change to any other byte of the
  // file fails the test.
  esperado.replace(esperado.find(antes), antes.size(), "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid -condebug\"\r\n");
  EXPECT_EQ(leer(ruta), esperado);
  // The copy holds the file as it was before the write.
  EXPECT_EQ(leer(copia()), original);
  // Reading back gives only -condebug although the line also has -novid: the user's other options
  // are kept in the file but not reported.
  EXPECT_EQ(lanzamiento_leer_en(ruta, cs2()), (std::vector<std::string>{"-condebug"}));
}

TEST_F(LanzamientoArchivo, LineaNuevaTrasLaLlaveSiSoloHayUnaEnUnSubbloque) {
  const std::string original = fixture("crlf.vdf");
  auto ruta = poner(original);
  // An empty list means the block is there without the option. When there is no block the result
  // has no value at all.
  EXPECT_EQ(lanzamiento_leer_en(ruta, deadlock()), std::vector<std::string>{});
  ASSERT_TRUE(lanzamiento_escribir(ruta, deadlock(), {"-condebug"}));
  std::string esperado = original;
  const std::string ancla = "\t\t\t\t\t\"1422450\"\r\n\t\t\t\t\t{\r\n";
  // The new line goes directly after the opening brace, one tab deeper than it, and takes the CRLF
  // of the file.
  esperado.insert(esperado.find(ancla) + ancla.size(), "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-condebug\"\r\n");
  EXPECT_EQ(leer(ruta), esperado);
}

TEST_F(LanzamientoArchivo, ValoresEnBlancoYaPresenteYOtrasMayusculas) {
  const std::string original = fixture("lf.vdf");
  auto ruta = poner(original);
  // "  " becomes -condebug alone, in the key's own letter case; LF stays LF.
  ASSERT_TRUE(lanzamiento_escribir(ruta, cs2(), {"-condebug"}));
  std::string esperado = original;
  const std::string antes = "\t\t\t\t\t\t\"launchoptions\"\t\t\"  \"\n";
  // The line found spells its key "launchoptions" and the line written spells it "LaunchOptions".
  esperado.replace(esperado.find(antes), antes.size(), "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-condebug\"\n");
  EXPECT_EQ(leer(ruta), esperado);
  EXPECT_EQ(leer(ruta).find('\r'), std::string::npos);

  // Already holds -CONDEBUG: success, and neither the file nor a copy is written.
  std::filesystem::remove(copia());
  const std::string ahora = leer(ruta);
  ASSERT_TRUE(lanzamiento_escribir(ruta, deadlock(), {"-condebug"}));
  EXPECT_EQ(leer(ruta), ahora);
  // The copy from the first write was removed above, so one here could only come from this second
  // call.
  EXPECT_FALSE(std::filesystem::exists(copia()));
}

TEST_F(LanzamientoArchivo, FallosConSusTextos) {
  EXPECT_EQ(lanzamiento_escribir(carpeta / "no-esta.vdf", cs2(), {"-condebug"}).error(),
            "No pudimos leer la configuración de Steam.");
  auto ruta = poner("\"UserLocalConfigStore\"\n{\n}\n");
  EXPECT_EQ(lanzamiento_escribir(ruta, cs2(), {"-condebug"}).error(), "Abrí CS2 una vez desde Steam y volvé a probar.");
  // With no block for the game the file is left as it was; no block is made up for it.
  EXPECT_EQ(leer(ruta), "\"UserLocalConfigStore\"\n{\n}\n");
  EXPECT_FALSE(lanzamiento_leer_en(ruta, cs2()));
  EXPECT_FALSE(lanzamiento_leer_en(carpeta / "no-esta.vdf", cs2()));
}

// ---- The Steam restart, around real stand-in processes ---------------------

// The running names among this test's own children: what the restart sees
// of the machine, without the processes other test programs start meanwhile.
std::set<std::string> hijos_abiertos() {
  std::set<std::string> r;
  const auto propio = static_cast<std::uint32_t>(plataforma::id_proceso());
  for (const auto& p : plataforma::procesos_instantanea())
    if (p.padre == propio) r.insert(plataforma::nombre_proceso_normalizado(p.exe));
  return r;
}

// A child runs its own program only once it has started it: wait (bounded)
// until the name shows, so the test does not race the start.
bool hasta_que_se_vea(const std::string& nombre) {
  for (int i = 0; i < 500; ++i) {
    if (hijos_abiertos().contains(nombre)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class Reinicio : public LanzamientoArchivo {
 protected:
  void SetUp() override {
    LanzamientoArchivo::SetUp();
    ruta_ = poner(fixture("crlf.vdf"));
    entorno.ruta = [this] { return std::optional(ruta_); };
    entorno.procesos = hijos_abiertos;
    entorno.abrir_url = [this](const std::string& url) {
      {
        std::lock_guard l(m_);
        urls_.push_back(url);
        // Saved together with the URL, so that entry i is the file as it was when URL i was
        // opened. This is how tests prove the order of steps.
        contenido_al_abrir_.push_back(leer(ruta_));
      }
      // The stand-in Steam leaves a moment after it is asked to, so the
      // wait loop sees it still running at least once.
      if (url == "steam://exit" && steam_ && cierra_) {
        // Runs in a thread because the wait loop starts only after this function returns; sleeping
        // here would close Steam before the loop looked. Only one exit per test may get here:
        // assigning over a thread not yet joined ends the program.
        cerrador_ = std::thread([this] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          steam_->terminar();
        });
      }
    };
    entorno.esperar = [this](std::chrono::milliseconds ms) {
      esperas_.push_back(ms);
      std::this_thread::sleep_for(ms / 10);
      reloj_ += ms;
    };
    entorno.ahora = [this] { return std::chrono::steady_clock::time_point(reloj_); };
  }
  void TearDown() override {
    // The thread uses steam_, so it has to finish before the child is released on the next line.
    if (cerrador_.joinable()) cerrador_.join();
    steam_.reset();
    juego_.reset();
    LanzamientoArchivo::TearDown();
  }
  void abrir_steam() {
    steam_ = std::make_unique<prueba::HijoDormido>(carpeta / "bin-steam", "steam.exe");
    // A failed ASSERT leaves only this helper and not the test that called it, which goes on and
    // fails later.
    ASSERT_TRUE(hasta_que_se_vea("steam"));
  }
  void abrir_juego(const std::string& exe) {
    juego_ = std::make_unique<prueba::HijoDormido>(carpeta / "bin-juego", exe);
    ASSERT_TRUE(hasta_que_se_vea(plataforma::nombre_proceso_normalizado(exe)));
  }
  std::vector<std::string> urls() {
    std::lock_guard l(m_);
    return urls_;
  }

  EntornoLanzamiento entorno;
  std::filesystem::path ruta_;
  std::unique_ptr<prueba::HijoDormido> steam_, juego_;
  // Set to false before the exit request to make a Steam that ignores it.
  bool cierra_ = true;
  std::vector<std::chrono::milliseconds> esperas_;
  std::chrono::steady_clock::duration reloj_{};
  std::vector<std::string> contenido_al_abrir_;

 private:
  std::mutex m_;
  std::vector<std::string> urls_;
  std::thread cerrador_;
};

TEST_F(Reinicio, SteamSeCierraSeEscribeYSeVuelveAAbrir) {
  abrir_steam();
  const std::string antes = leer(ruta_);
  ASSERT_TRUE(lanzamiento_aplicar(cs2(), {"-condebug"}, entorno));
  EXPECT_EQ(urls(), (std::vector<std::string>{"steam://exit", "steam://open/main"}));
  // Steam was asked to exit before the file changed, and opened after.
  ASSERT_EQ(contenido_al_abrir_.size(), 2u);
  EXPECT_EQ(contenido_al_abrir_[0], antes);
  EXPECT_NE(contenido_al_abrir_[1], antes);
  EXPECT_EQ(lanzamiento_leer_en(ruta_, cs2()), (std::vector<std::string>{"-condebug"}));
  // At least one 500 ms wait while Steam was closing, then the second of grace.
  ASSERT_GE(esperas_.size(), 2u);
  EXPECT_EQ(esperas_.front(), std::chrono::milliseconds(500));
  // The second of grace comes after Steam is gone and before the file is written.
  EXPECT_EQ(esperas_.back(), std::chrono::seconds(1));
}

TEST_F(Reinicio, SteamQueNoSeCierraNoDejaEscribir) {
  cierra_ = false;
  abrir_steam();
  const std::string antes = leer(ruta_);
  auto r = lanzamiento_aplicar(cs2(), {"-condebug"}, entorno);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Steam no se cerró. Cerralo a mano y volvé a tocar el botón.");
  EXPECT_EQ(leer(ruta_), antes);
  // Steam was never closed, so it is not asked to open again either.
  EXPECT_EQ(urls(), std::vector<std::string>{"steam://exit"});
  // 40.000 s still waits once more: 81 waits of 500 ms before giving up.
  EXPECT_EQ(esperas_.size(), 81u);
  // The limit is passed, not just reached: 80 waits make exactly 40 s and the 81st makes 40.5 s.
  // In real time that is about 4 s.
  EXPECT_GT(reloj_, std::chrono::seconds(40));
}

TEST_F(Reinicio, SinSteamSeEscribeEnseguidaYNoSeAbre) {
  ASSERT_TRUE(lanzamiento_aplicar(deadlock(), {"-condebug"}, entorno));
  EXPECT_TRUE(urls().empty());
  // With no Steam to close there is not even the second of grace.
  EXPECT_TRUE(esperas_.empty());
  EXPECT_EQ(lanzamiento_leer_en(ruta_, deadlock()), (std::vector<std::string>{"-condebug"}));
}

TEST_F(Reinicio, SoloElProcesoDelPropioJuegoFrena) {
  abrir_juego("cs2.exe");
  const std::string antes = leer(ruta_);
  auto r = lanzamiento_aplicar(cs2(), {"-condebug"}, entorno);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Cerrá CS2 y volvé a tocar el botón.");
  EXPECT_EQ(leer(ruta_), antes);
  // The same open cs2.exe does not hold back Deadlock: only the process of the game being changed
  // counts.
  EXPECT_TRUE(lanzamiento_aplicar(deadlock(), {"-condebug"}, entorno));
  EXPECT_TRUE(urls().empty());
}

TEST_F(Reinicio, YaPresenteNoTocaSteam) {
  // Written directly, without the restart, so the option is already there when
  // lanzamiento_aplicar() looks.
  ASSERT_TRUE(lanzamiento_escribir(ruta_, cs2(), {"-condebug"}));
  const std::string antes = leer(ruta_);
  abrir_steam();
  ASSERT_TRUE(lanzamiento_aplicar(cs2(), {"-condebug"}, entorno));
  EXPECT_TRUE(urls().empty());
  EXPECT_EQ(leer(ruta_), antes);
  // The child is still running, which shows that Steam was not closed.
  EXPECT_TRUE(hijos_abiertos().contains("steam"));
}

TEST_F(Reinicio, OpcionesNoPermitidasYSinSteamInstalado) {
  const std::string antes = leer(ruta_);
  // Refused are an empty list, the option in other letters, and a list where only one option is
  // not allowed: a single bad one refuses them all.
  for (const auto& opciones : std::vector<std::vector<std::string>>{{}, {"-CONDEBUG"}, {"-condebug", "-novid"}}) {
    auto r = lanzamiento_aplicar(cs2(), opciones, entorno);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Opción de lanzamiento no permitida.");
  }
  EXPECT_EQ(leer(ruta_), antes);
  // An empty path is how the environment says that Steam is not installed. The option is valid
  // here, so the call gets past the check above.
  entorno.ruta = [] { return std::optional<std::filesystem::path>(); };
  EXPECT_EQ(lanzamiento_aplicar(cs2(), {"-condebug"}, entorno).error(), "No encontramos Steam en esta PC.");
  EXPECT_TRUE(urls().empty());
}

// The commands refuse before touching anything.
TEST(LanzamientoComandos, ArgumentosRechazados) {
  prueba::CarpetaDatos c;
  struct {
    std::string juego;
    std::vector<std::string> opciones;
    std::string error;
  } casos[] = {
      {"CS2", {"-condebug"}, "Juego no soportado."},
      {"", {"-condebug"}, "Juego no soportado."},
      {std::string(100000, 'x'), {"-condebug"}, "Juego no soportado."},
      {"cs2", {"-CONDEBUG"}, "Opción de lanzamiento no permitida."},
      {"deadlock", {"-condebug", "+exec x"}, "Opción de lanzamiento no permitida."},
  };
  // Each case has one wrong argument, so the expected text shows which check refused it.
  for (const auto& k : casos) {
    auto r = tareas::esperar(lanzamiento_agregar(k.juego, k.opciones));
    ASSERT_FALSE(r) << k.juego;
    EXPECT_EQ(r.error(), k.error);
  }
  // Reading has no error text for an unknown game: it answers null.
  EXPECT_TRUE(lanzamiento_opciones("CS2").is_null());
}

}  // namespace
}  // namespace lumo

// The overlay loop over a scripted desktop: which game is in front, the
// show/hide key, TAB and the cursor, the 20 s that the frame reader and the
// server tracking outlive the game, and what the "superposicion" payload
// carries. The clock is the test's: 50 ms turns run in no time.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <set>

#include "comun/host_grabador.hpp"
#include "plataforma/parada.hpp"
#include "superposicion/bucle.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using plataforma::Monitor;
using plataforma::Punto;
using plataforma::VentanaPrimerPlano;

// The recording host, with the overlay window created for real (it exists
// only once crear_ventana made it) and its placements recorded.
class HostSuperposicion : public prueba::HostGrabador {
 public:
  // The label has to be in creadas, so the loop must really create the window before it is told
  // that it exists.
  bool existe_ventana(const std::string& e) override { return creadas.count(e) > 0; }
  Resultado<void> crear_ventana(const plataforma::DefinicionVentana& d) override {
    definicion = d;
    creadas.insert(d.etiqueta);
    return anotar("crear " + d.etiqueta);
  }
  Resultado<void> ventana_ubicar(const std::string& e, const plataforma::Rectangulo& r) override {
    // Tests compare this text literally, for example "ubicar superposicion 1920,0 2560x1440".
    // Changing its format means changing them too.
    return anotar("ubicar " + e + " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                  std::to_string(r.ancho) + "x" + std::to_string(r.alto));
  }
  std::set<std::string> creadas;
  plataforma::DefinicionVentana definicion;
};

// The desktop and the neighbouring features, as the test scripts them.
struct Escena {
  std::chrono::steady_clock::time_point ahora{std::chrono::hours(1000)};
  // Virtual key codes held down right now: 36 is Home, 35 End, 9 TAB. A key stays down over the
  // turns until the test removes it.
  std::set<int> teclas;
  std::optional<Punto> cursor;
  std::optional<VentanaPrimerPlano> primer_plano;
  std::map<std::uint32_t, std::string> rutas;
  std::vector<std::uint32_t> rutas_pedidas;
  // The monitor starts at x = 1920 rather than 0, so a cursor position relative to the monitor
  // cannot be mistaken for one relative to the desktop.
  Monitor monitor{1920, 0, 2560, 1440, "\\\\.\\DISPLAY2"};
  std::optional<std::uint32_t> hz = 144;
  ConfigSuperposicion config;
  int configs_leidas = 0;
  // When set, the settings' generation the loop is given.
  std::optional<std::uint64_t> generacion;
  std::optional<std::string> competitivo;
  std::vector<JuegoSuperposicion> juegos_competitivos;
  std::optional<double> fps;
  std::optional<EstadoServidor> servidor;
  std::optional<EstadisticasServidor> estadisticas;
  std::vector<std::string> piezas;  // calls to the frame reader and the tracker
};

class Bucle : public ::testing::Test {
 protected:
  // The hidden flag belongs to the program, not to the loop object, so a test that ends with the
  // overlay hidden would otherwise pass that on to the next one.
  void SetUp() override { superposicion_oculta() = false; }

  // Each function reads `s` when it is called, not when the environment is built, so a test can
  // change the scene between turns and the loop sees it on its next query.
  EntornoBucle entorno() {
    EntornoBucle e;
    e.ahora = [this] { return s.ahora; };
    e.tecla_abajo = [this](int vk) { return s.teclas.count(vk) > 0; };
    e.cursor = [this] { return s.cursor; };
    e.primer_plano = [this] { return s.primer_plano; };
    e.proceso_ruta = [this](std::uint32_t pid) -> std::optional<std::string> {
      // Noted before the lookup, so a request for a process with no known path counts as well.
      s.rutas_pedidas.push_back(pid);
      auto it = s.rutas.find(pid);
      if (it == s.rutas.end()) return std::nullopt;
      return it->second;
    };
    e.monitor = [this](std::uint64_t v) -> std::optional<Monitor> {
      if (v == 0) return std::nullopt;
      return s.monitor;
    };
    e.hz = [this](const std::string& d) -> std::optional<std::uint32_t> {
      // The rate must be asked for the device of the monitor the game is on. A wrong name fails
      // here, inside whichever test is running.
      EXPECT_EQ(d, s.monitor.dispositivo);
      return s.hz;
    };
    e.medir = [] {
      return Json{{"cpu", 12}, {"gpu", 40}, {"ram", 50}, {"ramUsada", 8.1}, {"ramTotal", 16},
                  {"tempCpu", 61}, {"tempCpuEstado", "ok"}, {"tempGpu", nullptr}};
    };
    e.config = [this] {
      ++s.configs_leidas;
      return s.config;
    };
    // Decided once, when the environment is built: a test that wants a generation must set it
    // before its first turn. Later changes of its value are seen, because the function reads it on
    // each call.
    if (s.generacion) e.config_generacion = [this] { return *s.generacion; };
    e.juego_competitivo = [this] { return s.competitivo; };
    e.juegos_competitivos = [this] { return s.juegos_competitivos; };
    e.piezas.presentmon_iniciar = [this](plataforma::Host&, std::uint32_t pid) {
      s.piezas.push_back("presentmon " + std::to_string(pid));
    };
    e.piezas.fps_actual = [this] { return s.fps; };
    e.piezas.soltar = [this] { s.piezas.push_back("soltar"); };
    e.piezas.servidor_iniciar = [this](std::uint32_t pid, const std::optional<std::string>& ruta) {
      s.piezas.push_back("servidor " + std::to_string(pid) + " " + ruta.value_or("-"));
    };
    e.piezas.servidor_detener = [this] { s.piezas.push_back("detener"); };
    e.piezas.servidor_estado = [this] { return s.servidor; };
    e.piezas.servidor_estadisticas = [this] { return s.estadisticas; };
    return e;
  }

  // `n` turns of 50 ms.
  void turnos(int n) {
    // The loop is built on the first turn, not in SetUp, so a test can prepare the scene first.
    // Later calls go on with the same loop and its state.
    if (!bucle) bucle.emplace(host, entorno());
    for (int i = 0; i < n; ++i) {
      // The clock moves before the turn, so the first turn runs at 50 ms and `n` turns advance
      // time by exactly n * 50 ms.
      s.ahora += 50ms;
      bucle->vuelta();
    }
  }
  void segundos(int n) { turnos(n * 20); }

  // Window 500 is nonzero because the scripted monitor lookup answers nothing for window 0.
  // Reusing a pid replaces its path, but a loop that already knows that pid need not ask again, so
  // tests that switch games use another pid.
  void juego_al_frente(std::uint32_t pid, const std::string& ruta, std::uint64_t ventana = 500) {
    s.rutas[pid] = ruta;
    s.primer_plano = VentanaPrimerPlano{ventana, pid};
  }

  // The events sent to the overlay window, by name, in order.
  std::vector<Json> eventos(const std::string& nombre) const {
    std::vector<Json> r;
    // The space at the end keeps "superposicion" from also matching "superposicion-tab" and
    // "superposicion-mouse". What follows it is the payload as JSON text.
    const std::string prefijo = "emitir superposicion " + nombre + " ";
    for (const auto& l : host.llamadas())
      if (l.starts_with(prefijo)) r.push_back(Json::parse(l.substr(prefijo.size())));
    return r;
  }
  int cuenta(const std::string& llamada) const {
    int n = 0;
    // The whole text must be equal. The comparison adds 1 or 0.
    for (const auto& l : host.llamadas()) n += l == llamada;
    return n;
  }
  int cuenta_piezas(const std::string& llamada) const {
    int n = 0;
    for (const auto& l : s.piezas) n += l == llamada;
    return n;
  }

  // host and s come before the loop because members are destroyed in reverse order: the loop uses
  // both, so it has to go first.
  HostSuperposicion host;
  Escena s;
  std::optional<BucleSuperposicion> bucle;
};

// Function keys map to 111 plus their number, so F10 is 121 and F12 is 123. Leading zeros and a
// single plus sign are accepted, F9 is refused in any spelling, and names are case sensitive, with
// no spaces allowed. A number too large to hold gives no key instead of wrapping round.
TEST(TeclaVk, NamesAndNumbers) {
  const std::pair<const char*, std::optional<int>> casos[] = {
      {"Home", 36},   {"End", 35},      {"Insert", 45},   {"PageUp", 33},  {"PageDown", 34},
      {"F1", 112},    {"F10", 121},     {"F12", 123},     {"F05", 116},    {"F+5", 116},
      {"F0012", 123}, {"F9", std::nullopt}, {"F09", std::nullopt}, {"F13", std::nullopt},
      {"F0", std::nullopt}, {"F", std::nullopt}, {"F+", std::nullopt}, {"F-5", std::nullopt},
      {"F5 ", std::nullopt}, {"f5", std::nullopt}, {"home", std::nullopt}, {"", std::nullopt},
      {"F99999999999999999999", std::nullopt}, {"F++5", std::nullopt},
  };
  for (const auto& [nombre, vk] : casos) EXPECT_EQ(superposicion_tecla_vk(nombre), vk) << nombre;
}

// Both kinds of slash separate folders, and only the last extension goes, so "a.b.exe" gives
// "a.b". Lower case reaches beyond ASCII, as in "ÉPICO". A path ending in a slash has no name, so
// the result is empty.
TEST(ProcesoNombre, LowerCaseStemOfThePath) {
  const std::pair<const char*, const char*> casos[] = {
      {"C:\\Program Files\\Steam\\cs2.exe", "cs2"},
      {"C:\\Riot\\League of Legends.exe", "league of legends"},
      {"D:\\Juegos\\R5Apex_DX12.EXE", "r5apex_dx12"},
      {"C:\\x\\ÉPICO.exe", "épico"},
      {"/opt/juego/deadlock", "deadlock"},
      {"C:\\x\\a.b.exe", "a.b"},
      {"C:\\juegos\\", ""},
      {"", ""},
  };
  for (const auto& [ruta, nombre] : casos) EXPECT_EQ(superposicion_proceso_nombre(ruta), nombre) << ruta;
}

TEST(VentanaDefinicion, TransparentOverlayCreatedHidden) {
  const auto d = superposicion_ventana_definicion();
  EXPECT_EQ(d.etiqueta, "superposicion");
  EXPECT_EQ(d.pagina, "index.html");
  EXPECT_EQ(d.titulo, "Ombrevale Lumo - Superposición");
  EXPECT_TRUE(d.superpuesta);
  EXPECT_FALSE(d.visible);
}

// The entry says "CS2" and the process is "cs2": they match, and the payload keeps the spelling of
// the entry. Its activo is false, which is passed on to the page but does not stop the overlay.
TEST_F(Bucle, ASettingsEntryMatchesWithoutCaseAndShowsEvenWhenNotActive) {
  s.config.juegos.push_back(JuegoConfig{"CS2", false, {{"widgets", Json{"cpu"}}, {"x", 0.5}}});
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  EXPECT_EQ(cuenta("crear superposicion"), 1);
  EXPECT_EQ(cuenta("ubicar superposicion 1920,0 2560x1440"), 1);
  auto e = eventos("superposicion");
  ASSERT_EQ(e.size(), 1u);
  // Compares the whole object, so a member added to an entry from the settings, such as nombre,
  // would fail here.
  EXPECT_EQ(e[0]["juego"], (Json{{"proceso", "CS2"}, {"activo", false}, {"widgets", {"cpu"}}, {"x", 0.5}}));
  EXPECT_EQ(e[0]["datos"]["cpu"], 12);
  EXPECT_EQ(e[0]["datos"]["tempGpu"], nullptr);
  EXPECT_EQ(e[0]["datos"]["hz"], 144);
  EXPECT_FALSE(e[0]["datos"].contains("fps"));  // the frame reader gave nothing
}

TEST_F(Bucle, GamesWithoutAnEntryGetTheDefaultOne) {
  struct Caso {
    std::string ruta;
    std::string nombre;
    std::size_t widgets;
  };
  // The third field is what the process name is matched against, in lower case: "MiJuego.exe"
  // becomes "mijuego" and finds "Mi Juego".
  s.juegos_competitivos = {{"valorant", "VALORANT (Riot)", "valorant-win64-shipping"}, {"mio", "Mi Juego", "mijuego"}};
  const Caso casos[] = {
      {"C:\\Steam\\deadlock.exe", "Deadlock", 7},
      {"C:\\EA\\r5apex_dx12.exe", "Apex Legends", 5},
      {"C:\\Indie\\MiJuego.exe", "Mi Juego", 5},                          // from the competitive list
      {"C:\\Riot\\VALORANT-Win64-Shipping.exe", "VALORANT (Riot)", 5},    // the list comes before the table
  };
  std::uint32_t pid = 100;
  for (const auto& c : casos) {
    host.olvidar();
    // A new pid for each case, because the loop asks for a path only when the process in front
    // changes.
    juego_al_frente(++pid, c.ruta);
    segundos(1);  // the next payload, at most 900 ms after the previous one
    auto e = eventos("superposicion");
    ASSERT_FALSE(e.empty()) << c.ruta;
    const Json& j = e.back()["juego"];
    EXPECT_EQ(j["nombre"], c.nombre);
    EXPECT_EQ(j["activo"], true);
    EXPECT_EQ(j["widgets"].size(), c.widgets);
    EXPECT_EQ(j["widgets"][0], "fps");
    EXPECT_EQ(j["x"], 0.01);
    EXPECT_EQ(j["y"], 0.02);
    EXPECT_EQ(j["escala"], 1);
    EXPECT_EQ(j["opacidad"], 0.9);
    EXPECT_EQ(j["horizontal"], false);
    EXPECT_EQ(j["panelTab"], true);
  }
  EXPECT_EQ(eventos("superposicion").back()["juego"]["proceso"], "valorant-win64-shipping");
}

// Covers the ways of having no game to show: no window in front, process 0, an ordinary program, a
// path that cannot be read, and a real game with the overlay switched off.
TEST_F(Bucle, NoGameShowsNothing) {
  struct Caso {
    std::optional<VentanaPrimerPlano> fg;
    bool activo;
  };
  s.rutas[7] = "C:\\Windows\\explorer.exe";
  s.rutas[8] = "C:\\Steam\\cs2.exe";
  // 9: a protected process whose path cannot be read.
  const Caso casos[] = {
      {std::nullopt, true},
      {VentanaPrimerPlano{500, 0}, true},
      {VentanaPrimerPlano{500, 7}, true},
      {VentanaPrimerPlano{500, 9}, true},
      {VentanaPrimerPlano{500, 8}, false},  // the overlay is off in the settings
  };
  for (const auto& c : casos) {
    s.primer_plano = c.fg;
    s.config.activo = c.activo;
    // Ten turns are 500 ms, longer than the 400 ms between full passes, so each case meets at
    // least one of them.
    turnos(10);
  }
  EXPECT_TRUE(eventos("superposicion").empty());
  EXPECT_EQ(cuenta("crear superposicion"), 0);
}

TEST_F(Bucle, ThePathIsAskedOnlyWhenTheProcessChanges) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  segundos(3);
  // Sixty turns and several full passes over the same process must leave a single request.
  EXPECT_EQ(s.rutas_pedidas, std::vector<std::uint32_t>{4242});
}

TEST_F(Bucle, TheKeyHidesAndShowsOncePerPress) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  ASSERT_EQ(eventos("superposicion").size(), 1u);

  s.teclas = {36};  // Home, held down for two seconds
  // Forty turns with the key down must count as one press. Flipping on every turn would end up
  // visible again and record many hides.
  segundos(2);
  EXPECT_TRUE(superposicion_oculta());
  EXPECT_EQ(cuenta("ocultar superposicion"), 1);
  s.teclas.clear();
  // A turn with the key up is needed for the loop to see the release. Without it, the next
  // assignment would look like the same long press.
  turnos(1);
  EXPECT_TRUE(superposicion_oculta());  // holding did not flip it back

  // Clears the record, so the placement and the payload counted below can only come from this
  // second press.
  host.olvidar();
  s.teclas = {36};
  turnos(1);  // the press itself makes a full pass at once
  EXPECT_FALSE(superposicion_oculta());
  EXPECT_EQ(cuenta("ubicar superposicion 1920,0 2560x1440"), 1);
  EXPECT_EQ(eventos("superposicion").size(), 1u);
}

// If the press were taken with no game shown, the flag would stay set and the next game would
// start hidden.
TEST_F(Bucle, APressWithNoGameDoesNothing) {
  s.primer_plano = VentanaPrimerPlano{500, 7};
  s.rutas[7] = "C:\\Windows\\explorer.exe";
  turnos(1);
  s.teclas = {36};
  turnos(3);
  EXPECT_FALSE(superposicion_oculta());
}

// superposicion_tecla_vk gives nothing for "F9", and the loop then has no key at all: it does not
// fall back to Home, which is why both keys are held down here.
TEST_F(Bucle, AnUnknownKeyNameCannotHide) {
  s.config.tecla = "F9";
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  s.teclas = {120, 36};  // F9 and Home
  segundos(1);
  EXPECT_FALSE(superposicion_oculta());
  EXPECT_EQ(cuenta("ocultar superposicion"), 0);
}

TEST_F(Bucle, HiddenThenDesktopThenGameShowsAgain) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  s.teclas = {36};
  turnos(1);
  s.teclas.clear();
  ASSERT_TRUE(superposicion_oculta());
  juego_al_frente(7, "C:\\Windows\\explorer.exe");
  // Eight turns are 400 ms, enough for a full pass to notice that the game is gone. Losing it
  // clears the hidden flag, so hiding lasts only while that game stays in front.
  turnos(8);
  EXPECT_FALSE(superposicion_oculta());
  host.olvidar();
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(8);
  EXPECT_EQ(eventos("superposicion").size(), 1u);
  EXPECT_GE(cuenta("ubicar superposicion 1920,0 2560x1440"), 1);
}

// Full passes come every 400 ms, and a payload goes out on the first one that finds 900 ms gone
// since the last. The passes at 400 and 800 ms are too early, so the second payload leaves at 1200
// ms.
TEST_F(Bucle, PayloadsComeOnTheFirstPassThenEvery900Ms) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  EXPECT_EQ(eventos("superposicion").size(), 1u);
  turnos(16);  // passes 400 and 800 ms later: the window is re-placed, no payload yet
  EXPECT_EQ(eventos("superposicion").size(), 1u);
  EXPECT_EQ(cuenta("ubicar superposicion 1920,0 2560x1440"), 3);
  turnos(8);  // the pass 1200 ms after the first
  EXPECT_EQ(eventos("superposicion").size(), 2u);
}

// A rate of 0 or 1 is treated like an unknown one, and the member is left out rather than sent as
// null. In Windows those two values stand for the hardware's default rate, not a real one.
TEST_F(Bucle, RefreshRatesBelowTwoAreLeftOut) {
  const std::pair<std::optional<std::uint32_t>, Json> casos[] = {
      {0, nullptr}, {1, nullptr}, {std::nullopt, nullptr}, {2, 2}, {240, 240}};
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  for (const auto& [hz, esperado] : casos) {
    host.olvidar();
    s.hz = hz;
    // Payloads are 24 turns apart here, on turns 1, 25, 49, 73 and 97, so each of the five 20-turn
    // stretches holds exactly one. Changing the number of cases or their length means checking
    // this again.
    segundos(1);
    auto e = eventos("superposicion");
    ASSERT_FALSE(e.empty());
    if (esperado.is_null()) {
      EXPECT_FALSE(e.back()["datos"].contains("hz")) << hz.value_or(999);
    } else {
      EXPECT_EQ(e.back()["datos"]["hz"], esperado);
    }
  }
}

// Tells apart a member that is missing from one that is null. With no server state, servidor and
// ping are missing. With a state, an unknown place or latency is sent as null. jitter and perdida
// depend only on the statistics.
TEST_F(Bucle, ServerMembers) {
  struct Caso {
    std::optional<EstadoServidor> estado;
    std::optional<EstadisticasServidor> estadisticas;
    Json servidor;  // "ausente": not in the payload
    Json ping;
    Json jitter;
  };
  const Caso casos[] = {
      {std::nullopt, std::nullopt, "ausente", "ausente", "ausente"},
      {EstadoServidor{"Santiago", "Chile", 23}, EstadisticasServidor{3, 1}, Json{{"ciudad", "Santiago"}, {"pais", "Chile"}}, 23, 3},
      {EstadoServidor{std::nullopt, std::nullopt, 40}, std::nullopt, nullptr, 40, "ausente"},
      {EstadoServidor{"Madrid", "España", std::nullopt}, std::nullopt, Json{{"ciudad", "Madrid"}, {"pais", "España"}}, nullptr, "ausente"},
  };
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  for (const auto& c : casos) {
    host.olvidar();
    s.servidor = c.estado;
    s.estadisticas = c.estadisticas;
    segundos(1);
    auto e = eventos("superposicion");
    ASSERT_FALSE(e.empty());
    const Json& d = e.back()["datos"];
    auto mirar = [&](const char* k, const Json& esperado) {
      // "ausente" is a marker of this test, not a value the loop sends: it asks for the key to be
      // missing, whereas a null expectation asks for the key to be there and hold null.
      if (esperado == "ausente") {
        EXPECT_FALSE(d.contains(k)) << k << " " << d;
      } else {
        EXPECT_EQ(d[k], esperado) << k;
      }
    };
    mirar("servidor", c.servidor);
    mirar("ping", c.ping);
    mirar("jitter", c.jitter);
    if (c.estadisticas) {
      EXPECT_EQ(d["perdida"], c.estadisticas->perdida);
    }
  }
}

TEST_F(Bucle, FrameRateIsRounded) {
  s.fps = 143.6;
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  EXPECT_EQ(eventos("superposicion").at(0)["datos"]["fps"], 144);
}

TEST_F(Bucle, TheFrameReaderOutlivesTheFpsWidgetBy20Seconds) {
  s.config.juegos.push_back(JuegoConfig{"cs2", true, {{"widgets", Json{"fps", "cpu"}}}});
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  EXPECT_EQ(cuenta_piezas("presentmon 4242"), 1);
  // Takes fps out of the running game's entry. No generation is set in this test, so the loop
  // picks up the change by itself. From then on the reader must last 19 s more and be gone by 21
  // s.
  s.config.juegos[0].otros["widgets"] = Json{"cpu"};
  segundos(19);
  EXPECT_EQ(cuenta_piezas("soltar"), 0);
  segundos(2);
  EXPECT_EQ(cuenta_piezas("soltar"), 1);
  segundos(30);
  EXPECT_EQ(cuenta_piezas("soltar"), 1);  // let go once
}

// Widgets without "fps" need no frame reader, and without "ping" a game that is not competitive
// needs no server tracking. Only the starting calls are ruled out here.
TEST_F(Bucle, AnEntryWithoutFpsNeverStartsTheFrameReader) {
  s.config.juegos.push_back(JuegoConfig{"cs2", true, {{"widgets", Json{"cpu", "ram"}}}});
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  segundos(5);
  for (const auto& p : s.piezas) EXPECT_FALSE(p.starts_with("presentmon")) << p;
  for (const auto& p : s.piezas) EXPECT_FALSE(p.starts_with("servidor")) << p;
}

// Tracking depends on juego_competitivo and not on the overlay being active. The path reaches the
// tracker as it was read, neither lowercased nor shortened.
TEST_F(Bucle, ACompetitiveGameIsTrackedWithTheOverlayOffAndFor20sAfterItLeaves) {
  s.config.activo = false;
  s.competitivo = "cs2";
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  EXPECT_EQ(cuenta_piezas("servidor 4242 C:\\Steam\\cs2.exe"), 1);
  EXPECT_TRUE(eventos("superposicion").empty());  // the overlay itself stays off
  juego_al_frente(7, "C:\\Windows\\explorer.exe");
  segundos(19);
  EXPECT_EQ(cuenta_piezas("detener"), 0);
  segundos(2);
  EXPECT_EQ(cuenta_piezas("detener"), 1);
}

TEST_F(Bucle, AltTabShorterThan20sKeepsTheTracking) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");  // default entry: widgets with "ping" and "fps"
  turnos(1);
  juego_al_frente(7, "C:\\Windows\\explorer.exe");
  segundos(10);
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  // Ten seconds away plus fifteen back make 25, beyond the 20 s counted from leaving. Nothing may
  // be stopped, so returning to the game has to cancel that countdown, not merely pause it.
  segundos(15);
  EXPECT_EQ(cuenta_piezas("detener"), 0);
  EXPECT_EQ(cuenta_piezas("soltar"), 0);
}

TEST_F(Bucle, TabForwardsTheCursorOnlyWhenItMoves) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  s.teclas = {9};
  s.cursor = Punto{2000, 100};
  // Three turns with the cursor still must give one event: 2000 - 1920 = 80 across and 100 down.
  turnos(3);
  // Positions outside the monitor are not clamped: 1900 - 1920 gives -20, and -5 goes through as
  // it is.
  s.cursor = Punto{1900, -5};  // left of the overlay's monitor
  turnos(2);
  s.teclas.clear();
  turnos(1);
  EXPECT_EQ(eventos("superposicion-tab"), (std::vector<Json>{true, false}));
  EXPECT_EQ(eventos("superposicion-mouse"), (std::vector<Json>{Json{{"x", 80}, {"y", 100}}, Json{{"x", -20}, {"y", -5}}}));

  // TAB again: the first position is sent again, though it did not change.
  s.teclas = {9};
  turnos(2);
  EXPECT_EQ(eventos("superposicion-mouse").size(), 3u);
}

TEST_F(Bucle, TabWithoutAShownGameSendsNothing) {
  s.rutas[7] = "C:\\Windows\\explorer.exe";
  s.primer_plano = VentanaPrimerPlano{500, 7};
  s.teclas = {9};
  s.cursor = Punto{10, 10};
  segundos(1);
  EXPECT_TRUE(eventos("superposicion-tab").empty());
  EXPECT_TRUE(eventos("superposicion-mouse").empty());
}

// TAB stays down in the scene to the end, so the false event can only come from losing the game.
// Without it the page would be left thinking the key is still held. The window is hidden once, not
// on every later pass.
TEST_F(Bucle, LosingTheGameWhileTabIsDownSendsTabUp) {
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  turnos(1);
  s.teclas = {9};
  turnos(1);
  juego_al_frente(7, "C:\\Windows\\explorer.exe");
  segundos(1);
  EXPECT_EQ(eventos("superposicion-tab"), (std::vector<Json>{true, false}));
  EXPECT_EQ(cuenta("ocultar superposicion"), 1);
}

TEST_F(Bucle, WithTheSettingsGenerationTheyAreReadAgainOnlyWhenItMoves) {
  s.generacion = 1;
  s.config.juegos.push_back(JuegoConfig{"cs2", true, {{"widgets", Json{"cpu"}}, {"x", 0.5}}});
  juego_al_frente(4242, "C:\\Steam\\cs2.exe");
  segundos(2);
  EXPECT_EQ(s.configs_leidas, 1) << "one read for forty turns";
  EXPECT_EQ(eventos("superposicion").back()["juego"]["x"], 0.5);

  // Changed where the generation does not tell: the loop keeps its copy.
  s.config.juegos[0].otros["x"] = 0.7;
  // The entry and the key are both changed under the same generation, so neither may take effect
  // until it moves.
  s.config.tecla = "End";
  segundos(1);
  EXPECT_EQ(s.configs_leidas, 1);
  EXPECT_EQ(eventos("superposicion").back()["juego"]["x"], 0.5);

  // Once it moves, the next turn has the new settings: their key and entry.
  s.generacion = 2;
  s.teclas.insert(35);  // End
  // A single turn must both read the new settings and act on End, so the settings are refreshed
  // before the key is checked.
  turnos(1);
  s.teclas.erase(35);
  EXPECT_EQ(s.configs_leidas, 2);
  EXPECT_TRUE(superposicion_oculta().load());
  // Lets the loop see End released, so the next turn counts as a new press and shows the overlay
  // again.
  turnos(1);
  s.teclas.insert(35);
  turnos(1);
  s.teclas.erase(35);
  EXPECT_FALSE(superposicion_oculta().load());
  host.olvidar();
  segundos(2);  // payloads come every 1.2 s at most: three passes of 400 ms
  auto e = eventos("superposicion");
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back()["juego"], (Json{{"proceso", "cs2"}, {"activo", true}, {"widgets", {"cpu"}}, {"x", 0.7}}));

  // An entry gone: the game falls back to the table's default entry.
  s.config.juegos.clear();
  // Moving the generation also has to drop the entry already resolved for the game in front, since
  // the process itself has not changed.
  s.generacion = 3;
  host.olvidar();
  segundos(2);
  e = eventos("superposicion");
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back()["juego"]["nombre"], "Counter-Strike 2");
  EXPECT_EQ(e.back()["juego"]["x"], 0.01);
  EXPECT_EQ(s.configs_leidas, 3);
}

TEST_F(Bucle, EachGameInTurnIsTheOneInThePayload) {
  // Switching between games that resolve alike (two default entries, two
  // entries of the settings) shows each one's own entry, every time.
  s.generacion = 1;
  s.config.juegos = {JuegoConfig{"dota2", true, {{"x", 0.3}}}, JuegoConfig{"rustclient", false, {{"x", 0.4}}}};
  const std::pair<const char*, Json> casos[] = {
      {"C:\\g\\cs2.exe", "Counter-Strike 2"}, {"C:\\g\\r5apex.exe", "Apex Legends"},
      {"C:\\g\\r5apex_dx12.exe", "Apex Legends"},  // the same display name, another process
      {"C:\\g\\dota2.exe", 0.3},             {"C:\\g\\rustclient.exe", 0.4},
      {"C:\\g\\cs2.exe", "Counter-Strike 2"}, {"C:\\g\\dota2.exe", 0.3},
  };
  std::uint32_t pid = 10;
  for (const auto& [ruta, esperado] : casos) {
    host.olvidar();
    juego_al_frente(++pid, ruta);
    segundos(2);
    auto e = eventos("superposicion");
    ASSERT_FALSE(e.empty()) << ruta;
    const Json& j = e.back()["juego"];
    // A text expectation stands for a default entry, known by its display name. A number is the x
    // of an entry from the settings, which carries no nombre.
    if (esperado.is_string()) {
      EXPECT_EQ(j["nombre"], esperado) << ruta;
      // The two Apex processes share a display name, so only proceso shows that the entry was
      // resolved again and not kept from the game before.
      EXPECT_EQ(j["proceso"], superposicion_proceso_nombre(ruta)) << ruta;
      EXPECT_EQ(j["x"], 0.01) << ruta;
    } else {
      EXPECT_FALSE(j.contains("nombre")) << ruta;
      EXPECT_EQ(j["x"], esperado) << ruta;
    }
  }
}

TEST(Parada, TheStopWaitsForThePassInProgressAndNoneRunsAfterIt) {
  plataforma::Parada p;
  // The wrapped sleeper returns true at once without sleeping, so a false from dormir can only
  // come from the stop.
  auto dormir = p.dormir([](std::chrono::milliseconds) { return true; });
  EXPECT_TRUE(dormir(50ms));
  std::atomic<bool> dentro{false}, termino{false};
  std::thread hilo([&] {
    p.pasada([&] {
      dentro = true;
      // Keeps the pass busy long enough for detener to be called in the middle of it. termino is
      // set only afterwards, so a detener that did not wait would find it still false.
      std::this_thread::sleep_for(100ms);
      termino = true;
    });
  });
  while (!dentro) std::this_thread::yield();
  p.detener();
  EXPECT_TRUE(termino);  // detener returned only after the pass ended
  hilo.join();
  bool corrio = false;
  // After the stop the function is not called at all, and dormir answers false although its
  // sleeper would say true, so a loop that checks it knows it has to end.
  p.pasada([&] { corrio = true; });
  EXPECT_FALSE(corrio);
  EXPECT_FALSE(dormir(50ms));
}

}  // namespace
}  // namespace lumo

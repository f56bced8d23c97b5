// The meter's reading of PresentMon's output, over a scripted world: a clock
// that moves 250 ms per look (so every frame polls F9 and the foreground),
// the F9 key, the foreground process, the beeps and the events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fps/medidor.hpp"
#include "plataforma/archivos.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// The four callbacks read or write these fields, so a test scripts the run by changing them
// between lines. The clock is separate from frame times: a 10 ms frame may move it by 250 ms,
// while the span's length comes from the frames.
struct Mundo {
  Instante reloj{};
  bool f9 = false;
  std::uint32_t frente = 0;
  std::vector<std::uint32_t> pitidos;
  std::vector<Json> eventos;

  // Each callback captures `this`, so a later change to `f9` or `frente` reaches a reading already
  // built. The Mundo must stay in place and outlive that reading.
  EntornoMedidor entorno() {
    EntornoMedidor e;
    // Answers the time after the step, so no two looks get the same instant.
    e.ahora = [this] { return reloj += 250ms; };
    e.f9_abajo = [this] { return f9; };
    e.primer_plano = [this] { return frente; };
    e.pitido = [this](std::uint32_t hz) { pitidos.push_back(hz); };
    e.emitir = [this](const Json& j) { eventos.push_back(j); };
    return e;
  }
  std::vector<Json> con_estado(const std::string& estado) const {
    std::vector<Json> r;
    for (const auto& e : eventos)
      if (e["estado"] == estado) r.push_back(e);
    return r;
  }
};

const std::string ENCABEZADO = "Application,ProcessID,SwapChainAddress,MsBetweenPresents";

// The stream keeps six significant digits: 4999.9 passes intact, but 12345.67 would be written as
// 12345.7. The default pid 100 is the one the tests put in `frente` when the game is in front.
std::string fila(double ms, std::uint32_t pid = 100, const char* cadena = "A") {
  std::ostringstream o;
  o << "Juego.exe," << pid << "," << cadena << "," << ms;
  return o.str();
}

// Feeds lines until the reading ends; answers whether it ended by itself.
bool alimentar(LecturaMedidor& l, const std::vector<std::string>& lineas) {
  // Stops at the line that ends the reading and leaves the rest unfed, so a reading that has ended
  // isn't handed more lines.
  for (const auto& x : lineas)
    if (!l.linea(x)) return true;
  return false;
}

TEST(Lectura, F9EmpiezaYElObjetivoTermina) {
  Mundo m;
  m.frente = 100;
  LecturaMedidor l(m.entorno(), 10);
  // A line before the header is tolerated. The frame after it is read with F9 up, so the later
  // press counts as a change from up to down.
  std::vector<std::string> lineas{"basura sin columnas", ENCABEZADO, fila(16)};
  alimentar(l, lineas);
  ASSERT_EQ(m.con_estado("preparado").size(), 1u);
  EXPECT_FALSE(l.midiendo());
  m.f9 = true;
  EXPECT_TRUE(l.linea(fila(16)));  // F9 went down: this frame begins the span and is not recorded
  ASSERT_TRUE(l.midiendo());
  EXPECT_EQ(m.eventos.back(), (Json{{"estado", "midiendo"}, {"segundos", 0}, {"total", 10}, {"fps", 0},
                                    {"pausada", false}, {"auto", false}}));
  // No chain of frames exists until one is recorded, so the tests check or record before they
  // dereference it.
  EXPECT_EQ(l.principal(), nullptr);
  // 1000 frames of 10 ms add up to exactly the 10 s target, so the last one is recorded and also
  // ends the span.
  std::vector<std::string> datos(1000, fila(10));
  ASSERT_TRUE(alimentar(l, datos));
  EXPECT_EQ(l.principal()->tiempos.size(), 1000u);
  EXPECT_EQ(m.pitidos, (std::vector<std::uint32_t>{880, 660}));
  const auto progreso = m.con_estado("midiendo");
  // The start, then one progress event per second of frames.
  ASSERT_EQ(progreso.size(), 11u);
  EXPECT_EQ(progreso[1]["segundos"], 1.0);
  // Json equality takes 1 and 1.0 as equal, so the number's type needs its own check.
  EXPECT_TRUE(progreso[1]["segundos"].is_number_float());
  EXPECT_EQ(progreso[1]["fps"], 100.0);
  EXPECT_TRUE(progreso[1]["fps"].is_number_float());
}

TEST(Lectura, F9SostenidoDesdeAntesNoCuenta) {
  // `frente` stays 0 here and the span still begins at the end: a foreground of 0 does not count
  // as another program, unlike the 999 of the next test.
  Mundo m;
  m.f9 = true;  // held down before the start
  LecturaMedidor l(m.entorno(), 10);
  alimentar(l, {ENCABEZADO, fila(16), fila(16), fila(16)});
  EXPECT_FALSE(l.midiendo());
  // One frame must see the key up before a new press counts.
  m.f9 = false;
  alimentar(l, {fila(16)});
  m.f9 = true;
  alimentar(l, {fila(16)});
  EXPECT_TRUE(l.midiendo());
}

TEST(Lectura, F9EnOtraVentanaSeDescarta) {
  Mundo m;
  m.frente = 999;  // another program in front
  LecturaMedidor l(m.entorno(), 10);
  alimentar(l, {ENCABEZADO});
  m.f9 = true;
  alimentar(l, {fila(16)});
  EXPECT_TRUE(m.con_estado("preparado").empty()) << "frames of a game in the background are not counted";
  // The press made over the other window is dropped, not kept for later: when the game returns to
  // the front its first frame only gives "preparado".
  m.f9 = false;
  m.frente = 100;
  alimentar(l, {fila(16)});
  EXPECT_FALSE(l.midiendo());
  EXPECT_EQ(m.con_estado("preparado").size(), 1u);
}

TEST(Lectura, SinColumnaDeProcesoNuncaPausa) {
  Mundo m;
  m.frente = 999;
  LecturaMedidor l(m.entorno(), 10);
  // This header names the time column FrameTime and has no ProcessID. With no pid to compare, the
  // 999 in front can't pause the span.
  alimentar(l, {"Application,FrameTime", "Juego.exe,16"});
  m.f9 = true;
  alimentar(l, {"Juego.exe,16"});
  ASSERT_TRUE(l.midiendo());
  for (int i = 0; i < 100; ++i) l.linea("Juego.exe,16");
  EXPECT_TRUE(m.con_estado("midiendo").back()["pausada"] == false);
  EXPECT_EQ(l.principal()->tiempos.size(), 100u);
}

TEST(Lectura, PausaFueraDeFrenteUnEventoYNoCuenta) {
  Mundo m;
  m.frente = 100;
  LecturaMedidor l(m.entorno(), 10);
  alimentar(l, {ENCABEZADO, fila(16)});
  m.f9 = true;
  alimentar(l, {fila(16)});
  std::vector<std::string> seg(100, fila(10));
  alimentar(l, seg);  // 1 s measured
  m.frente = 555;
  // Three frames in the background give a single pause event, not one each.
  alimentar(l, {fila(10), fila(10), fila(10)});
  const auto pausas = [&] {
    int n = 0;
    for (const auto& e : m.con_estado("midiendo")) n += e["pausada"] == true;
    return n;
  };
  EXPECT_EQ(pausas(), 1);
  // A pause event keeps the seconds already measured, puts fps at 0 and, unlike the starting
  // event, has no "auto" key.
  EXPECT_EQ(m.con_estado("midiendo").back(),
            (Json{{"estado", "midiendo"}, {"segundos", 1.0}, {"total", 10}, {"fps", 0}, {"pausada", true}}));
  EXPECT_EQ(l.principal()->tiempos.size(), 100u) << "paused frames are dropped";
  // Only a frame recorded in between arms the next pause event; it is also the 101st time kept.
  m.frente = 100;
  alimentar(l, {fila(10)});
  m.frente = 555;
  alimentar(l, {fila(10)});
  EXPECT_EQ(pausas(), 2) << "a new pause after a recorded frame";
  EXPECT_EQ(l.principal()->tiempos.size(), 101u);
}

TEST(Lectura, CuadrosFueraDeRangoSeSaltan) {
  Mundo m;
  LecturaMedidor l(m.entorno(), 10);
  alimentar(l, {ENCABEZADO, fila(16)});
  m.f9 = true;
  alimentar(l, {fila(16)});
  // Both ends of the range are excluded: 0 and 5000 are skipped, while 4999.9 below is kept. Text
  // that is no finite number is skipped too, and none of these lines ends the reading.
  for (const char* v : {"0", "5000", "nan", "-1", "", "NA", "inf", "1e9"})
    l.linea(std::string("Juego.exe,100,A,") + v);
  l.linea("Juego.exe,100");
  l.linea(fila(4999.9));
  ASSERT_NE(l.principal(), nullptr);
  EXPECT_EQ(l.principal()->tiempos, (std::vector<double>{4999.9}));
}

TEST(Lectura, SoloSeAutoEmpiezaConUnMinutoEstable) {
  Mundo m;
  LecturaMedidor estable(m.entorno(), 10);
  estable.linea(ENCABEZADO);
  int cuadros = 0;
  // The 10000 limit only keeps the test from hanging if the span never begins.
  while (!estable.midiendo() && cuadros < 10000) {
    estable.linea(fila(16));
    ++cuadros;
  }
  // 60 s of 16 ms frames are 3750 frames; the ring has been full and stable
  // for long, so the span begins at the frame that reaches 60 s.
  EXPECT_EQ(cuadros, 3750);
  EXPECT_EQ(m.con_estado("midiendo").at(0)["auto"], true);

  Mundo n;
  LecturaMedidor inestable(n.entorno(), 10);
  inestable.linea(ENCABEZADO);
  // The frames add up to 350 s, far beyond the 60 s that were enough for the stable game, so it is
  // the jumping frame rate that holds the start back.
  for (int i = 0; i < 20000; ++i) inestable.linea(fila(i / 50 % 2 ? 10 : 25));  // 1 s at 100 fps, 1.25 s at 40
  EXPECT_FALSE(inestable.midiendo()) << "an unstable game waits indefinitely";
}

TEST(Lectura, DosCadenasMideLaDeMayorSuma) {
  Mundo m;
  LecturaMedidor l(m.entorno(), 10);
  alimentar(l, {ENCABEZADO, fila(16)});
  m.f9 = true;
  alimentar(l, {fila(16)});
  bool fin = false;
  int a = 0;
  // When A reaches 10 000 ms, B has had 166 frames, 8300 ms. The span is measured on the largest
  // chain alone; adding both together would end it much earlier.
  while (!fin) {
    fin = !l.linea(fila(20, 100, "A"));
    ++a;
    if (!fin && a % 3 == 0) fin = !l.linea(fila(50, 100, "B"));
  }
  // A reaches 10 s first (20 ms per frame vs 50 ms every three of A's).
  EXPECT_EQ(a, 500);
  EXPECT_EQ(l.principal()->tiempos.size(), 500u);
  EXPECT_EQ(l.principal()->suma, 10000.0);
}

// ---------------------------------------------------------------- gold fixtures

// Each recorded tests/fixtures/presentmon/<caso>.csv with its <caso>.json of
// hand-computed figures: the whole reading, from the header to the
// Medicion, F9 pressed at the first frame.
TEST(Oro, FixturesDePresentMon) {
  const std::filesystem::path carpeta = std::filesystem::path(LUMO_FIXTURES) / "presentmon";
  for (const std::string caso : {"un_tiron", "cuadros_perdidos", "dos_cadenas", "sin_columna"}) {
    const auto csv = carpeta / (caso + ".csv");
    auto esperado_texto = plataforma::leer_archivo(carpeta / (caso + ".json"));
    ASSERT_TRUE(esperado_texto) << caso;
    const Json esperado = Json::parse(*esperado_texto);
    Mundo m;
    m.f9 = false;
    // "segundos" is the length asked for; "segundos_medidos", compared below, is what the frames
    // add up to.
    LecturaMedidor l(m.entorno(), esperado["segundos"].get<std::uint32_t>());
    std::ifstream f(csv, std::ios::binary);
    ASSERT_TRUE(f) << csv;
    std::string linea;
    bool primera_de_datos = true;
    while (std::getline(f, linea)) {
      // The file is opened in binary, so getline leaves the carriage return of a CRLF ending on
      // the last column.
      if (!linea.empty() && linea.back() == '\r') linea.pop_back();
      if (!l.linea(linea)) break;
      // After the header, F9 goes down: the next frame begins the span.
      if (primera_de_datos && linea.find("Application") == 0) {
        // Set after the header has been fed, so the key was up before the first frame and its
        // press is seen there.
        m.f9 = true;
        primera_de_datos = false;
      }
    }
    auto r = fps_medicion_armar(l, {"Juego", "juego", "antes", ""}, {});
    ASSERT_TRUE(r) << caso << ": " << r.error();
    // The tolerance is relative, with a floor for small figures: 6e-8 for a value of 60, 1e-9 for
    // anything up to 1.
    const auto cerca = [&](double real, const char* clave) {
      const double v = esperado[clave].get<double>();
      EXPECT_NEAR(real, v, 1e-9 * std::max(1.0, std::abs(v))) << caso << " " << clave;
    };
    EXPECT_EQ(r->cuadros, esperado["cuadros"].get<std::uint64_t>()) << caso;
    cerca(r->segundos, "segundos_medidos");
    cerca(r->fps, "fps");
    cerca(r->low1, "low1");
    cerca(r->low01, "low01");
    cerca(r->mediana, "mediana");
    // Fatal on a mismatch, since the loop below indexes both lists with the same `i`.
    ASSERT_EQ(r->tirones.size(), esperado["tirones"].size()) << caso;
    for (std::size_t i = 0; i < r->tirones.size(); ++i) {
      EXPECT_FLOAT_EQ(r->tirones[i].segundo, esperado["tirones"][i]["segundo"].get<float>()) << caso;
      EXPECT_FLOAT_EQ(r->tirones[i].ms, esperado["tirones"][i]["ms"].get<float>()) << caso;
    }
    // The graph has 300 points in all four cases, whatever the number of frames.
    EXPECT_EQ(r->grafico.size(), 300u) << caso;
  }
}

TEST(Cierre, TextosDeLaMedicionCorta) {
  Mundo m;
  LecturaMedidor vacia(m.entorno(), 10);
  auto r = fps_medicion_armar(vacia, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El medidor se cerró antes de que el juego mostrara imágenes.");
  // The fourth text is PresentMon's error output. "access denied" inside it, in lower case,
  // replaces the message about a game that showed no images.
  r = fps_medicion_armar(vacia, {"", "", "", "error: access denied\n"}, {});
  EXPECT_EQ(r.error(), "Windows no dejó medir: abrí la app como administrador.");
  r = fps_medicion_armar(vacia, {"", "", "", "Access Denied"}, {});
  EXPECT_EQ(r.error(), "El medidor se cerró antes de que el juego mostrara imágenes.") << "case-sensitive";

  LecturaMedidor corta(m.entorno(), 10);
  alimentar(corta, {ENCABEZADO, fila(16)});
  m.f9 = true;
  // The first of the 562 only begins the span, which leaves 561 recorded.
  std::vector<std::string> lineas(562, fila(16));  // 561 × 16 = 8976 ms < 9000
  alimentar(corta, lineas);
  r = fps_medicion_armar(corta, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El juego se cerró antes de terminar la medición.");
  // 9000 ms is 90 % of the 10 s asked, and reaching it exactly is enough. The failed attempt above
  // left the reading usable, so it takes one more frame and is assembled again.
  alimentar(corta, {fila(24)});  // 9000 ms: enough
  EXPECT_TRUE(fps_medicion_armar(corta, {}, {}));
}

TEST(Nombres, ParaPresentMonYPropios) {
  struct Caso {
    const char* proceso;
    const char* exe;
    std::vector<std::string> nombres;
  };
  // The executable's file name is added only if it ends in .exe, in any case, is valid UTF-8 and
  // differs from the process name by more than case. It keeps its own spelling, as "otro.Exe"
  // shows.
  const Caso casos[] = {
      {"Juego", "C:\\Juegos\\JUEGO.EXE", {"Juego.exe"}},
      {"Juego", "C:\\Juegos\\lanzador.exe", {"Juego.exe", "lanzador.exe"}},
      {"Juego", "C:/Juegos/motor.dll", {"Juego.exe"}},
      {"Juego", "C:\\Juegos\\", {"Juego.exe"}},
      {"Juego", "C:\\Juegos\\m\xff.exe", {"Juego.exe"}},
      {"Juego", "otro.Exe", {"Juego.exe", "otro.Exe"}},
  };
  for (const auto& c : casos) EXPECT_EQ(fps_nombres_presentmon(c.proceso, c.exe), c.nombres) << c.exe;
  // These names are lowercased and lose every trailing .exe, so "Lanzador.EXE.exe" becomes
  // "lanzador"; "presentmon" is put first.
  EXPECT_EQ(fps_nombres_propios({"Juego.exe", "Lanzador.EXE.exe"}),
            (std::vector<std::string>{"presentmon", "juego", "lanzador"}));
}

TEST(Nombres, SegundosAcotados) {
  // Values are held within 10 to 600, both included: 0 rises to 10 and 601 drops to 600.
  const std::pair<std::uint32_t, std::uint32_t> casos[] = {{0, 10}, {10, 10}, {11, 11}, {600, 600}, {601, 600}, {5000, 600}};
  for (auto [dado, esperado] : casos) EXPECT_EQ(fps_segundos_acotar(dado), esperado) << dado;
}

TEST(Pantalla, HzDeLaPrincipal) {
  EXPECT_EQ(fps_hz_de(Json::array()), 0u);
  EXPECT_EQ(fps_hz_de(Json::parse(R"([{"principal": false, "hz": 60}, {"principal": true, "hz": 144}])")), 144u);
  // With no screen marked as principal, the first one in the list is used, here 75.
  EXPECT_EQ(fps_hz_de(Json::parse(R"([{"principal": false, "hz": 75}, {"hz": 144}])")), 75u);
  // A rate that is not a non-negative integer gives 0, the same answer as for no screens; 59.9 is
  // not rounded.
  EXPECT_EQ(fps_hz_de(Json::parse(R"([{"principal": true, "hz": -1}])")), 0u);
  EXPECT_EQ(fps_hz_de(Json::parse(R"([{"principal": true, "hz": 59.9}])")), 0u);
}

}  // namespace
}  // namespace lumo

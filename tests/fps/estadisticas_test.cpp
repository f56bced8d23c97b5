// The frame statistics, the stutters, the graph, the stability test and the
// blame of a stutter, as tables of hand-computed cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "fps/estadisticas.hpp"
#include "fps/muestreo.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

TEST(Estadisticas, SinCuadrosNoHayNada) {
  EXPECT_FALSE(fps_estadisticas({}).has_value());
  const auto t = fps_tirones({});
  EXPECT_EQ(t.mediana, 0);
  EXPECT_TRUE(t.posiciones.empty());
  EXPECT_TRUE(fps_grafico({}).empty());
}

TEST(Estadisticas, TablaDeCasos) {
  struct Caso {
    const char* nombre;
    std::vector<double> t;
    double fps, low1, low01;
  };
  std::vector<double> mil(1000, 10.0);
  mil[123] = 50.0;  // the single slowest: low01 = 1000 / 50
  mil[700] = 40.0;
  std::vector<double> cien(100, 10.0);
  cien[5] = 20.0;
  const Caso casos[] = {
      {"un cuadro de 16 ms", {16.0}, 62.5, 62.5, 62.5},
      // 1000 frames: k1 = 10, k01 = 1; the ten slowest are 50, 40 and eight of 10.
      {"mil cuadros", mil, 1000.0 * 1000 / (998 * 10.0 + 90), 1000.0 / (170.0 / 10), 1000.0 / 50},
      // 100 frames: k1 = ceil(1) = 1, k01 = ceil(0.1) = 1.
      {"cien cuadros", cien, 100.0 * 1000 / 1010, 50.0, 50.0},
      // 101 frames: k1 = ceil(1.01) = 2.
      {"ciento uno", [] { std::vector<double> v(101, 10.0); v[0] = 30.0; return v; }(), 101.0 * 1000 / 1030,
       1000.0 / 20, 1000.0 / 30},
  };
  for (const auto& c : casos) {
    const auto e = fps_estadisticas(c.t);
    ASSERT_TRUE(e) << c.nombre;
    EXPECT_NEAR(e->fps, c.fps, 1e-9 * c.fps) << c.nombre;
    EXPECT_NEAR(e->low1, c.low1, 1e-9 * c.low1) << c.nombre;
    EXPECT_NEAR(e->low01, c.low01, 1e-9 * c.low01) << c.nombre;
  }
}

TEST(Estadisticas, LasLowsNoDependenDelOrdenDeLlegada) {
  std::vector<double> t;
  for (int i = 0; i < 5000; ++i) t.push_back(5.0 + (i * 7919 % 1000) / 100.0);
  auto a = fps_estadisticas(t);
  std::vector<double> invertido(t.rbegin(), t.rend());
  auto b = fps_estadisticas(invertido);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(a->low1, b->low1, 1e-9);
  EXPECT_NEAR(a->low01, b->low01, 1e-9);
  // Each of the thousand values 5.00..14.99 five times; k1 = 50: the slowest
  // fifty are 14.90..14.99, five of each.
  EXPECT_NEAR(a->low1, 1000.0 / 14.945, 1e-9);
}

TEST(Tirones, UmbralYMediana) {
  struct Caso {
    const char* nombre;
    std::vector<double> t;
    double mediana;
    std::vector<std::size_t> posiciones;
  };
  const Caso casos[] = {
      {"un cuadro", {16.0}, 16.0, {}},
      // Median 4: threshold m + 8 = 12; 12 is not above it, 12.5 is.
      {"juego rápido", {4, 4, 4, 12, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 12.5},
       4.0, {77}},
      // Median 10: threshold 2.5 × m = 25.
      {"juego lento", {10, 10, 25, 10, 10, 25.5, 10}, 10.0, {5}},
      // Even count: the upper of the two middle values.
      {"cantidad par", {1, 2, 3, 4}, 3.0, {}},
  };
  for (const auto& c : casos) {
    const auto r = fps_tirones(c.t);
    EXPECT_EQ(r.mediana, c.mediana) << c.nombre;
    EXPECT_EQ(r.posiciones, c.posiciones) << c.nombre;
  }
}

// Frames of 10 ms with stutters of `ms` at the given indices.
std::vector<double> con_tirones(std::size_t n, std::vector<std::pair<std::size_t, double>> tirones) {
  std::vector<double> t(n, 10.0);
  for (auto [i, ms] : tirones) t[i] = ms;
  return t;
}

TEST(Tirones, LosCercanosSeFunden) {
  struct Caso {
    const char* nombre;
    std::vector<double> t;
    std::vector<std::size_t> posiciones;
  };
  // Cumulative time at index i (all 10 ms before): 10 (i + 1), plus the
  // stutters before it. Stutter of 30 at 20: c = 230; the next at index j
  // has c = 10 (j + 1) + 20.
  const Caso casos[] = {
      // 229 + 70 = 299 ms apart: one entry, the larger one.
      {"299 ms", [] { auto t = con_tirones(100, {{20, 30.0}}); t[47] = 40.0; t[46] = 9.0; return t; }(), {47}},
      // c at 20 = 230; c at 48 = 490 + 20 + 20 = 530: 300 apart, two entries.
      {"300 ms", con_tirones(100, {{20, 30.0}, {48, 30.0}}), {20, 48}},
      // Three, each 200 ms after the one before: one entry although the first
      // and the third are 400 ms apart; the worst is the middle one.
      {"cadena de tres", con_tirones(100, {{10, 30.0}, {28, 31.0}, {46, 30.5}}), {28}},
      // Equal stutters merge into the first.
      {"iguales", con_tirones(100, {{10, 30.0}, {12, 30.0}}), {10}},
  };
  for (const auto& c : casos) EXPECT_EQ(fps_tirones(c.t).posiciones, c.posiciones) << c.nombre;
}

TEST(Grafico, PocosCuadrosRepitenElValorAnterior) {
  const std::vector<double> t{10.0, 20.0, 30.0};
  const auto g = fps_grafico(t);
  ASSERT_EQ(g.size(), 300u);
  // Elapsed before each frame: 0, 10, 30 of 60: buckets 0, 50 and 150.
  EXPECT_EQ(g[0], 10.0f);
  EXPECT_EQ(g[49], 10.0f);
  EXPECT_EQ(g[50], 20.0f);
  EXPECT_EQ(g[149], 20.0f);
  EXPECT_EQ(g[150], 30.0f);
  EXPECT_EQ(g[299], 30.0f);
}

TEST(Grafico, CadaCuboGuardaElPeorYRedondeaAUnDecimal) {
  std::vector<double> t(600, 16.66);
  t[1] = 33.349;  // same bucket as frame 0 (two frames per bucket)
  t[599] = 16.65;
  const auto g = fps_grafico(t);
  ASSERT_EQ(g.size(), 300u);
  EXPECT_EQ(g[0], 33.3f);
  EXPECT_EQ(g[1], 16.7f);
  EXPECT_EQ(g[299], 16.7f);
}

TEST(Grafico, SumaNoPositivaNoDaGrafico) { EXPECT_TRUE(fps_grafico(std::vector<double>{0.0, 0.0}).empty()); }

TEST(Estable, TablaDeAnillos) {
  struct Caso {
    const char* nombre;
    std::vector<double> anillo;
    bool estable;
  };
  std::vector<double> sesenta(9, 60.0);
  auto con = [&](double ultimo) {
    auto a = sesenta;
    a.push_back(ultimo);
    return a;
  };
  const Caso casos[] = {
      {"60 y un 71", con(71), true},
      {"60 y un 72 (justo 20 %)", con(72), true},
      {"60 y un 73", con(73), false},
      {"60 y un 48", con(48), true},
      {"diez de 14", std::vector<double>(10, 14.0), false},
      {"diez de 15", std::vector<double>(10, 15.0), true},
      {"nueve valores", sesenta, false},
  };
  for (const auto& c : casos) EXPECT_EQ(fps_estable(c.anillo), c.estable) << c.nombre;
}

TEST(Culpable, EligeLaPrimeraMuestraPosteriorYSuProcesoMasOcupado) {
  const Instante t0{};
  const std::vector<MuestraProcesos> muestras{
      {{{"navegador", 50.0f, 0.0f}}, t0 + 1s},
      {{{"antivirus", 2.0f, 60.0f}, {"actualizador", 12.0f, 0.0f}, {"chat", 2.9f, 9.9f}}, t0 + 2s},
      {{{"ocioso", 2.9f, 9.9f}}, t0 + 3s},
      {{}, t0 + 4s},
  };
  struct Caso {
    const char* nombre;
    Instante cuando;
    std::optional<std::string> culpable;
  };
  const Caso casos[] = {
      {"justo en la muestra", t0 + 1s, "navegador"},
      // Scores: antivirus 2 + 60 / 5 = 14, actualizador 12; chat is no candidate.
      {"entre muestras", t0 + 1500ms, "antivirus"},
      {"sin candidatos", t0 + 2500ms, std::nullopt},
      {"muestra vacía", t0 + 4s, std::nullopt},
      {"después de la última", t0 + 5s, std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(fps_culpable_elegir(muestras, c.cuando), c.culpable) << c.nombre;
}

TEST(Culpable, PuntajesIgualesEligenElUltimo) {
  const Instante t0{};
  const std::vector<MuestraProcesos> m{{{{"a", 5.0f, 0.0f}, {"b", 5.0f, 0.0f}}, t0}};
  EXPECT_EQ(fps_culpable_elegir(m, t0), "b");
}

TEST(TironesArmar, SegundoMsYCulpable) {
  const Instante t0{};
  const std::vector<double> t{10, 50, 10, 60};
  const std::vector<double> acum{10, 60, 70, 130};
  const std::vector<Instante> inst{t0, t0 + 10ms, t0 + 20ms, t0 + 2s};
  const std::vector<MuestraProcesos> m{{{{"compilador", 40.0f, 0.0f}}, t0 + 1s}};
  const std::vector<std::size_t> pos{1, 3};
  const auto r = fps_tirones_armar(pos, acum, t, inst, m);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].segundo, 0.06f);
  EXPECT_EQ(r[0].ms, 50.0f);
  EXPECT_EQ(r[0].culpable, "compilador");
  EXPECT_EQ(r[1].segundo, 0.13f);
  EXPECT_EQ(r[1].culpable, std::nullopt) << "after the last sample";
}

TEST(Muestra, CargaDeUnProceso) {
  const ClaveProceso clave{42, 7, "juego"};
  // 0.5 s of CPU in 1 s on 4 processors = 12.5 %; 3 MiB in 1 s.
  auto c = fps_muestra_calcular(ValoresProceso{1'000'000, 0}, clave, {6'000'000, 3u << 20}, 1.0, 4);
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->cpu, 12.5f);
  EXPECT_FLOAT_EQ(c->io, 3.0f);
  EXPECT_FALSE(fps_muestra_calcular(std::nullopt, clave, {6'000'000, 0}, 1.0, 4)) << "started in the interval";
  EXPECT_FALSE(fps_muestra_calcular(ValoresProceso{0, 0}, clave, {100'000, 1000}, 1.0, 4)) << "idle";
  // Counters that went down count as 0.
  EXPECT_FALSE(fps_muestra_calcular(ValoresProceso{9'000'000, 9'000'000}, clave, {1, 1}, 1.0, 1));
}

TEST(Muestra, SinLosPropiosYConLosCincoMasOcupados) {
  InstantaneaProcesos previa, actual;
  const char* nombres[] = {"a", "b", "c", "d", "e", "f", "presentmon", "juego"};
  std::uint32_t pid = 1;
  for (const char* n : nombres) {
    previa[{pid, 1, n}] = {0, 0};
    actual[{pid, 1, n}] = {pid * 10'000'000ull, 0};  // pid seconds of CPU
    ++pid;
  }
  // A new process reusing pid 1 with another creation time: not in the previous snapshot.
  actual[{1, 2, "nuevo"}] = {900'000'000, 0};
  const auto cargas = fps_muestra_armar(previa, actual, {"presentmon", "juego"}, 1.0, 100);
  std::vector<std::string> vistos;
  for (const auto& c : cargas) vistos.push_back(c.nombre);
  EXPECT_EQ(vistos, (std::vector<std::string>{"f", "e", "d", "c", "b"}));
}

TEST(Muestreo, JuntaMuestrasConLaFuenteDada) {
  int llamadas = 0;
  auto m = fps_muestreo_iniciar(
      {"juego"},
      [&] {
        ++llamadas;
        InstantaneaProcesos s;
        s[{7, 1, "ocupado"}] = {static_cast<std::uint64_t>(llamadas) * 100'000'000ull, 0};
        return s;
      },
      5ms);
  ASSERT_TRUE(m);
  std::this_thread::sleep_for(40ms);
  const auto muestras = m->detener_y_juntar();
  ASSERT_GE(muestras.size(), 2u);
  for (std::size_t i = 1; i < muestras.size(); ++i) EXPECT_LE(muestras[i - 1].instante, muestras[i].instante);
  ASSERT_EQ(muestras[0].procesos.size(), 1u);
  EXPECT_EQ(muestras[0].procesos[0].nombre, "ocupado");
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// The fused computation the meter uses gives exactly what the three
// functions give, on frame sets of different shapes.
TEST(Resumen, IgualALasTresFunciones) {
  std::vector<std::vector<double>> conjuntos{{16.0}, {1, 2, 3, 4}, std::vector<double>(1000, 7.0), {0.0, 0.0}};
  std::uint64_t x = 12345;
  for (std::size_t n : {10u, 999u, 1000u, 1001u, 20000u}) {
    std::vector<double> t;
    for (std::size_t i = 0; i < n; ++i) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const double u = static_cast<double>(x >> 11) / 9007199254740992.0;
      t.push_back(i % 97 == 5 ? 30 + 100 * u : 4 + 12 * u);
    }
    conjuntos.push_back(t);
  }
  conjuntos.push_back({5, -3, 8, 40, 2});  // a negative frame: the elapsed time goes back
  for (const auto& t : conjuntos) {
    const auto r = fps_resumen(t);
    ASSERT_TRUE(r);
    const auto e = fps_estadisticas(t);
    EXPECT_EQ(r->estadisticas.fps, e->fps) << t.size();
    EXPECT_EQ(r->estadisticas.low1, e->low1) << t.size();
    EXPECT_EQ(r->estadisticas.low01, e->low01) << t.size();
    const auto tir = fps_tirones(t);
    EXPECT_EQ(r->tirones.mediana, tir.mediana) << t.size();
    EXPECT_EQ(r->tirones.posiciones, tir.posiciones) << t.size();
    EXPECT_EQ(r->grafico, fps_grafico(t)) << t.size();
  }
  EXPECT_FALSE(fps_resumen({}));
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// The fused computation guesses where the median and the lows fall from a
// sample of every 64th frame; frames that fool the sample (every 64th one
// slow, or fast), a frame that makes the elapsed time go back and a NaN in a
// long measurement must still give exactly what the three functions give.
TEST(Resumen, IgualAunqueLaMuestraEngane) {
  std::uint64_t x = 987654321;
  const auto azar = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(x >> 11) / 9007199254740992.0;
  };
  struct Caso {
    const char* nombre;
    std::function<double(std::size_t)> cuadro;
  };
  const Caso casos[] = {
      {"cada 64 uno lento", [&](std::size_t i) { return i % 64 == 0 ? 50 + azar() : 5 + azar(); }},
      {"cada 64 uno rapido",
       [&](std::size_t i) { return i % 64 == 0 ? 0.1 : (i % 900 == 1 ? 70.0 : 5 + 10 * azar()); }},
      {"un cuadro negativo",
       [&](std::size_t i) { return i == 7000 ? -40.0 : (i % 700 == 5 ? 80.0 : 4 + 12 * azar()); }},
      {"un NaN", [&](std::size_t i) {
         return i == 123 ? std::numeric_limits<double>::quiet_NaN() : (i % 500 == 3 ? 60.0 : 6 + azar());
       }},
  };
  for (const auto& c : casos) {
    std::vector<double> t(40000);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = c.cuadro(i);
    const auto r = fps_resumen(t);
    ASSERT_TRUE(r) << c.nombre;
    // The same bits: a NaN frame makes the sum and the lows NaN in both.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const auto e = fps_estadisticas(t);
    EXPECT_EQ(bits(r->estadisticas.fps), bits(e->fps)) << c.nombre;
    EXPECT_EQ(bits(r->estadisticas.low1), bits(e->low1)) << c.nombre;
    EXPECT_EQ(bits(r->estadisticas.low01), bits(e->low01)) << c.nombre;
    const auto tir = fps_tirones(t);
    EXPECT_EQ(bits(r->tirones.mediana), bits(tir.mediana)) << c.nombre;
    EXPECT_EQ(r->tirones.posiciones, tir.posiciones) << c.nombre;
    EXPECT_FALSE(tir.posiciones.empty()) << c.nombre;
    EXPECT_EQ(r->grafico, fps_grafico(t)) << c.nombre;
  }
}

}  // namespace
}  // namespace lumo

// The session task's wait for its game, on its own (Linux and Windows): a
// real child process stands in for the game, the clock is the test's, and
// the session is a flag the test turns off.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "competitivo/sesion.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using detalle::FinEspera;
using std::chrono::milliseconds;

// A clock that moves only by the wait's own pauses (which then last no real
// time) and, to stand for slow looks, by `por_lectura` at every reading:
// three minutes pass at once.
struct RelojFalso {
  std::shared_ptr<std::atomic<long long>> ms = std::make_shared<std::atomic<long long>>(5'000'000);
  std::shared_ptr<std::atomic<int>> pausas = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<long long>> mayor = std::make_shared<std::atomic<long long>>(0);  // longest pause
  long long por_lectura = 0;

  RelojEspera reloj() const {
    RelojEspera r;
    r.ahora = [ms = ms, paso = por_lectura] { return milliseconds(ms->fetch_add(paso) + paso); };
    r.pausa = [ms = ms, pausas = pausas, mayor = mayor](milliseconds d) {
      *ms += d.count();
      ++*pausas;
      if (d.count() > *mayor) *mayor = d.count();
      return 0ms;
    };
    return r;
  }
};

class Espera : public prueba::EnCarpetaDatos {
 protected:
  std::unique_ptr<prueba::HijoDormido> juego(const std::string& nombre) {
    auto h = std::make_unique<prueba::HijoDormido>(carpeta / ("bin" + std::to_string(serie_++)), nombre);
    EXPECT_NE(h->pid(), 0u) << "the stand-in game did not start";
    return h;
  }
  static std::function<bool()> siempre() {
    return [] { return true; };
  }

 private:
  int serie_ = 0;
};

TEST_F(Espera, ElJuegoQueYaCorreAparece) {
  auto hijo = juego("JuegoEspera.exe");
  RelojFalso f;
  auto r = tareas::esperar(detalle::esperar_juego("juegoespera", siempre(), f.reloj()));
  EXPECT_EQ(r.fin, FinEspera::aparecio);
  EXPECT_EQ(r.pid, hijo->pid());
  EXPECT_EQ(*f.pausas, 0) << "found at the first look";
}

TEST_F(Espera, SigueMirandoHastaQueElJuegoAbre) {
  // The game opens during the third pause.
  std::unique_ptr<prueba::HijoDormido> hijo;
  RelojFalso f;
  RelojEspera reloj = f.reloj();
  auto pausa = reloj.pausa;
  const auto bin = carpeta / "bin";
  reloj.pausa = [&hijo, &f, bin, pausa](milliseconds d) {
    auto real = pausa(d);
    if (*f.pausas == 3) hijo = std::make_unique<prueba::HijoDormido>(bin, "JuegoEspera.exe");
    return real;
  };
  auto r = tareas::esperar(detalle::esperar_juego("juegoespera", siempre(), reloj));
  ASSERT_TRUE(hijo);
  ASSERT_NE(hijo->pid(), 0u) << "the stand-in game did not start";
  EXPECT_EQ(r.fin, FinEspera::aparecio);
  EXPECT_EQ(r.pid, hijo->pid());
  EXPECT_EQ(*f.pausas, 3);
}

TEST_F(Espera, SeRindeALasTresMinutos) {
  auto otro = juego("juegoesperaotro.exe");  // a longer name is not the game
  struct Caso {
    const char* que;
    long long por_lectura;  // ms the clock moves at each reading
    int pausas;             // pauses the wait made
  };
  const Caso casos[] = {
      {"180 looks a second apart", 0, ESPERA_MIRADAS - 1},
      {"looks so slow that the three minutes pass first", 10'000, 0},
  };
  for (const auto& c : casos) {
    RelojFalso f;
    f.por_lectura = c.por_lectura;
    const long long antes = *f.ms;
    auto r = tareas::esperar(detalle::esperar_juego("juegoespera", siempre(), f.reloj()));
    EXPECT_EQ(r.fin, FinEspera::vencida) << c.que;
    EXPECT_EQ(*f.pausas, c.pausas) << c.que;
    EXPECT_LE(*f.mayor, ESPERA_CADA.count()) << "a look at least every second: " << c.que;
    const auto pasado = milliseconds(*f.ms - antes);
    EXPECT_GE(pasado, ESPERA_TOPE - ESPERA_CADA) << c.que;
    EXPECT_LE(pasado, ESPERA_TOPE + 2 * milliseconds(c.por_lectura)) << c.que;
  }
}

TEST_F(Espera, UnaSesionQueYaTerminoNoMiraNiAunqueElJuegoCorra) {
  auto hijo = juego("JuegoEspera.exe");
  RelojFalso f;
  auto r = tareas::esperar(detalle::esperar_juego("juegoespera", [] { return false; }, f.reloj()));
  EXPECT_EQ(r.fin, FinEspera::detenida);
  EXPECT_EQ(r.pid, 0u);
}

TEST_F(Espera, AlTerminarLaSesionLaEsperaTerminaEnSeguida) {
  // On the real clock: the stop comes in the middle of a one-second pause.
  auto vigente = std::make_shared<std::atomic<bool>>(true);
  auto pausas = std::make_shared<std::atomic<int>>(0);
  RelojEspera reloj = competitivo_reloj_real();
  reloj.pausa = [pausas](milliseconds d) {
    ++*pausas;
    return d;
  };
  auto fin = std::async(std::launch::async, [&] {
    auto r = tareas::esperar(detalle::esperar_juego("juegoespera", [vigente] { return vigente->load(); }, reloj));
    return std::pair{r, std::chrono::steady_clock::now()};
  });
  const auto tope = std::chrono::steady_clock::now() + 10s;
  while (*pausas == 0 && std::chrono::steady_clock::now() < tope) std::this_thread::sleep_for(5ms);
  ASSERT_GT(*pausas, 0) << "the wait never paused";
  std::this_thread::sleep_for(300ms);  // well inside the first second
  ASSERT_EQ(fin.wait_for(0ms), std::future_status::timeout) << "the wait ended before the stop";
  const auto parada = std::chrono::steady_clock::now();
  *vigente = false;
  ASSERT_EQ(fin.wait_for(5s), std::future_status::ready);
  const auto [r, cuando] = fin.get();
  EXPECT_EQ(r.fin, FinEspera::detenida);
  EXPECT_LT(cuando - parada, 500ms) << "the pause looks at the session every " << ESPERA_TRAMO.count() << " ms";
  EXPECT_EQ(*pausas, 1) << "stopped inside its first pause";
}

TEST_F(Espera, UnaPausaTerminaAntesSiLaSesionTermina) {
  struct Caso {
    const char* que;
    milliseconds real;  // how long the pause really lasts
    bool vigente;
    bool respuesta;
  };
  const Caso casos[] = {
      {"a pause that ran out", 120ms, true, true},
      {"a session that ended", 10s, false, false},
      {"no real time at all: the caller checks", 0ms, false, true},
  };
  for (const auto& c : casos) {
    RelojEspera reloj = competitivo_reloj_real();
    reloj.pausa = [real = c.real](milliseconds) { return real; };
    const auto antes = std::chrono::steady_clock::now();
    const bool r =
        tareas::esperar(detalle::pausar(ESPERA_ASENTAR, [v = c.vigente] { return v; }, reloj));
    const auto duro = std::chrono::steady_clock::now() - antes;
    EXPECT_EQ(r, c.respuesta) << c.que;
    if (c.vigente) EXPECT_GE(duro, c.real) << c.que;
    else EXPECT_LT(duro, 1s) << c.que;
  }
}

}  // namespace
}  // namespace lumo

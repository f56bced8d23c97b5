/*
 * Drives the play-time tracker one step at a time on a simulated machine. The fixture's fields
 * stand for the detected games, the open process names, the clocks and the day, and lambdas in a
 * FuenteHoras hand them to RastreadorHoras, so a change to a field is seen by the next paso().
 * Results are read back through horas_leer(), horas_jugando() and the captured events. A step
 * counts the time since the step before it, so a test moves the clock first and steps afterwards.
 * The last test runs horas_hilo() with a real child process and a replaced sleep.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "horas/horas.hpp"
#include "horas/rastreador.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/procesos_abiertos.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// A machine for the tracker: the detected games, the running names and a
// clock the test moves.
class Rastreador : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    // The totals are read through free functions and not from the tracker object, so they are
    // discarded at both ends of a test to keep one test's hours out of the next.
    horas_descartar();
    fuente.refrescar = [this] { ++refrescos; };
    // The lambdas read the fields when called, not when the tracker is built, so tests can change
    // abiertos, dia or reloj between steps.
    fuente.abiertos = [this] { return abiertos; };
    fuente.procesos = [this] { return procesos; };
    fuente.detectados = [this] { return detectados; };
    fuente.reloj = [this] { return std::chrono::steady_clock::time_point(reloj); };
    fuente.ahora_ms = [this] { return ms; };
    fuente.dia = [this] { return dia; };
    fuente.emitir = [this](const Json& p) { eventos.push_back(p); };
  }
  void TearDown() override {
    horas_descartar();
    EnCarpetaDatos::TearDown();
  }
  static Json juego(const std::string& id, const std::string& nombre, const std::string& proceso) {
    return {{"id", id}, {"nombre", nombre}, {"proceso", proceso}};
  }
  Json total(const std::string& id) { return horas_leer()["juegos"][id]; }
  Json pendiente(const std::string& id) { return horas_leer()["pendiente"][id]; }

  FuenteHoras fuente;
  std::vector<Json> detectados;
  std::map<std::string, std::string> procesos;
  std::set<std::string> abiertos;
  std::chrono::steady_clock::duration reloj{};
  std::uint64_t ms = 1000;
  std::string dia = "2026-11-05";
  std::vector<Json> eventos;
  int refrescos = 0;
};

TEST_F(Rastreador, TresPasosUnaSesionYDosTramos) {
  detectados = {juego("steam:1", "Juego", "game")};
  abiertos = {"game"};
  RastreadorHoras r(fuente);
  for (int i = 0; i < 3; ++i) {
    r.paso();
    reloj += 30s;
    ms += 30000;
  }
  // The steps fall at 0, 30 and 60 s. The first opens the session and counts nothing; the two gaps
  // after it give 60 s. The last move of the clocks comes after the third step, so "ultima" is
  // 1000 + 2 * 30000 = 61000.
  EXPECT_EQ(total("steam:1"), (Json{{"nombre", "Juego"}, {"segundos", 60}, {"sesiones", 1}, {"ultima", 61000},
                                    {"dias", {{"2026-11-05", 60}}}}));
  EXPECT_EQ(pendiente("steam:1"), total("steam:1"));
  EXPECT_EQ(refrescos, 3);
  EXPECT_EQ(horas_jugando(), std::vector<std::string>{"steam:1"});
  EXPECT_EQ(eventos.size(), 3u);
}

TEST_F(Rastreador, HuecoLargoCuentaUnMinutoYElRestoSeArrastra) {
  detectados = {juego("a", "A", "a")};
  abiertos = {"a"};
  RastreadorHoras r(fuente);
  r.paso();
  reloj += 5min;
  r.paso();
  // The gap is capped at 60 s and the other four minutes are dropped, not carried: the next step
  // adds only its own 30.
  EXPECT_EQ(total("a")["segundos"], 60);
  // 30.9 s counts 30; the 0.9 left goes into the next step: 30.9 + 0.9 = 31.8.
  reloj += 30900ms;
  r.paso();
  EXPECT_EQ(total("a")["segundos"], 90);
  reloj += 30900ms;
  r.paso();
  EXPECT_EQ(total("a")["segundos"], 121);
  // Ten steps of 30.5 s count 305 s in all, not 300.
  for (int i = 0; i < 10; ++i) {
    reloj += 30500ms;
    r.paso();
  }
  // The 0.8 s left from 31.8 rides along as well: 305.8 s, of which 305 are whole.
  EXPECT_EQ(total("a")["segundos"], 121 + 305);
}

TEST_F(Rastreador, CerradoYAbiertoEntrePasosNoEsSesionNueva) {
  detectados = {juego("a", "A", "a")};
  abiertos = {"a"};
  RastreadorHoras r(fuente);
  r.paso();
  reloj += 30s;
  // Closed and started again between two looks: seen running at both.
  r.paso();
  EXPECT_EQ(total("a")["sesiones"], 1);
  abiertos.clear();
  reloj += 30s;
  r.paso();
  abiertos = {"a"};
  reloj += 30s;
  r.paso();
  EXPECT_EQ(total("a")["sesiones"], 2);
  // Only the first gap counts, because time needs the game open at both ends: the second gap ends
  // with it closed and the third starts with it closed.
  EXPECT_EQ(total("a")["segundos"], 30);
}

TEST_F(Rastreador, MismoIdUnaVezConElPrimerNombreYMayusculas) {
  // A numeric id, a missing process and an empty process drop the entry, while a name that is not
  // a string only becomes empty. That leaves x, y and sin-nombre. Process names match in any
  // letter case.
  detectados = {juego("x", "Primero", "Game"), juego("x", "Segundo", "game"), juego("y", "Otro", "GAME"),
                {{"id", 5}, {"proceso", "game"}}, {{"id", "sin-proceso"}}, juego("vacio", "V", ""),
                {{"id", "sin-nombre"}, {"nombre", 3}, {"proceso", "game"}}};
  abiertos = {"game"};
  RastreadorHoras r(fuente);
  r.paso();
  reloj += 30s;
  r.paso();
  const Json e = horas_leer();
  EXPECT_EQ(e["juegos"].size(), 3u);
  EXPECT_EQ(e["juegos"]["x"]["nombre"], "Primero");
  EXPECT_EQ(e["juegos"]["x"]["sesiones"], 1);
  EXPECT_EQ(e["juegos"]["sin-nombre"]["nombre"], "");
  // Both games that ran at both steps got the same seconds.
  EXPECT_EQ(e["juegos"]["x"]["segundos"], 30);
  EXPECT_EQ(e["juegos"]["y"]["segundos"], 30);
}

TEST_F(Rastreador, LaPreferenciaDeProcesoManda) {
  detectados = {juego("a", "A", "original")};
  abiertos = {"otro"};
  RastreadorHoras r(fuente);
  r.paso();
  EXPECT_TRUE(horas_leer()["juegos"].empty());
  // The map goes from game id to process name and replaces the detected name. It is read again on
  // a later step, so the same tracker picks it up.
  procesos = {{"a", "Otro"}};
  reloj += 30s;
  r.paso();
  EXPECT_EQ(total("a")["sesiones"], 1);
}

TEST_F(Rastreador, EventosSoloMientrasSeJuegaYUnoAlCerrar) {
  detectados = {juego("a", "A", "a")};
  RastreadorHoras r(fuente);
  r.paso();
  r.paso();
  EXPECT_TRUE(eventos.empty());
  EXPECT_FALSE(std::filesystem::exists(datos / "horas.json"));
  abiertos = {"a"};
  r.paso();
  r.paso();
  abiertos.clear();
  r.paso();
  r.paso();
  // Two steps with the game open give one event apiece, the first step after closing gives the
  // empty list, and the idle steps before and after give none.
  EXPECT_EQ(eventos, (std::vector<Json>{{{"jugando", {"a"}}}, {{"jugando", {"a"}}}, {{"jugando", Json::array()}}}));
  EXPECT_TRUE(horas_jugando().empty());
  EXPECT_TRUE(std::filesystem::exists(datos / "horas.json"));
}

TEST_F(Rastreador, TodoElPasoVaAlDiaNuevoYSeRecortanLosViejos) {
  detectados = {juego("a", "A", "a")};
  abiertos = {"a"};
  RastreadorHoras r(fuente);
  r.paso();
  // 71 days of play, one step on each.
  for (int d = 1; d <= 71; ++d) {
    reloj += 30s;
    // Days 1 to 31 are January, 32 to 59 February and the rest March. Adding 100 and cutting the
    // first digit pads the day: d = 36 gives 105, so "2026-02-05".
    dia = "2026-" + std::string(d <= 31 ? "01" : d <= 59 ? "02" : "03") + "-" +
          (std::to_string(100 + (d <= 31 ? d : d <= 59 ? d - 31 : d - 59)).substr(1));
    r.paso();
  }
  const Json e = horas_leer();
  // The 11 oldest of 71 days go, which is January 1 to 11. The opening step counted no seconds and
  // so left no day of its own.
  EXPECT_EQ(e["juegos"]["a"]["dias"].size(), 60u);
  EXPECT_FALSE(e["juegos"]["a"]["dias"].contains("2026-01-11"));
  EXPECT_TRUE(e["juegos"]["a"]["dias"].contains("2026-01-12"));
  EXPECT_TRUE(e["juegos"]["a"]["dias"].contains("2026-03-12"));
  // Only the totals are trimmed: the pending part keeps all 71 days, and the seconds below still
  // include the dropped ones.
  EXPECT_EQ(e["pendiente"]["a"]["dias"].size(), 71u);
  EXPECT_EQ(e["juegos"]["a"]["segundos"], 71 * 30);
}

TEST_F(Rastreador, HoyNoSeRecortaAunqueSeaElMasViejo) {
  // Today's key sorts first among 71 days (a clock set back): it stays and
  // one day fewer goes.
  detectados = {juego("a", "A", "a")};
  abiertos = {"a"};
  RastreadorHoras r(fuente);
  r.paso();
  for (int d = 0; d < 70; ++d) {
    reloj += 30s;
    // These keys are not real dates; they only need to be distinct and to sort after 2000-01-01.
    dia = "2027-01-01-" + std::to_string(100 + d);
    r.paso();
  }
  dia = "2000-01-01";
  reloj += 30s;
  r.paso();
  const Json dias = horas_leer()["juegos"]["a"]["dias"];
  // 71 days against a limit of 60 makes 11 to drop. Today's key is one of those and is spared, so
  // 10 go and 61 stay.
  EXPECT_EQ(dias.size(), 61u);
  EXPECT_TRUE(dias.contains("2000-01-01"));
}

TEST(HorasDia, ClaveDeDia) {
  EXPECT_EQ(horas_clave_dia(2026, 11, 5), "2026-11-05");
  // The year is padded to four digits so that text order is date order, which dropping the oldest
  // days relies on.
  EXPECT_EQ(horas_clave_dia(987, 1, 31), "0987-01-31");
}

// The thread against a real stand-in game process, with the sleeps replaced:
// each sleep moves the clock by the time asked for.
TEST_F(Rastreador, HiloCuentaUnProcesoDeJuegoDePrueba) {
  prueba::HijoDormido juego_real(carpeta / "bin", "Game.exe");
  const auto propio = static_cast<std::uint32_t>(plataforma::id_proceso());
  // Only children of this test process count, so another program called "game" on the machine
  // cannot change the result.
  fuente.abiertos = [propio] {
    std::set<std::string> r;
    for (const auto& p : plataforma::procesos_instantanea())
      if (p.padre == propio) r.insert(plataforma::nombre_proceso_normalizado(p.exe));
    return r;
  };
  detectados = {juego("manual:game", "Game", "GAME")};
  // Bounded wait for the child to run its own program.
  for (int i = 0; i < 500 && !fuente.abiertos().contains("game"); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fuente.abiertos().contains("game"));
  std::vector<std::chrono::milliseconds> suenos;
  auto dormir = [&](std::chrono::milliseconds d) {
    suenos.push_back(d);
    reloj += d;
    if (suenos.size() == 4) juego_real.terminar();
    // Returning false on the sixth sleep is what ends horas_hilo(); without it the call would not
    // come back.
    return suenos.size() < 6;
  };
  horas_hilo(fuente, dormir);
  // Steps after 10 s, then every 30 s; the game closed before the fourth.
  EXPECT_EQ(suenos, (std::vector<std::chrono::milliseconds>{10s, 30s, 30s, 30s, 30s, 30s}));
  EXPECT_EQ(total("manual:game")["sesiones"], 1);
  // Steps at 10, 40 and 70 s see the game, which makes two gaps of 30 s. The step at 100 s finds
  // it closed and adds nothing but the fourth event, the empty list.
  EXPECT_EQ(total("manual:game")["segundos"], 60);
  EXPECT_EQ(eventos.size(), 4u);
  EXPECT_EQ(eventos.back(), (Json{{"jugando", Json::array()}}));
}

}  // namespace
}  // namespace lumo

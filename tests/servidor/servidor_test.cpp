// The game-server tracking against a scripted trace source, scripted echoes,
// a clock and a sleep that the test moves: detection of the most used public
// address, the region, ping, jitter and loss, the console log's relay, the
// restart within the ping thread's sleep, and the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "conexion/conexion.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tiempo.hpp"
#include "servidor/servidor.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

constexpr std::uint32_t JUEGO = 4321;
constexpr std::uint32_t MADRID = ip(155, 133, 246, 10);
constexpr std::uint32_t VIRGINIA = ip(162, 254, 192, 5);

// What the test plays instead of the system. The ping thread's sleeps pass
// only when the test lets them (or when the thread is stopped).
struct Guion {
  std::mutex m;
  std::condition_variable_any cv;
  plataforma::AlEnviarUdp traza;  // the session's callback while it runs
  bool traza_falla = false;
  int trazas_iniciadas = 0, trazas_paradas = 0;
  int permisos = 0, durmiendo = 0, max_durmiendo = 0, hilos_icmp = 0;
  std::vector<std::uint32_t> ecos;              // destinations, in order
  std::deque<std::optional<std::uint32_t>> respuestas;  // none left: lost
  std::atomic<std::uint64_t> reloj{1'000'000};
  std::optional<std::uint64_t> inicio_juego;

  servidor::Sistema sistema() {
    servidor::Sistema s;
    s.traza_iniciar = [this](plataforma::AlEnviarUdp f) -> Resultado<void> {
      std::lock_guard l(m);
      if (traza_falla) return fallo("sin permisos");
      ++trazas_iniciadas;
      traza = std::move(f);
      return {};
    };
    s.traza_parar = [this] {
      std::lock_guard l(m);
      ++trazas_paradas;
      traza = nullptr;
    };
    s.icmp_abrir = [this]() -> Resultado<servidor::Sistema::Eco> {
      {
        std::lock_guard l(m);
        ++hilos_icmp;
      }
      return servidor::Sistema::Eco([this](std::uint32_t d, std::uint32_t) {
        std::lock_guard l(m);
        ecos.push_back(d);
        cv.notify_all();
        if (respuestas.empty()) return std::optional<std::uint32_t>();
        auto r = respuestas.front();
        respuestas.pop_front();
        return r;
      });
    };
    s.dormir = [this](std::chrono::milliseconds, std::stop_token parar) {
      std::unique_lock l(m);
      ++durmiendo;
      max_durmiendo = std::max(max_durmiendo, durmiendo);
      cv.notify_all();
      // The stop is looked at between short waits, as the real sleep does,
      // not through a stop callback.
      bool sigue = true;
      while (permisos <= 0) {
        if (parar.stop_requested()) {
          sigue = false;
          break;
        }
        cv.wait_for(l, std::chrono::milliseconds(5));
      }
      --durmiendo;
      cv.notify_all();
      if (!sigue) return false;
      --permisos;
      return true;
    };
    s.reloj_ms = [this] { return reloj.load(); };
    s.inicio_proceso_ms = [this](std::uint32_t) {
      std::lock_guard l(m);
      return inicio_juego;
    };
    return s;
  }

  // Datagrams of `pid` to `destino`, delivered as the trace session would.
  void enviar(std::uint32_t pid, std::uint32_t destino, int veces) {
    plataforma::AlEnviarUdp f;
    {
      std::lock_guard l(m);
      f = traza;
    }
    ASSERT_TRUE(f) << "no trace session runs";
    for (int i = 0; i < veces; ++i) f({pid, destino});
  }

  template <class P>
  void esperar(P condicion, const char* que) {
    std::unique_lock l(m);
    ASSERT_TRUE(cv.wait_for(l, 10s, condicion)) << que;
  }

  // Lets the ping thread out of its sleep once and waits until it has
  // echoed and sleeps again.
  void ciclo() {
    std::size_t antes;
    {
      std::lock_guard l(m);
      antes = ecos.size();
      ++permisos;
    }
    cv.notify_all();
    esperar([&] { return ecos.size() > antes && durmiendo == 1 && permisos == 0; }, "an echo and the next sleep");
  }
};

class Seguimiento : public ::testing::Test {
 protected:
  void SetUp() override { previo_ = servidor::sistema_fijar(g.sistema()); }
  void TearDown() override {
    servidor_detener();
    servidor::sistema_fijar(std::move(previo_));
  }

  // Starts the tracking of the game and waits for its ping thread to sleep.
  void iniciar(std::optional<std::string> ruta = std::nullopt) {
    servidor_iniciar(JUEGO, ruta);
    g.esperar([&] { return g.durmiendo == 1; }, "the ping thread's first sleep");
  }
  // One evaluation window: datagrams, then 3 s later the state.
  std::optional<ServidorEstado> ventana(std::uint32_t destino, int veces) {
    g.enviar(JUEGO, destino, veces);
    g.reloj += servidor::EVALUAR_CADA_MS;
    return servidor_estado();
  }

  Guion g;

 private:
  servidor::Sistema previo_;
};

TEST(ServidorFiltro, SoloDestinosPublicos) {
  for (auto [d, publica] : std::vector<std::pair<std::uint32_t, bool>>{
           {ip(0, 0, 0, 0), false},          {ip(0, 255, 1, 1), false},       {ip(1, 0, 0, 1), true},
           {ip(9, 255, 255, 255), true},     {ip(10, 0, 0, 5), false},        {ip(11, 0, 0, 1), true},
           {ip(100, 63, 255, 255), true},    {ip(100, 64, 0, 1), false},      {ip(100, 127, 255, 254), false},
           {ip(100, 128, 0, 1), true},       {ip(127, 0, 0, 1), false},       {ip(128, 0, 0, 1), true},
           {ip(169, 253, 1, 1), true},       {ip(169, 254, 3, 3), false},     {ip(169, 255, 1, 1), true},
           {ip(172, 15, 255, 255), true},    {ip(172, 16, 0, 1), false},      {ip(172, 20, 0, 1), false},
           {ip(172, 31, 255, 255), false},   {ip(172, 32, 0, 1), true},       {ip(192, 167, 1, 1), true},
           {ip(192, 168, 1, 10), false},     {ip(192, 169, 0, 1), true},      {ip(223, 255, 255, 255), true},
           {ip(224, 0, 0, 1), false},        {ip(239, 255, 255, 250), false}, {ip(240, 0, 0, 1), true},
           {ip(255, 255, 255, 254), true},   {ip(255, 255, 255, 255), false}, {MADRID, true}})
    EXPECT_EQ(servidor_destino_publico(d), publica) << conexion::ipv4_texto(d);
}

TEST(ServidorRegion, PrimerosTresOctetos) {
  struct Caso {
    std::uint32_t d;
    const char* ciudad;
    const char* pais;
  };
  for (const Caso c : {Caso{ip(155, 133, 246, 1), "Madrid", "España"}, Caso{ip(155, 133, 255, 200), "Buenos Aires", "Argentina"},
                       Caso{ip(39, 156, 182, 9), "Pekín", "China"}, Caso{ip(205, 196, 6, 0), "Seattle", "EE.UU."},
                       Caso{ip(155, 133, 250, 1), nullptr, nullptr}, Caso{ip(155, 13, 32, 46), nullptr, nullptr},
                       Caso{ip(15, 51, 33, 246), nullptr, nullptr}}) {
    const auto r = servidor_region(c.d);
    ASSERT_EQ(r.has_value(), c.ciudad != nullptr) << conexion::ipv4_texto(c.d);
    if (r) {
      EXPECT_EQ(r->ciudad, c.ciudad);
      EXPECT_EQ(r->pais, c.pais);
    }
  }
}

TEST(ServidorJitter, MediaDeDiferenciasRedondeada) {
  struct Caso {
    std::vector<MuestraPing> m;
    std::optional<std::uint32_t> jitter;
  };
  const MuestraPing perdida{false, 1};
  for (const Caso& c : std::vector<Caso>{
           {{{true, 20}, {true, 25}, {true, 21}}, 5},             // (5 + 4) / 2 = 4.5 -> 5
           {{{true, 20}, perdida, {true, 25}, {true, 21}}, 5},    // lost samples are skipped
           {{{true, 10}, {true, 11}, {true, 11}, {true, 11}}, 0},  // 1/3 -> 0
           {{{true, 10}, {true, 12}, {true, 12}}, 1},             // 2/2
           {{{true, 30}}, std::nullopt},
           {{perdida, {true, 30}, perdida}, std::nullopt},
           {{}, std::nullopt},
           {{{true, 1}, {true, 4294967295u}}, 4294967294u},
       })
    EXPECT_EQ(servidor_jitter(c.m), c.jitter);
}

TEST_F(Seguimiento, TreintaDatagramasEnTresSegundosDanElServidor) {
  iniciar();
  EXPECT_FALSE(servidor_estado());  // nothing counted yet
  EXPECT_FALSE(ventana(MADRID, 29));
  const auto e = ventana(MADRID, 30);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, (ServidorEstado{"Madrid", "España", std::nullopt}));  // no echo answered yet
  EXPECT_EQ(servidor_destino().load(), MADRID);
}

TEST_F(Seguimiento, GanaElDestinoMasUsadoYSeReusaHastaLaProximaEvaluacion) {
  iniciar();
  g.enviar(JUEGO, VIRGINIA, 40);
  g.enviar(JUEGO, MADRID, 55);
  g.enviar(JUEGO + 1, VIRGINIA, 500);  // another process
  for (std::uint32_t privada : {ip(192, 168, 1, 10), ip(10, 0, 0, 5), ip(172, 20, 0, 1), ip(127, 0, 0, 1),
                                ip(100, 64, 1, 1), ip(224, 0, 0, 251), ip(255, 255, 255, 255)})
    g.enviar(JUEGO, privada, 100);
  g.reloj += servidor::EVALUAR_CADA_MS;
  ASSERT_EQ(servidor_estado(), (ServidorEstado{"Madrid", "España", std::nullopt}));

  // Within the next 3 s the result stands, whatever is counted meanwhile.
  g.enviar(JUEGO, VIRGINIA, 100);
  g.reloj += servidor::EVALUAR_CADA_MS - 1;
  EXPECT_EQ(servidor_estado()->ciudad, "Madrid");
  // Then the new window decides, and the ping follows it.
  g.reloj += 1;
  EXPECT_EQ(servidor_estado()->ciudad, "Virginia");
  EXPECT_EQ(servidor_destino().load(), VIRGINIA);
  // A window without enough traffic: no server, and no ping target.
  EXPECT_FALSE(ventana(VIRGINIA, 10));
  EXPECT_EQ(servidor_destino().load(), 0u);
}

TEST_F(Seguimiento, UnDestinoFueraDeLaTablaNoTieneRegion) {
  iniciar();
  const auto e = ventana(ip(155, 133, 250, 7), 30);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->ciudad);
  EXPECT_FALSE(e->pais);
}

TEST_F(Seguimiento, PingJitterYPerdidaDeUnaSecuencia) {
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  g.respuestas = {20, 25, std::nullopt, 21};
  for (int i = 0; i < 4; ++i) g.ciclo();
  EXPECT_FALSE(servidor_estadisticas());  // four samples: too few
  EXPECT_EQ(servidor_estado()->ping, 21u);  // the last answer
  g.respuestas = {0};  // a round trip under a millisecond counts as 1
  g.ciclo();
  // Five samples, one lost: 20 %; answered 20, 25, 21, 1: (5 + 4 + 20) / 3 = 9.67.
  EXPECT_EQ(servidor_estadisticas(), (ServidorEstadisticas{10, 20}));
  EXPECT_EQ(servidor_estado()->ping, 1u);
  g.ciclo();  // lost: the ping is unknown, the loss grows
  EXPECT_EQ(servidor_estado(), (ServidorEstado{"Madrid", "España", std::nullopt}));
  EXPECT_EQ(servidor_estadisticas(), (ServidorEstadisticas{10, 33}));
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.ecos, std::vector<std::uint32_t>(6, MADRID));
    EXPECT_EQ(g.hilos_icmp, 1);
  }

  // The ring keeps the last 30: after 30 more answers of 40 ms nothing is lost.
  for (int i = 0; i < 30; ++i) g.respuestas.push_back(40);
  for (int i = 0; i < 30; ++i) g.ciclo();
  EXPECT_EQ(servidor_estadisticas(), (ServidorEstadisticas{0, 0}));
}

TEST_F(Seguimiento, OtroDestinoVaciaElAnillo) {
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  g.respuestas = {20, 20, 20, 20, 20};
  for (int i = 0; i < 5; ++i) g.ciclo();
  ASSERT_TRUE(servidor_estadisticas());
  ASSERT_EQ(ventana(VIRGINIA, 30)->ping, std::nullopt);  // the new target has no answer yet
  EXPECT_FALSE(servidor_estadisticas());
  // Setting the same target again keeps what was measured.
  g.respuestas = {30};
  g.ciclo();
  servidor_destino_poner(VIRGINIA);
  EXPECT_EQ(servidor_estado()->ping, 30u);
}

TEST_F(Seguimiento, ReiniciarDentroDelSuenoDelPingNoDejaDosHilos) {
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  g.ciclo();  // the first thread echoes and sleeps again
  servidor_detener();
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.durmiendo, 0) << "the ping thread outlived the stop";
  }
  // At once, well within the old thread's two-second sleep.
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  for (int i = 0; i < 3; ++i) g.ciclo();
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.max_durmiendo, 1);
    EXPECT_EQ(g.ecos.size(), 4u);  // one thread: one echo per sleep it was let out of
    EXPECT_EQ(g.hilos_icmp, 2);
    EXPECT_EQ(g.trazas_iniciadas, 2);
    EXPECT_EQ(g.trazas_paradas, 1);
  }
}

TEST_F(Seguimiento, ReiniciosSeguidosDesdeVariosHilos) {
  // Starts and stops racing from two callers (the overlay loop and the exit)
  // never leave a thread behind.
  std::vector<std::thread> hilos;
  for (int h = 0; h < 2; ++h)
    hilos.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        servidor_iniciar(JUEGO + static_cast<std::uint32_t>(i % 3), std::nullopt);
        servidor_detener();
      }
    });
  for (auto& h : hilos) h.join();
  std::lock_guard l(g.m);
  EXPECT_EQ(g.durmiendo, 0);
  EXPECT_LE(g.max_durmiendo, 1);
  EXPECT_EQ(g.trazas_iniciadas, g.trazas_paradas);
  EXPECT_FALSE(g.traza);
}

TEST_F(Seguimiento, DetenerTerminaTodoYBorraElEstado) {
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  g.respuestas = {20, 20, 20, 20, 20};
  for (int i = 0; i < 5; ++i) g.ciclo();
  plataforma::AlEnviarUdp vieja;
  {
    std::lock_guard l(g.m);
    vieja = g.traza;
  }
  servidor_detener();
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.trazas_paradas, 1);
    EXPECT_EQ(g.durmiendo, 0);
  }
  EXPECT_FALSE(servidor_estado());
  EXPECT_FALSE(servidor_estadisticas());
  EXPECT_EQ(servidor_destino().load(), 0u);
  // A record the session delivered late counts for nobody.
  for (int i = 0; i < 50; ++i) vieja({JUEGO, MADRID});
  g.reloj += servidor::EVALUAR_CADA_MS;
  EXPECT_FALSE(servidor_estado());
  // A second stop is harmless and stops no session again.
  servidor_detener();
  std::lock_guard l(g.m);
  EXPECT_EQ(g.trazas_paradas, 1);
}

TEST_F(Seguimiento, SinPermisoNadaCorreYLaProximaLlamadaReintenta) {
  g.traza_falla = true;
  servidor_iniciar(JUEGO, std::nullopt);
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.hilos_icmp, 0);
    EXPECT_EQ(g.durmiendo, 0);
    g.traza_falla = false;
  }
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  std::lock_guard l(g.m);
  EXPECT_EQ(g.trazas_iniciadas, 1);
  EXPECT_EQ(g.hilos_icmp, 1);
}

TEST_F(Seguimiento, OtroProcesoReiniciaLaCuentaSinReiniciarHilos) {
  iniciar();
  ASSERT_TRUE(ventana(MADRID, 30));
  servidor_iniciar(JUEGO, std::nullopt);  // the same game: nothing changes
  EXPECT_EQ(servidor_destino().load(), MADRID);
  g.enviar(JUEGO, MADRID, 20);
  servidor_iniciar(JUEGO + 1, std::nullopt);
  EXPECT_EQ(servidor_destino().load(), 0u);
  // The old game's 20 were forgotten; its datagrams no longer count.
  g.enviar(JUEGO + 1, MADRID, 15);
  g.enviar(JUEGO, MADRID, 100);
  g.reloj += servidor::EVALUAR_CADA_MS;
  EXPECT_FALSE(servidor_estado());
  g.enviar(JUEGO + 1, VIRGINIA, 30);
  g.reloj += servidor::EVALUAR_CADA_MS;
  EXPECT_EQ(servidor_estado()->ciudad, "Virginia");
  std::lock_guard l(g.m);
  EXPECT_EQ(g.trazas_iniciadas, 1);
  EXPECT_EQ(g.hilos_icmp, 1);
}

// The console log of a Counter-Strike 2 install in the test's folder.
class ConsolaDelJuego : public Seguimiento {
 protected:
  void SetUp() override {
    Seguimiento::SetUp();
    exe = c.carpeta / "cs" / "game" / "bin" / "win64" / "cs2.exe";
    log = c.carpeta / "cs" / "game" / "csgo" / "console.log";
  }
  void escribir_log(const std::string& texto) { prueba::escribir(log, texto); }
  void iniciar_juego() { iniciar(plataforma::ruta_a_texto(exe)); }

  prueba::CarpetaDatos c;
  std::filesystem::path exe, log;
};

std::string linea(const std::string& id, const std::string& mensaje) {
  return "12/19 10:00:01 [#" + id + " SDR server steamid:9011 vport 0] " + mensaje + "\n";
}
const std::string PRIMARIO =
    linea("77", "Selecting sto2 (155.133.252.10:27037) as primary. Ping = 35 = 16+19 (front+back)");
constexpr std::uint32_t ESTOCOLMO = ip(155, 133, 252, 10);

TEST_F(ConsolaDelJuego, PingDelRelayMasLoQueSigueDespues) {
  escribir_log("Loading map\r\n" + PRIMARIO);
  iniciar_juego();
  // No echo yet: the game's own total.
  EXPECT_EQ(ventana(MADRID, 30), (ServidorEstado{"Estocolmo", "Suecia", 35}));
  EXPECT_EQ(servidor_destino().load(), ESTOCOLMO);  // the relay is pinged, not the traffic's address
  g.respuestas = {18};
  g.ciclo();
  EXPECT_EQ(ventana(MADRID, 30), (ServidorEstado{"Estocolmo", "Suecia", 18 + 19}));
  {
    std::lock_guard l(g.m);
    EXPECT_EQ(g.ecos, std::vector<std::uint32_t>{ESTOCOLMO});
  }
  // Without traffic there is no server, whatever the log says.
  g.reloj += servidor::EVALUAR_CADA_MS;
  EXPECT_FALSE(servidor_estado());
}

TEST_F(ConsolaDelJuego, ConexionDirectaSeMuestraYElPingSigueAlRelay) {
  escribir_log(PRIMARIO + linea("77", "Requesting session from 155.133.226.4 (155.133.226.4:27015). Ping = 40 = 40+0"));
  iniciar_juego();
  EXPECT_EQ(ventana(VIRGINIA, 30), (ServidorEstado{"Fráncfort", "Alemania", 35}));
  EXPECT_EQ(servidor_destino().load(), ESTOCOLMO);
}

TEST_F(ConsolaDelJuego, SoloLoNuevoSeLeeYLasLineasCortadasEsperan) {
  escribir_log(PRIMARIO + "[#77 SDR server x] clo");  // a line still being written
  iniciar_juego();
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Estocolmo");
  escribir_log(PRIMARIO + "[#77 SDR server x] closed\n");
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Madrid");  // the session closed: the traffic decides
  escribir_log(PRIMARIO + "[#77 SDR server x] closed\n" + linea("78", "Selecting par (185.25.182.3:27015) as primary. Ping = 20 = 10+10"));
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "París");
}

TEST_F(ConsolaDelJuego, CierreDeOtraSesionNoLaToca) {
  escribir_log(PRIMARIO + linea("12", "closed"));
  iniciar_juego();
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Estocolmo");
}

TEST_F(ConsolaDelJuego, UnLogAnteriorAlJuegoSeIgnora) {
  escribir_log(PRIMARIO);
  g.inicio_juego = plataforma::ahora_ms() + 3'600'000;  // the game started after the last write
  iniciar_juego();
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Madrid");
  g.inicio_juego = plataforma::ahora_ms() - 3'600'000;
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Estocolmo");
}

TEST_F(ConsolaDelJuego, UnLogTruncadoSeLeeDesdeElPrincipio) {
  escribir_log(std::string(5000, '.') + "\n" + PRIMARIO);
  iniciar_juego();
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Estocolmo");
  // A new start of the game: a shorter file with another relay.
  escribir_log(linea("90", "Selecting sea (205.196.6.8:27015) as primary. Ping = 60 = 30+30"));
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Seattle");
}

TEST_F(ConsolaDelJuego, SinLogSoloCuentaElTrafico) {
  iniciar_juego();  // no console.log at all
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Madrid");
  escribir_log(PRIMARIO);  // it appears later
  EXPECT_EQ(ventana(MADRID, 30)->ciudad, "Estocolmo");
}

}  // namespace
}  // namespace lumo

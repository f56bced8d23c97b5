// On Linux: the stand-in trace session over the simulated Windows' scripted
// senders, and the whole tracking over it with real echoes to loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "comun/estado_simulado.hpp"
#include "conexion/conexion.hpp"
#include "plataforma/icmp.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/traza_red.hpp"
#include "servidor/servidor.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using plataforma::EnvioUdp;

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

struct Recibidos {
  std::mutex m;
  std::condition_variable cv;
  std::vector<EnvioUdp> envios;
  plataforma::AlEnviarUdp callback() {
    return [this](const EnvioUdp& e) {
      std::lock_guard l(m);
      envios.push_back(e);
      cv.notify_all();
    };
  }
  bool esperar(std::size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, 10s, [&] { return envios.size() >= n; });
  }
};

class TrazaSimulada : public prueba::EstadoSimulado {
 protected:
  void TearDown() override {
    plataforma::traza_red_parar();
    prueba::EstadoSimulado::TearDown();
  }
};

TEST_F(TrazaSimulada, LosEmisoresDelGuionLleganDecodificados) {
  // A raw record of a UDPv4 send by pid 7 to 8.8.4.4, a received datagram
  // (id 43, not a send) and entries that do not read.
  Json e = {{"trazaRed",
             {{{"pid", 4321}, {"destino", "155.133.246.10"}, {"cadaMs", 5}},
              {{"id", 42}, {"datos", "0700000040000000080804040000000000000000"}, {"cadaMs", 5}},
              {{"id", 43}, {"datos", "0900000040000000010101010000000000000000"}, {"cadaMs", 5}},
              {{"pid", 1}, {"destino", "1.2.3"}},
              {{"pid", -1}, {"destino", "1.2.3.4"}},
              {{"id", 42}, {"datos", "xyz"}},
              "basura"}}};
  poner_estado(e);
  Recibidos r;
  ASSERT_TRUE(plataforma::traza_red_iniciar(r.callback()));
  ASSERT_TRUE(r.esperar(40));
  plataforma::traza_red_parar();
  std::set<std::pair<std::uint32_t, std::uint32_t>> vistos;
  {
    std::lock_guard l(r.m);
    for (const auto& x : r.envios) vistos.insert({x.pid, x.destino});
  }
  EXPECT_EQ(vistos, (std::set<std::pair<std::uint32_t, std::uint32_t>>{{4321, ip(155, 133, 246, 10)}, {7, ip(8, 8, 4, 4)}}));
  // Stopped: nothing more arrives.
  std::size_t al_parar;
  {
    std::lock_guard l(r.m);
    al_parar = r.envios.size();
  }
  std::this_thread::sleep_for(50ms);
  std::lock_guard l(r.m);
  EXPECT_EQ(r.envios.size(), al_parar);
}

TEST_F(TrazaSimulada, SinAdministradorNoArranca) {
  poner_estado({{"admin", false}, {"trazaRed", {{{"pid", 1}, {"destino", "1.1.1.1"}, {"cadaMs", 1}}}}});
  Recibidos r;
  const auto inicio = plataforma::traza_red_iniciar(r.callback());
  ASSERT_FALSE(inicio);
  EXPECT_EQ(inicio.error(), "El seguimiento de red necesita permisos de administrador.");
  std::this_thread::sleep_for(30ms);
  std::lock_guard l(r.m);
  EXPECT_TRUE(r.envios.empty());
}

TEST_F(TrazaSimulada, UnEstadoIlegibleEsUnFallo) {
  escribir(simulado, "{ no es json");
  Recibidos r;
  EXPECT_FALSE(plataforma::traza_red_iniciar(r.callback()));
}

TEST_F(TrazaSimulada, SigueLosCambiosDelGuion) {
  poner_estado({{"trazaRed", {{{"pid", 1}, {"destino", "1.1.1.1"}, {"cadaMs", 5}}}}});
  Recibidos r;
  ASSERT_TRUE(plataforma::traza_red_iniciar(r.callback()));
  ASSERT_TRUE(r.esperar(1));
  poner_estado({{"trazaRed", {{{"pid", 2}, {"destino", "2.2.2.2"}, {"cadaMs", 5}}}}});
  std::unique_lock l(r.m);
  ASSERT_TRUE(r.cv.wait_for(l, 10s, [&] { return !r.envios.empty() && r.envios.back().pid == 2; }));
  EXPECT_EQ(r.envios.back().destino, ip(2, 2, 2, 2));
}

// The whole tracking: the stand-in trace, real echoes (to loopback only),
// the console log of a Counter-Strike 2 install; only the clock and the
// pace of the ping thread are the test's.
TEST_F(TrazaSimulada, SeguimientoCompletoConEcoEnLoopback) {
  if (!plataforma::icmp_disponible()) GTEST_SKIP() << "este equipo no deja mandar ICMP";
  const std::uint32_t pid = 4321;
  poner_estado({{"trazaRed", {{{"pid", pid}, {"destino", "162.254.192.5"}, {"cadaMs", 2}},
                              {{"pid", pid}, {"destino", "192.168.0.1"}, {"cadaMs", 1}},
                              {{"pid", pid + 1}, {"destino", "155.133.246.10"}, {"cadaMs", 1}}}}});
  // The relay chosen as primary is this machine, so the echoes never leave
  // it; the server itself is the direct address.
  const auto exe = carpeta / "cs" / "game" / "bin" / "win64" / "cs2.exe";
  escribir(carpeta / "cs" / "game" / "csgo" / "console.log",
           "[#5 SDR server x] Selecting local (127.0.0.1:27015) as primary. Ping = 35 = 16+19\n"
           "[#5 SDR server x] Requesting session from 155.133.226.4 (155.133.226.4:27015). Ping = 40 = 40+0\n");

  std::atomic<std::uint64_t> reloj{5'000'000};
  servidor::Sistema s;
  s.reloj_ms = [&] { return reloj.load(); };
  s.dormir = [](std::chrono::milliseconds, std::stop_token parar) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock l(m);
    return !cv.wait_for(l, parar, 20ms, [&] { return parar.stop_requested(); });
  };
  auto previo = servidor::sistema_fijar(s);
  servidor_iniciar(pid, plataforma::ruta_a_texto(exe));

  std::optional<ServidorEstado> estado;
  std::optional<ServidorEstadisticas> cifras;
  const auto limite = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(100ms);
    reloj += servidor::EVALUAR_CADA_MS;
    estado = servidor_estado();
    cifras = servidor_estadisticas();
    if (estado && cifras && estado->ping != 35u) break;
  }
  const std::uint32_t objetivo = servidor_destino().load();
  servidor_detener();
  servidor::sistema_fijar(std::move(previo));

  ASSERT_TRUE(estado);
  EXPECT_EQ(estado->ciudad, "Fráncfort");
  EXPECT_EQ(estado->pais, "Alemania");
  EXPECT_EQ(objetivo, ip(127, 0, 0, 1));
  ASSERT_TRUE(cifras);
  EXPECT_EQ(cifras->perdida, 0u);  // loopback answers every echo
  ASSERT_TRUE(estado->ping);
  // The measured echo (at least 1 ms, far below the second it may take)
  // plus the 19 ms beyond the relay.
  EXPECT_GE(*estado->ping, 1u + 19u);
  EXPECT_LT(*estado->ping, 1000u + 19u);
  EXPECT_FALSE(servidor_estado());
}

}  // namespace
}  // namespace lumo

// The connection test against fake probes: addresses, the hop search, the
// statistics of a ring, the cycle and its ends, and the game server's entry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "comun/host_grabador.hpp"
#include "conexion/conexion.hpp"

namespace lumo {
namespace {

using conexion::Muestra;
using plataforma::Eco;

// Drives the connection test with scripted probes and a fake clock, so that routes, losses and
// durations are exact and no real time passes. The first tests call the address, statistics and
// hop search functions directly. The Prueba fixture installs its probes globally, runs probar to
// its end on a fresh generation, and reads the resulting events back from a HostGrabador through
// eventos. The generation counter, the installed probes and the match server's address are global
// state, so the tests that replace the probes or set the address put them back.
constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(Ipv4, SoloCuatroNumerosConPuntos) {
  struct Caso {
    const char* texto;
    std::optional<std::uint32_t> valor;
  };
  for (const Caso c : {Caso{"1.1.1.1", ip(1, 1, 1, 1)}, Caso{"255.255.255.255", 0xffffffffu}, Caso{"0.0.0.0", 0u},
                       Caso{"192.168.0.10", ip(192, 168, 0, 10)}, Caso{"256.1.1.1", {}}, Caso{"1.1.1", {}},
                       Caso{"1.1.1.1.1", {}}, Caso{"01.1.1.1", {}}, Caso{"1.1.1.1 ", {}}, Caso{" 1.1.1.1", {}},
                       Caso{"a.b.c.d", {}}, Caso{"localhost", {}}, Caso{"::1", {}}, Caso{"", {}},
                       Caso{"1..1.1", {}}, Caso{"1.1.1.", {}}, Caso{"1234.1.1.1", {}}, Caso{"-1.1.1.1", {}}}) {
    EXPECT_EQ(conexion::ipv4_analizar(c.texto), c.valor) << c.texto;
    if (c.valor) {
      EXPECT_EQ(conexion::ipv4_texto(*c.valor), c.texto);
    }
  }
}

TEST(Ipv4, RangosPrivados) {
  for (auto [d, privada] : std::vector<std::pair<std::uint32_t, bool>>{
           {ip(10, 0, 0, 1), true},       {ip(127, 0, 0, 1), true},     {ip(169, 254, 3, 3), true},
           {ip(172, 16, 0, 1), true},     {ip(172, 31, 255, 255), true}, {ip(172, 32, 0, 1), false},
           {ip(172, 15, 0, 1), false},    {ip(192, 168, 1, 1), true},   {ip(192, 169, 1, 1), false},
           {ip(100, 64, 0, 1), false},    {ip(169, 253, 0, 1), false},  {ip(8, 8, 8, 8), false}})
    EXPECT_EQ(conexion::privada(d), privada) << conexion::ipv4_texto(d);
}

TEST(Estadisticas, MuestrasConUnaPerdida) {
  conexion::Tramo t{"Srv", "servidor", {}, std::nullopt, ip(1, 2, 3, 4)};
  // The mean is 75 / 3 = 25 over the successes. Jitter bridges the loss: |30 - 20| = 10 and |25 -
  // 30| = 5 average 7.5, rounded to 8. Comparing direct neighbours alone would give 5. The loss is
  // 1 of 4.
  for (Muestra m : {Muestra(20), Muestra(), Muestra(30), Muestra(25)}) conexion::agregar_muestra(t, m);
  EXPECT_EQ(Json::parse(conexion::estadisticas(t).dump()),
            Json({{"id", "servidor"}, {"nombre", "Srv"}, {"ip", "1.2.3.4"}, {"actual", 25}, {"prom", 25},
                  {"min", 20}, {"max", 30}, {"jitter", 8}, {"perdida", 25.0},
                  {"muestras", Json::array({20, nullptr, 30, 25})}}));
}

TEST(Estadisticas, VaciaYSoloPerdidas) {
  conexion::Tramo t{"Tu router", "router", {}, std::nullopt, ip(192, 168, 0, 1)};
  Json e = Json::parse(conexion::estadisticas(t).dump());
  EXPECT_TRUE(e["actual"].is_null());
  EXPECT_TRUE(e["prom"].is_null());
  // With no samples the loss is 0.0, not null, while the times have no value to show.
  EXPECT_EQ(e["perdida"], 0.0);
  for (int i = 0; i < 3; ++i) conexion::agregar_muestra(t, std::nullopt);
  e = Json::parse(conexion::estadisticas(t).dump());
  EXPECT_TRUE(e["min"].is_null());
  EXPECT_TRUE(e["jitter"].is_null());
  EXPECT_EQ(e["perdida"], 100.0);
  // The first success after three losses makes 3 lost of 4, hence 75.0. Jitter stays null because
  // it needs two successes to compare.
  conexion::agregar_muestra(t, 7);
  e = Json::parse(conexion::estadisticas(t).dump());
  EXPECT_TRUE(e["jitter"].is_null());  // one success
  EXPECT_EQ(e["perdida"], 75.0);
  // 1 lost of 3: 333.3... per thousand, 33.3 %.
  conexion::Tramo u{"x", "servidor", {Muestra(), Muestra(1), Muestra(2)}, std::nullopt, 1};
  EXPECT_EQ(Json::parse(conexion::estadisticas(u).dump())["perdida"], 33.3);
}

TEST(Estadisticas, ElAnilloGuardaLasUltimas120) {
  conexion::Tramo t{"Srv", "servidor", {}, std::nullopt, 1};
  // Multiples of ten are losses. Of the 130 samples the ring drops 1 to 10, so 11 is at the front
  // and the losses kept are 20, 30 and so on up to 130.
  for (std::uint32_t i = 1; i <= 130; ++i) conexion::agregar_muestra(t, i % 10 == 0 ? Muestra() : Muestra(i));
  ASSERT_EQ(t.muestras.size(), 120u);
  EXPECT_EQ(t.muestras.front(), Muestra(11));
  const Json e = Json::parse(conexion::estadisticas(t).dump());
  EXPECT_EQ(e["perdida"], 10.0);  // 12 of the 120 kept
  EXPECT_EQ(e["min"], 11);
}

TEST(Estadisticas, JitterRedondeaLasMitadesHaciaArriba) {
  EXPECT_EQ(conexion::jitter({Muestra(10), Muestra(11)}), 1u);
  EXPECT_EQ(conexion::jitter({Muestra(10), Muestra(11), Muestra(11)}), 1u);  // 0.5
  EXPECT_EQ(conexion::jitter({Muestra(10), Muestra(10), Muestra(10), Muestra(11)}), 0u);  // 0.33
  EXPECT_EQ(conexion::jitter({Muestra(), Muestra(5)}), std::nullopt);
}

// A network for the hop search: what the echo answers at each TTL.
conexion::Sondas red(std::vector<std::optional<Eco>> por_ttl) {
  conexion::Sondas s;
  // The list is captured by copy because the probe outlives this call. TTLs count from 1, so TTL 1
  // reads element 0, and a TTL past the end of the list is a silent hop.
  s.eco = [por_ttl](std::uint32_t, std::uint8_t ttl, std::uint32_t plazo) -> std::optional<Eco> {
    EXPECT_EQ(plazo, 800u);
    return ttl <= por_ttl.size() ? por_ttl[ttl - 1] : std::nullopt;
  };
  return s;
}

// Flattens each hop to "id address", so that a whole route compares as a list and a mismatch
// prints readably.
std::vector<std::string> ids(const std::vector<conexion::Tramo>& t) {
  std::vector<std::string> r;
  for (const auto& x : t) r.push_back(x.id + " " + conexion::ipv4_texto(x.direccion));
  return r;
}

TEST(BuscarTramos, RouterProveedorYDestino) {
  // A router on the way answers "time exceeded" from its own address, and that address is what the
  // search collects.
  const auto vencido = [](std::uint32_t d) { return std::optional(Eco{Eco::Tipo::tiempo_excedido, d, 3}); };
  const std::uint32_t destino = ip(8, 8, 4, 4);
  struct Caso {
    const char* nombre;
    std::vector<std::optional<Eco>> red;
    std::vector<std::string> tramos;
  };
  const std::vector<Caso> casos = {
      {"Completo",
       {vencido(ip(192, 168, 0, 1)), vencido(ip(10, 1, 1, 1)), vencido(ip(200, 1, 1, 1)), vencido(ip(9, 9, 9, 9))},
       {"router 192.168.0.1", "proveedor 200.1.1.1", "servidor 8.8.4.4"}},
      {"NatDeOperadorEsElProveedor",
       {vencido(ip(192, 168, 0, 1)), vencido(ip(100, 64, 0, 1))},
       {"router 192.168.0.1", "proveedor 100.64.0.1", "servidor 8.8.4.4"}},
      {"ElDestinoEsElRouter", {Eco{Eco::Tipo::respuesta, destino, 1}}, {"servidor 8.8.4.4"}},
      {"ElDestinoAvisaVencido", {vencido(destino)}, {"servidor 8.8.4.4"}},
      {"SinRespuestas", {}, {"servidor 8.8.4.4"}},
      {"RouterPublicoEnElPrimerSalto",
       {vencido(ip(5, 5, 5, 5)), std::nullopt, vencido(ip(6, 6, 6, 6))},
       {"router 5.5.5.5", "proveedor 6.6.6.6", "servidor 8.8.4.4"}},
      {"SoloPrivadosHastaOcho",
       {vencido(ip(192, 168, 0, 1)), vencido(ip(10, 0, 0, 2)), vencido(ip(10, 0, 0, 3)), vencido(ip(10, 0, 0, 4)),
        vencido(ip(10, 0, 0, 5)), vencido(ip(10, 0, 0, 6)), vencido(ip(10, 0, 0, 7)), vencido(ip(10, 0, 0, 8)),
        vencido(ip(1, 1, 1, 1))},
       {"router 192.168.0.1", "servidor 8.8.4.4"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ids(conexion::buscar_tramos(red(c.red), "Srv", destino, std::nullopt)), c.tramos) << c.nombre;
}

TEST(Sondear, ConPuertoTcpYSinPuertoEcoConTtl128) {
  conexion::Sondas s;
  std::vector<std::string> llamadas;
  s.eco = [&](std::uint32_t d, std::uint8_t ttl, std::uint32_t plazo) -> std::optional<Eco> {
    llamadas.push_back("eco " + conexion::ipv4_texto(d) + " " + std::to_string(ttl) + " " + std::to_string(plazo));
    if (d == ip(1, 1, 1, 1)) return Eco{Eco::Tipo::respuesta, d, 12};
    return Eco{Eco::Tipo::tiempo_excedido, ip(9, 9, 9, 9), 5};  // not an answer from the destination
  };
  s.tcp = [&](std::uint32_t d, std::uint16_t p, std::uint32_t plazo) -> std::optional<std::uint32_t> {
    llamadas.push_back("tcp " + conexion::ipv4_texto(d) + ":" + std::to_string(p) + " " + std::to_string(plazo));
    return 33;
  };
  EXPECT_EQ(conexion::sondear(s, {"a", "servidor", {}, std::nullopt, ip(1, 1, 1, 1)}), Muestra(12));
  EXPECT_EQ(conexion::sondear(s, {"b", "servidor", {}, std::nullopt, ip(2, 2, 2, 2)}), Muestra());
  EXPECT_EQ(conexion::sondear(s, {"c", "servidor", {}, 443, ip(3, 3, 3, 3)}), Muestra(33));
  // The port chooses the probe: with one, a TCP connection and no echo; without one, an echo. The
  // exact list also fixes the TTL and the time limit passed.
  EXPECT_EQ(llamadas, (std::vector<std::string>{"eco 1.1.1.1 128 1000", "eco 2.2.2.2 128 1000", "tcp 3.3.3.3:443 1000"}));
}

// The events a test sent, as JSON.
std::vector<Json> eventos(prueba::HostGrabador& h) {
  std::vector<Json> r;
  const std::string prefijo = "emitir_todas conexion ";
  // HostGrabador records a broadcast as its name, the event and the dumped JSON, so what follows
  // the prefix parses whole. Other recorded calls are skipped.
  for (const auto& l : h.llamadas())
    if (l.starts_with(prefijo)) r.push_back(Json::parse(l.substr(prefijo.size())));
  return r;
}

class Prueba : public ::testing::Test {
 protected:
  void SetUp() override {
    conexion::Sondas s;
    s.eco = [this](std::uint32_t d, std::uint8_t ttl, std::uint32_t) -> std::optional<Eco> {
      std::lock_guard l(m);
      ++ecos;
      // Runs with m held, so the callback must not lock m or call these probes.
      if (al_eco) al_eco();
      if (ttl == 1 && d != ip(192, 168, 0, 1)) return Eco{Eco::Tipo::tiempo_excedido, ip(192, 168, 0, 1), 1};
      if (ttl == 2 && d != ip(192, 168, 0, 1)) return Eco{Eco::Tipo::tiempo_excedido, ip(181, 0, 0, 1), 4};
      if (ttl == 128 && d == ip(192, 168, 0, 1)) reloj += paso;  // once a cycle: the router's probe
      return Eco{Eco::Tipo::respuesta, d, ttl == 128 ? 7u : 1u};
    };
    s.tcp = [this](std::uint32_t, std::uint16_t, std::uint32_t) -> std::optional<std::uint32_t> {
      std::lock_guard l(m);
      // Stops the run from inside a probe, in the middle of a cycle. The comparison is for
      // equality, so a negative parar_en never matches.
      if (++conexiones == parar_en) conexion_parar();
      return 40;
    };
    // Records the wait and moves the fake clock forward instead of sleeping.
    s.dormir = [this](std::chrono::milliseconds d) {
      std::lock_guard l(m);
      suenos.push_back(d.count());
      reloj += static_cast<std::uint64_t>(d.count());
    };
    s.reloj_ms = [this] {
      std::lock_guard l(m);
      return reloj;
    };
    // The installed probes capture this fixture, so the previous ones are kept and TearDown puts
    // them back before the fixture is destroyed.
    anterior_ = conexion::sondas_fijar(std::move(s));
  }
  void TearDown() override { conexion::sondas_fijar(std::move(anterior_)); }
  // fetch_add returns the old value; adding one gives the generation now current, which the test
  // hands to probar.
  std::uint64_t nueva() { return conexion_generacion().fetch_add(1) + 1; }

  std::mutex m;
  int ecos = 0, conexiones = 0, parar_en = 3;
  // With a paso of 300 a cycle's probes use 300 ms of the fake clock, leaving 1000 - 300 = 700 to
  // sleep.
  std::uint64_t reloj = 0, paso = 300;
  std::vector<long long> suenos;
  std::function<void()> al_eco;

 private:
  conexion::Sondas anterior_;
};

TEST_F(Prueba, UnEventoPorCicloHastaQueSePara) {
  prueba::HostGrabador h;
  const auto g = nueva();
  conexion::probar(h, "Madrid", g, ip(155, 133, 246, 1), 443);
  const auto ev = eventos(h);
  // The search, then two cycles; the third cycle's probes saw the stop.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0], Json({{"generacion", g}, {"buscando", true}, {"tramos", Json::array()}}));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(ev[i]["buscando"], false);
    ASSERT_EQ(ev[i]["tramos"].size(), 3u);
    EXPECT_EQ(ev[i]["tramos"][0]["id"], "router");
    EXPECT_EQ(ev[i]["tramos"][0]["nombre"], "Tu router");
    EXPECT_EQ(ev[i]["tramos"][1]["id"], "proveedor");
    EXPECT_EQ(ev[i]["tramos"][1]["ip"], "181.0.0.1");
    // The port sends the server's probe over TCP, hence 40. After one sample jitter is null; after
    // two equal ones it is 0.
    EXPECT_EQ(ev[i]["tramos"][2], Json::parse(R"({"id":"servidor","nombre":"Madrid","ip":"155.133.246.1",
        "actual":40,"prom":40,"min":40,"max":40,"jitter":)" + std::string(i == 1 ? "null" : "0") +
                                              R"(,"perdida":0.0,"muestras":)" + (i == 1 ? "[40]" : "[40,40]") + "}"));
  }
  // Each cycle sleeps what is left of its second.
  EXPECT_EQ(suenos, (std::vector<long long>{700, 700}));
}

TEST_F(Prueba, PararDuranteLaBusquedaDejaSoloElPrimerEvento) {
  prueba::HostGrabador h;
  const auto g = nueva();
  // The first echo belongs to the hop search, so the stop arrives before any cycle has begun.
  al_eco = [] { conexion_parar(); };
  conexion::probar(h, "X", g, ip(1, 1, 1, 1), std::nullopt);
  ASSERT_EQ(eventos(h).size(), 1u);
  EXPECT_EQ(eventos(h)[0]["buscando"], true);
}

TEST_F(Prueba, TerminaALasDosHoras) {
  prueba::HostGrabador h;
  // The search leaves the clock at 0, since it sends no echo with TTL 128. The first cycle ends at
  // 1 h and the second at 2 h, where the run stops.
  paso = 3'600'000;  // every cycle's probes take an hour of the fake clock
  // Rules out a stop from the TCP probe, so the time limit has to end the run.
  parar_en = -1;
  conexion::probar(h, "X", nueva(), ip(1, 1, 1, 1), std::nullopt);
  EXPECT_EQ(eventos(h).size(), 3u);  // the search, then cycles at 0 h and 1 h
  EXPECT_TRUE(suenos.empty());       // the probes took more than a second
}

TEST_F(Prueba, IniciarRechazaDireccionesInvalidasSinTocarLaGeneracion) {
  static prueba::HostGrabador h;  // outlives any thread that a start would leave
  const auto antes = conexion_generacion().load();
  for (const char* mala : {"", "host.example", "::1", "1.2.3", "300.1.1.1", "1.2.3.4/24"}) {
    auto r = conexion_iniciar(h, "X", mala, std::nullopt);
    ASSERT_FALSE(r) << mala;
    EXPECT_EQ(r.error(), "La dirección del servidor no es válida.");
  }
  // The address is valid here, so the refusal comes from the name of 201 characters.
  EXPECT_FALSE(conexion_iniciar(h, std::string(201, 'x'), "1.1.1.1", std::nullopt));
  // An unchanged generation means a refused start doesn't disturb a test already running.
  EXPECT_EQ(conexion_generacion().load(), antes);
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(DestinoPartida, ConYSinRegion) {
  // Zero stands for no match server, and then there is no entry to offer.
  servidor_destino().store(0);
  EXPECT_FALSE(conexion_destino_partida());
  servidor_destino().store(ip(155, 133, 255, 42));
  EXPECT_EQ(Json::parse(conexion_destino_partida()->dump()),
            Json({{"grupo", "Tu partida"}, {"nombre", "Tu partida (Buenos Aires)"}, {"ip", "155.133.255.42"},
                  {"puerto", nullptr}}));
  // An address without a known region still gives an entry, under a general name.
  servidor_destino().store(ip(155, 133, 2, 42));
  EXPECT_EQ((*conexion_destino_partida())["nombre"], "El servidor de tu partida");
  // The address is global, so it goes back to zero for the tests that follow.
  servidor_destino().store(0);
}

}  // namespace
}  // namespace lumo

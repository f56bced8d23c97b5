// The destinations and latency scripts against the simulated Windows, whose
// area "internet" stands for the outside world.
#include <gtest/gtest.h>

#include "comun/estado_simulado.hpp"
#include "conexion/conexion.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

const Json SDR = Json::parse(R"({"pops":{
  "eze":{"relays":[{"ipv4":"155.133.255.1"},{"ipv4":"155.133.255.2"}]},
  "gru":{"relays":[{"ipv4":"155.133.227.1"}]},
  "lim":{"desc":"sin relays"},
  "mad":{"relays":[{"ipv4":"155.133.246.1"}]}}})");
// No name for Virginia is given here, so in the latency test its row stays without times and
// counts five lost probes.
const Json DNS = {{"dynamodb.sa-east-1.amazonaws.com", "52.94.7.1"}, {"dynamodb.us-west-2.amazonaws.com", "52.94.28.1"}};

class Internet : public prueba::EstadoSimulado {
 protected:
  // servidor_destino outlives a single test. Without the reset to 0, the match server stored by
  // one test would add a first row to the lists of the next.
  void TearDown() override {
    servidor_destino().store(0);
    EstadoSimulado::TearDown();
  }
  // Joins name and address so that one comparison checks the order, the count and both texts of
  // the list.
  static std::vector<std::string> nombres(const Json& lista) {
    std::vector<std::string> r;
    for (const auto& d : lista) r.push_back(d["nombre"].get<std::string>() + " " + d["ip"].get<std::string>());
    return r;
  }
};

TEST_F(Internet, DestinosEnOrdenConLaPartidaPrimero) {
  poner_estado({{"internet", {{"sdr", SDR}, {"dns", DNS}}}});
  // The first octet goes in the high byte, which gives 155.133.249.7. The u suffix matters: 155
  // shifted left by 24 does not fit in a signed int.
  servidor_destino().store(155u << 24 | 133u << 16 | 249u << 8 | 7u);
  auto r = tareas::esperar(conexion_destinos());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(nombres(*r), (std::vector<std::string>{"Tu partida (Santiago) 155.133.249.7", "Buenos Aires 155.133.255.1",
                                                   "São Paulo 155.133.227.1", "Madrid 155.133.246.1",
                                                   "São Paulo 52.94.7.1", "Oregón (EE. UU.) 52.94.28.1",
                                                   "Cloudflare (1.1.1.1) 1.1.1.1"}));
  EXPECT_EQ((*r)[1]["grupo"], "Valve (CS2, Dota 2, Deadlock)");
  EXPECT_TRUE((*r)[1]["puerto"].is_null());
  EXPECT_EQ((*r)[4]["grupo"], "Riot y Epic (Valorant, LoL, Fortnite)");
  EXPECT_EQ((*r)[4]["puerto"], 443);
  EXPECT_EQ((*r)[6]["grupo"], "Internet en general");
}

TEST_F(Internet, SinRedSoloQuedaElResolverPublico) {
  // With neither relays nor names, the rows built from them drop out without an error. Cloudflare
  // stays because its address is a literal.
  poner_estado({{"internet", Json::object()}});
  auto r = tareas::esperar(conexion_destinos());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(nombres(*r), std::vector<std::string>{"Cloudflare (1.1.1.1) 1.1.1.1"});
}

TEST_F(Internet, LatenciaConSusCasosDeRedondeo) {
  // In the scripts -1 is a lost probe. Samples 20, 21, 22 give 21 ms with jitter 22 - 20 = 2 and
  // two lost; a single sample leaves jitter null. Halves do not go up: 20 and 21 average 20.5 and
  // give 20, and the spread from 10 to 12.5 gives 2.
  poner_estado({{"internet",
                 {{"sdr", SDR},
                  {"dns", DNS},
                  {"rtt",
                   {{"155.133.255.1", {20, 21, 22, -1, -1}},
                    {"155.133.227.1", {30, -1, -1, -1, -1}},
                    {"52.94.7.1", {20, 21, -1, -1, -1}},
                    {"52.94.28.1", {10.4, 10.6, 11.5, 12.5, 10}}}}}}});
  auto r = tareas::esperar(latencia_medir());
  ASSERT_TRUE(r) << r.error();
  // ms and jitter are Json so that a row can hold a number or null.
  auto fila = [](const char* grupo, const char* nombre, Json ms, Json jitter, int perdidos) {
    return Json({{"grupo", grupo}, {"nombre", nombre}, {"ms", ms}, {"jitter", jitter}, {"perdidos", perdidos},
                 {"intentos", 5}});
  };
  const char* valve = "Valve (CS2, Dota 2, Deadlock)";
  const char* aws = "Riot y Epic (Valorant, LoL, Fortnite)";
  // Madrid is offered as a destination but not measured; Lima has no relays.
  EXPECT_EQ(*r, Json::array({fila(valve, "Buenos Aires", 21, 2, 2), fila(valve, "São Paulo", 30, nullptr, 4),
                             fila(aws, "São Paulo", 20, 1, 3), fila(aws, "Virginia (EE. UU.)", nullptr, nullptr, 5),
                             fila(aws, "Oregón (EE. UU.)", 11, 2, 0)}));
}

TEST_F(Internet, LatenciaSinRedDaLasTresRegiones) {
  poner_estado({{"internet", Json::object()}});
  auto r = tareas::esperar(latencia_medir());
  ASSERT_TRUE(r) << r.error();
  // Stops here on a wrong count, since an empty list would pass the loop below unnoticed.
  ASSERT_EQ(r->size(), 3u);
  for (const auto& f : *r) {
    EXPECT_TRUE(f["ms"].is_null());
    EXPECT_TRUE(f["jitter"].is_null());
    EXPECT_EQ(f["perdidos"], 5);
  }
}

}  // namespace
}  // namespace lumo

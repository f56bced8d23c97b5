// The relay lines of the games' console logs: address and ping reading, the
// remembered relay session, and where the log of an executable lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plataforma/rutas.hpp"
#include "servidor/servidor.hpp"

namespace lumo {
namespace {

using servidor::PingSdr;
using servidor::SesionSdr;

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(ConsolaIp, EntreParentesisYDosPuntos) {
  struct Caso {
    const char* texto;
    std::optional<std::uint32_t> ip;
  };
  for (const Caso c : {
           Caso{"relay (155.133.246.34:27015) ok", ip(155, 133, 246, 34)},
           Caso{"(0.0.0.0:1", ip(0, 0, 0, 0)},
           Caso{"(255.255.255.255:1", ip(255, 255, 255, 255)},
           Caso{"(+1.2.3.4:5", ip(1, 2, 3, 4)},             // an unsigned parse takes a plus sign
           Caso{"(001.02.3.004:5", ip(1, 2, 3, 4)},         // and leading zeros
           Caso{"x (a) (1.2.3.4:5", std::nullopt},          // only the first "(" counts
           Caso{"(1.2.3.4)", std::nullopt},                 // no ":" after it
           Caso{"1.2.3.4:5", std::nullopt},                 // no "("
           Caso{"(1.2.3:5", std::nullopt},                  // three parts
           Caso{"(1.2.3.4.5:6", std::nullopt},              // five parts
           Caso{"(256.1.1.1:5", std::nullopt},              // beyond a byte
           Caso{"(1.2.3.-4:5", std::nullopt},               // a sign that is not "+"
           Caso{"(1..3.4:5", std::nullopt},                 // an empty part
           Caso{"(1.2.3. 4:5", std::nullopt},               // a blank inside
           Caso{"(1.2.3.+:5", std::nullopt},                // a sign without digits
           Caso{"(:1.2.3.4:5", std::nullopt},               // the first ":" ends the text
       })
    EXPECT_EQ(servidor::ip_leer(c.texto), c.ip) << c.texto;
}

TEST(ConsolaPing, TotalYPartes) {
  struct Caso {
    const char* texto;
    std::optional<PingSdr> ping;
  };
  for (const Caso& c : std::vector<Caso>{
           {"Ping = 35 = 16+19", PingSdr{35, {16, 19}}},
           {"x Ping = 40 = 40+0 (front+back)", PingSdr{40, {40, 0}}},
           {"Ping = +7 = 7", PingSdr{7, {7}}},
           {"Ping = 9 = 4+x+5", PingSdr{9, {4}}},          // parts end at the first that does not read
           {"Ping = 9 = +4+5", PingSdr{9, {}}},           // a leading "+" leaves an empty first piece
           {"Ping = 9 = ", PingSdr{9, {}}},                // no word after " = "
           {"Ping = 9 =  3+4 more", PingSdr{9, {3, 4}}},   // the first word after the blanks
           {"Ping = 4294967295 = 1", PingSdr{4294967295u, {1}}},
           {"Ping = 9 = 4294967296+1", PingSdr{9, {}}},    // a part beyond 32 bits ends them
           {"Ping = 4294967296 = 1", std::nullopt},        // a total beyond 32 bits
           {"Ping = 3 ms", std::nullopt},                  // no " = " after it
           {"Ping = x = 3", std::nullopt},
           {"Ping =  3 = 3", std::nullopt},                // a blank before the total
           {"ping = 3 = 3", std::nullopt},
           {"", std::nullopt},
       })
    EXPECT_EQ(servidor::ping_leer(c.texto), c.ping) << c.texto;
}

// A line as the relay network writes it.
std::string linea(const std::string& id, const std::string& mensaje) {
  return "12/19 10:00:01 [#" + id + " SDR server steamid:9011 vport 0] " + mensaje;
}

const std::string SELECCION =
    "Selecting sto2 (155.133.252.10:27037) as primary. Ping = 35 = 16+19 (front+back), score 35";

TEST(ConsolaLinea, RelayPrimarioYConexionDirecta) {
  std::optional<SesionSdr> s;
  servidor::linea_procesar(s, linea("1", SELECCION));
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (SesionSdr{"1", 35, 16, ip(155, 133, 252, 10), std::nullopt}));

  // The same session learns the direct address; its relay stays.
  servidor::linea_procesar(s, linea("1", "Requesting session from 155.133.246.34 (155.133.246.34:27015). Ping = 40 = 40+0"));
  EXPECT_EQ(*s, (SesionSdr{"1", 35, 16, ip(155, 133, 252, 10), ip(155, 133, 246, 34)}));
}

TEST(ConsolaLinea, PedidoNoDirectoNoPoneDireccion) {
  for (const std::string ping : {"Ping = 40 = 20+20", "Ping = 40 = 40", "Ping = 40 = 40+0+0", "sin ping"}) {
    std::optional<SesionSdr> s;
    servidor::linea_procesar(s, linea("7", "Requesting session from relay (1.2.3.4:5). " + ping));
    ASSERT_TRUE(s) << ping;  // the session is remembered all the same
    EXPECT_EQ(*s, servidor::sesion_nueva("7")) << ping;
  }
}

TEST(ConsolaLinea, CierreSoloDeLaMismaSesion) {
  for (const char* cierre : {"closed by peer", "problem detected locally"}) {
    std::optional<SesionSdr> s;
    servidor::linea_procesar(s, linea("1", SELECCION));
    servidor::linea_procesar(s, linea("2", cierre));
    ASSERT_TRUE(s) << cierre;
    EXPECT_EQ(s->id, "1");
    EXPECT_EQ(s->primaria, ip(155, 133, 252, 10));
    servidor::linea_procesar(s, linea("1", cierre));
    EXPECT_FALSE(s) << cierre;
  }
}

TEST(ConsolaLinea, OtraSesionReemplazaLaRecordada) {
  std::optional<SesionSdr> s;
  servidor::linea_procesar(s, linea("1", SELECCION));
  // A selection without a readable ping: session 2 replaces 1, empty.
  servidor::linea_procesar(s, linea("2", "Selecting fra (155.133.226.1:27015) as primary. no ping"));
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, servidor::sesion_nueva("2"));
}

TEST(ConsolaLinea, LineasQueNoCuentan) {
  const std::optional<SesionSdr> antes = SesionSdr{"1", 35, 16, ip(1, 2, 3, 4), std::nullopt};
  for (const std::string& l : {
           std::string("Selecting sto2 (155.133.252.10:27037) as primary. Ping = 35 = 16+19"),  // no "[#"
           "[#1 SDR server] " + SELECCION.substr(0, 9),                                          // "Selecting" without the blank
           "[#1SDR server x] " + SELECCION,                          // the id runs to the first blank: "1SDR"
           "[#1 SDR client x] " + SELECCION,                         // not "SDR server"
           "[#1  SDR server x] " + SELECCION,                        // the text after the blank must begin with it
           "[#1 SDR server x]" + SELECCION,                          // no "] "
           std::string("[#2 SDR server x] Selecting sto (1.1.1.1:1) as backup. Ping = 5 = 5"),  // not primary
           std::string("[#2 SDR server x] Relay closed"),  // "closed" not at the start
           std::string("[#2"),
           std::string(),
       }) {
    auto s = antes;
    servidor::linea_procesar(s, l);
    EXPECT_EQ(s, antes) << l;
  }
}

// The log as the reads bring it: any cutting gives the lines whole.
TEST(ConsolaLectura, CualquierCorteDaLasMismasLineas) {
  const std::string log = linea("1", SELECCION) + "\r\n" +
                          linea("1", "Requesting session from é (155.133.246.34:27015). Ping = 40 = 40+0") + "\r\n" +
                          linea("2", "closed") + "\n" + linea("3", "Selecting");  // the last has no LF yet
  const SesionSdr esperada{"1", 35, 16, ip(155, 133, 252, 10), ip(155, 133, 246, 34)};
  for (std::size_t corte = 0; corte <= log.size(); ++corte) {
    servidor::LecturaConsola l;
    servidor::consola_agregar(l, std::string_view(log).substr(0, corte));
    servidor::consola_agregar(l, "");
    servidor::consola_agregar(l, std::string_view(log).substr(corte));
    ASSERT_EQ(l.sesion, esperada) << "corte en " << corte;
    EXPECT_EQ(l.pendiente, linea("3", "Selecting")) << "corte en " << corte;
  }
}

TEST(ConsolaLectura, UnaLineaDemasiadoLargaNoCuentaEnteraAunqueLleguePorPartes) {
  const std::string relay = linea("9", "Selecting fra (155.133.226.1:27015) as primary. Ping = 5 = 5");
  const std::string relleno(servidor::LINEA_MAXIMA, 'x');
  struct Caso {
    const char* que;
    std::vector<std::string> lecturas;
  };
  for (const Caso& c : std::vector<Caso>{
           // The relay text is the tail of a line of more than the maximum: no relay line.
           {"en dos lecturas", {relleno, relay + "\n"}},
           {"en tres lecturas", {relleno.substr(0, 10), relleno.substr(10), relay + "\n"}},
           {"en una lectura", {relleno + relay + "\n"}},
       }) {
    servidor::LecturaConsola l;
    for (const auto& b : c.lecturas) {
      servidor::consola_agregar(l, b);
      EXPECT_LE(l.pendiente.size(), servidor::LINEA_MAXIMA) << c.que;
    }
    EXPECT_FALSE(l.sesion) << c.que;
    EXPECT_TRUE(l.pendiente.empty()) << c.que;
    // The next line counts again.
    servidor::consola_agregar(l, relay + "\n");
    ASSERT_TRUE(l.sesion) << c.que;
    EXPECT_EQ(l.sesion->primaria, ip(155, 133, 226, 1)) << c.que;
  }
  // A line of exactly the maximum still counts.
  servidor::LecturaConsola l;
  const std::string justa = relay + std::string(servidor::LINEA_MAXIMA - relay.size(), ' ');
  servidor::consola_agregar(l, justa.substr(0, 100));
  servidor::consola_agregar(l, justa.substr(100) + "\n");
  ASSERT_TRUE(l.sesion);
  EXPECT_EQ(l.sesion->primaria, ip(155, 133, 226, 1));
}

TEST(ConsolaRuta, CarpetaDelJuegoPorNombre) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path("juegos") / "cs" / "game";
  struct Caso {
    fs::path exe;
    std::optional<fs::path> log;
  };
  for (const Caso& c : std::vector<Caso>{
           {base / "bin" / "win64" / "cs2.exe", base / "csgo" / "console.log"},
           {base / "bin" / "win64" / "CS2.EXE", base / "csgo" / "console.log"},
           {base / "bin" / "win64" / "deadlock.exe", base / "citadel" / "console.log"},
           {base / "bin" / "win64" / "cs2", base / "csgo" / "console.log"},
           {base / "bin" / "win64" / "dota2.exe", std::nullopt},
           {base / "bin" / "win64" / "cs2.exe.bak", std::nullopt},
           {fs::path("a") / "b" / "cs2.exe", std::nullopt},  // two ancestors only
           {fs::path("cs2.exe"), std::nullopt},
       }) {
    const auto r = servidor::consola_ruta(c.exe);
    EXPECT_EQ(r, c.log) << plataforma::ruta_a_texto(c.exe);
  }
}

}  // namespace
}  // namespace lumo

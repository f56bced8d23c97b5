// The network tweaks' read and apply commands on the simulated Windows: the
// state of each tweak from its places, and what an apply records and watches.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/modulo.hpp"
#include "red/red.hpp"

namespace lumo {
namespace {

const std::string kInterfaces = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
const std::string kNetbt = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\";
const std::string kMultimedia = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile";
const std::string kAfd = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\AFD\\Parameters";

class Red : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    modulos_fijar(app_modulos());
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
  }
  // The default machine plus what `f` does to it.
  template <class F>
  void maquina(F f) {
    Json e = simulado::estado_por_defecto();
    f(e);
    ASSERT_TRUE(simulado::guardar(e));
  }
  Json estado() {
    auto r = tareas::esperar(red_estado());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::object();
  }
};

using Arreglo = std::function<void(Json&)>;

void interfaz(Json& e, const std::string& n, const char* ip, std::optional<int> nodelay) {
  simulado::reg_poner(e, kInterfaces + n, "DhcpIPAddress", "String", ip);
  if (nodelay) simulado::reg_poner(e, kInterfaces + n, "TcpNoDelay", "DWord", *nodelay);
}

Json placa(bool fisica, Json propiedades) {
  return {{"nombre", "Ethernet"}, {"indice", 4}, {"fisico", fisica}, {"propiedades", std::move(propiedades)}};
}

TEST_F(Red, EstadoDeCadaAjusteSegunSusLugares) {
  struct Caso {
    const char* que;
    Arreglo arreglo;
    const char* id;
    const char* esperado;
  };
  const std::vector<Caso> casos = {
      {"sin interfaces con dirección", [](Json&) {}, "nagle", "na"},
      {"dos interfaces, una optimizada",
       [](Json& e) {
         interfaz(e, "{a}", "192.168.0.2", 1);
         interfaz(e, "{b}", "10.0.0.2", std::nullopt);
       },
       "nagle", "parcial"},
      {"interfaz sin dirección no cuenta",
       [](Json& e) {
         interfaz(e, "{a}", "192.168.0.2", 1);
         interfaz(e, "{b}", "0.0.0.0", std::nullopt);
       },
       "nagle", "si"},
      {"ninguna optimizada", [](Json& e) { interfaz(e, "{a}", "192.168.0.2", 0); }, "nagle", "no"},
      {"valor que falta es no optimizado", [](Json&) {}, "llmnr", "no"},
      {"throttling leído como -1",
       [](Json& e) { simulado::reg_poner(e, kMultimedia, "NetworkThrottlingIndex", "DWord", -1); }, "throttling", "si"},
      {"throttling de Windows", [](Json& e) { simulado::reg_poner(e, kMultimedia, "NetworkThrottlingIndex", "DWord", 10); },
       "throttling", "no"},
      {"udp desde 1500", [](Json& e) { simulado::reg_poner(e, kAfd, "FastSendDatagramThreshold", "DWord", 2000); },
       "udp", "si"},
      {"udp por debajo", [](Json& e) { simulado::reg_poner(e, kAfd, "FastSendDatagramThreshold", "DWord", 1499); }, "udp",
       "no"},
      {"netbios en las subclaves Tcpip_",
       [](Json& e) {
         simulado::reg_poner(e, kNetbt + "Tcpip_{a}", "NetbiosOptions", "DWord", 2);
         simulado::reg_poner(e, kNetbt + "Otra", "NetbiosOptions", "DWord", 0);
       },
       "netbios", "si"},
      {"placa sin la propiedad", [](Json& e) { e["adaptadores"] = {placa(true, Json::object())}; }, "eee", "na"},
      {"placa física con la propiedad en 0",
       [](Json& e) { e["adaptadores"] = {placa(true, {{"*EEE", {{"valor", "0"}}}, {"GreenEthernet", {{"valor", "0"}}}})}; },
       "eee", "si"},
      {"una de dos propiedades en 0",
       [](Json& e) { e["adaptadores"] = {placa(true, {{"*EEE", {{"valor", "0"}}}, {"GreenEthernet", {{"valor", "1"}}}})}; },
       "eee", "parcial"},
      {"placa virtual no cuenta", [](Json& e) { e["adaptadores"] = {placa(false, {{"*EEE", {{"valor", "0"}}}})}; }, "eee",
       "na"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    maquina(c.arreglo);
    const Json r = estado();
    EXPECT_EQ(r.size(), 14u);
    EXPECT_EQ(r[c.id], c.esperado);
  }
}

TEST_F(Red, AplicarAnotaYVigilaYVolverOlvida) {
  maquina([](Json& e) { interfaz(e, "{a}", "192.168.0.2", std::nullopt); });
  auto r = tareas::esperar(red_aplicar("nagle", "Algoritmo de Nagle", true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"reiniciar", true}, {"aviso", nullptr}}));
  EXPECT_EQ(estado()["nagle"], "si");
  auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "red");
  EXPECT_EQ(h[0].descripcion, "Optimizaste Algoritmo de Nagle");
  EXPECT_EQ(h[0].deshacer,
            (Json{{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}, {"nombre", "Algoritmo de Nagle"}}));
  auto v = guardian_cargar().vigilados;
  ASSERT_TRUE(v.contains("red:nagle"));
  EXPECT_EQ(v.at("red:nagle").nombre, "Algoritmo de Nagle");
  EXPECT_EQ(v.at("red:nagle").datos, (Json{{"id", "nagle"}}));

  ASSERT_TRUE(tareas::esperar(red_aplicar("nagle", "Algoritmo de Nagle", false)));
  EXPECT_EQ(estado()["nagle"], "no");
  h = historial_listar();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].descripcion, "Volviste Algoritmo de Nagle a como viene Windows");
  EXPECT_EQ(h[0].deshacer["optimizado"], true);
  EXPECT_FALSE(guardian_cargar().vigilados.contains("red:nagle"));
}

TEST_F(Red, UnFalloDelScriptNoAnotaNiVigila) {
  const std::pair<const char*, const char*> casos[] = {
      {"inventado", "Ajuste desconocido."},
      {"eee", "Tu placa de red no tiene este ajuste."},
  };
  maquina([](Json&) {});
  for (const auto& [id, texto] : casos) {
    auto r = tareas::esperar(red_aplicar(id, "X", true));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto);
  }
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
}

TEST_F(Red, DeshacerDevuelveCadaAjusteARegistroComoEstaba) {
  maquina([](Json& e) {
    interfaz(e, "{a}", "192.168.0.2", std::nullopt);
    interfaz(e, "{b}", "10.0.0.2", std::nullopt);
    simulado::reg_poner(e, kMultimedia, "NetworkThrottlingIndex", "DWord", 10);
  });
  for (const char* id : {"nagle", "throttling"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(tareas::esperar(red_aplicar(id, id, true)));
    EXPECT_EQ(estado()[id], "si");
    ASSERT_TRUE(tareas::esperar(historial_deshacer_cambio(historial_listar().front().id)));
    EXPECT_EQ(estado()[id], "no");
    EXPECT_FALSE(guardian_cargar().vigilados.contains(std::string("red:") + id));
  }
  auto e = simulado::cargar();
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(simulado::reg_valor(*e, kInterfaces + "{b}", "TcpNoDelay"), nullptr);  // removed, not set to 0
  EXPECT_EQ((*simulado::reg_valor(*e, kMultimedia, "NetworkThrottlingIndex"))["valor"], 10);
}

TEST_F(Red, AjusteDePlacaReiniciaLaPlacaYSeDeshaceAlValorDelDriver) {
  maquina([](Json& e) {
    e["adaptadores"] = {placa(true, {{"*EEE", {{"valor", "1"}, {"defecto", "1"}}},
                                     {"GreenEthernet", {{"valor", "1"}, {"defecto", "1"}, {"nombreVisible", "Green Ethernet"}}}})};
  });
  auto r = tareas::esperar(red_aplicar("eee", "Ethernet de bajo consumo", true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"reiniciar", false}, {"aviso", nullptr}}));
  EXPECT_EQ(estado()["eee"], "si");
  auto e = simulado::cargar();
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ((*e)["adaptadores"][0]["reinicios"], 1);

  ASSERT_TRUE(tareas::esperar(historial_deshacer_cambio(historial_listar().front().id)));
  EXPECT_EQ(estado()["eee"], "no");

  // A driver that puts its own value back: recorded and watched, with a notice.
  maquina([](Json& e) {
    e["adaptadores"] = {placa(true, {{"GreenEthernet", {{"valor", "1"}, {"fija", true}, {"nombreVisible", "Green Ethernet"}}}})};
  });
  auto f = tareas::esperar(red_aplicar("eee", "Ethernet de bajo consumo", true));
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ((*f)["aviso"], "El driver de la placa Ethernet no deja cambiar 'Green Ethernet': lo vuelve a poner como estaba. "
                           "Actualizar el driver de la placa de red suele arreglarlo.");
  EXPECT_TRUE(guardian_cargar().vigilados.contains("red:eee"));
}

}  // namespace
}  // namespace lumo

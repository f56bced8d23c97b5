// The DNS tools on the simulated Windows: the measurement of the server in
// use and the public services, and the switch of every connected adapter
// with its history entry and undo.
#include <gtest/gtest.h>

#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "red/dns.hpp"
#include "red/modulo.hpp"

namespace lumo {
namespace {

// Registry key under which each adapter has a subkey named by its GUID. The NameServer value there
// holds the servers set by hand.
const std::string kInterfaces = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

Json placa(const char* nombre, int indice, const char* guid) {
  return {{"nombre", nombre}, {"indice", indice}, {"guid", guid}, {"fisico", true}, {"rutaPorDefecto", true},
          {"dnsAutomaticos", {"192.168.0.1"}}};
}

class Dns : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // Static, so the array is still there after SetUp returns. The tests that undo a change need
    // the network module in the list.
    static const Modulo* const lista[] = {&red_modulo()};
    modulos_fijar(lista);
  }
  // Ethernet (index 4) takes its servers from the router; Wi-Fi (index 7)
  // has 9.9.9.9 written by hand.
  Json dos_placas() {
    Json e = simulado::estado_por_defecto();
    e["adaptadores"] = {placa("Ethernet", 4, "{A}"), placa("Wi-Fi", 7, "{B}")};
    // Only {B} gets a NameServer value. {A} has none at all, which is how an adapter that was
    // never configured looks.
    simulado::reg_poner(e, kInterfaces + "{B}", "NameServer", "String", "9.9.9.9");
    return e;
  }
  void maquina(const Json& e) { ASSERT_TRUE(simulado::guardar(e)); }
  Json cargar() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    return e ? *e : Json::object();
  }
  // Keeps two cases apart: "<sin valor>" means the adapter was not touched, while an empty text
  // means it was set back to automatic.
  std::string servidores_de(const char* guid) {
    // The state is held in a local because reg_valor returns a pointer into it.
    const Json e = cargar();
    const Json* v = simulado::reg_valor(e, kInterfaces + guid, "NameServer");
    return v ? (*v)["valor"].get<std::string>() : "<sin valor>";
  }
  Json probar() {
    auto r = tareas::esperar(dns_probar());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::object();
  }
};

// One expected row of the answer. ms is a Json so that it can be null for a service that never
// answered.
Json fila(const char* nombre, Json servidores, Json ms, int fallos, bool actual) {
  return {{"nombre", nombre}, {"servidores", std::move(servidores)}, {"ms", std::move(ms)}, {"fallos", fallos},
          {"actual", actual}};
}

TEST_F(Dns, MideElDnsEnUsoYLosPublicosConLosMismosDominios) {
  Json e = simulado::estado_por_defecto();
  e["adaptadores"] = {placa("Ethernet", 4, "{A}")};
  // Eight times per server, one for each lookup, with null for a failed one. Only the first
  // address of each service has times here, and Cloudflare still shows no failures, so the second
  // address does not enter into the figures. For Google the three failures are left out, and 10,
  // 20, 30, 40 and 50 give 30.
  e["dnsTiempos"] = {
      {"192.168.0.1", {12, 12, 12, 12, 12, 12, 12, 12}},
      {"1.1.1.1", {5, 5, 5, 5, 6, 6, 6, 6}},                             // 5.5: to the even 6
      {"9.9.9.9", {4, 5, 4, 5, 4, 5, 4, 5}},                             // 4.5: to the even 4
      {"8.8.8.8", {10, nullptr, nullptr, nullptr, 20, 30, 40, 50}},     // three failures
  };
  maquina(e);
  const Json r = probar();
  EXPECT_EQ(r["automatico"], true);
  // The server in use comes first, followed by the five public services in a fixed order.
  ASSERT_EQ(r["resultados"].size(), 6u);
  EXPECT_EQ(r["resultados"][0], fila("Tu DNS actual", {"192.168.0.1"}, 12, 0, true));
  EXPECT_EQ(r["resultados"][1], fila("Cloudflare", {"1.1.1.1", "1.0.0.1"}, 6, 0, false));
  EXPECT_EQ(r["resultados"][2], fila("Google", {"8.8.8.8", "8.8.4.4"}, 30, 3, false));
  EXPECT_EQ(r["resultados"][3], fila("Quad9", {"9.9.9.9", "149.112.112.112"}, 4, 0, false));
  // This service has no times in the state, so all eight lookups fail and ms is null, not 0, which
  // would look like the fastest.
  EXPECT_EQ(r["resultados"][4], fila("OpenDNS", {"208.67.222.222", "208.67.220.220"}, nullptr, 8, false));
  EXPECT_EQ(r["resultados"][5], fila("AdGuard", {"94.140.14.14", "94.140.15.15"}, nullptr, 8, false));
}

TEST_F(Dns, UnServicioEscritoAManoEsElActual) {
  Json e = simulado::estado_por_defecto();
  e["adaptadores"] = {placa("Ethernet", 4, "{A}")};
  // The list is separated by a space here, while dns_usar writes commas; reading has to accept
  // both.
  simulado::reg_poner(e, kInterfaces + "{A}", "NameServer", "String", "1.1.1.1 1.0.0.1");
  maquina(e);
  const Json r = probar();
  EXPECT_EQ(r["automatico"], false);
  EXPECT_EQ(r["resultados"][0]["nombre"], "Tu DNS actual");
  EXPECT_EQ(r["resultados"][0]["servidores"], Json({"1.1.1.1", "1.0.0.1"}));
  EXPECT_EQ(r["resultados"][1]["nombre"], "Cloudflare");
  // The service in use appears twice: as the first row and, marked as current, under its own name.
  // The loop checks that no other service is marked.
  EXPECT_EQ(r["resultados"][1]["actual"], true);
  for (std::size_t i = 2; i < r["resultados"].size(); ++i) EXPECT_EQ(r["resultados"][i]["actual"], false) << i;
}

TEST_F(Dns, SinRutaPorDefectoSeUsanLasPlacasFisicasConectadas) {
  Json e = simulado::estado_por_defecto();
  // No adapter has the default route in this test, so the choice falls to those that are physical
  // and connected. The virtual one fails the first condition and the Wi-Fi one the second, which
  // leaves only Ethernet.
  Json virtual_ = placa("vEthernet", 9, "{V}");
  virtual_["fisico"] = false;
  virtual_["rutaPorDefecto"] = false;
  Json fisica = placa("Ethernet", 4, "{A}");
  fisica["rutaPorDefecto"] = false;
  Json caida = placa("Wi-Fi", 7, "{B}");
  caida["rutaPorDefecto"] = false;
  caida["estado"] = "Disconnected";
  e["adaptadores"] = {virtual_, fisica, caida};
  maquina(e);
  ASSERT_TRUE(tareas::esperar(dns_usar({"8.8.8.8"}, "Google")));
  EXPECT_EQ(servidores_de("{A}"), "8.8.8.8");
  EXPECT_EQ(servidores_de("{V}"), "<sin valor>");
  EXPECT_EQ(servidores_de("{B}"), "<sin valor>");
}

TEST_F(Dns, CambiarYDeshacerDevuelveLoQueTeniaCadaPlaca) {
  maquina(dos_placas());
  auto r = tareas::esperar(dns_usar({"1.1.1.1", "1.0.0.1"}, "Cloudflare"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(servidores_de("{A}"), "1.1.1.1,1.0.0.1");
  EXPECT_EQ(servidores_de("{B}"), "1.1.1.1,1.0.0.1");
  // The DNS cache is flushed once for the whole change, not once per adapter.
  EXPECT_EQ(cargar()["dnsCacheLimpiezas"], 1);
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "red");
  EXPECT_EQ(h[0].descripcion, "Cambiaste el DNS a Cloudflare");
  // The entry keeps what each adapter had before, found again by its index. An empty list stands
  // for servers taken from the router.
  EXPECT_EQ(h[0].deshacer, (Json{{"tipo", "dns"},
                                 {"anteriores",
                                  {{{"indice", 4}, {"servidores", Json::array()}},
                                   {{"indice", 7}, {"servidores", {"9.9.9.9"}}}}}}));

  auto d = tareas::esperar(historial_deshacer_cambio(h[0].id));
  ASSERT_TRUE(d) << d.error();
  // Undoing an empty list leaves the value present but empty, not removed as it was at the start;
  // both mean automatic.
  EXPECT_EQ(servidores_de("{A}"), "");
  EXPECT_EQ(servidores_de("{B}"), "9.9.9.9");
  EXPECT_TRUE(historial_listar()[0].deshecho);
}

TEST_F(Dns, UnaListaVaciaVuelveAlDnsDelRouter) {
  maquina(dos_placas());
  ASSERT_TRUE(tareas::esperar(dns_usar({}, "Router")));
  EXPECT_EQ(servidores_de("{A}"), "");
  EXPECT_EQ(servidores_de("{B}"), "");
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].descripcion, "Volviste al DNS del router");
  // The address written by hand on Wi-Fi is kept in the entry, so going back to the router can be
  // undone as well.
  EXPECT_EQ(h[0].deshacer["anteriores"][1], (Json{{"indice", 7}, {"servidores", {"9.9.9.9"}}}));
}

TEST_F(Dns, DireccionesInvalidasNoTocanNingunaPlaca) {
  // Five parts, a letter, three parts, a leading space, a trailing line break and an IPv6 address.
  // The bad address is the last of each list, because the checks below take it from back().
  const std::vector<std::vector<std::string>> casos = {
      {"1.1.1.1.1"}, {"1.1.a.1"}, {"1.1.1"}, {"1.1.1.1", " 8.8.8.8"}, {"1.1.1.1\n"}, {"::1"},
  };
  for (const auto& servidores : casos) {
    SCOPED_TRACE(servidores.back());
    // Each case starts again from the same machine, so an adapter changed by an earlier case
    // cannot hide in a later one.
    maquina(dos_placas());
    auto r = tareas::esperar(dns_usar(servidores, "Prueba"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Dirección inválida: " + servidores.back());
    // In the case with two addresses the first is valid, yet nothing is written: the whole list is
    // checked before any adapter is changed.
    EXPECT_EQ(servidores_de("{A}"), "<sin valor>");
    EXPECT_EQ(servidores_de("{B}"), "9.9.9.9");
    EXPECT_TRUE(historial_listar().empty());
  }
}

TEST_F(Dns, SinConexionNoCambiaNada) {
  Json e = dos_placas();
  // The adapters still say they have the default route, so this shows that the route alone is not
  // enough without a connection.
  for (auto& a : e["adaptadores"]) a["estado"] = "Disconnected";
  maquina(e);
  auto r = tareas::esperar(dns_usar({"1.1.1.1"}, "Cloudflare"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "No se encontró la conexión a internet de la PC. Revisá que estés conectado (cable o Wi-Fi) y probá de "
            "nuevo.");
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Dns, UnaPlacaQueRechazaDespuesDeOtraQuedaAnotadoLoQueCambio) {
  Json e = dos_placas();
  // Wi-Fi refuses after Ethernet has already accepted. The call fails, but the change on Ethernet
  // stays and must remain undoable.
  e["adaptadores"][1]["rechazaDns"] = "Acceso denegado.";
  maquina(e);
  auto r = tareas::esperar(dns_usar({"8.8.8.8"}, "Google"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo cambiar el DNS de la placa Wi-Fi: Acceso denegado.");
  EXPECT_EQ(servidores_de("{A}"), "8.8.8.8");
  EXPECT_EQ(servidores_de("{B}"), "9.9.9.9");
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  // Only the adapter that changed is in the entry, so the undo does not write to Wi-Fi.
  EXPECT_EQ(h[0].deshacer,
            (Json{{"tipo", "dns"}, {"anteriores", {{{"indice", 4}, {"servidores", Json::array()}}}}}));
  ASSERT_TRUE(tareas::esperar(historial_deshacer_cambio(h[0].id)));
  EXPECT_EQ(servidores_de("{A}"), "");
  EXPECT_EQ(servidores_de("{B}"), "9.9.9.9");
}

TEST_F(Dns, SiNingunaPlacaAceptaNoSeAnotaNada) {
  Json e = dos_placas();
  for (auto& a : e["adaptadores"]) a["rechazaDns"] = "Acceso denegado.";
  maquina(e);
  auto r = tareas::esperar(dns_usar({"8.8.8.8"}, "Google"));
  ASSERT_FALSE(r);
  // Each adapter is tried even if the one before it refused, and the messages are joined with a
  // space in adapter order.
  EXPECT_EQ(r.error(),
            "No se pudo cambiar el DNS de la placa Ethernet: Acceso denegado. No se pudo cambiar el DNS de la placa "
            "Wi-Fi: Acceso denegado.");
  EXPECT_TRUE(historial_listar().empty());
  // With nothing changed there is no reason to flush the cache, so the counter is never created.
  EXPECT_FALSE(cargar().contains("dnsCacheLimpiezas"));
}

}  // namespace
}  // namespace lumo

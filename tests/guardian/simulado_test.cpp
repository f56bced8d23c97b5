// The guardian end to end on the simulated Windows: changes applied through
// their commands, reverted behind the program's back in the machine's state,
// then found, reported and put back by a pass that runs the real scripts.
#include <gtest/gtest.h>

#include <optional>

#include "ajustes/aplicar.hpp"
#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "guardian/comandos.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "red/red.hpp"
#include "servicios/servicios.hpp"

namespace lumo {
namespace {

const std::string kGameBar = "HKCU\\Software\\Microsoft\\GameBar";
const std::string kServicios = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";
const std::string kInterfaz =
    "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{6f1c2a3e-0000-4000-8000-000000000001}";
Json prueba_valor(int v) { return {{"tipo", "DWord"}, {"valor", v}}; }
constexpr const char* kAlto = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

class GuardianSimulado : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    modulos_fijar(app_modulos());
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // A machine with the tweaks' usual values, one network interface with an
    // address, the telemetry service started automatically, no adapters.
    Json e = simulado::estado_por_defecto();
    e["ajustes"] = {{"sembrado", true}};
    simulado::reg_poner(e, kInterfaz, "DhcpIPAddress", "String", "192.168.0.10");
    simulado::reg_poner(e, kServicios + "DiagTrack", "Start", "DWord", 2);
    ASSERT_TRUE(simulado::guardar(e));
  }

  template <class F>
  void cambiar(F f) {
    auto e = simulado::cargar();
    ASSERT_TRUE(e) << e.error();
    f(*e);
    ASSERT_TRUE(simulado::guardar(*e));
  }
  std::optional<long long> dword(const std::string& clave, const char* nombre) {
    auto e = simulado::cargar();
    if (!e) return std::nullopt;
    const Json* v = simulado::reg_valor(*e, clave, nombre);
    if (!v) return std::nullopt;
    return (*v)["valor"].get<long long>();
  }
  std::map<std::string, std::string> estados() {
    std::map<std::string, std::string> r;
    for (const auto& [k, v] : guardian_cargar().vigilados) r[k] = v.estado;
    return r;
  }

  // The four changes, through the commands the pages call.
  void aplicar_todo() {
    auto a = tareas::esperar(ajustes_aplicar("gamemode", "1", std::nullopt, std::nullopt));
    ASSERT_TRUE(a) << a.error();
    auto s = tareas::esperar(ajustes_aplicar("sysmain", "0", std::nullopt, std::nullopt));
    ASSERT_TRUE(s) << s.error();
    auto sv = tareas::esperar(servicios_aplicar(std::vector<Json>{Json{{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}}},
                                                "Apagaste la telemetría"));
    ASSERT_TRUE(sv) << sv.error();
    EXPECT_EQ((*sv)["errores"], Json::array());
    auto r = tareas::esperar(red_aplicar("nagle", "Algoritmo de Nagle", true));
    ASSERT_TRUE(r) << r.error();
  }

  prueba::HostGrabador host;
};

// Without the alerts in the program the pass shows its notice itself, at
// most once every half hour in the process: this is the one test of the
// program that expects it shown.
TEST_F(GuardianSimulado, ReponeLoQueWindowsDeshizoYAvisa) {
  aplicar_todo();
  // The plan as the power page would watch it, and a network tweak this
  // machine has no adapter for.
  guardian_vigilar("energia", "Plan de energía Alto rendimiento", {{"guid", kAlto}});
  guardian_vigilar("red:eee", "Ethernet de bajo consumo", {{"id", "eee"}});
  ASSERT_EQ(estados(), (std::map<std::string, std::string>{{"ajuste:gamemode", "ok"},
                                                           {"energia", "ok"},
                                                           {"red:eee", "ok"},
                                                           {"red:nagle", "ok"},
                                                           {"servicio:DiagTrack", "ok"},
                                                           {"servicio:SysMain", "ok"}}));

  // Windows (or another program) puts everything back the way it was.
  cambiar([](Json& e) {
    simulado::reg_poner(e, kGameBar, "AutoGameModeEnabled", "DWord", 0);
    simulado::reg_poner(e, kServicios + "SysMain", "Start", "DWord", 2);
    simulado::reg_poner(e, kServicios + "DiagTrack", "Start", "DWord", 3);
    simulado::reg_borrar_valor(e, kInterfaz, "TcpNoDelay");
  });

  // A look without repair: reported, the machine left alone, the gone
  // tweak dropped.
  auto v = tareas::esperar(guardian_revisar_tarea(host, false));
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, (Json{{"reparado", 0}, {"revertido", 5}}));
  EXPECT_EQ(estados(), (std::map<std::string, std::string>{{"ajuste:gamemode", "revertido"},
                                                           {"energia", "revertido"},
                                                           {"red:nagle", "revertido"},
                                                           {"servicio:DiagTrack", "revertido"},
                                                           {"servicio:SysMain", "revertido"}}));
  EXPECT_EQ(dword(kGameBar, "AutoGameModeEnabled"), 0);
  EXPECT_EQ(host.llamadas(),
            (std::vector<std::string>{R"(emitir_todas guardian {"reparado":0,"revertido":5})",
                                      "notificar Windows deshizo 5 ajustes | Abrí el Guardián para volver a aplicarlos."}));

  // The thread's kind of pass: everything put back with the same scripts.
  host.olvidar();
  auto r = tareas::esperar(guardian_revisar_tarea(host, true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"reparado", 5}, {"revertido", 0}}));
  EXPECT_EQ(dword(kGameBar, "AutoGameModeEnabled"), 1);
  EXPECT_EQ(dword(kServicios + "SysMain", "Start"), 4);
  EXPECT_EQ(dword(kServicios + "DiagTrack", "Start"), 4);
  EXPECT_EQ(dword(kInterfaz, "TcpNoDelay"), 1);
  auto e = simulado::cargar();
  ASSERT_TRUE(e);
  for (const auto& p : (*e)["planes"]) EXPECT_EQ(p["activo"], p["guid"] == kAlto) << p.dump();
  const auto d = guardian_cargar();
  EXPECT_EQ(d.reparados, 5u);
  for (const auto& [k, estado] : estados()) EXPECT_EQ(estado, "ok") << k;
  ASSERT_EQ(d.eventos.size(), 10u);
  EXPECT_EQ(d.eventos[0].accion, "reparado");
  EXPECT_EQ(d.eventos[0].clave, "servicio:SysMain");
  // The event goes out; the notice is held back, one was shown a moment ago.
  EXPECT_EQ(host.llamadas(), (std::vector<std::string>{R"(emitir_todas guardian {"reparado":5,"revertido":0})"}));

  // Nothing to do the next time.
  host.olvidar();
  EXPECT_EQ(tareas::esperar(guardian_revisar_tarea(host, true)).value(), (Json{{"reparado", 0}, {"revertido", 0}}));
  EXPECT_TRUE(host.llamadas().empty());
}

TEST_F(GuardianSimulado, UnServicioQueNoSePuedeReponerQuedaEnError) {
  aplicar_todo();
  cambiar([](Json& e) {
    simulado::reg_poner(e, kServicios + "DiagTrack", "Start", "DWord", 2);
    simulado::reg_poner(e, kServicios + "SysMain", "Start", "DWord", 3);
    e["servicios_bloqueados"] = {"DiagTrack"};
  });
  auto r = tareas::esperar(guardian_revisar_tarea(host, true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"reparado", 1}, {"revertido", 1}}));
  EXPECT_EQ(estados().at("servicio:DiagTrack"), "error");
  EXPECT_EQ(estados().at("servicio:SysMain"), "ok");
  EXPECT_EQ(dword(kServicios + "SysMain", "Start"), 4);
  EXPECT_EQ(dword(kServicios + "DiagTrack", "Start"), 2);
}

TEST_F(GuardianSimulado, SinArchivoAdoptaDelHistorialLoQueSigueAplicado) {
  aplicar_todo();
  // The return to Windows' default of the network tweak is not adopted.
  ASSERT_TRUE(tareas::esperar(red_aplicar("ack", "Frecuencia de ACK", true)));
  ASSERT_TRUE(tareas::esperar(red_aplicar("ack", "Frecuencia de ACK", false)));
  std::filesystem::remove(datos / "guardian.json");

  auto r = tareas::esperar(guardian_estado(host));
  ASSERT_TRUE(r) << r.error();
  const Json& v = (*r)["vigilados"];
  std::vector<std::string> claves;
  for (const auto& [k, x] : v.items()) claves.push_back(k);
  EXPECT_EQ(claves, (std::vector<std::string>{"ajuste:gamemode", "red:nagle", "servicio:DiagTrack", "servicio:SysMain"}));
  EXPECT_EQ(v["ajuste:gamemode"]["datos"]["valor"], (Json{{"existe", true}, {"valor", 1}, {"tipo", "DWord"}}));
  EXPECT_EQ(v["red:nagle"]["nombre"], "Algoritmo de Nagle");
  EXPECT_EQ(v["servicio:DiagTrack"]["datos"], (Json{{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}}));
  EXPECT_EQ(v["servicio:SysMain"]["datos"], (Json{{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}}));
  // Everything adopted still holds: the pass after the adoption found
  // nothing to do.
  EXPECT_EQ((*r)["eventos"], Json::array());
  EXPECT_TRUE((*r)["ultima"].is_number_unsigned());
}

// The kinds the guardian reads through the modules' registrations, as the
// real scripts answer them.
TEST_F(GuardianSimulado, LecturasDeLosRegistros) {
  const TipoVigilado* energia = tipo_vigilado("energia");
  ASSERT_TRUE(energia && energia->leer);
  auto planes = energia->leer(nullptr);
  ASSERT_TRUE(planes) << planes.error();
  EXPECT_EQ((*planes)["bateria"], false);
  ASSERT_EQ((*planes)["planes"].size(), 3u);
  EXPECT_EQ((*planes)["planes"][0],
            (Json{{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}, {"nombre", "Equilibrado"}, {"descripcion", ""},
                  {"activo", true}}));
  cambiar([](Json& e) { e["baterias"] = {{{"nombre", "Batería interna"}}}; });
  EXPECT_EQ(energia->leer(nullptr).value()["bateria"], true);

  const TipoVigilado* ajuste = tipo_vigilado("ajuste");
  ASSERT_TRUE(ajuste && ajuste->leer && ajuste->id_de_spec && ajuste->valor_objetivo);
  auto leido = ajuste->leer(Json{"gamemode", 7, "no-existe"});
  ASSERT_TRUE(leido) << leido.error();
  EXPECT_TRUE(leido->contains("gamemode"));
  EXPECT_FALSE(leido->contains("no-existe"));
  EXPECT_EQ(ajuste->valor_objetivo("gamemode", "1"), (Json{{"existe", true}, {"valor", 1}, {"tipo", "DWord"}}));
  // A repair that Windows does not keep fails.
  cambiar([](Json& e) {
    e["politicas"] = {{{"clave", kGameBar}, {"nombre", "AutoGameModeEnabled"}, {"valor", prueba_valor(0)}}};
  });
  EXPECT_FALSE(ajuste->reparar(Json{{"id", "gamemode"}, {"valor", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}}}}));

  for (const char* t : {"red", "servicio"}) {
    const TipoVigilado* k = tipo_vigilado(t);
    ASSERT_TRUE(k && k->leer && k->reparar) << t;
  }
}

TEST_F(GuardianSimulado, DeshacerUnCambioLoSacaDeLaVigilancia) {
  aplicar_todo();
  const auto historia = historial_listar();  // newest first: the network tweak
  ASSERT_FALSE(historia.empty());
  ASSERT_EQ(historia[0].tipo, "red");
  guardian_olvidar_cambio(historia[0].deshacer);
  guardian_olvidar_cambio(historia[1].deshacer);
  EXPECT_EQ(estados(), (std::map<std::string, std::string>{{"ajuste:gamemode", "ok"}, {"servicio:SysMain", "ok"}}));
}

}  // namespace
}  // namespace lumo

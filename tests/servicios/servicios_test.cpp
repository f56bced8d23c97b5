// The services tool's read and apply commands on the simulated Windows.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/modulo.hpp"
#include "servicios/servicios.hpp"

namespace lumo {
namespace {

// Ends in a backslash so that a service name can be appended directly.
const std::string kBase = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";

// Runs the tool's commands against a simulator that takes the place of PowerShell. Tests either
// use the state seeded here or save an altered copy of it, then check the answers, the registry,
// the history and what the guardian watches.
class Servicios : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    modulos_fijar(app_modulos());
    // Must be set before the first command runs, since it names the program that is started as
    // PowerShell.
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // DiagTrack automatic, WSearch automatic delayed, a per-user service
    // whose copy runs, a key without Start.
    Json e = simulado::estado_por_defecto();
    simulado::reg_poner(e, kBase + "DiagTrack", "Start", "DWord", 2);
    simulado::reg_poner(e, kBase + "WSearch", "Start", "DWord", 2);
    simulado::reg_poner(e, kBase + "WSearch", "DelayedAutostart", "DWord", 1);
    simulado::reg_poner(e, kBase + "CDPUserSvc", "Start", "DWord", 3);
    simulado::reg_poner(e, kBase + "CDPUserSvc_4f2a1", "Start", "DWord", 3);
    simulado::reg_poner(e, kBase + "Roto", "Type", "DWord", 16);
    // Only the per-user copy is marked as running. WSearch is not mentioned at all, which reads as
    // stopped.
    e["servicios"] = {{"DiagTrack", {{"corriendo", false}}}, {"CDPUserSvc_4f2a1", {{"corriendo", true}}}};
    // Kept so that a test can start again from the seeded state after saving another one.
    base = e;
    ASSERT_TRUE(simulado::guardar(e));
  }
  // Reads the given services through the real command. A failure is recorded without stopping the
  // test, so an empty object is returned in place of the missing value.
  Json leer(std::vector<std::string> nombres) {
    auto r = tareas::esperar(servicios_estado(std::move(nombres)));
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::object();
  }
  Json base;
};

TEST_F(Servicios, EstadoDeCadaServicio) {
  const Json r = leer({"DiagTrack", "WSearch", "CDPUserSvc", "Roto", "NoExiste"});
  EXPECT_EQ(r["servicios"]["DiagTrack"], (Json{{"start", 2}, {"delayed", false}, {"corriendo", false}}));
  EXPECT_EQ(r["servicios"]["WSearch"], (Json{{"start", 2}, {"delayed", true}, {"corriendo", false}}));
  // The base service has no running state of its own; true comes from its copy CDPUserSvc_4f2a1.
  EXPECT_EQ(r["servicios"]["CDPUserSvc"], (Json{{"start", 3}, {"delayed", false}, {"corriendo", true}}));
  // A key without Start and a key that does not exist give the same answer, null.
  EXPECT_TRUE(r["servicios"]["Roto"].is_null());
  EXPECT_TRUE(r["servicios"]["NoExiste"].is_null());
  EXPECT_EQ(r["xbox"], false);
}

TEST_F(Servicios, XboxPorElPaqueteOPorLaCarpeta) {
  const std::pair<const char*, Json> casos[] = {
      {"appx", Json{{"appx", {"Microsoft.GamingServices"}}}},
      {"archivos", Json{{"archivos", {"C:\\XboxGames"}}}},
  };
  // An empty list of names is valid: the services come back as an empty object and the Xbox check
  // still runs.
  EXPECT_EQ(leer({}), (Json{{"servicios", Json::object()}, {"xbox", false}}));
  for (const auto& [que, parche] : casos) {
    SCOPED_TRACE(que);
    // Each case patches a fresh copy of the base, so the package of the first one cannot make the
    // folder case pass.
    Json e = base;
    e.merge_patch(parche);
    ASSERT_TRUE(simulado::guardar(e));
    EXPECT_EQ(leer({})["xbox"], true);
  }
}

TEST_F(Servicios, AplicarAnotaLosPreviosYVigilaLoCambiado) {
  // Two changes that apply, one for a service that is not there and one whose name contains a
  // blank. The last two are skipped without counting as errors.
  const std::vector<Json> cambios = {
      {{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}},
      {{"nombre", "WSearch"}, {"start", 3}},
      {{"nombre", "NoExiste"}, {"start", 4}, {"delayed", false}},
      {{"nombre", "Mal nombre"}, {"start", 4}, {"delayed", false}},
  };
  auto r = tareas::esperar(servicios_aplicar(cambios, "Apagaste servicios que no usás"));
  ASSERT_TRUE(r) << r.error();
  // The values read before the change, in the same shape as a change, so the undo can hand them
  // back as they are. WSearch gets its delayed flag here although the request left it out.
  const Json previos = {{{"nombre", "DiagTrack"}, {"start", 2}, {"delayed", false}},
                        {{"nombre", "WSearch"}, {"start", 2}, {"delayed", true}}};
  EXPECT_EQ(*r, (Json{{"previos", previos}, {"errores", Json::array()}}));
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "servicios");
  EXPECT_EQ(h[0].descripcion, "Apagaste servicios que no usás");
  EXPECT_EQ(h[0].deshacer, (Json{{"tipo", "servicios"}, {"cambios", previos}}));
  const auto v = guardian_cargar().vigilados;
  // The guardian keeps the new values under "servicio:" plus the name, while the history keeps the
  // old ones.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v.at("servicio:DiagTrack").datos, cambios[0]);
  EXPECT_EQ(v.at("servicio:WSearch").datos, cambios[1]);  // as the caller sent it
  EXPECT_EQ(v.at("servicio:WSearch").nombre, "WSearch");
}

TEST_F(Servicios, NadaCambiadoNoAnotaYUnFalloNoSeVigila) {
  // Having nothing to change is a success, but it leaves neither an entry nor a watch.
  auto nada = tareas::esperar(servicios_aplicar({Json{{"nombre", "NoExiste"}, {"start", 4}}}, "Nada"));
  ASSERT_TRUE(nada) << nada.error();
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_TRUE(guardian_cargar().vigilados.empty());

  Json e = base;
  // Makes the simulator refuse DiagTrack, so one call has both a failure and a success.
  e["servicios_bloqueados"] = {"DiagTrack"};
  ASSERT_TRUE(simulado::guardar(e));
  auto r = tareas::esperar(servicios_aplicar(
      {Json{{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}}, Json{{"nombre", "WSearch"}, {"start", 4}}},
      "Apagaste dos"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["errores"], (Json{"DiagTrack: Windows no dejó cambiarlo (código 5)."}));
  const auto v = guardian_cargar().vigilados;
  // Watching a service that could not be changed would have the guardian defend a value that was
  // never set.
  EXPECT_EQ(v.size(), 1u);
  EXPECT_TRUE(v.contains("servicio:WSearch"));
  EXPECT_EQ(historial_listar().size(), 1u);
}

TEST_F(Servicios, UnTipoDeInicioFueraDeDosTresYCuatroSeRechazaSinFrenarALosDemas) {
  // Integers outside 2 to 4, a text that is not a number, a fraction, null and an array: each must
  // be refused by itself.
  const Json refusados[] = {0, 1, 5, -1, "auto", 2.5, nullptr, Json::array()};
  std::vector<Json> cambios;
  for (const auto& start : refusados) cambios.push_back({{"nombre", "DiagTrack"}, {"start", start}, {"delayed", false}});
  // A text holding a valid number is accepted; the registry check further down finds it stored as
  // the number 3.
  cambios.push_back({{"nombre", "WSearch"}, {"start", "3"}});
  auto r = tareas::esperar(servicios_aplicar(cambios, "Cambiaste servicios"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["previos"], (Json{{{"nombre", "WSearch"}, {"start", 2}, {"delayed", true}}}));
  // One error for each refused entry, even though all eight name the same service.
  ASSERT_EQ((*r)["errores"].size(), std::size(refusados));
  for (const auto& e : (*r)["errores"]) EXPECT_EQ(e, "DiagTrack: Tipo de inicio inválido.");
  auto e = simulado::cargar();
  ASSERT_TRUE(e) << e.error();
  // Still the seeded 2: a refused entry writes nothing.
  EXPECT_EQ((*simulado::reg_valor(*e, kBase + "DiagTrack", "Start"))["valor"], 2);
  EXPECT_EQ((*simulado::reg_valor(*e, kBase + "WSearch", "Start"))["valor"], 3);
  const auto v = guardian_cargar().vigilados;
  EXPECT_FALSE(v.contains("servicio:DiagTrack"));
  EXPECT_TRUE(v.contains("servicio:WSearch"));
}

TEST_F(Servicios, DeshacerVuelveLosServiciosYSusCopiasComoEstaban) {
  // Two different kinds of change: CDPUserSvc goes from 3 to 4, while WSearch keeps its 2 and only
  // loses the delay.
  auto r = tareas::esperar(servicios_aplicar(
      {Json{{"nombre", "CDPUserSvc"}, {"start", 4}, {"delayed", false}}, Json{{"nombre", "WSearch"}, {"start", 2}, {"delayed", false}}},
      "Apagaste servicios"));
  ASSERT_TRUE(r) << r.error();
  auto e = simulado::cargar();
  ASSERT_TRUE(e) << e.error();
  // Disabling the base service reaches its per-user copy too, and the copy is also stopped.
  EXPECT_EQ((*simulado::reg_valor(*e, kBase + "CDPUserSvc_4f2a1", "Start"))["valor"], 4);
  // Turning the delay off leaves the value in place with 0.
  EXPECT_EQ((*simulado::reg_valor(*e, kBase + "WSearch", "DelayedAutostart"))["valor"], 0);
  EXPECT_EQ(leer({"CDPUserSvc"})["servicios"]["CDPUserSvc"]["corriendo"], false);

  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  // The whole batch is a single entry, so one undo restores both services.
  ASSERT_TRUE(tareas::esperar(historial_deshacer_cambio(h[0].id)));
  const Json despues = leer({"CDPUserSvc", "WSearch"})["servicios"];
  EXPECT_EQ(despues["CDPUserSvc"]["start"], 3);
  EXPECT_EQ(despues["WSearch"], (Json{{"start", 2}, {"delayed", true}, {"corriendo", false}}));
  // The state loaded earlier is a copy in memory, so it is loaded again to see what the undo
  // wrote.
  e = simulado::cargar();
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ((*simulado::reg_valor(*e, kBase + "CDPUserSvc_4f2a1", "Start"))["valor"], 3);
  // Undone changes are no longer kept by the guardian.
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
}

}  // namespace
}  // namespace lumo

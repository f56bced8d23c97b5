// Adoption of the history's changes, against stand-in registrations: which
// changes become watch entries, with which data, and that it runs once.
#include <gtest/gtest.h>

#include "falsos.hpp"
#include "guardian/adopcion.hpp"
#include "historial/historial.hpp"

namespace lumo {
namespace {

using guardian::Datos;
using prueba::falso;

class Adopcion : public prueba::ConFalsos {};

// One history step to write. A null `deshacer` is stored as no undo at all, and `deshecho` marks a
// step the user has since undone.
struct Paso {
  std::string tipo;
  std::string descripcion;
  Json deshacer;
  bool deshecho = false;
};

// A tweak of the stand-in catalogue ("HKCU:\Prueba", value named by its id).
Paso ajuste(const std::string& id, const std::string& valor) {
  // The value applied is only in the description, after the last ": "; the undo data holds just
  // the state before it.
  return {"ajustes", "Ajuste " + id + ": " + valor,
          {{"tipo", "ajustes"}, {"spec", {{"ruta", "HKCU:\\Prueba"}, {"nombre", id}, {"tipo", "DWord"}}},
           {"previo", {{"existe", false}}}}};
}
// Has a `servicio` and no `spec`, which makes it a service entry: "0" is expected as start 4, and
// "1" as nothing to watch.
Paso servicio_de_ajuste(const std::string& n, const std::string& valor) {
  return {"ajustes", "Servicio " + n + ": " + valor, {{"tipo", "ajustes"}, {"servicio", n}}};
}
// The undo record holds the state to return to, hence the negation: optimizing stores `optimizado`
// false, and that is the one adopted.
Paso red(const std::string& id, bool optimizado) {
  return {"red",
          optimizado ? "Optimizaste " + id : "Volviste " + id + " a como viene Windows",
          {{"tipo", "red"}, {"id", id}, {"optimizado", !optimizado}, {"nombre", "Red " + id}}};
}
// A services change; `previos` the records before it.
Paso servicios(Json previos) {
  // The state after the change is not recorded, so these cases supply the current one through the
  // `servicio` read.
  return {"servicios", "Cambiaste servicios", {{"tipo", "servicios"}, {"cambios", std::move(previos)}}};
}
// The guid is the undo's and stays the same whatever plan was activated; the activated one is
// known only by its name in the description.
Paso plan(const std::string& descripcion) {
  return {"energia", descripcion, {{"tipo", "plan_energia"}, {"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}}};
}
// A null `delayed` leaves the member out, which is a different record from one that says false.
Json srv(const char* n, Json start, Json delayed = false) {
  Json r = {{"nombre", n}, {"start", std::move(start)}};
  if (!delayed.is_null()) r["delayed"] = std::move(delayed);
  return r;
}

// Turns a plan's name into the guid to watch. `activo` does not decide: Alto rendimiento is
// adopted below while another plan is the active one.
const Json kPlanes = {
    {"planes",
     {{{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}, {"nombre", "Equilibrado"}, {"activo", false}},
      {{"guid", "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b"}, {"nombre", "Ombrevale Competitivo"}, {"activo", true}},
      {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}, {"nombre", "Alto rendimiento"}, {"activo", false}}}}};

// With `lecturas` left empty every read fails, so those cases also show that tweaks and networks
// are adopted from the history alone.
struct CasoAdopcion {
  const char* que;
  std::vector<Paso> historia;  // oldest first
  Json adoptados;              // key -> {nombre, datos} of the entries added
  std::map<std::string, Resultado<Json>> lecturas = {};
};

const Json kUno = {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}};

TEST_F(Adopcion, QueCambiosSeAdoptan) {
  auto servicios_leidos = [](Json s) { return Json{{"servicios", std::move(s)}, {"xbox", false}}; };
  // For services the oldest record counts: DiagTrack was 2, then 4, and now reads 3, so 3 is
  // compared with 2 and adopted. Where a tweak also touched the service the read is ignored:
  // SysMain reads 3, but the tweak's "0" gives 4.
  const std::vector<CasoAdopcion> casos = {
      {"ajuste a 1 y después default no se adopta", {ajuste("a", "1"), ajuste("a", "default")}, Json::object()},
      {"ajuste default y después 1 se adopta con el valor de 1",
       {ajuste("a", "default"), ajuste("a", "1")},
       {{"ajuste:a", {{"nombre", "a"}, {"datos", {{"id", "a"}, {"valor", kUno}}}}}}},
      {"ajuste deshecho: decide el cambio anterior",
       {ajuste("a", "1"), [] {
          auto p = ajuste("a", "default");
          // Without this mark the case would equal the first one, where the later default leaves
          // nothing to adopt.
          p.deshecho = true;
          return p;
        }()},
       {{"ajuste:a", {{"nombre", "a"}, {"datos", {{"id", "a"}, {"valor", kUno}}}}}}},
      {"ajuste cuyo valor no se puede llevar al registro", {ajuste("a", "x")}, Json::object()},
      {"ajuste fuera del catálogo",
       {Paso{"ajustes", "Ajuste q: 1", Json{{"tipo", "ajustes"}, {"spec", {{"ruta", "HKLM:\\Otra"}, {"nombre", "q"}}}}}},
       Json::object()},
      {"cambio sin deshacer", {Paso{"ajustes", "Ajuste a: 1", nullptr}}, Json::object()},
      {"red optimizada y vuelta a Windows no se adopta", {red("nagle", true), red("nagle", false)}, Json::object()},
      {"red optimizada se adopta con su nombre",
       {red("nagle", false), red("nagle", true)},
       {{"red:nagle", {{"nombre", "Red nagle"}, {"datos", {{"id", "nagle"}}}}}}},
      {"servicio apagado por su ajuste",
       {servicio_de_ajuste("SysMain", "0")},
       {{"servicio:SysMain",
         {{"nombre", "SysMain"}, {"datos", {{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}}}}}}},
      {"servicio de ajuste vuelto a encender", {servicio_de_ajuste("SysMain", "0"), servicio_de_ajuste("SysMain", "1")},
       Json::object()},
      {"servicio cambiado dos veces se compara con el estado del principio",
       {servicios({srv("DiagTrack", 2)}), servicios({srv("DiagTrack", 4)})},
       {{"servicio:DiagTrack",
         {{"nombre", "DiagTrack"}, {"datos", {{"nombre", "DiagTrack"}, {"start", 3}, {"delayed", false}}}}}},
       {{"servicio", servicios_leidos({{"DiagTrack", {{"start", 3}, {"delayed", false}, {"corriendo", false}}}})}}},
      {"servicio igual que antes de cambiarlo",
       {servicios({srv("DiagTrack", 3)})},
       Json::object(),
       {{"servicio", servicios_leidos({{"DiagTrack", {{"start", 3}, {"delayed", false}}}})}}},
      {"automático sin delayed guardado es igual que sin retraso",
       {servicios({srv("DiagTrack", 2, nullptr)})},
       Json::object(),
       {{"servicio", servicios_leidos({{"DiagTrack", {{"start", 2}, {"delayed", false}}}})}}},
      {"automático que ahora arranca retrasado",
       {servicios({srv("DiagTrack", 2)})},
       {{"servicio:DiagTrack",
         {{"nombre", "DiagTrack"}, {"datos", {{"nombre", "DiagTrack"}, {"start", 2}, {"delayed", true}}}}}},
       {{"servicio", servicios_leidos({{"DiagTrack", {{"start", 2}, {"delayed", true}}}})}}},
      {"servicio que ya no existe", {servicios({srv("DiagTrack", 2)})}, Json::object(),
       {{"servicio", servicios_leidos({{"DiagTrack", nullptr}})}}},
      {"lectura de servicios fallida", {servicios({srv("DiagTrack", 2)})}, Json::object(),
       {{"servicio", fallo("sin PowerShell")}}},
      {"servicio tocado también por su ajuste lo decide el ajuste",
       {servicios({srv("SysMain", 2)}), servicio_de_ajuste("SysMain", "0")},
       {{"servicio:SysMain",
         {{"nombre", "SysMain"}, {"datos", {{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}}}}}},
       {{"servicio", servicios_leidos({{"SysMain", {{"start", 3}, {"delayed", false}}}})}}},
      {"plan activado a mano", {plan("Activaste el plan Alto rendimiento")},
       {{"energia",
         {{"nombre", "Plan de energía Alto rendimiento"}, {"datos", {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}}}}}},
       {{"energia", kPlanes}}},
      {"plan instalado y activado después de otro: se adopta el instalado",
       {plan("Activaste el plan Alto rendimiento"), plan("Activaste el plan Ombrevale Competitivo")},
       {{"energia",
         {{"nombre", "Plan de energía Ombrevale Competitivo"},
          {"datos", {{"guid", "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b"}}}}}},
       {{"energia", kPlanes}}},
      {"un cambio de plan con otra descripción borra el nombre",
       {plan("Activaste el plan Alto rendimiento"), plan("Cambiaste el plan")}, Json::object(),
       {{"energia", kPlanes}}},
      {"plan cuyo nombre ya no está", {plan("Activaste el plan Viejo")}, Json::object(), {{"energia", kPlanes}}},
      {"otros tipos no se adoptan",
       {Paso{"dns", "Cambiaste DNS: 1.1.1.1", Json{{"tipo", "dns"}, {"anteriores", Json::array()}}},
        Paso{"energia", "Borraste el plan X", Json{{"tipo", "plan_importar"}, {"ruta", "x.pow"}}}},
       Json::object()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    std::filesystem::remove(datos / "historial.json");
    // The adopted mark lives in this file; if it stayed, every case after the first would adopt
    // nothing.
    std::filesystem::remove(archivo());
    falso() = prueba::Falso{};
    falso().lecturas = c.lecturas;
    for (const auto& p : c.historia)
      ASSERT_TRUE(historial_agregar(p.tipo, p.descripcion, p.deshacer.is_null() ? std::nullopt
                                                                                : std::optional<Json>(p.deshacer)));
    if (std::any_of(c.historia.begin(), c.historia.end(), [](const Paso& p) { return p.deshecho; })) {
      auto lista = historial_cargar();
      // Matches by position, so the history has to load in the order it was added, oldest first.
      for (std::size_t i = 0; i < lista.size(); ++i) lista[i].deshecho = c.historia[i].deshecho;
      ASSERT_TRUE(historial_guardar(lista));
    }

    EXPECT_EQ(guardian_adoptar(), c.adoptados.size());
    const Datos d = guardian_cargar();
    // Marked even when the case adopts nothing.
    EXPECT_TRUE(d.adoptado);
    Json vigilados = Json::object();
    for (const auto& [k, v] : d.vigilados) {
      vigilados[k] = {{"nombre", v.nombre}, {"datos", v.datos}};
      EXPECT_EQ(v.estado, "ok");
      EXPECT_GT(v.desde, 0u);
    }
    // Compares the whole list, so an entry too many fails as well as a missing one.
    EXPECT_EQ(vigilados, c.adoptados);
  }
}

TEST_F(Adopcion, CorreUnaSolaVezYNoPisaLoVigilado) {
  falso().lecturas["energia"] = kPlanes;
  ASSERT_TRUE(historial_agregar("ajustes", "Ajuste a: 1", ajuste("a", "1").deshacer));
  ASSERT_TRUE(historial_agregar("energia", "Activaste el plan Alto rendimiento", plan("").deshacer));
  // Watched before adopting. The history would give Alto rendimiento under the same key, so
  // keeping Equilibrado shows that an existing entry wins.
  guardian_vigilar("energia", "Plan de energía Equilibrado", {{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}});

  EXPECT_EQ(guardian_adoptar(), 1u);  // the tweak; the watched plan stays
  Datos d = guardian_cargar();
  EXPECT_EQ(d.vigilados.at("energia").nombre, "Plan de energía Equilibrado");
  EXPECT_TRUE(d.vigilados.contains("ajuste:a"));

  // Nothing runs the second time, even with new history.
  guardian_olvidar("ajuste:a");
  // Cleared so that the empty list below proves the second run does not even read.
  falso().llamadas.clear();
  ASSERT_TRUE(historial_agregar("red", "Optimizaste nagle", red("nagle", true).deshacer));
  EXPECT_EQ(guardian_adoptar(), 0u);
  EXPECT_TRUE(falso().llamadas.empty());
  // Only the plan is left: the forgotten tweak is still in the history but does not come back, and
  // the new network change is not picked up.
  EXPECT_EQ(guardian_cargar().vigilados.size(), 1u);
}

TEST_F(Adopcion, SinHistorialQuedaAdoptadoSinAgregarNada) {
  // A history that cannot be parsed counts as an empty one, and the adoption is still marked as
  // done.
  prueba::escribir(datos / "historial.json", "esto no es un historial");
  EXPECT_EQ(guardian_adoptar(), 0u);
  EXPECT_TRUE(guardian_cargar().adoptado);
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
}

TEST_F(Adopcion, DespuesDeAdoptarRevisaSoloSiAgregoYEstaEncendido) {
  // The network reads as not optimized, so a pass over its adopted entry has to repair it; that
  // repair is the sign that a pass ran.
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  struct Caso {
    bool activo;
    bool con_historia;
    bool pasa;
  };
  for (const Caso c : {Caso{true, true, true}, Caso{false, true, false}, Caso{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.activo << c.con_historia);
    std::filesystem::remove(datos / "historial.json");
    Datos d;
    d.activo = c.activo;
    // Replaces the previous case's whole state, its entries and adopted mark included.
    estado(d);
    if (c.con_historia) {
      ASSERT_TRUE(historial_agregar("red", "Optimizaste nagle", red("nagle", true).deshacer));
    }
    falso().llamadas.clear();
    guardian_adoptar_y_revisar(host);
    EXPECT_EQ(!falso().de("reparar red").empty(), c.pasa);
    // The time of the last pass must be missing too when no pass was due, not just the repair.
    EXPECT_EQ(guardian_cargar().ultima.has_value(), c.pasa);
  }
}

// The text after the last ": " is taken, so "Ajuste a: b: default" gives "default". A colon
// without a space does not split, and a text with no separator comes back whole.
TEST(GuardianCola, ColaDeLaDescripcion) {
  const std::pair<const char*, const char*> casos[] = {
      {"Ajuste a: 1", "1"}, {"Ajuste a: b: default", "default"}, {"sin dos puntos", "sin dos puntos"},
      {"termina: ", ""},    {"a:b", "a:b"},                      {"", ""},
  };
  for (const auto& [d, c] : casos) EXPECT_EQ(guardian::cola_de(d), c) << d;
}

}  // namespace
}  // namespace lumo

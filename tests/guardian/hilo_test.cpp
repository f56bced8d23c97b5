// The guardian thread's schedule and its commands, against stand-in
// registrations: an injected sleep keeps a clock, so nothing waits.
#include <gtest/gtest.h>

#include "falsos.hpp"
#include <future>

#include "comandos/comandos.hpp"
#include "historial/historial.hpp"

namespace lumo {
namespace {

using guardian::Datos;
using prueba::falso;
using std::chrono::milliseconds;
using std::chrono::seconds;

class Hilo : public prueba::ConFalsos {
 protected:
  // A sleep that advances `reloj`, writes itself down in `sucesos` and stops
  // the thread after `despertares` wake-ups; `al_despertar` runs at each.
  plataforma::Dormir dormir(int despertares, std::function<void(int)> al_despertar = nullptr) {
    return [this, despertares, al_despertar, n = 0](milliseconds d) mutable {
      if (n == despertares) return false;
      reloj += std::chrono::duration_cast<seconds>(d);
      sucesos.push_back("dormir " + std::to_string(std::chrono::duration_cast<seconds>(d).count()));
      if (al_despertar) al_despertar(n);
      ++n;
      return true;
    };
  }
  seconds reloj{0};
  std::vector<std::string> sucesos;
};

TEST_F(Hilo, AdoptaAlEmpezarYRevisaALos120YCada1800) {
  falso().lecturas["red"] = Json{{"nagle", "si"}};
  ASSERT_TRUE(historial_agregar("red", "Optimizaste Nagle",
                                Json{{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}, {"nombre", "Nagle"}}));
  guardian::hilo(host, dormir(3));
  EXPECT_EQ(sucesos, (std::vector<std::string>{"dormir 120", "dormir 1800", "dormir 1800"}));
  // The pass after the adoption, and one after each of the three sleeps (the
  // fourth ended the thread).
  EXPECT_EQ(falso().de("leer red").size(), 4u);
  EXPECT_TRUE(guardian_cargar().vigilados.contains("red:nagle"));
}

TEST_F(Hilo, UnaParadaDuranteLaPrimeraEsperaSoloDejaLaAdopcion) {
  falso().lecturas["red"] = Json{{"nagle", "si"}};
  Datos d;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}});
  estado(d);
  guardian::hilo(host, dormir(0));
  EXPECT_TRUE(sucesos.empty());
  EXPECT_TRUE(falso().llamadas.empty());  // the adoption added nothing: no pass
  EXPECT_TRUE(guardian_cargar().adoptado);
}

TEST_F(Hilo, ApagadoOSinVigiladosNoHayPasadas) {
  for (const bool activo : {false, true}) {
    SCOPED_TRACE(activo);
    falso() = prueba::Falso{};
    Datos d;
    d.activo = activo;
    d.adoptado = true;
    if (!activo) d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}});
    estado(d);
    guardian::hilo(host, dormir(4));
    EXPECT_TRUE(falso().llamadas.empty());
    EXPECT_FALSE(guardian_cargar().ultima.has_value());
  }
}

TEST_F(Hilo, ElInterruptorCuentaDesdeElProximoDespertar) {
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  Datos d;
  d.adoptado = true;
  d.activo = false;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}});
  estado(d);
  // Switched on during the second sleep: the pass after it runs and repairs.
  guardian::hilo(host, dormir(2, [](int n) {
                   if (n == 1) guardian_configurar(true);
                 }));
  EXPECT_EQ(falso().de("reparar red").size(), 1u);
  EXPECT_EQ(guardian_cargar().reparados, 1u);
}

TEST_F(Hilo, UnaPasadaQueFallaNoTerminaElHilo) {
  falso().lecturas["red"] = Json{{"nagle", "si"}};
  falso().lectura_que_lanza = "red";
  Datos d;
  d.adoptado = true;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}});
  estado(d);
  guardian::hilo(host, dormir(2, [](int n) {
                   if (n == 1) {
                     std::lock_guard l(prueba::falso_cerrojo());
                     falso().lectura_que_lanza.reset();
                   }
                 }));
  // The first pass threw inside the read; the second ran to its end, and
  // the pass lock was not left held.
  EXPECT_EQ(falso().de("leer red").size(), 2u);
  EXPECT_TRUE(guardian_cargar().ultima.has_value());
}

TEST_F(Hilo, ComandosDeEstadoYRevision) {
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  ASSERT_TRUE(historial_agregar("red", "Optimizaste Nagle",
                                Json{{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}, {"nombre", "Nagle"}}));
  // The first state answers after the adoption and its pass.
  auto r = tareas::esperar(guardian_estado(host));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["vigilados"]["red:nagle"]["nombre"], "Nagle");
  EXPECT_EQ((*r)["vigilados"]["red:nagle"]["estado"], "ok");
  EXPECT_EQ((*r)["reparados"], 1);
  EXPECT_EQ((*r)["repara"], true);
  EXPECT_EQ((*r)["eventos"][0]["accion"], "reparado");
  EXPECT_TRUE((*r)["ultima"].is_number_unsigned());

  // Without repair: reported, Windows left alone.
  falso().llamadas.clear();
  auto v = tareas::esperar(guardian_revisar_tarea(host, false));
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, (Json{{"reparado", 0}, {"revertido", 1}}));
  EXPECT_TRUE(falso().de("reparar").empty());

  // Switched off: the command still runs its pass; the list and the
  // counters stay.
  guardian_configurar(false);
  falso().competitivo = true;
  auto o = tareas::esperar(guardian_revisar_tarea(host, true));
  ASSERT_TRUE(o) << o.error();
  EXPECT_EQ(*o, (Json{{"omitido", "competitivo"}}));
  const Datos d = guardian_cargar();
  EXPECT_FALSE(d.activo);
  EXPECT_EQ(d.vigilados.size(), 1u);
  EXPECT_EQ(d.reparados, 1u);
  EXPECT_EQ(d.eventos.size(), 2u);
}

// The four commands through the command table, as the page sends them: a
// bad argument is refused before anything runs.
TEST_F(Hilo, LaTablaLeeLasClavesDeLosComandos) {
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  Datos d;
  d.adoptado = true;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}});
  estado(d);
  auto despachar = [&](const char* comando, Json args) {
    auto promesa = std::make_shared<std::promise<Resultado<Json>>>();
    auto futuro = promesa->get_future();
    EXPECT_TRUE(comando_despachar(host, {"main", comando, std::move(args),
                                         [promesa](Resultado<Json> r) { promesa->set_value(std::move(r)); }}));
    EXPECT_EQ(futuro.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto r = futuro.get();
    return r ? "ok " + r->dump() : "error " + r.error();
  };
  const std::string antes = prueba::leer(archivo());
  EXPECT_EQ(despachar("guardian_revisar", Json{{"reparar", "si"}}),
            "error invalid args `reparar` for command `guardian_revisar`: invalid type: string \"si\", expected a "
            "boolean");
  EXPECT_EQ(despachar("guardian_configurar", Json::object()),
            "error invalid args `activo` for command `guardian_configurar`: command guardian_configurar missing "
            "required key activo");
  EXPECT_EQ(prueba::leer(archivo()), antes);
  EXPECT_TRUE(falso().llamadas.empty());

  EXPECT_EQ(despachar("guardian_revisar", Json{{"reparar", false}}), R"(ok {"reparado":0,"revertido":1})");
  EXPECT_EQ(despachar("guardian_configurar", Json{{"activo", false}}), "ok null");
  EXPECT_FALSE(guardian_cargar().activo);
  EXPECT_EQ(despachar("guardian_olvidar", Json{{"clave", "red:nagle"}}), "ok null");
  const std::string estado = despachar("guardian_estado", Json::object());
  EXPECT_TRUE(estado.starts_with("ok {\"activo\":false,")) << estado;
  EXPECT_NE(estado.find("\"vigilados\":{}"), std::string::npos) << estado;
}

}  // namespace
}  // namespace lumo

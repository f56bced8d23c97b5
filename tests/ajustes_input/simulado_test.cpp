// The input tweaks on the simulated machine: exact values written, system
// failures, a Windows that does not keep the value, and the apply, state and
// revert of both tweaks.
#include <gtest/gtest.h>

#include "comun/estado_simulado.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/estado.hpp"
#include "ajustes_input/input.hpp"
#include "historial/historial.hpp"

namespace lumo {
namespace {

// Checks the exact numbers the input tweaks leave in the simulated machine. Each test sets the
// mouse triple and the sticky-keys flags, changes them through ajuste_aplicar or
// ajustes_input_aplicar, and reads them back. Two tests make the machine fail or ignore writes.
class EntradaSimulada : public prueba::EstadoSimulado {
 protected:
  // Entries in extra are merged beside the two preferences; the tests use them to set fallo or
  // congelado.
  void maquina(Json mouse, std::uint32_t sticky, Json extra = Json::object()) {
    Json entrada = {{"mouse", std::move(mouse)}, {"sticky", sticky}};
    entrada.update(extra);
    poner_estado({{"entrada", entrada}});
  }
  Json entrada() { return estado()["entrada"]; }
};

TEST_F(EntradaSimulada, MouseSeApagaYSeRestauraExacto) {
  maquina({6, 10, 1}, 510);
  auto r = ajuste_aplicar({"mouse", "0", {}, {}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(entrada()["mouse"], Json({6, 10, 0}));
  EXPECT_EQ(entrada()["win_ini"], 3);  // SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
  EXPECT_EQ(ajustes_estado_leer().value()["mouse"], (Json{{"existe", true}, {"valor", 0}, {"datos", {6, 10, 0}}}));
  const auto cambio = historial_listar().front();
  EXPECT_EQ(cambio.descripcion, "Ajuste mouse: 0");
  // The undo entry keeps the whole earlier reading, thresholds included, so a revert does not
  // depend on the values present by then.
  EXPECT_EQ(cambio.deshacer, (Json{{"tipo", "ajustes"}, {"input", "mouse"},
                                   {"previo", {{"existe", true}, {"valor", 1}, {"datos", {6, 10, 1}}}}}));

  ASSERT_TRUE(ajustes_deshacer(cambio.deshacer));
  EXPECT_EQ(entrada()["mouse"], Json({6, 10, 1}));
}

TEST_F(EntradaSimulada, StickyCambiaSoloElAtajo) {
  maquina({0, 0, 0}, 510);
  ASSERT_TRUE(ajuste_aplicar({"sticky", "0", {}, {}}));
  // Only bit 4 is cleared: 510 - 4 = 506. The other flags stay as they were.
  EXPECT_EQ(entrada()["sticky"], 506);
  EXPECT_EQ(ajustes_estado_leer().value()["sticky"], (Json{{"existe", true}, {"valor", 0}, {"flags", 506}}));
  ASSERT_TRUE(ajuste_aplicar({"sticky", "1", {}, {}}));
  EXPECT_EQ(entrada()["sticky"], 510);
  ASSERT_TRUE(ajustes_deshacer(historial_listar().front().deshacer));  // the switch-on
  // The undo returns to the state just before the switch-on, 506, not to the initial 510.
  EXPECT_EQ(entrada()["sticky"], 506);
}

TEST_F(EntradaSimulada, UmbralesNegativosSeConservan) {
  // A negative threshold must come back with its sign through both modes.
  maquina({-3, 10, 0}, 0);
  const Json respaldo = ajustes_input_leer("mouse").value();
  ASSERT_TRUE(ajustes_input_aplicar("mouse", respaldo, ModoInput::encender));
  EXPECT_EQ(entrada()["mouse"], Json({-3, 10, 1}));
  ASSERT_TRUE(ajustes_input_aplicar("mouse", respaldo, ModoInput::restaurar));
  EXPECT_EQ(entrada()["mouse"], Json({-3, 10, 0}));
}

TEST_F(EntradaSimulada, FalloDelSistemaLlevaSuDescripcion) {
  maquina({6, 10, 1}, 510, {{"fallo", 5}});
  EXPECT_EQ(ajustes_input_leer("mouse").error(), "Windows no pudo actualizar la preferencia: Acceso denegado.");
  EXPECT_EQ(ajuste_aplicar({"sticky", "0", {}, {}}).error(),
            "Windows no pudo actualizar la preferencia: Acceso denegado.");
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(EntradaSimulada, WindowsQueNoConservaElValor) {
  // Writes report success here but change nothing, so reading the value back is what reveals the
  // problem.
  maquina({6, 10, 1}, 510, {{"congelado", true}});
  const Json respaldo = ajustes_input_leer("mouse").value();
  EXPECT_EQ(ajustes_input_aplicar("mouse", respaldo, ModoInput::apagar).error(), "Windows no conservó la preferencia.");
  Json otro = respaldo;
  // The backup must differ from the frozen value: restoring {6, 10, 1} would match what is already
  // there and pass.
  otro["datos"] = {6, 10, 2};
  EXPECT_EQ(ajustes_input_aplicar("mouse", otro, ModoInput::restaurar).error(),
            "No se pudo verificar la restauración de entrada.");
}

}  // namespace
}  // namespace lumo

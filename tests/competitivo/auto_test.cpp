// The automatic mode's choice of game and settings.
#include <gtest/gtest.h>

#include "competitivo/auto.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/restaurar.hpp"

namespace lumo {
namespace {

// Checks which detected game the automatic mode picks, and with which settings, from the
// preferences and the set of running processes. The detected games and the skipped processes are
// kept outside the fixture, so tests set them before asking and TearDown empties both.
class Eleccion : public ::testing::Test {
 protected:
  void TearDown() override {
    juegos_detectados_vaciar();
    competitivo_omitidos_filtrar([](const std::string&) { return false; });
  }
  static JuegoCompetitivo juego(const char* id, Json proceso) {
    return juego_reducir({{"id", id}, {"nombre", std::string("Juego ") + id}, {"proceso", proceso}});
  }
};

TEST_F(Eleccion, ElPrimeroQueCorreConSuProcesoYSusAjustes) {
  juegos_detectados_reemplazar({juego("a", "a"), juego("b", "B"), juego("c", "c")});
  Prefs p;
  p.planJuegoGuid = "guid-de-prefs";
  p.configs["b"] = {{"frenarFondo", false}, {"planJuegoGuid", "guardado"}, {"extra", 1}};
  // Game a comes first in the list but is not running. Both b and c are, and b wins by its place
  // in the list; its process "B" matches the running "b" despite the case.
  auto e = competitivo_plan_buscar(p, {"b", "c"});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->first["id"], "b");
  EXPECT_EQ(e->first["proceso"], "B") << "as written";
  // The settings are built in layers: defaults, then the saved ones, where even the unknown key
  // extra survives, and last the plan from the preferences, which replaces "guardado".
  Json esperado = competitivo_config_defecto();
  esperado["frenarFondo"] = false;
  esperado["extra"] = 1;
  esperado["planJuegoGuid"] = "guid-de-prefs";
  EXPECT_EQ(e->second, esperado);
}

TEST_F(Eleccion, LoQueDejaAfueraUnJuego) {
  struct Caso {
    const char* que;
    std::vector<JuegoCompetitivo> juegos;
    Prefs prefs;
    std::set<std::string> abiertos;
    const char* omitido;
    Json elegido;  // id, or null
  };
  Prefs apagado;
  apagado.apagados = {"a"};
  // The override replaces the game's own process: with "Otro.exe" a running "a" no longer counts,
  // while a running "otro" does.
  Prefs otro_proceso;
  otro_proceso.procesos["a"] = "Otro.exe";
  Prefs no_objeto;
  no_objeto.configs["a"] = nullptr;
  const Caso casos[] = {
      {"nothing runs", {juego("a", "a")}, {}, {}, "", nullptr},
      {"left out by the user", {juego("a", "a"), juego("b", "b")}, apagado, {"a", "b"}, "", "b"},
      {"its process is not a text", {juego("a", 5)}, {}, {"a", "5"}, "", nullptr},
      {"an empty process", {juego("a", "")}, {}, {""}, "", nullptr},
      {"its id is not a text", {juego_reducir({{"id", 3}, {"proceso", "a"}})}, {}, {"a"}, "", nullptr},
      {"skipped after a stop", {juego("a", "a")}, {}, {"a"}, "a", nullptr},
      {"the override names what must run", {juego("a", "a")}, otro_proceso, {"a"}, "", nullptr},
      {"the override found running", {juego("a", "a")}, otro_proceso, {"otro"}, "", "a"},
      {"saved settings that are not an object", {juego("a", "a")}, no_objeto, {"a"}, "", "a"},
  };
  for (const auto& c : casos) {
    juegos_detectados_reemplazar(c.juegos);
    // A predicate that keeps nothing clears the skip left by an earlier row, which would otherwise
    // hide game a from the later ones.
    competitivo_omitidos_filtrar([](const std::string&) { return false; });
    if (*c.omitido) competitivo_omitir_proceso(c.omitido);
    auto e = competitivo_plan_buscar(c.prefs, c.abiertos);
    EXPECT_EQ(e ? e->first["id"] : Json(nullptr), c.elegido) << c.que;
    if (e && c.elegido == "a" && c.prefs.configs.contains("a")) {
      EXPECT_EQ(e->second["prioridadCpu"], "alta") << c.que << ": the defaults stand";
    }
  }
}

}  // namespace
}  // namespace lumo

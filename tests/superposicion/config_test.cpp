// The overlay's settings file: members the page keeps in a game entry
// survive a save in name order, unknown top-level members are dropped, an
// unreadable file gives the defaults and is never overwritten by them, and a
// failed save leaves the previous settings in force.
#include <gtest/gtest.h>

#include "comun/carpeta_datos.hpp"
#include "superposicion/config.hpp"

namespace lumo {
namespace {

class Config : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    superposicion_config_olvidar();
  }
  std::filesystem::path archivo() const { return datos / "superposicion.json"; }
  static Json por_defecto() { return Json{{"activo", true}, {"tecla", "Home"}, {"juegos", Json::array()}}; }
  static Json leido() { return Json::parse(superposicion_leer().dump()); }
};

TEST_F(Config, AntesDeCargarAnswersTheDefaults) { EXPECT_EQ(leido(), por_defecto()); }

TEST_F(Config, GameMembersTheBackendDoesNotKnowComeBackUnchangedInNameOrder) {
  const Json juego = {{"proceso", "cs2"},       {"activo", true},   {"widgets", {"fps", "ping"}},
                      {"x", 0.25},              {"y", 0.5},         {"escala", 1.5},
                      {"opacidad", 0.75},       {"horizontal", true}, {"panelTab", false},
                      {"sesionX", 10},          {"countersY", -3},  {"zzz", {{"a", nullptr}}},
                      {"Mayuscula", "primero"}};
  const Json config = {{"activo", false}, {"tecla", "F10"}, {"juegos", {juego}}, {"sobra", 1}};
  ASSERT_TRUE(superposicion_guardar(config));

  Json esperado = config;
  esperado.erase("sobra");
  EXPECT_EQ(leido(), esperado);

  // The file: fixed order at the top and in each entry, the rest by name.
  const std::string texto = leer(archivo());
  EXPECT_TRUE(texto.starts_with("{\n  \"activo\": false,\n  \"tecla\": \"F10\",\n  \"juegos\": [\n    {\n"
                                "      \"proceso\": \"cs2\",\n      \"activo\": true,\n      \"Mayuscula\""))
      << texto;
  EXPECT_EQ(texto.find("sobra"), std::string::npos);
  const auto pos = [&](const char* k) { return texto.find(std::string("\"") + k + "\""); };
  EXPECT_LT(pos("countersY"), pos("escala"));
  EXPECT_LT(pos("escala"), pos("horizontal"));
  EXPECT_LT(pos("widgets"), pos("x"));
  EXPECT_LT(pos("y"), pos("zzz"));

  // What start-up loads from that file is the same record.
  superposicion_config_olvidar();
  superposicion_cargar();
  EXPECT_EQ(leido(), esperado);
}

TEST_F(Config, EmptyGameListIsWrittenAsEmptyBrackets) {
  ASSERT_TRUE(superposicion_guardar(Json::object()));
  EXPECT_EQ(leer(archivo()), "{\n  \"activo\": true,\n  \"tecla\": \"Home\",\n  \"juegos\": []\n}");
}

TEST_F(Config, MissingMembersTakeTheirDefaults) {
  escribir(archivo(), R"({"juegos": [{"proceso": "Deadlock"}]})");
  superposicion_cargar();
  const auto c = superposicion_config();
  EXPECT_TRUE(c.activo);
  EXPECT_EQ(c.tecla, "Home");
  ASSERT_EQ(c.juegos.size(), 1u);
  EXPECT_EQ(c.juegos[0].proceso, "Deadlock");  // stored as written; matching ignores case
  EXPECT_FALSE(c.juegos[0].activo);
}

TEST_F(Config, AnUnknownKeyNameIsStoredAsItIs) {
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "Pausa rara"}}));
  EXPECT_EQ(leido()["tecla"], "Pausa rara");
}

// Files the overlay cannot read: all load as the defaults (a single bad
// entry loses every game, not only that one).
TEST_F(Config, UnreadableFilesLoadAsTheDefaults) {
  const char* casos[] = {
      R"({"juegos": [{"activo": true, "widgets": ["fps"]}]})",  // entry without proceso
      R"({"juegos": [{"proceso": "cs2"}, {"nombre": "x"}]})",
      R"({"activo": "si"})",
      R"({"tecla": 36})",
      R"({"juegos": {"proceso": "cs2"}})",
      R"({"juegos": [{"proceso": "cs2", "activo": 1}]})",
      R"({"juegos": [{"proceso": 2}]})",
      R"([1, 2])",
      R"({"activo": tru)",
      "",
  };
  for (const char* texto : casos) {
    escribir(archivo(), texto);
    superposicion_config_olvidar();
    superposicion_cargar();
    EXPECT_EQ(leido(), por_defecto()) << texto;
  }
}

TEST_F(Config, AFileThatCouldNotBeReadIsMovedAsideBeforeASave) {
  const std::string danado = R"({"juegos": [{"widgets": ["fps"], "x": 0.3}]})";
  escribir(archivo(), danado);
  superposicion_cargar();
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "End"}}));
  auto apartados = con_prefijo(datos, "superposicion.json.danado-");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), danado);
  EXPECT_EQ(leido()["tecla"], "End");
  // A readable file is simply replaced: nothing more is moved aside.
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "Insert"}}));
  EXPECT_EQ(con_prefijo(datos, "superposicion.json.danado-").size(), 1u);
}

TEST_F(Config, ABadArgumentChangesNothing) {
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "End"}}));
  const std::string antes = leer(archivo());
  for (const char* texto : {R"({"juegos": [{"activo": true}]})", R"({"activo": 1})", R"("texto")", "null"}) {
    const Json malo = Json::parse(texto);
    auto r = superposicion_guardar(malo);
    ASSERT_FALSE(r) << malo;
    EXPECT_NE(r.error().find("no es válida"), std::string::npos);
  }
  EXPECT_EQ(leer(archivo()), antes);
  EXPECT_EQ(leido()["tecla"], "End");
}

TEST_F(Config, OversizedSettingsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "End"}, {"juegos", {{{"proceso", "cs2"}, {"x", 0.5}}}}}));
  const std::string antes = leer(archivo());
  const Json previo = leido();
  auto juego = [](Json miembros) {
    Json j = {{"proceso", "valorant"}};
    j.update(miembros);
    return Json{{"juegos", {j}}};
  };
  // Many games, each within every limit, together over the size of the file.
  Json muchos = Json::array();
  const std::string relleno(SUPERPOSICION_DATO_MAXIMO, 'r');
  for (std::size_t i = 0; i * SUPERPOSICION_DATO_MAXIMO <= SUPERPOSICION_TEXTO_MAXIMO; ++i)
    muchos.push_back({{"proceso", "juego" + std::to_string(i)}, {"nombre", relleno}});
  // 131 emoji are 262 UTF-16 units: over a file name, though 524 bytes.
  std::string emoji;
  for (int i = 0; i < 131; ++i) emoji += "😀";
  struct Caso {
    const char* que;
    Json config;
    std::string error;
  };
  const std::string dato_largo = "Un dato de un juego de la superposición es demasiado largo.";
  const std::string proceso_largo = "El proceso de un juego de la superposición es demasiado largo.";
  const Caso casos[] = {
      {"todo el texto", Json{{"juegos", muchos}}, "La configuración de la superposición es demasiado grande."},
      {"tecla", Json{{"tecla", std::string(SUPERPOSICION_TECLA_MAXIMA + 1, 'F')}},
       "El nombre de la tecla de la superposición es demasiado largo."},
      {"proceso", juego({{"proceso", std::string(261, 'p')}}), proceso_largo},
      {"proceso en UTF-16", juego({{"proceso", emoji}}), proceso_largo},
      {"texto de un miembro", juego({{"nombre", relleno + "r"}}), dato_largo},
      {"nombre de un miembro", juego({{relleno + "r", 1}}), dato_largo},
      {"texto anidado", juego({{"widgets", {"fps", {{"etiqueta", relleno + "r"}}}}}), dato_largo},
      {"nombre anidado", juego({{"paneles", {{"a", {{relleno + "r", true}}}}}}), dato_largo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = superposicion_guardar(c.config);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(leer(archivo()), antes) << "the file untouched";
    EXPECT_EQ(leido(), previo) << "the settings in force untouched";
  }
  EXPECT_TRUE(con_prefijo(datos, "superposicion.json.danado-").empty());
  // At the limits everything is taken.
  const Json al_limite = juego({{"proceso", std::string(260, 'p')}, {"nombre", relleno}, {relleno, {relleno}}});
  const std::string tecla(SUPERPOSICION_TECLA_MAXIMA, 'F');
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", tecla}, {"juegos", al_limite["juegos"]}}));
  EXPECT_EQ(leido()["juegos"][0]["nombre"], relleno);
}

TEST_F(Config, AFailedWriteKeepsThePreviousSettings) {
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "End"}}));
  std::filesystem::remove(archivo());
  std::filesystem::create_directories(archivo());  // nothing can be written in its place
  auto r = superposicion_guardar(Json{{"tecla", "PageUp"}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar la superposición: ")) << r.error();
  EXPECT_GT(r.error().size(), std::string("No se pudo guardar la superposición: ").size());
  EXPECT_EQ(leido()["tecla"], "End");
}

// The overlay loop keeps its copy of the settings while their generation
// stands still: every change of the cache moves it, a refused save does not.
TEST_F(Config, EveryChangeOfTheCacheMovesItsGeneration) {
  auto g = superposicion_config_generacion();
  auto se_movio = [&g] {
    const auto ahora = superposicion_config_generacion();
    const bool movio = ahora != g;
    g = ahora;
    return movio;
  };
  ASSERT_TRUE(superposicion_guardar(Json{{"tecla", "End"}}));
  EXPECT_TRUE(se_movio()) << "a save";
  EXPECT_FALSE(superposicion_guardar(Json{{"juegos", {{{"activo", true}}}}}));  // an entry without proceso
  EXPECT_FALSE(se_movio()) << "a refused save";
  EXPECT_EQ(superposicion_config().tecla, "End");
  superposicion_cargar();
  EXPECT_TRUE(se_movio()) << "a load";
  superposicion_config_olvidar();
  EXPECT_TRUE(se_movio()) << "forgotten";
  EXPECT_FALSE(se_movio()) << "nothing happened";
}

}  // namespace
}  // namespace lumo

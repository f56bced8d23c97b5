// The competitive preferences: strict reading, the file read once, saves that
// keep the copy as it was when they fail, and the routines drawn from them.
#include <gtest/gtest.h>

#include <filesystem>

#include "comandos/argumentos.hpp"
#include "comun/carpeta_datos.hpp"
#include "plataforma/entorno.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/prefs.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// Gives the tests a data folder of their own with no cached preferences and no detected games. The
// cache must be dropped each time: the file is read once, so without this a test would see the
// preferences of the one before it. Cleaning comes before the base class takes its folder away.
class Preferencias : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    competitivo_prefs_descartar_cache();
    juegos_detectados_vaciar();
  }
  void TearDown() override {
    competitivo_prefs_descartar_cache();
    juegos_detectados_vaciar();
    EnCarpetaDatos::TearDown();
  }
  // Just builds the path. Several tests rely on the file not existing until something is saved.
  fs::path archivo() const { return datos / "competitivo-auto.json"; }
};

// Compared as text, so it fixes the order of the keys and the compact form as well as the values.
const char* const POR_DEFECTO =
    R"({"automatico":true,"apagados":[],"configs":{},"procesos":{},"manuales":[],"planJuegoGuid":"","migrado":false})";

// Reads each text and, when it is valid, writes the record back to compare it. Unknown keys vanish
// and absent ones get their default, while a wrong type in a known key rejects the whole text
// instead of falling back to a default.
TEST(PrefsLectura, TablaDeCasos) {
  struct Caso {
    const char* texto;
    bool valido;
    const char* como_queda;  // the record written back, when valid
  };
  // "configs" keeps whatever JSON its entries hold, even the 5 under "x", while the entries of
  // "procesos" must be text. The array form takes up to seven values, one for each key in order,
  // and an eighth makes it invalid. Blank space around the value is accepted, but a second value
  // after it is not.
  const Caso casos[] = {
      {"{}", true, POR_DEFECTO},
      {"  {}  \n", true, POR_DEFECTO},
      {R"({"automatico":false})", true,
       R"({"automatico":false,"apagados":[],"configs":{},"procesos":{},"manuales":[],"planJuegoGuid":"","migrado":false})"},
      {R"({"otra":1,"migrado":true})", true,
       R"({"automatico":true,"apagados":[],"configs":{},"procesos":{},"manuales":[],"planJuegoGuid":"","migrado":true})"},
      {R"({"apagados":["steam:730"],"configs":{"steam:730":{"frenarFondo":true},"x":5},"procesos":{"steam:730":"CS2"},"manuales":["C:\\j.exe"],"planJuegoGuid":"381b4222-f694-41f0-9685-ff5bb260df2e"})",
       true,
       R"({"automatico":true,"apagados":["steam:730"],"configs":{"steam:730":{"frenarFondo":true},"x":5},"procesos":{"steam:730":"CS2"},"manuales":["C:\\j.exe"],"planJuegoGuid":"381b4222-f694-41f0-9685-ff5bb260df2e","migrado":false})"},
      // The array form: values in the record's order, missing ones defaulted.
      {R"([false,["a"]])", true,
       R"({"automatico":false,"apagados":["a"],"configs":{},"procesos":{},"manuales":[],"planJuegoGuid":"","migrado":false})"},
      {"[]", true, POR_DEFECTO},
      {R"([true,[],{},{},[],"",true])", true,
       R"({"automatico":true,"apagados":[],"configs":{},"procesos":{},"manuales":[],"planJuegoGuid":"","migrado":true})"},
      {R"([true,[],{},{},[],"",true,1])", false, nullptr},
      // Repeated keys, wrong types, null where a text goes.
      {R"({"automatico":true,"automatico":false})", false, nullptr},
      {R"({"automatico":"true"})", false, nullptr},
      {R"({"automatico":1})", false, nullptr},
      {R"({"apagados":["a",1]})", false, nullptr},
      {R"({"apagados":"a"})", false, nullptr},
      {R"({"configs":[]})", false, nullptr},
      {R"({"procesos":{"a":1}})", false, nullptr},
      {R"({"procesos":{"a":null}})", false, nullptr},
      {R"({"manuales":[null]})", false, nullptr},
      {R"({"planJuegoGuid":null})", false, nullptr},
      {R"({"planJuegoGuid":5})", false, nullptr},
      {R"({"migrado":null})", false, nullptr},
      // Values that reach the session's elevated scripts.
      {R"({"procesos":{"a":""}})", true,
       R"({"automatico":true,"apagados":[],"configs":{},"procesos":{"a":""},"manuales":[],"planJuegoGuid":"","migrado":false})"},
      {R"({"procesos":{"a":"..\x"}})", false, nullptr},
      {R"({"procesos":{"a":"juego[1]"}})", false, nullptr},
      {R"({"planJuegoGuid":"abc"})", false, nullptr},
      {R"({"planJuegoGuid":"381b4222-f694-41f0-9685-ff5bb260df2e'; x"})", false, nullptr},
      {"null", false, nullptr},
      {"true", false, nullptr},
      {R"("texto")", false, nullptr},
      {"{} {}", false, nullptr},
      {"{", false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& c : casos) {
    auto r = prefs_desde_texto(c.texto);
    // Stops at the first mismatch. This also protects the comparison below, as "como_queda" is
    // null in the invalid cases and is reached just when both sides agree that the text is valid.
    ASSERT_EQ(r.has_value(), c.valido) << c.texto;
    if (r) {
      EXPECT_EQ(prefs_a_json(*r).dump(), c.como_queda) << c.texto;
    } else {
      EXPECT_FALSE(r.error().empty());
    }
  }
}

// A process name may end up as part of a path or a pattern, so separators, wildcards, brackets,
// quotes and line breaks are refused. Inner spaces, dots and "!" are fine.
TEST(PrefsLectura, NombresDeProcesoQuePuedenLlegarAUnaRuta) {
  struct Caso {
    const char* nombre;
    bool valido;
  };
  // "." and ".." are refused because they mean folders, but "..." is an ordinary name. The empty
  // name is invalid here although the preferences accept it as a value; there it takes the process
  // away from a game.
  const Caso casos[] = {
      {"cs2", true},          {"League of Legends", true}, {"osu!", true},     {"Minecraft.Windows", true},
      {"", false},            {".", false},                {"..", false},      {"a\\b", false},
      {"a/b", false},         {"c:", false},               {"a*", false},      {"a?", false},
      {"[a]", false},         {"a\"b", false},             {"a\nb", false},    {"...", true},
  };
  for (const auto& c : casos) EXPECT_EQ(competitivo_nombre_proceso_valido(c.nombre), c.valido) << c.nombre;
  EXPECT_FALSE(competitivo_nombre_proceso_valido(std::string(256, 'a')));
  // Digits may be in either case. Braces around the GUID are refused, and so is a final "g", which
  // is not a hexadecimal digit.
  EXPECT_TRUE(competitivo_guid_valido("381B4222-F694-41f0-9685-ff5bb260df2e"));
  EXPECT_FALSE(competitivo_guid_valido("{381b4222-f694-41f0-9685-ff5bb260df2e}"));
  EXPECT_FALSE(competitivo_guid_valido("381b4222-f694-41f0-9685-ff5bb260df2g"));
}

// Arguments of a command go through the same strict reading as the file, and the error has to name
// the key at fault. An empty plan is valid and means that none is chosen.
TEST(PrefsLectura, LaTablaDeComandosRechazaUnasPreferenciasMalas) {
  auto mala = comandos::convertir<Prefs>(Json::parse(R"({"planJuegoGuid":null})"));
  ASSERT_FALSE(mala);
  EXPECT_NE(mala.error().find("planJuegoGuid"), std::string::npos) << mala.error();
  auto buena = comandos::convertir<Prefs>(Json::parse(R"({"planJuegoGuid":""})"));
  ASSERT_TRUE(buena) << buena.error();
}

// Reading has no side effects on the disk: the defaults are handed out, not written.
TEST_F(Preferencias, SinArchivoDaLosValoresPorDefectoYNoLoCrea) {
  EXPECT_EQ(prefs_a_json(competitivo_auto_leer()).dump(), POR_DEFECTO);
  EXPECT_FALSE(fs::exists(archivo()));
}

// The repeated key says false both times, so true can come from nothing but the defaults.
TEST_F(Preferencias, UnArchivoMaloDaLosValoresPorDefecto) {
  escribir(archivo(), R"({"automatico":false,"automatico":false})");
  EXPECT_TRUE(competitivo_auto_leer().automatico);
}

// The second text is written behind the program's back and must not be seen: after the first read
// the copy in memory answers.
TEST_F(Preferencias, ElArchivoSeLeeUnaSolaVez) {
  escribir(archivo(), R"({"automatico":false})");
  EXPECT_FALSE(competitivo_auto_leer().automatico);
  escribir(archivo(), R"({"automatico":true})");
  EXPECT_FALSE(competitivo_auto_leer().automatico);
}

// The saved file is built from the record alone, so "vieja", which has no place in it, is lost.
// The false read from the old file travels in p and is written back.
TEST_F(Preferencias, GuardarEscribeCompactoYPierdeLasClavesDesconocidas) {
  escribir(archivo(), R"({"automatico":false,"vieja":1})");
  Prefs p = competitivo_auto_leer();
  p.manuales = {"C:\\Juegos\\x.exe"};
  ASSERT_TRUE(competitivo_auto_guardar(p));
  EXPECT_EQ(leer(archivo()),
            R"({"automatico":false,"apagados":[],"configs":{},"procesos":{},"manuales":["C:\\Juegos\\x.exe"],"planJuegoGuid":"","migrado":false})");
  // Saving also updates the copy in memory; otherwise this would give the list from the first
  // read.
  EXPECT_EQ(competitivo_auto_leer().manuales, p.manuales);
}

// A file that can't be understood is not simply overwritten: its exact text is kept beside it
// under another name, so the user's data can still be recovered.
TEST_F(Preferencias, UnArchivoInvalidoSeApartaAntesDeGuardarEncima) {
  escribir(archivo(), R"({"automatico":true,"automatico":false})");
  ASSERT_TRUE(competitivo_auto_guardar(Prefs{}));
  auto apartados = con_prefijo(datos, "competitivo-auto.json.danado-");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), R"({"automatico":true,"automatico":false})");
}

// Changes one key of what was saved before and writes the result, so the disabled games survive
// two changes of plan. Empty text removes the plan.
TEST_F(Preferencias, PlanDeJuegoCambiaSoloEsaClave) {
  Prefs p;
  p.apagados = {"steam:730"};
  p.planJuegoGuid = "a1841308-3541-4fab-bc81-f71556f20b4a";
  ASSERT_TRUE(competitivo_auto_guardar(p));
  ASSERT_TRUE(competitivo_plan_juego("381b4222-f694-41f0-9685-ff5bb260df2e"));
  EXPECT_EQ(competitivo_auto_leer().planJuegoGuid, "381b4222-f694-41f0-9685-ff5bb260df2e");
  ASSERT_TRUE(competitivo_plan_juego(""));
  Prefs q = competitivo_auto_leer();
  EXPECT_EQ(q.planJuegoGuid, "");
  EXPECT_EQ(q.apagados, p.apagados);
  // Without this the next read would be answered from memory and would prove nothing about the
  // file.
  competitivo_prefs_descartar_cache();
  EXPECT_EQ(competitivo_auto_leer().planJuegoGuid, "");  // also in the file
}

// Saving applies the same rules as reading. A value that got through here would make the whole
// file invalid on the next start, and the other preferences would be lost with it.
TEST_F(Preferencias, LoQueNoSePodriaLeerNoSeGuarda) {
  EXPECT_FALSE(competitivo_plan_juego("no-es-un-guid"));
  Prefs p;
  p.procesos = {{"steam:1", "..\\..\\x"}};
  EXPECT_FALSE(competitivo_auto_guardar(p));
  EXPECT_FALSE(fs::exists(archivo()));
}

TEST_F(Preferencias, UnGuardadoQueFallaDejaLoAnteriorYLoDiceEnCastellano) {
  Prefs p;
  p.automatico = false;
  ASSERT_TRUE(competitivo_auto_guardar(p));
  // A folder where the file goes: the write cannot take its place.
  fs::remove(archivo());
  // The inner folder keeps this one from being empty, so it can't be removed or replaced as an
  // empty folder could.
  fs::create_directories(archivo() / "ocupado");
  Prefs q;
  q.manuales = {"C:\\otro.exe"};
  auto r = competitivo_auto_guardar(q);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudieron guardar las preferencias")) << r.error();
  // Memory must still hold p and not q: p has automatico false and no manual games, while q has
  // the default true and one path. Changing the copy before the write succeeded would break both
  // checks.
  EXPECT_FALSE(competitivo_auto_leer().automatico);
  EXPECT_TRUE(competitivo_auto_leer().manuales.empty());
}

// Doesn't use the fixture because it takes the data folder away in the middle. A save with nowhere
// to go must fail with a clear message.
TEST(PreferenciasSinCarpeta, GuardarSinCarpetaDeDatosFalla) {
  prueba::CarpetaDatos c;
  competitivo_prefs_descartar_cache();
  // With none of the variables the data directory comes from, there is none.
  const char* variables[] = {"LUMO_DIR_DATOS", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> antes;
  for (const char* v : variables) {
    antes.push_back(plataforma::entorno_leer(v));
    // Empty text counts as not having the variable, both here and when the values are put back.
    plataforma::entorno_poner(v, "");
  }
  // Restores the variables on any way out, including the early returns of ASSERT and GTEST_SKIP.
  // It is declared after the saved values it refers to and is therefore destroyed before them, and
  // also before the folder object c.
  struct Devolver {
    const char* const* v;
    std::vector<std::optional<std::string>>& a;
    ~Devolver() {
      for (std::size_t i = 0; i < a.size(); ++i) plataforma::entorno_poner(v[i], a[i].value_or(""));
    }
  } devolver{variables, antes};
  Prefs p;
  p.automatico = false;
  auto r = competitivo_auto_guardar(p);
  // Some systems give a data folder without these variables. The failure can't be provoked there,
  // so the test is skipped.
  if (competitivo_config_ruta()) GTEST_SKIP() << "Este sistema tiene una carpeta de datos por defecto.";
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("carpeta de datos"), std::string::npos) << r.error();
  // The rejected false has not stayed in memory: with no file to read, the default comes back.
  EXPECT_TRUE(competitivo_auto_leer().automatico);
  competitivo_prefs_descartar_cache();
}

// Three of seven games remain, those with a text id and a process. The user's name goes before the
// detected one, even when it is empty: game 1 gains "juego-uno", and game 4 loses "cuatro" and
// drops out. Games 3 and 7 have no process and the id of game 5 is a number. Names are put in
// lower case, and a null title becomes empty text without excluding game 6.
TEST_F(Preferencias, JuegosParaLaSuperposicion) {
  Prefs p;
  p.procesos = {{"steam:1", "JUEGO-Uno"}, {"steam:4", ""}};
  ASSERT_TRUE(competitivo_auto_guardar(p));
  juegos_detectados_reemplazar({
      juego_reducir(Json::parse(R"({"id":"steam:1","nombre":"Uno","proceso":null})")),
      juego_reducir(Json::parse(R"({"id":"steam:2","nombre":"Dos","proceso":"Dos-Win64"})")),
      juego_reducir(Json::parse(R"({"id":"steam:3","nombre":"Tres","proceso":null})")),
      juego_reducir(Json::parse(R"({"id":"steam:4","nombre":"Cuatro","proceso":"cuatro"})")),
      juego_reducir(Json::parse(R"({"id":5,"nombre":"Cinco","proceso":"cinco"})")),
      juego_reducir(Json::parse(R"({"id":"steam:6","nombre":null,"proceso":"Seis"})")),
      juego_reducir(Json::parse(R"({"id":"steam:7","nombre":"Siete","proceso":""})")),
  });
  auto lista = competitivo_juegos_superposicion();
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0].id, "steam:1");
  EXPECT_EQ(lista[0].proceso, "juego-uno");
  EXPECT_EQ(lista[1].id, "steam:2");
  EXPECT_EQ(lista[1].proceso, "dos-win64");
  EXPECT_EQ(lista[2].id, "steam:6");
  EXPECT_EQ(lista[2].nombre, "");
}

// A pair needs both texts: B has no executable and the last one has no name, so A alone is
// returned.
TEST_F(Preferencias, NombresYEjecutablesDeLosJuegosDetectados) {
  juegos_detectados_reemplazar({
      juego_reducir(Json::parse(R"({"id":"a","nombre":"A","exe":"C:\\a.exe"})")),
      juego_reducir(Json::parse(R"({"id":"b","nombre":"B","exe":null})")),
      juego_reducir(Json::parse(R"({"id":"c","exe":"C:\\c.exe"})")),
  });
  auto pares = competitivo_manuales_leer();
  ASSERT_EQ(pares.size(), 1u);
  EXPECT_EQ(pares[0], (std::pair<std::string, std::string>{"A", "C:\\a.exe"}));
}

// The time is passed in, so an hour goes by without waiting. Emptying the list first matters
// because the mark is shared, and one set earlier could refuse the first call.
TEST(DeteccionVencida, UnaHoraEnteraEntreDetecciones) {
  juegos_detectados_vaciar();
  using namespace std::chrono;
  const auto t0 = steady_clock::now();
  EXPECT_TRUE(juegos_marcar_si_vencida(t0, seconds(3600)));
  EXPECT_FALSE(juegos_marcar_si_vencida(t0 + seconds(1), seconds(3600)));
  // One millisecond short of the hour is still refused, and the exact hour is accepted. Refusals
  // don't move the mark: had the call at 1 s moved it, just 3599 s would have passed at 3600 s and
  // the next check would fail.
  EXPECT_FALSE(juegos_marcar_si_vencida(t0 + milliseconds(3599999), seconds(3600)));
  EXPECT_TRUE(juegos_marcar_si_vencida(t0 + seconds(3600), seconds(3600)));
  // The accepted call at 3600 s set a new mark, so at 3601 s one second has passed and not a whole
  // hour.
  EXPECT_FALSE(juegos_marcar_si_vencida(t0 + seconds(3601), seconds(3600)));
  juegos_detectados_vaciar();
}

}  // namespace
}  // namespace lumo

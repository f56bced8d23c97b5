/*
 * Checks the play-time tallies: strict parsing, compact writing, the store kept in memory over
 * horas.json, and the confirmation that subtracts uploaded time. The store loads the file once and
 * from then on trusts its memory, so a test that plants a file must discard that memory before the
 * next call. Confirming lowers only the pending tally and leaves the totals per game alone. The
 * tests outside the HorasStore fixture work on plain values and touch neither the store nor the
 * disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "comun/carpeta_datos.hpp"
#include "config/estado.hpp"
#include "horas/horas.hpp"

namespace lumo {
namespace {

class HorasStore : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    // The store outlives each test, so what an earlier one loaded has to go. It is dropped once
    // the data folder is set up, and the next access loads from there.
    horas_descartar();
  }
  void TearDown() override {
    // Dropped before the base class takes its folder down, so that no tally from it reaches a
    // later test.
    horas_descartar();
    EnCarpetaDatos::TearDown();
  }
  std::filesystem::path archivo() const { return datos / "horas.json"; }
  // A pending tally in the store, written as the file and loaded from it.
  void con_archivo(const std::string& texto) {
    // The file has to be in place before the memory is discarded, because the next access loads
    // whatever is there.
    escribir(archivo(), texto);
    horas_descartar();
  }
};

TEST_F(HorasStore, SinArchivoTodoVacioYNoSeCrea) {
  EXPECT_EQ(horas_leer(), (Json{{"juegos", Json::object()}, {"pendiente", Json::object()}, {"jugando", Json::array()}}));
  EXPECT_FALSE(std::filesystem::exists(archivo()));
}

TEST(HorasLectura, TiposEstrictos) {
  // One bad value refuses the whole text. Seconds stop at 2^64-1 and sessions at 2^32-1, with the
  // next integer refused in both cases. Objects may leave out fields or carry unknown ones, but
  // not repeat a known one. An array gives the fields by position and may be cut short, yet one
  // element too many is refused: a sixth for a game, a third for the top level. Only blanks may
  // follow the closing brace.
  struct {
    const char* texto;
    bool valido;
  } casos[] = {
      {R"({"juegos":{"a":{"segundos":12}}})", true},
      {R"({"juegos":{"a":{"segundos":12.5}}})", false},
      {R"({"juegos":{"a":{"segundos":-3}}})", false},
      {R"({"juegos":{"a":{"segundos":"12"}}})", false},
      {R"({"juegos":{"a":{"segundos":null}}})", false},
      {R"({"juegos":{"a":{"segundos":18446744073709551615}}})", true},
      {R"({"juegos":{"a":{"segundos":18446744073709551616}}})", false},
      {R"({"juegos":{"a":{"sesiones":4294967295}}})", true},
      {R"({"juegos":{"a":{"sesiones":4294967296}}})", false},
      {R"({"juegos":{"a":{"dias":{"2026-01-01":1.5}}}})", false},
      {R"({"juegos":{"a":{"dias":[]}}})", false},
      {R"({"juegos":{"a":{"nombre":null}}})", false},
      {R"({"juegos":{"a":{"segundos":1,"segundos":2}}})", false},
      {R"({"juegos":{"a":["x",1,2,3,{},"sobra"]}})", false},
      {R"({"juegos":{"a":["x",1]}})", true},
      {R"([{"a":{}},{},{}])", false},
      {R"([{"a":{}}])", true},
      {R"({"juegos":{"a":{}}} x)", false},
      {R"({"juegos":{"a":{}}}  )", true},
      {R"({"juegos":{"a":7}})", false},
      {R"({"juegos":[]})", false},
      {R"({"otro":1,"juegos":{"a":{"otro":[1,2]}}})", true},
      {R"("texto")", false},
  };
  for (const auto& c : casos) EXPECT_EQ(horas_desde_texto(c.texto).has_value(), c.valido) << c.texto;

  // The sections may come in either order. The array fills name, seconds, sessions, last time and
  // days, while the fields left out of the object form stay at zero or empty.
  auto h = horas_desde_texto(R"({"pendiente":{"g":{"segundos":90}},"juegos":{"x":["Juego",5,2,7,{"2026-11-05":5}]}})");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->pendiente.at("g"), (JuegoHoras{.nombre = "", .segundos = 90, .sesiones = 0, .ultima = 0, .dias = {}}));
  EXPECT_EQ(h->juegos.at("x"), (JuegoHoras{.nombre = "Juego", .segundos = 5, .sesiones = 2, .ultima = 7,
                                           .dias = {{"2026-11-05", 5}}}));
}

TEST(HorasLectura, EscrituraCompactaEnElOrdenDelArchivoYRelectura) {
  Horas h;
  h.juegos["steam:730"] = {.nombre = "Counter \"Strike\"", .segundos = 60, .sesiones = 1, .ultima = 5, .dias = {{"2026-01-02", 60}}};
  h.pendiente["steam:730"] = h.juegos["steam:730"];
  const std::string t = horas_texto(h);
  EXPECT_EQ(t, R"({"juegos":{"steam:730":{"nombre":"Counter \"Strike\"","segundos":60,"sesiones":1,"ultima":5,"dias":{"2026-01-02":60}}},)"
               R"("pendiente":{"steam:730":{"nombre":"Counter \"Strike\"","segundos":60,"sesiones":1,"ultima":5,"dias":{"2026-01-02":60}}}})");
  EXPECT_EQ(horas_desde_texto(t), h);
}

TEST_F(HorasStore, ArchivoConUnValorMaloSeApartaAntesDeGuardar) {
  const std::string malo = R"({"juegos":{"a":{"nombre":"A","segundos":12.5}},"pendiente":{"a":{"segundos":300,"sesiones":2}}})";
  con_archivo(malo);
  // The 12.5 discards everything, including the pending entry that is well formed by itself.
  EXPECT_EQ(horas_leer()["juegos"], Json::object());
  // Reading alone moves nothing and writes nothing.
  EXPECT_EQ(leer(archivo()), malo);
  EXPECT_TRUE(con_prefijo(datos, "horas.json.danado").empty());

  // An empty confirmation subtracts nothing but still saves, which is when the unreadable file is
  // moved aside.
  ASSERT_TRUE(horas_confirmar(Json::object()));
  EXPECT_EQ(leer(archivo()), R"({"juegos":{},"pendiente":{}})");
  auto apartados = con_prefijo(datos, "horas.json.danado");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), malo);
  // Later saves do not move the new file aside again.
  ASSERT_TRUE(horas_confirmar(Json::object()));
  EXPECT_EQ(con_prefijo(datos, "horas.json.danado").size(), 1u);
}

TEST_F(HorasStore, ConfirmarRestaSoloLoSubido) {
  con_archivo(R"({"juegos":{"a":{"segundos":999}},"pendiente":{)"
              R"("a":{"nombre":"A","segundos":300,"sesiones":2,"ultima":9,"dias":{"d1":100,"d2":100,"d3":100}},)"
              R"("b":{"segundos":50,"sesiones":1,"dias":{"d1":50}},)"
              R"("c":{"segundos":10,"sesiones":0,"dias":{"d9":10}}}})");
  // For a, 300 - 500 stops at 0. Its day d1 reaches 0 and is dropped, d2 keeps 100 - 40 = 60, d3
  // is dropped because 500 exceeds 100, and d7 was never pending. The entry for b uses the array
  // form: name, 50 seconds, 1 session. Nothing is pending under zz, so it must not create an
  // entry.
  ASSERT_TRUE(horas_confirmar(Json{
      {"a", {{"segundos", 500}, {"dias", {{"d1", 100}, {"d2", 40}, {"d3", 500}, {"d7", 5}}}}},
      {"b", Json::array({"B", 50, 1})},
      {"c", {{"segundos", 10}}},
      {"zz", {{"segundos", 10}}},
  }));
  const Json e = horas_leer();
  // a: seconds to 0 (never below), sessions stay, so the entry stays.
  EXPECT_EQ(e["pendiente"]["a"], (Json{{"nombre", "A"}, {"segundos", 0}, {"sesiones", 2}, {"ultima", 9}, {"dias", {{"d2", 60}}}}));
  // b: 0 and 0, removed; c too, although a day still held seconds.
  EXPECT_FALSE(e["pendiente"].contains("b"));
  EXPECT_FALSE(e["pendiente"].contains("c"));
  EXPECT_EQ(e["juegos"]["a"]["segundos"], 999);
  // The file agrees with the memory: only a is left pending.
  EXPECT_EQ(horas_desde_texto(leer(archivo()))->pendiente.size(), 1u);
}

TEST_F(HorasStore, ConfirmarConFormaMalaNoCambiaNada) {
  const std::string t = R"({"juegos":{},"pendiente":{"a":{"segundos":10,"sesiones":1}}})";
  con_archivo(t);
  // The last case has a valid a beside a bad b. The whole argument must be checked before
  // subtracting, or a would already be down from 10 to 9 seconds when b fails.
  for (const Json& malo : {Json::array(), Json(3), Json(nullptr), Json{{"a", 5}}, Json{{"a", {{"segundos", -1}}}},
                           Json{{"a", {{"segundos", 1}}}, {"b", {{"sesiones", "x"}}}}}) {
    auto r = horas_confirmar(malo);
    ASSERT_FALSE(r) << malo.dump();
    EXPECT_NE(r.error().find("subido"), std::string::npos);
  }
  EXPECT_EQ(leer(archivo()), t);
  EXPECT_EQ(horas_leer()["pendiente"]["a"]["segundos"], 10);
}

TEST_F(HorasStore, VacioIgualReescribeYLaMemoriaManda) {
  ASSERT_TRUE(horas_confirmar(Json::object()));
  EXPECT_EQ(leer(archivo()), R"({"juegos":{},"pendiente":{}})");
  // A hand edit while the program runs is not read; the next save replaces it.
  escribir(archivo(), R"({"juegos":{"x":{"segundos":5}}})");
  // The planted x is ignored because the tally was already in memory since the first confirmation.
  EXPECT_EQ(horas_leer()["juegos"], Json::object());
  ASSERT_TRUE(horas_confirmar(Json::object()));
  EXPECT_EQ(leer(archivo()), R"({"juegos":{},"pendiente":{}})");
  // No temporary file may be left behind by a save.
  EXPECT_TRUE(con_prefijo(datos, "horas.json.tmp").empty());
}

TEST(HorasSumar, UnPaso) {
  JuegoHoras j{.nombre = "Viejo", .segundos = 0, .sesiones = 0, .ultima = 0, .dias = {}};
  // An empty name keeps the stored one. The flag adds a session even with 0 seconds, and a step of
  // 0 seconds creates no entry for the day.
  horas_sumar(j, "", 0, true, 100, "2026-01-01");
  EXPECT_EQ(j, (JuegoHoras{.nombre = "Viejo", .segundos = 0, .sesiones = 1, .ultima = 100, .dias = {}}));
  // Without the flag the session count stays at 1. Each step adds its 30 seconds to the total and
  // to the day it is given, so 60 seconds end up split over two dates.
  horas_sumar(j, "Nuevo", 30, false, 200, "2026-01-01");
  horas_sumar(j, "", 30, false, 300, "2026-01-02");
  EXPECT_EQ(j, (JuegoHoras{.nombre = "Nuevo", .segundos = 60, .sesiones = 1, .ultima = 300,
                           .dias = {{"2026-01-01", 30}, {"2026-01-02", 30}}}));
}

}  // namespace
}  // namespace lumo

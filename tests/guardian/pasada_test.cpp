// The guardian pass against stand-in registrations: how each kind's answer is
// judged, what is repaired with which argument, what the state file, the
// event and the notice say afterwards.
#include <gtest/gtest.h>

#include "falsos.hpp"
#include "guardian/pasada.hpp"

namespace lumo {
namespace {

using guardian::Datos;
using prueba::falso;

// The empty class only gives these tests their suite name; the set-up comes from ConFalsos.
class Pasada : public prueba::ConFalsos {};

// Covers the three situations of a watched plan: one guid is active, one exists without being
// active, and a guid outside this list counts as deleted.
const Json kPlanes = {{"planes",
                       {{{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}, {"nombre", "Equilibrado"}, {"activo", true}},
                        {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}, {"nombre", "Alto"}, {"activo", false}}}},
                      {"bateria", false}};

// One watched entry, what its kind's read answers, and what a pass without
// repair leaves of it.
struct CasoJuicio {
  // Goes into the trace, so a failing row can be told from the others.
  const char* que;
  const char* clave;
  Json datos;
  // May hold a failure, which stands for a read that could not be done, as opposed to an answer
  // that says something about the entry.
  Resultado<Json> lectura;  // of the entry's kind
  const char* despues;      // its estado, or nullptr when the entry is removed
  // The estado before the pass. Many rows that expect "ok" start from "revertido", so that an
  // entry the pass did not touch cannot be taken for one judged as good.
  const char* antes = "ok";
};

// The judgement has three outcomes. An answer that matches the wish gives "ok" and one that
// differs gives "revertido". An answer showing that the thing no longer exists on this machine
// removes the entry. A read that failed, or whose shape is not usable, tells nothing, so the entry
// keeps the estado it had; treating that as a reversal would report changes that did not happen.
TEST_F(Pasada, CadaTipoSeJuzgaComoCorresponde) {
  // The wanted value is the number 1. Values are compared by content and not by JSON type, so a
  // read of "1" matches while 0 does not.
  const Json ajuste1 = {{"id", "a"}, {"valor", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}}}};
  // Here the wish is that the value is absent, so its reappearance is the reversal. A read that
  // lacks existe counts as absent: that is "revertido" against the entry above and "ok" against
  // this one.
  const Json ajuste_sin = {{"id", "a"}, {"valor", {{"existe", false}}}};
  const Json srv2 = {{"nombre", "SysMain"}, {"start", 2}, {"delayed", false}};
  // A missing delayed is read as false. The flag only matters for start 2: the row with start 3
  // differs in delayed and is still "ok".
  const Json srv2_sin_delayed = {{"nombre", "SysMain"}, {"start", 2}};
  const Json srv4 = {{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}};
  // Builds the services answer for one service. A null in place of its object means that the
  // service is gone and removes the entry, whereas an answer without the "servicios" object leaves
  // the estado alone.
  auto servicio = [](Json actual) { return Json{{"servicios", {{"SysMain", actual}}}, {"xbox", false}}; };
  // An id missing from the answer is not treated alike in all kinds. For "ajuste" it means no
  // answer, and the estado stays; for "red" it means the same as "na", that this machine lacks the
  // setting, and the entry goes. Plan guids match whatever their letter case.
  const std::vector<CasoJuicio> casos = {
      {"ajuste igual, número contra texto", "ajuste:a", ajuste1,
       Json{{"a", {{"existe", true}, {"clave", true}, {"valor", "1"}, {"tipo", "DWord"}}}}, "ok", "revertido"},
      {"ajuste con otro valor", "ajuste:a", ajuste1,
       Json{{"a", {{"existe", true}, {"clave", true}, {"valor", 0}, {"tipo", "DWord"}}}}, "revertido"},
      {"ajuste que ya no existe", "ajuste:a", ajuste1, Json{{"a", {{"existe", false}, {"clave", true}}}}, "revertido"},
      {"ajuste borrado como se pidió", "ajuste:a", ajuste_sin, Json{{"a", {{"existe", false}}}}, "ok", "revertido"},
      {"ajuste que volvió a aparecer", "ajuste:a", ajuste_sin,
       Json{{"a", {{"existe", true}, {"clave", true}, {"valor", 1}}}}, "revertido"},
      {"ajuste sin existe legible, se quería existente", "ajuste:a", ajuste1, Json{{"a", {{"valor", 1}}}}, "revertido"},
      {"ajuste sin existe legible, se quería borrado", "ajuste:a", ajuste_sin, Json{{"a", {{"valor", 1}}}}, "ok",
       "revertido"},
      {"ajuste que la lectura no contestó guarda su estado", "ajuste:a", ajuste1, Json::object(), "revertido",
       "revertido"},
      {"lectura de ajustes fallida guarda su estado", "ajuste:a", ajuste1, fallo("sin PowerShell"), "error", "error"},
      {"red optimizada", "red:nagle", {{"id", "nagle"}}, Json{{"nagle", "si"}}, "ok", "revertido"},
      {"red en parte", "red:nagle", {{"id", "nagle"}}, Json{{"nagle", "parcial"}}, "revertido"},
      {"red sin optimizar", "red:nagle", {{"id", "nagle"}}, Json{{"nagle", "no"}}, "revertido"},
      {"red que esta máquina no tiene", "red:eee", {{"id", "eee"}}, Json{{"eee", "na"}}, nullptr},
      {"red que la lectura no nombra", "red:eee", {{"id", "eee"}}, Json{{"nagle", "si"}}, nullptr},
      {"red con respuesta que no es objeto guarda su estado", "red:nagle", {{"id", "nagle"}}, Json::array(),
       "revertido", "revertido"},
      {"servicio igual", "servicio:SysMain", srv4, servicio({{"start", 4}, {"delayed", false}}), "ok", "revertido"},
      {"servicio con otro inicio", "servicio:SysMain", srv4, servicio({{"start", 3}, {"delayed", false}}),
       "revertido"},
      {"servicio sin inicio legible", "servicio:SysMain", srv4, servicio({{"start", "4"}}), "revertido"},
      {"servicio que ya no existe", "servicio:SysMain", srv4, servicio(nullptr), nullptr},
      {"automático sin retraso", "servicio:SysMain", srv2, servicio({{"start", 2}, {"delayed", false}}), "ok"},
      {"automático que pasó a retrasado", "servicio:SysMain", srv2, servicio({{"start", 2}, {"delayed", true}}),
       "revertido"},
      {"entrada sin delayed se lee sin retraso", "servicio:SysMain", srv2_sin_delayed,
       servicio({{"start", 2}, {"delayed", false}}), "ok"},
      {"entrada sin delayed contra retrasado", "servicio:SysMain", srv2_sin_delayed,
       servicio({{"start", 2}, {"delayed", true}}), "revertido"},
      {"manual no mira el retraso", "servicio:SysMain", {{"nombre", "SysMain"}, {"start", 3}, {"delayed", true}},
       servicio({{"start", 3}, {"delayed", false}}), "ok"},
      {"lectura de servicios sin objeto servicios", "servicio:SysMain", srv4, Json{{"xbox", true}}, "revertido",
       "revertido"},
      {"plan activo", "energia", {{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}}, kPlanes, "ok", "revertido"},
      {"plan activo escrito en mayúsculas", "energia", {{"guid", "381B4222-F694-41F0-9685-FF5BB260DF2E"}}, kPlanes,
       "ok"},
      {"plan que existe sin estar activo", "energia", {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}}, kPlanes,
       "revertido"},
      {"plan borrado", "energia", {{"guid", "1a7e3c5b-9d2f-4e6a-8b0c-2d4f6a8c0e1b"}}, kPlanes, nullptr},
      {"lista de planes fallida guarda su estado", "energia", {{"guid", "g"}}, fallo("powercfg no está"), "revertido",
       "revertido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    falso() = prueba::Falso{};
    // Registered under the kind alone: for "ajuste:a" the answer is filed under "ajuste".
    falso().lecturas[std::string(guardian::tipo_de_clave(c.clave))] = c.lectura;
    Datos d;
    d.vigilados[c.clave] = entrada("Cosa", c.datos, c.antes);
    estado(d);

    const Json r = guardian_revisar(host, false);
    const Datos despues = guardian_cargar();
    if (c.despues) {
      ASSERT_TRUE(despues.vigilados.contains(c.clave));
      EXPECT_EQ(despues.vigilados.at(c.clave).estado, c.despues);
    } else {
      EXPECT_FALSE(despues.vigilados.contains(c.clave));
    }
    // A pass without repair never repairs; reverted entries newly found are
    // the answer, each reported once.
    EXPECT_TRUE(falso().de("reparar").empty());
    // Only the step into "revertido" is news. "ajuste con otro valor" goes from "ok" to
    // "revertido" and gives a count of 1 and one event; "red con respuesta que no es objeto guarda
    // su estado" was "revertido" before and gives 0 and none.
    const bool nuevo = c.despues && std::string(c.despues) == "revertido" && std::string(c.antes) != "revertido";
    EXPECT_EQ(r, (Json{{"reparado", 0}, {"revertido", nuevo ? 1 : 0}}));
    EXPECT_EQ(despues.eventos.size(), nuevo ? 1u : 0u);
    // The time is noted even when the read failed or the entry was removed.
    EXPECT_TRUE(despues.ultima.has_value());
  }
}

TEST_F(Pasada, ConSesionCompetitivaNoLeeNiEscribeNada) {
  falso().competitivo = true;
  Datos d;
  // Already reverted, and the pass is asked to repair, so without the competitive session there
  // would be work to do.
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}}, "revertido");
  estado(d);
  const std::string antes = prueba::leer(archivo());
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"omitido", "competitivo"}}));
  // Comparing the raw text shows that not even the time of the pass is recorded when it is
  // skipped.
  EXPECT_EQ(prueba::leer(archivo()), antes);
  EXPECT_TRUE(falso().llamadas.empty());
  EXPECT_TRUE(host.llamadas().empty());
}

TEST_F(Pasada, SinVigiladosNoCorreNadaPeroAnotaLaHora) {
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 0}, {"revertido", 0}}));
  EXPECT_TRUE(falso().llamadas.empty());
  EXPECT_TRUE(guardian_cargar().ultima.has_value());
  // With nothing found there is neither an event for the page nor a notice to the user.
  EXPECT_TRUE(host.llamadas().empty());
  EXPECT_TRUE(falso().avisos.empty());
}

// The first pass takes the entry from "ok" to "revertido" and tells it in three places: the event
// to the windows, the notice and the stored list. The second finds it already "revertido" and
// stays silent, so a periodic pass does not repeat the same notice.
TEST_F(Pasada, DosPasadasSinRepararAvisanUnaSolaVez) {
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  Datos d;
  d.vigilados["red:nagle"] = entrada("Algoritmo de Nagle", {{"id", "nagle"}});
  estado(d);

  EXPECT_EQ(guardian_revisar(host, false), (Json{{"reparado", 0}, {"revertido", 1}}));
  EXPECT_EQ(host.llamadas(), (std::vector<std::string>{R"(emitir_todas guardian {"reparado":0,"revertido":1})"}));
  EXPECT_EQ(falso().avisos,
            (std::vector<std::string>{"guardian | Windows deshizo 1 ajuste | Abrí el Guardián para volver a aplicarlos."}));
  auto e = guardian_cargar().eventos;
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].clave, "red:nagle");
  EXPECT_EQ(e[0].nombre, "Algoritmo de Nagle");
  EXPECT_EQ(e[0].accion, "revertido");
  // The event and ultima carry the same time, so a pass takes one clock reading for both.
  EXPECT_EQ(e[0].fecha, *guardian_cargar().ultima);

  // Empties the host's record so that what follows shows the second pass alone. The list of
  // notices is not emptied, which is why it is expected to stay at one.
  host.olvidar();
  EXPECT_EQ(guardian_revisar(host, false), (Json{{"reparado", 0}, {"revertido", 0}}));
  EXPECT_TRUE(host.llamadas().empty());
  EXPECT_EQ(falso().avisos.size(), 1u);
  EXPECT_EQ(guardian_cargar().eventos.size(), 1u);
  EXPECT_EQ(guardian_cargar().vigilados.at("red:nagle").estado, "revertido");
}

// An entry already known as reverted is silent only while it stays that way. Repairing it is news
// again: it is counted, recorded and announced, and the running total goes from 5 to 6.
TEST_F(Pasada, RepararUnoRevertidoLoDejaOkYLoCuenta) {
  falso().lecturas["red"] = Json{{"nagle", "no"}};
  Datos d;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}}, "revertido");
  d.reparados = 5;
  estado(d);

  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 1}, {"revertido", 0}}));
  // The argument is the entry's data with optimizado set to true added, since the entry itself
  // stores only the id.
  EXPECT_EQ(falso().de("reparar"), (std::vector<std::string>{R"(reparar red {"id":"nagle","optimizado":true})"}));
  const Datos despues = guardian_cargar();
  EXPECT_EQ(despues.vigilados.at("red:nagle").estado, "ok");
  EXPECT_EQ(despues.reparados, 6u);
  ASSERT_EQ(despues.eventos.size(), 1u);
  EXPECT_EQ(despues.eventos[0].accion, "reparado");
  EXPECT_EQ(falso().avisos,
            (std::vector<std::string>{"guardian | Windows deshizo 1 ajuste | El Guardián ya los volvió a aplicar."}));
}

TEST_F(Pasada, CadaTipoSeReparaConSuArgumentoYLosServiciosJuntos) {
  const Json valor = {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}};
  // Both tweaks are wanted as existing and read as absent, so both need repair.
  falso().lecturas["ajuste"] = Json{{"b", {{"existe", false}}}, {"a", {{"existe", false}}}};
  falso().lecturas["red"] = Json{{"ack", "parcial"}};
  falso().lecturas["servicio"] =
      Json{{"servicios", {{"DiagTrack", {{"start", 2}, {"delayed", false}}}, {"SysMain", {{"start", 2}}}}}};
  falso().lecturas["energia"] = kPlanes;
  // One of the two services fails in the apply script; the tweak "b" does
  // not stick.
  falso().reparaciones["servicio"] = Json{{"previos", Json::array()}, {"errores", {"SysMain: Acceso denegado.", 7}}};
  // Failure is chosen by the exact argument: "a" wants the same value under another id and
  // therefore succeeds.
  falso().reparaciones_que_fallan = {Json{{"id", "b"}, {"valor", valor}}};
  Datos d;
  d.vigilados["ajuste:a"] = entrada("A", {{"id", "a"}, {"valor", valor}});
  d.vigilados["ajuste:b"] = entrada("B", {{"id", "b"}, {"valor", valor}});
  d.vigilados["red:ack"] = entrada("Ack", {{"id", "ack"}});
  d.vigilados["servicio:DiagTrack"] = entrada("DiagTrack", {{"nombre", "DiagTrack"}, {"start", 4}, {"delayed", false}});
  // Stored without delayed, and the repair argument below must carry it just as stored, with no
  // default filled in.
  d.vigilados["servicio:SysMain"] = entrada("SysMain", {{"nombre", "SysMain"}, {"start", 4}});
  d.vigilados["energia"] = entrada("Plan de energía Alto", {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}});
  estado(d);

  // All six entries are found reverted. The tweak a, ack, DiagTrack and the plan are repaired,
  // which makes 4; b and SysMain fail and are counted under revertido, which makes 2.
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 4}, {"revertido", 2}}));
  // All reads come before the first repair, one per kind however many entries it has: tweaks pass
  // their ids, services their names, and the other two kinds take null. Repairs then go one by
  // one, except that the services are held back and sent last in a single call, which is why
  // energia goes ahead of them here although it was read after them.
  EXPECT_EQ(falso().llamadas,
            (std::vector<std::string>{
                R"(leer ajuste ["a","b"])",
                R"(leer red null)",
                R"(leer servicio {"nombres":["DiagTrack","SysMain"]})",
                R"(leer energia null)",
                R"(reparar ajuste {"id":"a","valor":{"existe":true,"tipo":"DWord","valor":1}})",
                R"(reparar ajuste {"id":"b","valor":{"existe":true,"tipo":"DWord","valor":1}})",
                R"(reparar red {"id":"ack","optimizado":true})",
                R"(reparar energia {"guid":"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"})",
                R"(reparar servicio {"cambios":[{"delayed":false,"nombre":"DiagTrack","start":4},{"nombre":"SysMain","start":4}]})",
            }));
  const Datos despues = guardian_cargar();
  // The joint service call did not fail as a whole. Its error line naming SysMain marks that entry
  // alone, so DiagTrack still counts as repaired, and the number 7 in the same list has no effect.
  const std::map<std::string, std::string> estados = {{"ajuste:a", "ok"},    {"ajuste:b", "error"},
                                                      {"red:ack", "ok"},     {"servicio:DiagTrack", "ok"},
                                                      {"servicio:SysMain", "error"}, {"energia", "ok"}};
  for (const auto& [k, e] : estados) EXPECT_EQ(despues.vigilados.at(k).estado, e) << k;
  // Recorded in key order, each at the front: the last key comes first.
  std::vector<std::string> eventos;
  for (const auto& e : despues.eventos) eventos.push_back(e.clave + " " + e.accion);
  EXPECT_EQ(eventos, (std::vector<std::string>{"servicio:SysMain error", "servicio:DiagTrack reparado",
                                               "red:ack reparado", "energia reparado", "ajuste:b error",
                                               "ajuste:a reparado"}));
  // Only successes add to the total; the two failures do not.
  EXPECT_EQ(despues.reparados, 4u);
  // The title adds both counts, 4 + 2 = 6, but the text does not claim that everything was put
  // back, because two repairs failed.
  EXPECT_EQ(falso().avisos,
            (std::vector<std::string>{"guardian | Windows deshizo 6 ajustes | Abrí el Guardián para volver a aplicarlos."}));
}

// Here the whole service call fails, unlike an error line for one service. The first pass moves
// the entry from "ok" to "error" and reports it under revertido. The second starts from "error",
// tries the repair again and fails again, but the estado does not change, so it answers zeros and
// adds no event.
TEST_F(Pasada, UnaReparacionQueSigueFallandoSeInformaUnaVez) {
  falso().lecturas["servicio"] = Json{{"servicios", {{"SysMain", {{"start", 2}, {"delayed", false}}}}}};
  falso().reparaciones["servicio"] = fallo("No se pudo abrir PowerShell: no está.");
  Datos d;
  d.vigilados["servicio:SysMain"] = entrada("SysMain", {{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}});
  estado(d);
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 0}, {"revertido", 1}}));
  EXPECT_EQ(guardian_cargar().vigilados.at("servicio:SysMain").estado, "error");
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 0}, {"revertido", 0}}));
  EXPECT_EQ(falso().de("reparar").size(), 2u);  // tried again, reported once
  EXPECT_EQ(guardian_cargar().eventos.size(), 1u);
}

TEST_F(Pasada, SeGuardanLosCuarentaEventosMasNuevos) {
  falso().lecturas["red"] = Json{{"a", "no"}, {"b", "no"}, {"c", "no"}};
  Datos d;
  for (const char* k : {"a", "b", "c"}) d.vigilados[std::string("red:") + k] = entrada(k, {{"id", k}});
  // The 39 old events are dated 100 down to 62, newest first, as the list is kept. Three new ones
  // make 42, and the limit of 40 drops the last two, dated 63 and 62.
  for (int i = 0; i < 39; ++i) d.eventos.push_back({static_cast<std::uint64_t>(100 - i), "red:viejo", "Viejo", "error"});
  estado(d);
  EXPECT_EQ(guardian_revisar(host, false), (Json{{"reparado", 0}, {"revertido", 3}}));
  const auto e = guardian_cargar().eventos;
  ASSERT_EQ(e.size(), 40u);
  EXPECT_EQ(e[0].clave, "red:c");
  EXPECT_EQ(e[1].clave, "red:b");
  EXPECT_EQ(e[2].clave, "red:a");
  EXPECT_EQ(e[3].fecha, 100u);  // the newest old one
  EXPECT_EQ(e[39].fecha, 64u);  // the 37th old one; the two oldest are gone
  EXPECT_EQ(falso().avisos,
            (std::vector<std::string>{"guardian | Windows deshizo 3 ajustes | Abrí el Guardián para volver a aplicarlos."}));
}

// Reads can take long, so a pass must not write back the copy it loaded at the start: that would
// bring back entries forgotten meanwhile and lose the ones added.
TEST_F(Pasada, LoVigiladoMientrasCorriaSeRespeta) {
  // The read is the window in which another command watches and forgets:
  // the final update reloads the file and keeps what they did.
  struct Leer {
    // Runs inside the pass, after it loaded the entries and before it saves. Both calls change the
    // state file, so a non-recursive file lock held by the pass during its reads would block here
    // for good.
    static Resultado<Json> red(const Json&) {
      guardian_vigilar("red:nuevo", "Nuevo", {{"id", "nuevo"}});
      guardian_olvidar("red:viejo");
      // Reports all three as not optimised, so "viejo" would show up as reverted if the pass
      // judged it from its old copy.
      return Json{{"nuevo", "no"}, {"viejo", "no"}, {"quedo", "no"}};
    }
  };
  // Static storage keeps the table, the module and the list valid after the test body returns, for
  // whatever may still refer to them.
  static const TipoVigilado tipos[] = {{.tipo = "red", .leer = Leer::red, .reparar = prueba::reparar_falso<prueba::kRed>}};
  static const Modulo modulo{.nombre = "red", .vigilados = tipos, .avisar = prueba::avisar_falso};
  static const Modulo* const lista[] = {&modulo};
  modulos_fijar(lista);
  Datos d;
  d.vigilados["red:viejo"] = entrada("Viejo", {{"id", "viejo"}});
  d.vigilados["red:quedo"] = entrada("Quedó", {{"id", "quedo"}});
  estado(d);
  // Only "quedo" counts: "viejo" is no longer in the file at the final update, and "nuevo" was not
  // among the entries the pass started with.
  EXPECT_EQ(guardian_revisar(host, false), (Json{{"reparado", 0}, {"revertido", 1}}));
  const Datos despues = guardian_cargar();
  EXPECT_FALSE(despues.vigilados.contains("red:viejo"));
  EXPECT_EQ(despues.vigilados.at("red:nuevo").estado, "ok");  // added meanwhile: not judged in this pass
  EXPECT_EQ(despues.vigilados.at("red:quedo").estado, "revertido");
}

// A kind that no module registers cannot be read, which is handled like a read without an answer:
// the entries are neither removed nor marked as failed.
TEST_F(Pasada, SinRegistroDeUnTipoSusEntradasQuedanComoEstaban) {
  static const Modulo vacio{.nombre = "vacio"};
  static const Modulo* const lista[] = {&vacio};
  modulos_fijar(lista);
  Datos d;
  d.vigilados["red:nagle"] = entrada("Nagle", {{"id", "nagle"}}, "revertido");
  d.vigilados["energia"] = entrada("Plan", {{"guid", "g"}}, "error");
  estado(d);
  // Repair is requested and both entries are in a bad estado, yet nothing is tried or counted,
  // because there is no one to repair them either.
  EXPECT_EQ(guardian_revisar(host, true), (Json{{"reparado", 0}, {"revertido", 0}}));
  const Datos despues = guardian_cargar();
  EXPECT_EQ(despues.vigilados.at("red:nagle").estado, "revertido");
  EXPECT_EQ(despues.vigilados.at("energia").estado, "error");
}

// Strings come out without quotes and null as empty; other values take their JSON form. So 1 and
// "1" give the same text, and so do null and the empty string.
TEST(GuardianTextos, FormaDeTextoYAviso) {
  const std::pair<Json, const char*> textos[] = {
      {nullptr, ""}, {"1", "1"}, {1, "1"}, {true, "true"}, {-2, "-2"}, {Json::array({1}), "[1]"}, {"", ""},
  };
  for (const auto& [v, t] : textos) EXPECT_EQ(guardian::texto_de(v), t) << v.dump();

  struct Caso {
    std::uint64_t reparado, revertido;
    const char* titulo;
    const char* cuerpo;
  };
  const Caso casos[] = {
      {1, 0, "Windows deshizo 1 ajuste", "El Guardián ya los volvió a aplicar."},
      {0, 1, "Windows deshizo 1 ajuste", "Abrí el Guardián para volver a aplicarlos."},
      {2, 1, "Windows deshizo 3 ajustes", "Abrí el Guardián para volver a aplicarlos."},
      {12, 0, "Windows deshizo 12 ajustes", "El Guardián ya los volvió a aplicar."},
  };
  for (const auto& c : casos) {
    // The title counts the sum and is singular only for one: 2 and 1 give "3 ajustes". The body
    // says that all was applied again only when revertido is 0; a single entry left over is enough
    // to ask the user to open the guardian.
    auto [t, b] = guardian::aviso_de(c.reparado, c.revertido);
    EXPECT_EQ(t, c.titulo);
    EXPECT_EQ(b, c.cuerpo);
  }
}

}  // namespace
}  // namespace lumo

// Audio endpoints and the hibernation switch on the simulated Windows
// through the real runner: list and state, apply, state, revert, and the
// roll-back of a switch that fails half-way.
#include <gtest/gtest.h>

#include "comun/estado_simulado.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/estado.hpp"
#include "ajustes_extra/audio.hpp"
#include "ajustes_extra/suspension.hpp"
#include "historial/historial.hpp"

namespace lumo {
namespace {

using prueba::valor_dword;
using prueba::valor_texto;

// Runs the audio and hibernation tweaks end to end on the simulated machine. Each test first
// writes a machine, with poner_estado or with the maquina helper of Suspension, then calls the
// commands and reads the simulated registry and the history back. Undo entries come from the front
// of the history, where the newest change is. The key constants have no colon after the hive,
// while the specs inside backups use the provider form, HKLM:\.
const std::string AUDIO = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\";
constexpr const char* EFECTOS = "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
constexpr const char* ALTAVOCES = "{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}";
constexpr const char* AURICULARES = "{7a8b9c0d-1e2f-4a3b-9c4d-5e6f7a8b9c0d}";
constexpr const char* MICROFONO = "{b2c3d4e5-f6a7-4b8c-9d0e-1f2a3b4c5d6e}";
constexpr const char* POWER = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Power";
constexpr const char* BOOT = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power";
constexpr const char* MENU = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FlyoutMenuSettings";

class Audio : public prueba::EstadoSimulado {
 protected:
  // Waits for the listing task to end. A failure is recorded and gives a null Json, so the
  // caller's comparison fails too instead of reading an empty result.
  Json lista() {
    auto r = tareas::esperar(ajustes_audio_listar());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  }
};

TEST_F(Audio, MaquinaHabitualListaLosExtremosActivos) {
  // An empty state is filled with the default machine. Its microphone has the FxProperties key but
  // not the effects value, hence existe false with clave true.
  poner_estado(Json::object());
  const Json esperado = Json::array({
      {{"id", std::string("Render/") + ALTAVOCES}, {"nombre", "Altavoces (Realtek(R) Audio)"}, {"flujo", "Render"},
       {"estado", {{"existe", true}, {"clave", true}, {"tipo", "DWord"}, {"valor", 0}}}},
      {{"id", std::string("Capture/") + MICROFONO}, {"nombre", "Micrófono (Realtek(R) Audio)"}, {"flujo", "Capture"},
       {"estado", {{"existe", false}, {"clave", true}}}},
  });
  EXPECT_EQ(lista(), esperado);  // the unplugged headphones are not listed
}

TEST_F(Audio, FormatosDesconocidosYNombres) {
  const std::string r = AUDIO + "Render\\";
  // The sembrado flag keeps the default endpoints out. Endpoint a stores text and b a number other
  // than 0 or 1, so both are listed with an error; b also lacks a name and shows its GUID.
  // Endpoint c has no FxProperties key and d has a DeviceState other than 1, so neither is listed.
  poner_estado({{"ajustes_extra", {{"sembrado", true}}},
                {"registro",
                 {{r + "{00000000-0000-0000-0000-00000000000a}", {{"DeviceState", valor_dword(1)}}},
                  {r + "{00000000-0000-0000-0000-00000000000a}\\FxProperties", {{EFECTOS, valor_texto("1")}}},
                  {r + "{00000000-0000-0000-0000-00000000000a}\\Properties",
                   {{"{a45c254e-df1c-4efd-8020-67d146a850e0},2", valor_texto("Parlantes")}}},
                  {r + "{00000000-0000-0000-0000-00000000000b}", {{"DeviceState", valor_dword(1)}}},
                  {r + "{00000000-0000-0000-0000-00000000000b}\\FxProperties", {{EFECTOS, valor_dword(2)}}},
                  {r + "{00000000-0000-0000-0000-00000000000c}", {{"DeviceState", valor_dword(1)}}},
                  {r + "{00000000-0000-0000-0000-00000000000d}", {{"DeviceState", valor_dword(8)}}},
                  {r + "{00000000-0000-0000-0000-00000000000d}\\FxProperties", {{EFECTOS, valor_dword(0)}}}}}});
  const Json error = {{"error", true}, {"motivo", TEXTO_AUDIO_FORMATO}};
  const Json esperado = Json::array({
      {{"id", "Render/{00000000-0000-0000-0000-00000000000a}"}, {"nombre", "Parlantes"}, {"flujo", "Render"}, {"estado", error}},
      {{"id", "Render/{00000000-0000-0000-0000-00000000000b}"},
       {"nombre", "{00000000-0000-0000-0000-00000000000b}"},
       {"flujo", "Render"},
       {"estado", error}},
  });
  EXPECT_EQ(lista(), esperado);

  // No endpoints at all is a valid answer: an empty array, not an error.
  poner_estado({{"ajustes_extra", {{"sembrado", true}}}});
  EXPECT_EQ(lista(), Json::array());
}

TEST_F(Audio, EfectosSeApaganYSeRevierten) {
  poner_estado(Json::object());
  const std::string altavoces = std::string("Render/") + ALTAVOCES;
  auto r = ajuste_aplicar({"audio", "1", {}, altavoces});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(valor(AUDIO + "Render\\" + ALTAVOCES + "\\FxProperties", EFECTOS), valor_dword(1));
  // Index 0 is the speakers, because the default machine lists its Render endpoint before the
  // Capture one.
  EXPECT_EQ(lista()[0]["estado"]["valor"], 1);
  EXPECT_EQ(historial_listar().front().descripcion, "Efectos de audio de \"Altavoces (Realtek(R) Audio)\": 1");
  ASSERT_TRUE(ajustes_deshacer(historial_listar().front().deshacer));
  EXPECT_EQ(valor(AUDIO + "Render\\" + ALTAVOCES + "\\FxProperties", EFECTOS), valor_dword(0));

  // A value the driver never wrote goes away again; its key stays.
  const std::string fx_mic = AUDIO + "Capture\\" + MICROFONO + "\\FxProperties";
  ASSERT_TRUE(ajuste_aplicar({"audio", "1", {}, std::string("Capture/") + MICROFONO}));
  EXPECT_EQ(valor(fx_mic, EFECTOS), valor_dword(1));
  ASSERT_TRUE(ajustes_deshacer(historial_listar().front().deshacer));
  EXPECT_TRUE(valor(fx_mic, EFECTOS).is_null());
  EXPECT_TRUE(clave_existe(fx_mic));
}

TEST_F(Audio, ExtremoInactivoOInvalidoNoSeToca) {
  poner_estado(Json::object());
  // The headphones' id is well formed, so it passes the id check and is refused for the endpoint's
  // state; the next id already fails on its form.
  EXPECT_EQ(ajuste_aplicar({"audio", "1", {}, std::string("Render/") + AURICULARES}).error(),
            "El dispositivo ya no está activo o no expone efectos configurables.");
  EXPECT_EQ(ajuste_aplicar({"audio", "1", {}, "Render/{0.0.0.00000000}"}).error(), TEXTO_AUDIO_DISPOSITIVO);
  Json e = estado();
  // A stored value of an unknown format blocks the change, even one to "0", and the text stays the
  // one the listing gives.
  e["registro"][AUDIO + "Render\\" + ALTAVOCES + "\\FxProperties"][EFECTOS] = valor_texto("x");
  poner_estado(e);
  EXPECT_EQ(ajuste_aplicar({"audio", "0", {}, std::string("Render/") + ALTAVOCES}).error(), TEXTO_AUDIO_FORMATO);
  EXPECT_TRUE(historial_listar().empty());
}

class Suspension : public prueba::EstadoSimulado {
 protected:
  // hibernation, type, percent, fast start-up, Sleep item; null = missing.
  void maquina(Json hib, Json tipo, Json pct, Json boot, Json menu, Json hibernacion = Json::object()) {
    Json reg = Json::object();
    // A null value is skipped, so a key whose values are all null is not created either. Text is
    // stored as a String, which lets a case give HibernateEnabled the wrong registry type.
    auto poner = [&](const char* clave, const char* nombre, const Json& v) {
      if (!v.is_null()) reg[clave][nombre] = v.is_string() ? valor_texto(v) : valor_dword(v.get<int>());
    };
    poner(POWER, "HibernateEnabled", hib);
    poner(POWER, "HiberFileType", tipo);
    poner(POWER, "HiberFileSizePercent", pct);
    poner(BOOT, "HiberbootEnabled", boot);
    poner(MENU, "ShowSleepOption", menu);
    poner_estado({{"ajustes_extra", {{"sembrado", true}}}, {"registro", reg}, {"hibernacion", hibernacion}});
  }
  // Snapshot of the five values a switch may change. A missing value reads as null, so comparing
  // two snapshots also catches a value that was created and left behind.
  Json cinco() {
    return Json::array({valor(POWER, "HibernateEnabled"), valor(POWER, "HiberFileType"),
                        valor(POWER, "HiberFileSizePercent"), valor(BOOT, "HiberbootEnabled"),
                        valor(MENU, "ShowSleepOption")});
  }
};

// The inputs are Json so that a case can pass null or text; valor holds either the expected state
// or the expected error.
struct CasoSuspension {
  Json hib, tipo, pct, boot, menu;
  Resultado<int> valor;
};

TEST_F(Suspension, EstadoDeLosTresInterruptores) {
  const Json n = nullptr;
  // The state is 1 when hibernation, fast start-up and the Sleep item are all on, 0 when all are
  // off and 2 for a mix. A missing Sleep item does not count as on: 1, 1 and missing give 2. A
  // missing type is an error with hibernation on, but not in the row where everything is off.
  const CasoSuspension casos[] = {
      {1, 1, 40, 1, 1, 1},
      {1, 0, n, 1, n, 2},
      {0, 1, 40, 1, 1, 2},  // hibernation off, fast start-up still on
      {0, n, n, 0, 0, 0},
      {n, 1, 40, 1, 1, fallo("No se pudo consultar el estado de hibernación de este equipo.")},
      {3, 1, 40, 1, 1, fallo("Estado de hibernación no reconocido.")},
      {"1", 1, 40, 1, 1, fallo("Estado de hibernación no reconocido.")},
      {1, n, 40, 1, 1, fallo("No se pudo respaldar el tipo de hibernación.")},
  };
  for (const auto& c : casos) {
    maquina(c.hib, c.tipo, c.pct, c.boot, c.menu);
    auto r = ajustes_suspension_estado();
    const std::string caso = c.hib.dump() + c.tipo.dump() + c.boot.dump() + c.menu.dump();
    if (!c.valor) {
      EXPECT_EQ(r.error(), c.valor.error()) << caso;
      continue;
    }
    ASSERT_TRUE(r) << caso << ": " << r.error();
    EXPECT_EQ((*r)["valor"], *c.valor) << caso;
    EXPECT_EQ((*r)["habilitada"], c.hib == 1) << caso;
    EXPECT_EQ((*r)["tipo"], c.tipo) << caso;
    EXPECT_EQ((*r)["porcentaje"], c.pct) << caso;
    // Whatever the reader returns must pass the backup check, otherwise a change made from that
    // state could not be reverted.
    EXPECT_TRUE(ajustes_suspension_es_previo(*r)) << caso;
  }
}

TEST_F(Suspension, ElEstadoGeneralSoloLlevaExisteYValor) {
  maquina(0, 1, 40, 1, 1);
  EXPECT_EQ(ajustes_estado_leer().value()["sleep"], (Json{{"existe", true}, {"valor", 2}}));
  // A failed reading becomes an error object under "sleep", while the general reading itself still
  // succeeds.
  maquina(nullptr, nullptr, nullptr, 1, 1);
  EXPECT_EQ(ajustes_estado_leer().value()["sleep"],
            (Json{{"error", true}, {"motivo", "No se pudo consultar el estado de hibernación de este equipo."}}));
}

TEST_F(Suspension, ApagarYRevertirDejaLosCincoValoresComoEstaban) {
  // The Sleep item is missing, so this machine starts in state 2, which the last check expects
  // again after the revert.
  maquina(1, 1, 60, 1, nullptr);
  const Json antes = cinco();
  // 2 is a state that can be read but not requested, and the refusal leaves no history entry.
  EXPECT_EQ(ajustes_suspension("2").error(), "Valor no permitido.");
  EXPECT_TRUE(historial_listar().empty());

  auto r = ajuste_aplicar({"sleep", "0", {}, {}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(ajustes_suspension_estado().value()["valor"], 0);
  const auto cambio = historial_listar().front();
  EXPECT_EQ(cambio.descripcion, "Hibernación, Inicio rápido y menú Suspender: 0");
  // The undo entry carries the full reading, including habilitada, which the general state leaves
  // out.
  EXPECT_EQ(cambio.deshacer["energia_previo"]["habilitada"], true);

  auto d = ajustes_deshacer(cambio.deshacer);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(cinco(), antes);  // the Sleep item that did not exist is gone again
  EXPECT_EQ(ajustes_suspension_estado().value()["valor"], 2);
}

TEST_F(Suspension, EncenderSinSoporteVuelveAtras) {
  // powercfg refuses to turn hibernation on here. The expected error joins its message, its exit
  // code and the result of the roll-back.
  maquina(0, nullptr, nullptr, 0, 0, {{"soportada", false}});
  const Json antes = cinco();
  EXPECT_EQ(ajustes_suspension("1").error(),
            "powercfg: Error de hibernación con el siguiente error: No se admite la solicitud. (código 1). "
            "Se recuperó la configuración anterior.");
  EXPECT_EQ(cinco(), antes);
  ASSERT_EQ(historial_listar().size(), 1u);  // the attempt stays in the history
}

TEST_F(Suspension, FalloAMitadDeCaminoSeRecupera) {
  maquina(1, 0, nullptr, 1, 1);
  // A policy keeps fast start-up on: hibernation is already off when the
  // switch finds out, and the roll-back turns it on again with its type.
  Json e = estado();
  e["politicas"] = Json::array({{{"clave", BOOT}, {"nombre", "HiberbootEnabled"}, {"valor", valor_dword(1)}}});
  poner_estado(e);
  const Json antes = cinco();
  auto r = ajustes_suspension("0");
  ASSERT_FALSE(r);
  // Only the two ends of the text are fixed: the reason for the failure first, the result of the
  // roll-back last.
  EXPECT_TRUE(r.error().starts_with("Windows no conservó el perfil de energía.")) << r.error();
  EXPECT_TRUE(r.error().ends_with("Se recuperó la configuración anterior.")) << r.error();
  EXPECT_EQ(cinco(), antes);
}

TEST_F(Suspension, SinPowercfgNoSePuedeRevertir) {
  // With powercfg failing on every call, the switch and its roll-back both stop on the same
  // message, so it appears twice in the error.
  maquina(1, 1, nullptr, 1, 1, {{"powercfg_roto", true}});
  const std::string e = "powercfg: No se puede realizar la operación solicitada. (código 1)";
  EXPECT_EQ(ajustes_suspension("0").error(),
            e + ". No se pudo revertir completamente: " + e + ". Usá Restauración para reintentar.");
}

TEST_F(Suspension, RestaurarRechazaUnRespaldoAjeno) {
  maquina(1, 1, 40, 1, 1);
  Json previo = ajustes_suspension_estado().value();
  // The backup comes from a real reading and only its last item is replaced, with a well-formed
  // one for another key. The first four items are still valid.
  previo["items"][4]["spec"] = {{"ruta", "HKLM:\\SYSTEM\\CurrentControlSet\\Services\\WinDefend"}, {"nombre", "Start"}};
  previo["items"][4]["previo"] = {{"existe", true}, {"tipo", "DWord"}, {"valor", 4}};
  const Json antes = estado();
  EXPECT_EQ(ajustes_suspension_restaurar(previo).error(), "Respaldo de energía inválido.");
  // Compares the whole machine, so writing the valid items before refusing the bad one would show
  // up here.
  EXPECT_EQ(estado(), antes);
}

}  // namespace
}  // namespace lumo

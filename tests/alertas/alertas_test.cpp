// The notice gate and the temperature thread: one notice per key within
// 1800 s, nothing at all while switched off, at most 20 recent notices, the
// state file's rules (an unreadable one is moved aside, never replaced by
// the defaults) and one alert per hot episode.
#include <gtest/gtest.h>

#include <thread>

#include "alertas/alertas.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// Every test gets the data folder of the base class and a recorder as its window host. Tests
// therefore judge the gate from two sides: what reached the host, and what alertas.json holds
// afterwards.
class Alertas : public prueba::EnCarpetaDatos {
 protected:
  std::filesystem::path archivo() const { return datos / "alertas.json"; }
  // Counts recorded lines by adding the bool of each comparison. The trailing space in the prefix
  // keeps a longer call name that merely begins the same way out of the count.
  int notificaciones() const {
    int n = 0;
    for (const auto& l : host.llamadas()) n += l.starts_with("notificar ");
    return n;
  }
  // Each test uses keys of its own: the cooldown table lives for the process.
  std::string clave(const std::string& k) const {
    // The running test's name makes the key differ between tests but stay equal within one. Two
    // calls with the same k in one test thus hit the same cooldown entry, which the repeat tests
    // need.
    return k + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  prueba::HostGrabador host;
};

TEST_F(Alertas, AFreshInstallationHasAlertsOn) {
  EXPECT_TRUE(alertas_activo());
  EXPECT_EQ(Json::parse(alertas_estado().dump()), (Json{{"activo", true}, {"recientes", Json::array()}}));
  EXPECT_FALSE(std::filesystem::exists(archivo()));  // reading creates nothing
}

TEST_F(Alertas, FileRules) {
  struct Caso {
    const char* texto;
    bool activo;
    std::size_t recientes;
  };
  // A missing member takes its default, so the first row is on and the second has no recent
  // notices. A member of the wrong kind discards the whole document: in the fourth row "activo":
  // false is perfectly readable, yet the result is on, because the entry beside it lacks its text.
  const Caso casos[] = {
      {R"({"recientes": []})", true, 0},
      {R"({"activo": false})", false, 0},
      {R"({"activo": false, "recientes": [{"fecha": 5, "titulo": "t", "texto": "x"}]})", false, 1},
      {R"({"activo": false, "recientes": [{"fecha": 5, "titulo": "t"}]})", true, 0},  // one bad Aviso: defaults
      {R"({"activo": false, "recientes": [{"fecha": -5, "titulo": "t", "texto": "x"}]})", true, 0},
      {R"({"activo": "no"})", true, 0},
      {R"({"activo": fal)", true, 0},
      {R"([])", true, 0},
  };
  for (const auto& c : casos) {
    // The same file is rewritten for each row, so this passes only if loading reads the disk again
    // every time.
    escribir(archivo(), c.texto);
    const auto e = alertas_cargar();
    EXPECT_EQ(e.activo, c.activo) << c.texto;
    EXPECT_EQ(e.recientes.size(), c.recientes) << c.texto;
  }
}

TEST_F(Alertas, SwitchingOffIsWrittenPrettyInOrder) {
  alertas_configurar(false);
  // Compared as raw text: two spaces of indentation, the switch before the list, and no newline at
  // the end.
  EXPECT_EQ(leer(archivo()), "{\n  \"activo\": false,\n  \"recientes\": []\n}");
  EXPECT_FALSE(alertas_activo());
}

TEST_F(Alertas, AnUnreadableFileIsMovedAsideNotOverwritten) {
  // This is valid JSON whose only flaw is an entry without "fecha", so being unreadable covers a
  // wrong shape as well as broken syntax.
  const std::string danado = R"({"activo": false, "recientes": [{"titulo": "sin fecha", "texto": "x"}]})";
  escribir(archivo(), danado);
  alertas_configurar(true);
  // Searched by prefix because the rest of the name is not fixed here. Exactly one copy must
  // exist, holding the old bytes unchanged.
  auto apartados = con_prefijo(datos, "alertas.json.danado-");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), danado);
  EXPECT_TRUE(alertas_cargar().activo);
}

TEST_F(Alertas, OneNoticePerKeyWithinTheCooldown) {
  ASSERT_TRUE(alertas_avisar(host, clave("revision-1"), "Revisión", "Hay algo para mirar."));
  // A notice held back by the cooldown is still a success for the caller, so the result cannot
  // tell it from a shown one. Only the host's list can, hence the count of 2 for three calls.
  ASSERT_TRUE(alertas_avisar(host, clave("revision-1"), "Revisión", "Otra vez."));
  ASSERT_TRUE(alertas_avisar(host, clave("revision-2"), "Revisión 2", "Otra cosa."));
  EXPECT_EQ(notificaciones(), 2);
  const auto e = alertas_cargar();
  ASSERT_EQ(e.recientes.size(), 2u);
  EXPECT_EQ(e.recientes[0].titulo, "Revisión 2");  // newest first
  EXPECT_EQ(e.recientes[1].texto, "Hay algo para mirar.");
  // The date is in milliseconds since 1970. A value in seconds would be a thousand times smaller
  // and fail this bound.
  EXPECT_GT(e.recientes[0].fecha, 1'700'000'000'000ULL);
  EXPECT_EQ(host.llamadas().front(), "notificar Revisión | Hay algo para mirar.");
}

TEST_F(Alertas, OversizedReminderIsRefusedAndChangesNothing) {
  // Written on one line, unlike the indented form the program saves. Even a rewrite with equal
  // content would therefore show up in the byte comparison below.
  const std::string previo = R"({"activo": true, "recientes": [{"fecha": 5, "titulo": "t", "texto": "x"}]})";
  escribir(archivo(), previo);
  struct Caso {
    const char* que;
    std::string clave, titulo, texto;
    const char* error;
  };
  const std::string k = clave("revision-larga");
  // The title and the text are one character over their limits; the key is over by the length of
  // k. Those two rows use k itself, so if a refusal entered it in the cooldown table, the accepted
  // call at the end would be silent. Plain ASCII makes bytes and characters the same count.
  const Caso casos[] = {
      {"clave", k + std::string(ALERTA_CLAVE_MAXIMA, 'k'), "t", "x", "La clave del aviso es demasiado larga."},
      {"título", k, std::string(ALERTA_TITULO_MAXIMO + 1, 't'), "x", "El título del aviso es demasiado largo."},
      {"texto", k, "t", std::string(ALERTA_TEXTO_MAXIMO + 1, 'x'), "El texto del aviso es demasiado largo."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = alertas_avisar(host, c.clave, c.titulo, c.texto);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(notificaciones(), 0) << "no notice sent";
    EXPECT_EQ(leer(archivo()), previo) << "the state file untouched";
  }
  // Nothing went into the cooldown table either: the key goes out at once,
  // and texts at the limits are still taken.
  ASSERT_TRUE(alertas_avisar(host, k, std::string(ALERTA_TITULO_MAXIMO, 't'), std::string(ALERTA_TEXTO_MAXIMO, 'x')));
  EXPECT_EQ(notificaciones(), 1);
  const auto e = alertas_cargar();
  // The accepted notice joins the earlier entry instead of replacing it, and its full text is
  // stored without being cut.
  ASSERT_EQ(e.recientes.size(), 2u);
  EXPECT_EQ(e.recientes[0].texto.size(), ALERTA_TEXTO_MAXIMO);
}

TEST_F(Alertas, ParallelCallersWithOneKeyGiveOneNotice) {
  std::vector<std::thread> hilos;
  // All eight threads use one key, so checking the cooldown and marking it must be a single step.
  // With a gap between them, two threads could both find the key free and send. The joins come
  // before the counts, so no caller is still running.
  for (int i = 0; i < 8; ++i) hilos.emplace_back([&] { alertas_notificar(host, clave("guardian"), "G", "g"); });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(notificaciones(), 1);
  EXPECT_EQ(alertas_cargar().recientes.size(), 1u);
}

TEST_F(Alertas, SwitchedOffNothingIsShownRecordedOrCooledDown) {
  alertas_configurar(false);
  // If this silenced call started a cooldown, the same key would stay quiet for 1800 s after
  // switching on, and the count of 1 below would be 0.
  alertas_notificar(host, clave("temp-cpu"), "Caliente", "x");
  EXPECT_EQ(notificaciones(), 0);
  EXPECT_TRUE(alertas_cargar().recientes.empty());
  alertas_configurar(true);
  alertas_notificar(host, clave("temp-cpu"), "Caliente", "x");  // not held back by the silenced one
  EXPECT_EQ(notificaciones(), 1);
}

TEST_F(Alertas, TheListKeepsTheNewest20) {
  // A different key per notice keeps the cooldown out of the way, so all 21 get through. The list
  // then runs from t21 down to t2.
  for (int i = 1; i <= 21; ++i) alertas_notificar(host, clave("k" + std::to_string(i)), "t" + std::to_string(i), "x");
  const auto e = alertas_cargar();
  ASSERT_EQ(e.recientes.size(), 20u);
  EXPECT_EQ(e.recientes.front().titulo, "t21");
  EXPECT_EQ(e.recientes.back().titulo, "t2");  // the first one was dropped
}

TEST_F(Alertas, ARefusedNoticeIsStillRecorded) {
  // Only the sending step is replaced. The failure must not stop the notice from entering the
  // recent list.
  class HostSinAvisos : public prueba::HostGrabador {
    Resultado<void> notificar(const std::string&, const std::string&) override { return fallo("sin servicio"); }
  } sin;
  alertas_notificar(sin, clave("x"), "Título", "Cuerpo");
  EXPECT_EQ(alertas_cargar().recientes.size(), 1u);
}

TEST(Enfriamiento, EighteenHundredWholeSeconds) {
  Enfriamiento e;
  const auto t0 = std::chrono::steady_clock::time_point(std::chrono::hours(5));
  EXPECT_TRUE(e.pasar("a", t0));
  // 1799.999 s is still too early, so elapsed time must not be rounded up to 1800.
  EXPECT_FALSE(e.pasar("a", t0 + 1799s + 999ms));
  EXPECT_TRUE(e.pasar("b", t0 + 1s));
  // The limit is inclusive. The refused try one millisecond earlier did not restart the count,
  // otherwise this one would be refused too.
  EXPECT_TRUE(e.pasar("a", t0 + 1800s));
  EXPECT_FALSE(e.pasar("a", t0 + 1801s));  // the new notice starts a new cooldown
}

// Builds one reading. Without a second argument the graphics temperature is null, meaning there is
// no reading for it.
Json muestra(Json cpu, Json gpu = nullptr) { return Json{{"tempCpu", std::move(cpu)}, {"tempGpu", std::move(gpu)}}; }

TEST(Vigia, ThreeHotReadingsInARowGiveOneAlert) {
  struct Caso {
    std::vector<Json> cpu;
    std::vector<std::size_t> alertas_en;  // readings (0-based) that raise one
  };
  // At one reading every 10 s, 360 readings make an hour.
  std::vector<Json> hora(360, 99);
  // The threshold of 95 counts as hot, while 94.99, null or a string breaks the run. In the
  // two-episode row the third reading (index 2) alerts, 99 stays quiet, 90 ends the episode, and
  // indexes 5, 6 and 7 make a new run of three, so the second alert comes at 7.
  const Caso casos[] = {
      {{96, 97, 98}, {2}},
      {{96, 97, 94, 96, 97}, {}},
      {{96, 97, nullptr, 96, 97}, {}},
      {{96, 97, "98", 96, 97}, {}},        // not a number
      {{95, 95.0, 95.5}, {2}},
      {{94.99, 96, 97}, {}},
      {{96, 97, 98, 99, 90, 96, 96, 96}, {2, 7}},  // two episodes
      {hora, {2}},                          // an hour above: one alert
  };
  for (const auto& c : casos) {
    // A fresh watcher per row, since the run and the episode are remembered between readings.
    VigiaTemperaturas v;
    std::vector<std::size_t> en;
    for (std::size_t i = 0; i < c.cpu.size(); ++i)
      for (const auto& a : v.lectura(muestra(c.cpu[i]))) {
        EXPECT_EQ(a.clave, "temp-cpu");
        en.push_back(i);
      }
    EXPECT_EQ(en, c.alertas_en) << Json(c.cpu).dump();
  }
}

TEST(Vigia, TextsOfTheAlerts) {
  VigiaTemperaturas v;
  (void)v.lectura(muestra(96, 87.0));
  (void)v.lectura(muestra(96, 88));
  // The third hot reading of both sensors raises both alerts at once, processor first. The titles
  // show this last reading rounded to the nearest degree: 97.5 becomes 98 and 90.4 becomes 90.
  const auto a = v.lectura(muestra(97.5, 90.4));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].clave, "temp-cpu");
  EXPECT_EQ(a[0].titulo, "El procesador está a 98 °C");
  EXPECT_EQ(a[0].texto,
            "Hace un rato que está por encima de 95 °C: así baja el rendimiento para no recalentarse. Revisá que entre "
            "aire, el polvo y la pasta térmica.");
  EXPECT_EQ(a[1].clave, "temp-gpu");
  EXPECT_EQ(a[1].titulo, "La placa de video está a 90 °C");
  EXPECT_NE(a[1].texto.find("por encima de 87 °C"), std::string::npos);
}

TEST(Vigia, GraphicsThresholdIs87) {
  VigiaTemperaturas v;
  // Just below the threshold, three readings in a row raise nothing. The three at exactly 87.0
  // that follow do.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(v.lectura(muestra(nullptr, 86.9)).empty());
  (void)v.lectura(muestra(nullptr, 87.0));
  (void)v.lectura(muestra(nullptr, 87.0));
  EXPECT_EQ(v.lectura(muestra(nullptr, 87.0)).size(), 1u);
  EXPECT_TRUE(v.lectura(Json::object()).empty());  // missing members end both episodes
}

TEST(Hilo, SamplesEvery10sAndWaitsWhileSwitchedOff) {
  std::vector<std::chrono::milliseconds> suenos;
  int muestras = 0;
  std::vector<std::string> avisos;
  bool activo = false;
  FuentesAlertas f;
  f.medir = [&] {
    ++muestras;
    return muestra(99);
  };
  f.activo = [&] { return activo; };
  f.avisar = [&](const AlertaTemperatura& a) { avisos.push_back(a.titulo); };
  plataforma::Dormir dormir = [&](std::chrono::milliseconds d) {
    suenos.push_back(d);
    // The loop sleeps first and then looks at the switch, so turning it on during the third sleep
    // already gives a sample after that sleep.
    if (suenos.size() == 3) activo = true;  // switched on during the third sleep
    // The eighth sleep answers false, which ends the loop without another sample.
    return suenos.size() < 8;
  };
  alertas_hilo(dormir, f);
  for (auto d : suenos) EXPECT_EQ(d, 10s);
  // Sleeps 1-3 while off; samples after sleeps 3..7; the last sleep stops it.
  EXPECT_EQ(muestras, 5);
  // The five samples are all hot: the third one alerts and the other two belong to the same
  // episode.
  EXPECT_EQ(avisos, std::vector<std::string>{"El procesador está a 99 °C"});
}

TEST(Hilo, AFailingSampleDoesNotEndTheThread) {
  int muestras = 0, suenos = 0;
  FuentesAlertas f;
  f.medir = [&]() -> Json {
    // The first of three samples throws. The loop must go on to the next sleep, so the count still
    // reaches 3 before the fourth sleep answers false.
    if (++muestras == 1) throw std::runtime_error("sensor roto");
    return muestra(50);
  };
  f.activo = [] { return true; };
  f.avisar = [](const AlertaTemperatura&) {};
  alertas_hilo([&](std::chrono::milliseconds) { return ++suenos < 4; }, f);
  EXPECT_EQ(muestras, 3);
}

}  // namespace
}  // namespace lumo

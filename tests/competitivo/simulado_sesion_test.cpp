// Whole competitive sessions on the simulated Windows (Linux only), with a
// real child process of this machine standing in for the game: the start,
// the wait, the samples, the report and the restore; the stop while
// waiting; the repair after a crash; the automatic mode; a restore with a
// step that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "comun/estado_simulado.hpp"
#include "comun/host_grabador.hpp"
#include "competitivo/auto.hpp"
#include "competitivo/fondo.hpp"
#include "competitivo/juegos.hpp"
#include "competitivo/metricas.hpp"
#include "competitivo/muestreo.hpp"
#include "competitivo/prefs.hpp"
#include "competitivo/restaurar.hpp"
#include "competitivo/sesion.hpp"
#include "competitivo/scripts.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/procesos_hijo.hpp"
#include "plataforma/rutas.hpp"
#include "ps/ps.hpp"
#include "reporte/reporte.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// Lower case, because the tests compare plan identifiers as plain strings.
constexpr const char* EQUILIBRADO = "381b4222-f694-41f0-9685-ff5bb260df2e";
constexpr const char* MAXIMO = "e9a42b02-d5df-448d-aa00-03f14749eb61";
// This path exists only in the simulated state, under "archivos". The process that really runs has
// another path and is matched to the game by its name, juegoprueba.
constexpr const char* EXE = "C:\\Juegos\\Prueba\\juegoprueba.exe";
// The values are not in this key but in its PerfOptions subkey. The tests look at the key itself
// to see whether a restore removed all that the session had made.
const std::string PERF =
    "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\juegoprueba.exe";
// One key shared by all games: each has a value named after its full executable path, hence
// valor(GPU, EXE).
const std::string GPU = "HKCU:\\Software\\Microsoft\\DirectX\\UserGpuPreferences";

// A real process named "juegoprueba": a copy of sleep that lives `vida`.
class JuegoFalso {
 public:
  // The copy is made once per folder and reused after that. The sleep of 600 seconds is far longer
  // than any life the tests ask for, so it is the deadline in `plazo` that ends the process. The
  // thread is needed because ejecutar blocks until then.
  JuegoFalso(const std::filesystem::path& carpeta, std::chrono::milliseconds vida) {
    const auto exe = carpeta / "juegoprueba";
    std::error_code ec;
    if (!std::filesystem::exists(exe, ec)) std::filesystem::copy_file("/bin/sleep", exe, ec);
    hilo_ = std::thread([exe, vida] {
      plataforma::Orden o;
      o.programa = plataforma::ruta_a_texto(exe);
      o.argumentos = {"600"};
      o.plazo = vida;
      (void)plataforma::ejecutar(o);  // ended (and collected) when `vida` has passed
    });
  }
  // Blocks until the process has ended, so a test that leaves the scope of a JuegoFalso has waited
  // out its whole life.
  ~JuegoFalso() { hilo_.join(); }
  JuegoFalso(const JuegoFalso&) = delete;
  JuegoFalso& operator=(const JuegoFalso&) = delete;

 private:
  std::thread hilo_;
};

// Each test runs sessions against the simulated machine, with the clock, the sleeps and the
// metrics replaced. Those hooks, the session and the caches belong to the whole process and not to
// the fixture, so whatever SetUp or a test changes must be put back in TearDown.
class Sesion : public prueba::EstadoSimulado {
 protected:
  prueba::HostGrabador host;

  void SetUp() override {
    EstadoSimulado::SetUp();
    // A leftover session would make every start below be refused, so the test stops here with the
    // real cause.
    ASSERT_FALSE(competitivo_sesion_copia()) << "a session of an earlier test is still recorded";
    // Any sleep asked for through this hook lasts 2 ms whatever its length, so a game that lives
    // 1.5 s still yields many samples.
    competitivo_dormir_fijar([](std::chrono::milliseconds) {
      std::this_thread::sleep_for(2ms);
      return true;
    });
    // Constant readings make the report predictable: each average equals its maximum. The null
    // temperature checks that a missing reading is left out and not counted as zero.
    FuenteMetricas f;
    f.medir = [] { return Json{{"cpu", 40}, {"gpu", 70.5}, {"ram", 55}, {"tempCpu", 61}, {"tempGpu", nullptr}}; };
    f.fps = [] { return std::optional<double>(144); };
    competitivo_metricas_fijar(f);
    // The wait for the game a hundred times faster: a look every 10 ms.
    competitivo_reloj_fijar(competitivo_reloj_acelerado(100));
    poner_estado(maquina());
  }
  // The order matters. The restore ends the session first, then the tasks are waited for, and only
  // then do the hooks go back: a task still running would otherwise go on with the real clock and
  // sleeps, and could use the host after it is gone.
  void TearDown() override {
    (void)competitivo_restaurar(false, 0);
    esperar_tareas();
    competitivo_omitidos_filtrar([](const std::string&) { return false; });
    competitivo_metricas_fijar({});
    competitivo_dormir_fijar(plataforma::dormir_real());
    competitivo_reloj_fijar(competitivo_reloj_real());
    juegos_detectados_vaciar();
    competitivo_prefs_descartar_cache();
    EstadoSimulado::TearDown();
  }

  // The tests rely on this layout: plan 0 is the active one and plan 2 the one a session picks by
  // default, SysMain and Spooler run, and DiagTrack is already stopped. EXE is the only file a
  // launch can find.
  static Json maquina() {
    return {{"admin", true},
            {"segundo_ms", 10},
            {"planes",
             {{{"guid", EQUILIBRADO}, {"nombre", "Equilibrado"}, {"activo", true}},
              {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}, {"nombre", "Alto rendimiento"}, {"activo", false}},
              {{"guid", MAXIMO}, {"nombre", "Máximo rendimiento"}, {"activo", false}}}},
            {"servicios",
             {{"SysMain", {{"corriendo", true}}}, {"Spooler", {{"corriendo", true}}}, {"DiagTrack", {{"corriendo", false}}}}},
            {"archivos", {EXE}}};
  }
  // The process name has capitals while the real process has none, so each session also checks
  // that names are compared without regard to case.
  static Json juego() {
    return {{"nombre", "Juego de prueba"},
            {"proceso", "JuegoPrueba"},
            {"exe", EXE},
            {"lanzar", {{"tipo", "exe"}, {"valor", EXE}, {"args", ""}}}};
  }
  // An empty planJuegoGuid leaves the choice to the session, which takes the maximum performance
  // plan of maquina(). The throttling of other processes is off, so no test slows down programs of
  // the machine it runs on.
  static Json config() {
    return {{"planJuego", true},    {"planJuegoGuid", ""},   {"pausarServicios", true}, {"pausarBusqueda", false},
            {"prioridadCpu", "alta"}, {"prioridadEs", "alta"}, {"prioridadGpu", "alta"},  {"nucleos", "fisicos"},
            {"gpuAlta", true},      {"liberarMemoria", true}, {"frenarFondo", false},    {"minimizar", true}};
  }

  // The "competitivo" events sent so far, as payloads.
  std::vector<Json> eventos(const std::string& nombre = "competitivo") const {
    // The prefix ends in a space, so asking for "competitivo" does not also pick up the
    // "competitivo-reporte" events.
    std::vector<Json> r;
    const std::string prefijo = "emitir_todas " + nombre + " ";
    for (const auto& l : host.llamadas())
      if (l.starts_with(prefijo)) r.push_back(Json::parse(l.substr(prefijo.size())));
    return r;
  }
  bool hay_estado(const std::string& estado) const {
    auto e = eventos();
    return std::any_of(e.begin(), e.end(), [&](const Json& p) { return p.value("estado", "") == estado; });
  }
  // Looks at the condition before the clock, so one that already holds returns at once. On a
  // timeout it returns false and fails nothing itself: the caller must assert on the result.
  template <class F>
  static bool esperar(F listo, std::chrono::milliseconds tope = 20s) {
    const auto fin = std::chrono::steady_clock::now() + tope;
    while (!listo()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // The last event can be seen before the task that sent it is over, so tests call this before
  // they check the final state.
  static void esperar_tareas() {
    EXPECT_TRUE(esperar([] { return competitivo_sesiones_en_curso() == 0; }, 30s)) << "a session task never ended";
  }

  // Gives an empty string when no plan is active, which matches none of the expected identifiers.
  std::string plan_activo() const {
    const Json e = estado();  // kept: a range-for over a temporary's member would dangle
    for (const auto& p : e["planes"])
      if (p["activo"] == true) return p["guid"];
    return "";
  }
  // The stand-in game's process, once it runs.
  static std::optional<std::uint32_t> pid_del_juego() {
    // Takes the first process whose comparable name matches, so a test must have only one game
    // alive at a time.
    for (const auto& p : plataforma::procesos_instantanea())
      if (plataforma::proceso_nombre_comparable(p.exe) == "juegoprueba") return p.pid;
    return std::nullopt;
  }
  // Zero stands both for a process that cannot be opened and for a class that cannot be read. The
  // tests compare it before and after, while the process is alive.
  static std::uint32_t clase(std::uint32_t pid) {
    auto p = plataforma::proceso_abrir(pid);
    if (!p) return 0;
    auto c = p->prioridad();
    return c ? *c : 0;
  }
  // What the session raised of the game: its GPU class and its cores.
  bool tocado(std::uint32_t pid) const {
    // The simulation notes the GPU class and the cores under the process id as text. Each member
    // is checked with contains first, because reading a missing key of a const Json with [] is
    // undefined.
    const Json c = estado()["competitivo"];
    const std::string id = std::to_string(pid);
    return (c.contains("gpu") && c["gpu"].contains(id)) || (c.contains("afinidad") && c["afinidad"].contains(id));
  }

  bool corriendo(const std::string& servicio) const { return estado()["servicios"][servicio]["corriendo"] == true; }
  bool hay_previo() const { return std::filesystem::exists(datos / "competitivo.json"); }
  // Throws when the file is missing or is not JSON, so a test that is unsure asks hay_previo()
  // first.
  Json previo() const { return Json::parse(leer(datos / "competitivo.json")); }
};

TEST_F(Sesion, DeEsperandoAJugandoAlReporteYTodoVuelveAComoEstaba) {
  // The start is over once the machine is prepared and the game launched. The wait for the game
  // goes on in a task of its own, which is why the state can be checked here before any game
  // exists.
  auto r = tareas::esperar(competitivo_iniciar(host, juego(), config()));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["avisos"], nullptr);
  // Exactly one event so far, which lets the code below take number 1 as the "jugando" event.
  ASSERT_EQ(eventos().size(), 1u);
  EXPECT_EQ(eventos()[0], Json({{"estado", "esperando"}, {"automatico", false}, {"juego", "Juego de prueba"}}));
  EXPECT_EQ(competitivo_estado(),
            Json({{"activo", true}, {"juego", "Juego de prueba"}, {"estado", "esperando"}, {"automatico", false}}));
  EXPECT_EQ(estado()["lanzados"][0]["programa"], EXE);

  // The session state is in place, and saved for a crash.
  EXPECT_EQ(plan_activo(), MAXIMO);
  EXPECT_FALSE(corriendo("SysMain"));
  EXPECT_FALSE(corriendo("Spooler"));
  // The high setting becomes 3 in both values. The two scales differ, though: the class above
  // normal is 6, as the table of priorities further down shows.
  EXPECT_EQ(valor(PERF + "\\PerfOptions", "CpuPriorityClass"), prueba::valor_dword(3));
  EXPECT_EQ(valor(PERF + "\\PerfOptions", "IoPriority"), prueba::valor_dword(3));
  EXPECT_EQ(valor(GPU, EXE), prueba::valor_texto("GpuPreference=2;"));
  EXPECT_EQ(estado()["competitivo"]["purgas"], 1);
  ASSERT_TRUE(hay_previo());
  // The file holds the values from before the session, not those it set: the balanced plan, while
  // the active one is now the maximum.
  EXPECT_EQ(previo()["plan"], EQUILIBRADO);
  EXPECT_EQ(previo()["servicios"], Json({"SysMain", "Spooler"})) << "DiagTrack was stopped already";
  // No key existed, so the restore must delete it whole instead of writing old values back. The
  // null GPU value likewise means that the value is to be removed.
  EXPECT_EQ(previo()["ifeo"]["existiaBase"], false);
  EXPECT_EQ(previo()["gpu"], Json({{"valor", nullptr}}));
  EXPECT_EQ(leer(datos / "competitivo.json").find('\n'), std::string::npos) << "one compact line";

  {
    // The process appears only now, after the checks of the waiting state. It closes by itself
    // after 1.5 s, and that is what ends the session.
    JuegoFalso juego_real(carpeta, 1500ms);
    ASSERT_TRUE(esperar([&] { return hay_estado("jugando"); }));
    const Json jugando = eventos()[1];
    EXPECT_EQ(jugando["automatico"], false);
    EXPECT_EQ(jugando["juego"], "Juego de prueba");
    EXPECT_EQ(competitivo_estado()["estado"], "jugando");

    // Raised as the settings ask: the priority for real (or its warning),
    // the GPU class and one thread per core of 8 threads on 4 cores.
    const auto pid = pid_del_juego();
    ASSERT_TRUE(pid);
    const Json avisos = jugando["avisos"];
    // The priority is changed on a real process, which the system may refuse to an account without
    // the right. That exact warning alone is then accepted and the class is not checked; any other
    // warning fails.
    const bool sin_permiso = avisos.is_array() && avisos.size() == 1 &&
                             avisos[0] == "El juego (o su anticheat) no dejó cambiar la prioridad.";
    auto abierto = plataforma::proceso_abrir(*pid);
    ASSERT_TRUE(abierto) << abierto.error();
    if (!sin_permiso) {
      EXPECT_EQ(avisos, nullptr);
      EXPECT_EQ(abierto->prioridad(), static_cast<std::uint32_t>(plataforma::ClasePrioridad::alta));
    }
    EXPECT_EQ(estado()["competitivo"]["gpu"][std::to_string(*pid)], 4);
    // Eight threads on four cores are two per core, so the first of each pair is kept: threads 0,
    // 2, 4 and 6, which is the mask 01010101, or 85.
    EXPECT_EQ(estado()["competitivo"]["afinidad"][std::to_string(*pid)], 0b01010101);
  }

  // The event is awaited first and the tasks after it, so that back() below is surely the last
  // event and the restore is complete.
  ASSERT_TRUE(esperar([&] { return hay_estado("terminado"); }));
  esperar_tareas();
  const Json fin = eventos().back();
  EXPECT_EQ(fin["estado"], "terminado");
  EXPECT_EQ(fin["juego"], "Juego de prueba");
  ASSERT_TRUE(fin["reporte"].is_object()) << fin.dump();
  EXPECT_EQ(fin["reporte"]["juego"], "Juego de prueba");
  // Every sample read 40, so the average and the maximum are the same; 70.5 for the GPU also shows
  // that decimals survive.
  EXPECT_EQ(fin["reporte"]["cpu"], Json({{"prom", 40.0}, {"max", 40.0}}));
  EXPECT_EQ(fin["reporte"]["gpu"], Json({{"prom", 70.5}, {"max", 70.5}}));
  EXPECT_EQ(fin["reporte"]["fps"]["prom"], 144.0);
  EXPECT_EQ(fin["reporte"]["tempGpu"], nullptr) << "a null metric is no sample";
  EXPECT_FALSE(fin.contains("avisos")) << fin.dump();
  auto lista = competitivo_reportes();
  ASSERT_EQ(lista.size(), 1u);
  // The report sent with the event and the saved one are the same, matched by id.
  EXPECT_EQ(lista[0]["id"], fin["reporte"]["id"]);

  // Everything as it was.
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_TRUE(corriendo("SysMain"));
  EXPECT_TRUE(corriendo("Spooler"));
  // The restore starts only the services it recorded. DiagTrack was not running at the start, so
  // it was never recorded and stays stopped.
  EXPECT_FALSE(corriendo("DiagTrack"));
  EXPECT_FALSE(clave_existe(PERF)) << "the key the session made is gone";
  EXPECT_EQ(valor(GPU, EXE), nullptr);
  EXPECT_FALSE(hay_previo());
  EXPECT_EQ(competitivo_estado(), Json({{"activo", false}}));
}

TEST_F(Sesion, UnaSegundaSesionNoEmpiezaMientrasHayUna) {
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  // Refused while the first is only waiting for its game: a session counts from its start, not
  // from the moment the game is found.
  auto otra = tareas::esperar(competitivo_iniciar(host, juego(), config()));
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), "Ya hay un Modo Competitivo en marcha.");
  EXPECT_EQ(estado()["lanzados"].size(), 1u) << "nothing launched the second time";
}

TEST_F(Sesion, DetenerMientrasEsperaRestauraYLaEsperaTerminaEnSeguida) {
  // On the real clock, so that the stop comes in the middle of a one-second
  // pause between two looks; after the stop a wait that went on would look
  // a hundred times faster.
  auto pausas = std::make_shared<std::atomic<int>>(0);
  // Shared ownership, because the clock's function is copied into the session's machinery and may
  // be called after the locals of this test are gone.
  auto rapido = std::make_shared<std::atomic<bool>>(false);
  RelojEspera reloj = competitivo_reloj_real();
  reloj.pausa = [pausas, rapido](std::chrono::milliseconds d) {
    ++*pausas;
    // Gives back how long to really wait: the full second until the stop, and 10 ms for each pause
    // asked for after it.
    return *rapido ? d / 100 : d;
  };
  competitivo_reloj_fijar(reloj);
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  // At least one pause must have begun, or the stop could come before the wait and prove nothing
  // about interrupting it.
  ASSERT_TRUE(esperar([&] { return *pausas > 0; }));
  auto d = tareas::esperar(competitivo_detener(host));
  const auto detenida = std::chrono::steady_clock::now();
  *rapido = true;
  ASSERT_TRUE(d) << d.error();
  ASSERT_TRUE(esperar([] { return competitivo_sesiones_en_curso() == 0; }, 5s));
  // The pause under way was asked for at its full second, so a wait that noticed the stop only
  // when the pause ran out could take longer than this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - detenida, 500ms) << "the wait ends at once after the stop";
  // A stop while waiting sends the state alone: no game, no report and no warnings, unlike the end
  // of a session that was played.
  EXPECT_EQ(eventos().back(), Json({{"estado", "terminado"}}));
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_TRUE(corriendo("SysMain"));
  EXPECT_FALSE(hay_previo());
  EXPECT_TRUE(competitivo_proceso_omitido("juegoprueba")) << "stopped by the user while the game may run";

  // The game appears after the stop, within what was the three minutes'
  // wait: nothing raises it.
  {
    JuegoFalso juego_real(carpeta, 1000ms);
    ASSERT_TRUE(esperar([] { return pid_del_juego().has_value(); }));
    const auto pid = *pid_del_juego();
    // Read from the running process and not assumed, since the class a child starts with depends
    // on how the tests were launched.
    const auto antes = clase(pid);
    std::this_thread::sleep_for(500ms);  // many looks and settles of a wait that went on
    EXPECT_EQ(clase(pid), antes) << "its priority stays as it was";
    EXPECT_FALSE(tocado(pid)) << estado()["competitivo"].dump();
  }
  EXPECT_FALSE(hay_estado("jugando"));
  EXPECT_EQ(eventos().size(), 2u) << "esperando and the stop's terminado only";
  EXPECT_TRUE(eventos("competitivo-reporte").empty());
}

TEST_F(Sesion, UnaSesionDetenidaAlAparecerSuJuegoNoLoToca) {
  // The game runs already; the session is stopped while the game settles,
  // right before it would be raised.
  JuegoFalso juego_real(carpeta, 1500ms);
  // The game must be running before the start, so that the first look finds it and the session
  // goes straight to the settling pause.
  ASSERT_TRUE(esperar([] { return pid_del_juego().has_value(); }));
  const auto pid = *pid_del_juego();
  const auto antes = clase(pid);
  std::atomic<bool> detenida{false};
  RelojEspera reloj = competitivo_reloj_acelerado(100);
  // The accelerated pause is copied out before it is replaced; calling reloj.pausa from inside the
  // new function would call itself without end.
  auto pausa = reloj.pausa;
  reloj.pausa = [&detenida, pausa](std::chrono::milliseconds d) {
    // The settling pause is recognised by its length. The others keep their accelerated behaviour,
    // so only this moment of the session is altered.
    if (d != ESPERA_ASENTAR) return pausa(d);
    // The stop lands after the pause's last look at the session: only the
    // check right before the raise can see it.
    (void)competitivo_restaurar(false, 0);
    detenida = true;
    return std::chrono::milliseconds::zero();
  };
  competitivo_reloj_fijar(reloj);
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  ASSERT_TRUE(esperar([] { return competitivo_sesiones_en_curso() == 0; }, 10s));
  // Without this the checks below would also pass if the session had never found the game.
  EXPECT_TRUE(detenida) << "the game was found and left to settle";
  EXPECT_EQ(clase(pid), antes) << "its priority stays as it was";
  EXPECT_FALSE(tocado(pid)) << estado()["competitivo"].dump();
  // Neither event is sent: a session stopped from outside ends quietly, and its task does not
  // report the stop as a failure.
  EXPECT_FALSE(hay_estado("jugando"));
  EXPECT_FALSE(hay_estado("error"));
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
}

TEST_F(Sesion, ElJuegoQueSeCierraAntesDeSubirloTerminaSinEsperarlo) {
  prueba::HijoDormido hijo(carpeta / "bin", "juegoprueba");
  ASSERT_NE(hijo.pid(), 0u);
  RelojEspera reloj = competitivo_reloj_acelerado(100);
  auto pausa = reloj.pausa;
  reloj.pausa = [&hijo, pausa](std::chrono::milliseconds d) {
    if (d != ESPERA_ASENTAR) return pausa(d);
    // Ends the process in the gap between being found and being raised, the one moment at which
    // the id is known but no longer valid.
    hijo.terminar();  // closes while it settles
    return std::chrono::milliseconds::zero();
  };
  competitivo_reloj_fijar(reloj);
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  ASSERT_TRUE(esperar([&] { return hay_estado("terminado"); }));
  esperar_tareas();
  const auto e = eventos();
  // The three are esperando, jugando and terminado: the session still passes through playing,
  // though the game was gone before it could be raised.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1], Json({{"estado", "jugando"}, {"automatico", false}, {"juego", "Juego de prueba"}, {"avisos", nullptr}}));
  // The report is null because the game closed before there was anything to measure. It is an
  // ordinary end and not an error.
  EXPECT_EQ(e[2], Json({{"estado", "terminado"}, {"juego", "Juego de prueba"}, {"automatico", false}, {"reporte", nullptr}}));
  EXPECT_FALSE(estado()["competitivo"].contains("gpu")) << "nothing was raised";
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
}

// Runs the raising script directly, without a session, to check that it acts only when the id and
// the process name both match. An id can be reused by another program between the look and the
// raise.
TEST_F(Sesion, LaSubidaSoloTocaAlJuegoDeEseId) {
  prueba::HijoDormido juego_real(carpeta / "bin", "juegoprueba");
  prueba::HijoDormido otro(carpeta / "bin2", "otroprograma");
  ASSERT_NE(juego_real.pid(), 0u);
  ASSERT_NE(otro.pid(), 0u);
  const auto antes = clase(otro.pid());
  struct Caso {
    std::uint32_t pid;
    const char* proceso;
    bool sube;
  };
  // The row that succeeds must stay last: once the game has been raised, tocado() remains true for
  // it and the rows that expect false would fail.
  const Caso casos[] = {
      {otro.pid(), "juegoprueba", false},  // the id went to another program
      {juego_real.pid(), "otroprograma", false},
      {0, "juegoprueba", false},
      {juego_real.pid(), "juegoprueba", true},
  };
  for (const auto& c : casos) {
    auto r = ps_ejecutar(scripts::competitivo::subir, Json{{"pid", c.pid}, {"proceso", c.proceso}, {"config", config()}});
    ASSERT_TRUE(r) << r.error();
    // A refusal is not a script error: the call succeeds and says with a null pid that nothing was
    // raised.
    EXPECT_EQ((*r)["pid"], c.sube ? Json(c.pid) : Json(nullptr)) << c.pid << " " << c.proceso;
    EXPECT_EQ(tocado(juego_real.pid()), c.sube) << c.pid << " " << c.proceso;
  }
  EXPECT_EQ(clase(otro.pid()), antes);
  EXPECT_FALSE(tocado(otro.pid()));
}

TEST_F(Sesion, ElJuegoQueNoApareceTerminaConErrorYRestaura) {
  // Three minutes that pass at once: the clock moves only by the pauses.
  auto ms = std::make_shared<std::atomic<long long>>(0);
  RelojEspera reloj;
  // The time is a counter that only the pauses advance, by the amount each asks for. As no pause
  // really waits, the three minutes go by in an instant and the total can be checked exactly.
  reloj.ahora = [ms] { return std::chrono::milliseconds(ms->load()); };
  reloj.pausa = [ms](std::chrono::milliseconds d) {
    *ms += d.count();
    return std::chrono::milliseconds::zero();
  };
  competitivo_reloj_fijar(reloj);
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  ASSERT_TRUE(esperar([&] { return hay_estado("error"); }));
  esperar_tareas();
  const Json e = eventos().back();
  EXPECT_EQ(e, Json({{"estado", "error"},
                     {"juego", "Juego de prueba"},
                     {"automatico", false},
                     {"error", "El juego no se abrió en 3 minutos; se dejó todo como estaba."}}));
  // With a look each second and a limit of three minutes, the clock must stop between 179 and 180
  // seconds: it neither gives up a whole look early nor pauses past the limit.
  EXPECT_GE(std::chrono::milliseconds(*ms), ESPERA_TOPE - ESPERA_CADA) << "it waited its three minutes";
  EXPECT_LE(std::chrono::milliseconds(*ms), ESPERA_TOPE);
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_FALSE(hay_previo());
}

TEST_F(Sesion, SinProcesoElErrorLoDice) {
  Json j = juego();
  j.erase("proceso");
  j.erase("nombre");
  // The start itself succeeds, because the launch needs no process name. The lack of one shows
  // only when the wait begins, so it comes as an event and not as the result.
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, j, config())));
  ASSERT_TRUE(esperar([&] { return hay_estado("error"); }));
  esperar_tareas();
  EXPECT_EQ(eventos().back()["error"], "No se sabe qué proceso es el juego.");
  // The words used when the game has no name.
  EXPECT_EQ(eventos().back()["juego"], "el juego");
}

// A failed launch is returned to the caller and sends no event. By the end of each row the machine
// must be as before, since the next start would otherwise find a session or a file left behind.
TEST_F(Sesion, UnLanzamientoQueFallaRestauraYNoDejaSesion) {
  struct Caso {
    Json lanzar;
    const char* error;
  };
  // A launch address must match in full: an extra segment after the number or another command is
  // refused. The missing file has its own message, because its form is valid and only the lookup
  // fails.
  const Caso casos[] = {
      {{{"tipo", "url"}, {"valor", "steam://rungameid/730/extra"}}, "Juego inválido."},
      {{{"tipo", "url"}, {"valor", "steam://install/730"}}, "Juego inválido."},
      {{{"tipo", "exe"}, {"valor", "C:\\Juegos\\falta.exe"}}, "No se encontró el juego."},
      {{{"tipo", "appx"}, {"valor", "shell:AppsFolder\\x; calc"}}, "Juego inválido."},
      {{{"tipo", "otro"}, {"valor", "x"}}, "Juego inválido."},
      {nullptr, "Juego inválido."},
  };
  for (const auto& c : casos) {
    Json j = juego();
    j["lanzar"] = c.lanzar;
    auto r = tareas::esperar(competitivo_iniciar(host, j, config()));
    ASSERT_FALSE(r) << c.lanzar.dump();
    EXPECT_EQ(r.error(), c.error) << c.lanzar.dump();
    EXPECT_FALSE(competitivo_sesion_copia()) << c.lanzar.dump();
    EXPECT_FALSE(hay_previo()) << c.lanzar.dump();
    EXPECT_EQ(plan_activo(), EQUILIBRADO) << c.lanzar.dump();
    EXPECT_TRUE(corriendo("Spooler")) << c.lanzar.dump();
  }
  EXPECT_TRUE(eventos().empty()) << "no event for a start that failed";
  // The simulation adds this member with the first launch, so null means that nothing was ever
  // launched.
  EXPECT_EQ(estado()["lanzados"], nullptr);
  EXPECT_EQ(competitivo_sesiones_en_curso(), 0);
}

TEST_F(Sesion, ArgumentosQueNoSonObjetosNoCambianNada) {
  // A game that is text, a configuration that is a list, and one that is an object but holds 70000
  // characters: the size is limited as well as the type.
  for (const auto& [j, c] : {std::pair{Json("cs2"), config()}, std::pair{juego(), Json::array()},
                             std::pair{juego(), Json{{"x", std::string(70000, 'a')}}}}) {
    auto r = tareas::esperar(competitivo_iniciar(host, j, c));
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_FALSE(hay_previo());
}

TEST_F(Sesion, TrasUnCierreDeGolpeElArranqueRestauraLoDelArchivo) {
  // What a session had changed when the program was killed.
  Json m = maquina();
  // The state is built by hand as a session would have left it: the first plan off and the third
  // on, SysMain stopped, and the values for the game written in the registry.
  m["planes"][0]["activo"] = false;
  m["planes"][2]["activo"] = true;
  m["servicios"]["SysMain"]["corriendo"] = false;
  // The simulated registry names its roots without the colon, while the saved file and valor() use
  // the form with it. Both refer to the same key.
  m["registro"] = {{"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\cs2.exe\\PerfOptions",
                    {{"CpuPriorityClass", prueba::valor_dword(3)}, {"IoPriority", prueba::valor_dword(3)}}},
                   {"HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences",
                    {{"C:\\Juegos\\cs2.exe", prueba::valor_texto("GpuPreference=2;")}}}};
  poner_estado(m);
  const std::string base =
      "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\cs2.exe";
  // The record mixes the possible outcomes: a class of 2 to write back over the 3, a null that
  // removes IoPriority, flags that forbid deleting the keys, and an earlier GPU preference to
  // return to. The member "avisos" is ignored.
  escribir(datos / "competitivo.json",
           Json({{"plan", EQUILIBRADO},
                 {"servicios", {"SysMain"}},
                 {"ifeo", {{"base", base}, {"existiaBase", true}, {"existiaPerf", true}, {"cpu", 2}, {"es", nullptr}}},
                 {"gpu", {{"valor", "GpuPreference=1;"}}},
                 {"exe", "C:\\Juegos\\cs2.exe"},
                 {"avisos", Json::array()}})
               .dump());
  // And what the throttling had recorded: a process that no longer runs.
  escribir(datos / "fondo.json", R"([{"pid":4000000,"creado":1,"prioridad":32}])");

  tareas::esperar(competitivo_restaurar_tarea_arranque(host));
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_TRUE(corriendo("SysMain"));
  EXPECT_EQ(valor(base + "\\PerfOptions", "CpuPriorityClass"), prueba::valor_dword(2)) << "the previous class";
  EXPECT_EQ(valor(base + "\\PerfOptions", "IoPriority"), nullptr) << "there was none";
  EXPECT_TRUE(clave_existe(base + "\\PerfOptions")) << "it existed before";
  EXPECT_EQ(valor(GPU, "C:\\Juegos\\cs2.exe"), prueba::valor_texto("GpuPreference=1;"));
  EXPECT_FALSE(hay_previo());
  EXPECT_FALSE(std::filesystem::exists(datos / "fondo.json"));
  EXPECT_TRUE(host.llamadas().empty()) << "no event, no exit";
}

TEST_F(Sesion, UnArchivoDanadoQuedaYLoInvalidoNoSeUsa) {
  escribir(datos / "competitivo.json", "{no es json");
  tareas::esperar(competitivo_restaurar_tarea_arranque(host));
  // A file that cannot be parsed says nothing about what to undo, so the start neither acts on it
  // nor deletes it.
  EXPECT_EQ(leer(datos / "competitivo.json"), "{no es json") << "left in place";

  // Values that do not come from a session are dropped, the rest restored.
  Json m = maquina();
  m["planes"][0]["activo"] = false;
  m["planes"][2]["activo"] = true;
  m["registro"] = {{"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", {{"x", prueba::valor_texto("y")}}}};
  poner_estado(m);
  escribir(datos / "competitivo.json",
           Json({{"plan", EQUILIBRADO},
                 {"servicios", {"WinDefend"}},
                 {"ifeo",
                  {{"base", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
                   {"existiaBase", false},
                   {"existiaPerf", false},
                   {"cpu", nullptr},
                   {"es", nullptr}}}})
               .dump());
  auto r = competitivo_restaurar(false, 0);
  EXPECT_TRUE(r.restaurado);
  // One for the service and one for the registry key. The plan in the same file is valid and is
  // still restored, which is why the result also says restored.
  EXPECT_EQ(r.fallos.size(), 2u);
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_TRUE(clave_existe("HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")) << "never touched";
  // A dropped value would be dropped again on each attempt, so it does not keep the file alive. A
  // valid step that failed does, as the next test shows.
  EXPECT_FALSE(hay_previo()) << "nothing valid is left to retry";
}

TEST_F(Sesion, UnPasoQueFallaQuedaEnElArchivoYSeAvisa) {
  ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, juego(), config())));
  // Starts from the current state and not from maquina(), to keep what the session changed. The
  // block is added only now, so that stopping the service worked and only starting it again fails.
  Json m = estado();
  m["servicios_bloqueados"] = {"Spooler"};
  poner_estado(m);

  // The stop reports the failure twice, as its error and in the event. The session is over all the
  // same.
  auto d = tareas::esperar(competitivo_detener(host));
  ASSERT_FALSE(d);
  EXPECT_NE(d.error().find("No se pudo volver a iniciar el servicio Spooler."), std::string::npos) << d.error();
  EXPECT_EQ(eventos().back(),
            Json({{"estado", "terminado"}, {"avisos", {"No se pudo volver a iniciar el servicio Spooler."}}}));
  // Every other step went back.
  EXPECT_EQ(plan_activo(), EQUILIBRADO);
  EXPECT_TRUE(corriendo("SysMain"));
  EXPECT_FALSE(corriendo("Spooler"));
  EXPECT_FALSE(clave_existe(PERF));
  EXPECT_EQ(valor(GPU, EXE), nullptr);
  ASSERT_TRUE(hay_previo());
  // Steps that went well are cleared to null and only the failed one remains, so a retry does not
  // repeat them. The exe stays, though nothing in this record needs it any more.
  EXPECT_EQ(previo(), Json({{"plan", nullptr}, {"servicios", {"Spooler"}}, {"ifeo", nullptr}, {"gpu", nullptr},
                            {"exe", EXE}}));
  EXPECT_FALSE(competitivo_sesion_copia());

  // A new session first retries it; while it keeps failing none starts, so
  // its Previo never records the service as stopped "before".
  auto r = tareas::esperar(competitivo_iniciar(host, juego(), config()));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Quedó sin restaurar parte de la sesión anterior")) << r.error();
  EXPECT_EQ(plan_activo(), EQUILIBRADO);

  m = estado();
  m.erase("servicios_bloqueados");
  poner_estado(m);
  // With the block gone, this start first brings Spooler back from the old file and then stops it
  // again as part of the new session. That is why it appears in the new record.
  auto bien = tareas::esperar(competitivo_iniciar(host, juego(), config()));
  ASSERT_TRUE(bien) << bien.error();
  EXPECT_EQ(previo()["servicios"], Json({"SysMain", "Spooler"})) << "both were running when this one started";
}

TEST_F(Sesion, SinAdministradorLasPartesQueLoPidenAvisan) {
  Json m = maquina();
  m["admin"] = false;
  poner_estado(m);
  auto r = tareas::esperar(competitivo_iniciar(host, juego(), config()));
  ASSERT_TRUE(r) << r.error();
  // Only the fixed priority and the memory give a warning, in that order. The services that could
  // not be stopped give none, and the GPU preference works because it lives in the user's own part
  // of the registry.
  EXPECT_EQ((*r)["avisos"], Json({"No se pudo dejar la prioridad fija (hace falta abrir la app como administrador).",
                                  "Windows no dejó liberar la memoria (hace falta administrador)."}));
  EXPECT_EQ(plan_activo(), MAXIMO) << "the plan needs no administrator";
  EXPECT_EQ(valor(GPU, EXE), prueba::valor_texto("GpuPreference=2;"));
  EXPECT_TRUE(corriendo("SysMain")) << "a stop that fails is skipped";
}

TEST_F(Sesion, ElPlanElegidoYLasPrioridadesDeArranque) {
  struct Caso {
    Json cambios;
    std::string plan;   // active during the session
    Json cpu, es;       // the options' values, null: none
    bool ifeo;          // the options were written
  };
  // Each row changes a few settings and states what must be active. A priority of "normal" writes
  // no value, and when both are normal the key is not made at all. Choosing the plan that is
  // already active counts as no switch.
  const Caso casos[] = {
      {{{"planJuegoGuid", "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}}, "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",
       prueba::valor_dword(3), prueba::valor_dword(3), true},
      {{{"planJuegoGuid", EQUILIBRADO}}, EQUILIBRADO, prueba::valor_dword(3), prueba::valor_dword(3), true},
      {{{"prioridadCpu", "arriba"}, {"prioridadEs", "normal"}}, MAXIMO, prueba::valor_dword(6), nullptr, true},
      {{{"prioridadCpu", "normal"}, {"prioridadEs", "alta"}}, MAXIMO, nullptr, prueba::valor_dword(3), true},
      {{{"prioridadCpu", "normal"}, {"prioridadEs", "normal"}}, MAXIMO, nullptr, nullptr, false},
      {{{"planJuego", false}}, EQUILIBRADO, prueba::valor_dword(3), prueba::valor_dword(3), true},
  };
  for (const auto& c : casos) {
    Json cfg = config();
    // Replaces just the settings the row names; the others keep the values of config().
    cfg.update(c.cambios);
    auto r = tareas::esperar(competitivo_iniciar(host, juego(), cfg));
    ASSERT_TRUE(r) << c.cambios.dump();
    EXPECT_EQ(plan_activo(), c.plan) << c.cambios.dump();
    EXPECT_EQ(valor(PERF + "\\PerfOptions", "CpuPriorityClass"), c.cpu) << c.cambios.dump();
    EXPECT_EQ(valor(PERF + "\\PerfOptions", "IoPriority"), c.es) << c.cambios.dump();
    EXPECT_EQ(previo()["ifeo"].is_object(), c.ifeo) << c.cambios.dump();
    EXPECT_EQ(previo()["plan"].is_null(), c.plan == EQUILIBRADO) << "no switch, no record: " << c.cambios.dump();
    // Each row has to end its session, because the next start would be refused while one is under
    // way.
    ASSERT_TRUE(tareas::esperar(competitivo_detener(host)));
    EXPECT_EQ(plan_activo(), EQUILIBRADO);
    EXPECT_FALSE(clave_existe(PERF));
  }
}

TEST_F(Sesion, UnProcesoQueNoEsUnNombreSimpleNoLlegaAlRegistro) {
  for (const char* proceso : {"..\\..\\Run\\x", "a/b", "*", "..", "x\"y"}) {
    Json j = juego();
    j["proceso"] = proceso;
    // The session starts all the same: a name unfit for a registry key only costs the fixed
    // priority, not the launch.
    ASSERT_TRUE(tareas::esperar(competitivo_iniciar(host, j, config()))) << proceso;
    EXPECT_EQ(previo()["ifeo"], nullptr) << proceso;
    // The whole registry is searched and not just one key, since a name with separators could have
    // led to a key elsewhere under the options.
    const Json reg = estado()["registro"];
    for (auto it = reg.begin(); it != reg.end(); ++it)
      EXPECT_EQ(it.key().find("Image File Execution Options"), std::string::npos) << proceso << ": " << it.key();
    ASSERT_TRUE(tareas::esperar(competitivo_detener(host))) << proceso;
  }
}

TEST_F(Sesion, ElModoAutomaticoEmpiezaYNoVuelveTrasDetener) {
  // The detected process is "otro", which never runs, so a session can start only if the user's
  // override is honoured.
  juegos_detectados_reemplazar({juego_reducir({{"id", "steam:1"}, {"nombre", "Juego de prueba"}, {"proceso", "otro"},
                                               {"exe", EXE}, {"lanzar", juego()["lanzar"]}})});
  Prefs p;
  p.procesos["steam:1"] = "JuegoPrueba";  // the user's override names the running process
  // The saved plan is the one already active, so the check further down can tell which setting
  // won: the general empty one leads to the maximum plan, this one would have changed nothing.
  p.configs["steam:1"] = {{"frenarFondo", false}, {"planJuegoGuid", EQUILIBRADO}, {"gpuAlta", true}};
  p.planJuegoGuid = "";
  ASSERT_TRUE(competitivo_config_guardar(p));

  competitivo_auto_pasada(host);
  EXPECT_FALSE(competitivo_sesion_copia()) << "the game does not run";

  // A longer life than in the other tests: the game has to be still running through the start, the
  // stop and the pass after the stop.
  JuegoFalso juego_real(carpeta, 4000ms);
  ASSERT_TRUE(esperar([] { return competitivo_procesos_abiertos().contains("juegoprueba"); }));
  competitivo_auto_pasada(host);
  // The session is recorded by the time the pass returns, already with the name in its comparable
  // form.
  auto s = competitivo_sesion_copia();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->automatico);
  EXPECT_EQ(s->proceso, "juegoprueba");
  EXPECT_EQ(estado()["lanzados"], nullptr) << "nothing launched";
  EXPECT_FALSE(hay_estado("esperando"));
  EXPECT_EQ(plan_activo(), MAXIMO) << "the saved plan gave way to the preferences' empty one";
  EXPECT_EQ(valor(GPU, EXE), prueba::valor_texto("GpuPreference=2;"));
  ASSERT_TRUE(esperar([&] { return hay_estado("jugando"); }));
  EXPECT_EQ(eventos().back()["automatico"], true);

  ASSERT_TRUE(tareas::esperar(competitivo_detener(host)));
  competitivo_auto_pasada(host);
  EXPECT_FALSE(competitivo_sesion_copia()) << "stopped by the user: not again while the game runs";
  ASSERT_TRUE(esperar([] { return !competitivo_procesos_abiertos().contains("juegoprueba"); }, 10s));
  // It is a pass that forgets the omitted process, when it no longer finds it open. Without this
  // call the name would stay omitted.
  competitivo_auto_pasada(host);
  EXPECT_FALSE(competitivo_proceso_omitido("juegoprueba")) << "forgotten once the game closed";
}

TEST_F(Sesion, ElModoAutomaticoRespetaApagadosYElInterruptor) {
  juegos_detectados_reemplazar({juego_reducir({{"id", "steam:1"}, {"nombre", "Juego de prueba"},
                                               {"proceso", "juegoprueba"}, {"exe", EXE}})});
  // The game runs during both passes, so the absence of a session can only come from the
  // preferences.
  JuegoFalso juego_real(carpeta, 1500ms);
  ASSERT_TRUE(esperar([] { return competitivo_procesos_abiertos().contains("juegoprueba"); }));
  Prefs p;
  p.apagados = {"steam:1"};
  ASSERT_TRUE(competitivo_config_guardar(p));
  competitivo_auto_pasada(host);
  EXPECT_FALSE(competitivo_sesion_copia()) << "left out of the automatic mode";
  // Cleared before the switch is turned off, so that each pass has exactly one reason not to
  // start.
  p.apagados.clear();
  p.automatico = false;
  ASSERT_TRUE(competitivo_config_guardar(p));
  competitivo_auto_pasada(host);
  EXPECT_FALSE(competitivo_sesion_copia()) << "the automatic mode is off";
}

}  // namespace
}  // namespace lumo

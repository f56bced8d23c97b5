// The review on the simulated Windows: the snapshot, the three fixes with
// their history entries, and undoing them back to what the PC had.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.hpp"
#include "comun/estado_simulado.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/procesos_abiertos.hpp"
#include "plataforma/rutas.hpp"
#include "revision/pantallas.hpp"
#include "revision/revision.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;
constexpr const char* GAMEBAR = "HKCU\\Software\\Microsoft\\GameBar";

// The five fields are what tells one mode from another; a mode is progressive unless the last
// argument says otherwise.
Json modo(unsigned ancho, unsigned alto, unsigned bits, unsigned hz, bool entrelazado = false) {
  return {{"ancho", ancho}, {"alto", alto}, {"bits", bits}, {"hz", hz}, {"entrelazado", entrelazado}};
}

// Tests reach these entries by index, so the order matters: 0 is DISPLAY1 and 3 is DISPLAY4. Of
// the modes of DISPLAY1 only 60, 120 and 144 Hz share its current size and depth without being
// interlaced, so its highest usable rate is 144. The 240 is interlaced, the 165 has 16 bits and
// the 170 belongs to 2560x1440. DISPLAY4 lists no modes at all, which leaves its current 75 Hz as
// the highest.
Json pantallas() {
  return Json::array({
      {{"dispositivo", "\\\\.\\DISPLAY1"},
       {"placa", "  Placa de video  "},
       {"principal", true},
       {"actual", modo(1920, 1080, 32, 60)},
       {"modos",
        {modo(1920, 1080, 32, 60), modo(1920, 1080, 32, 120), modo(1920, 1080, 32, 144), modo(1920, 1080, 32, 240, true),
         modo(1920, 1080, 16, 165), modo(2560, 1440, 32, 170)}}},
      // Not attached to the desktop: left out.
      {{"dispositivo", "\\\\.\\DISPLAY2"}, {"escritorio", false}, {"actual", modo(1280, 720, 32, 60)}, {"modos", Json::array()}},
      // Its current mode cannot be read: left out.
      {{"dispositivo", "\\\\.\\DISPLAY3"}, {"modos", Json::array()}},
      {{"dispositivo", "\\\\.\\DISPLAY4"}, {"placa", "Otra"}, {"actual", modo(1280, 1024, 32, 75)}, {"modos", Json::array()}},
  });
}

// Each test writes a simulated state, runs a review call to its end and then checks the result,
// the stored state or the history. The modules are registered here because undoing starts from a
// history entry, whose data has to find its way back to the code that made the change.
class Revision : public prueba::EstadoSimulado {
 protected:
  // Stands in for the drives of the PC, with one subfolder per drive letter.
  fs::path discos;
  // The base set-up goes first because the drive folder is built under its carpeta. C and D are
  // created so that both letters used by the tests have something to measure.
  void SetUp() override {
    EstadoSimulado::SetUp();
    modulos_fijar(app_modulos());
    discos = carpeta / "discos";
    plataforma::entorno_poner("LUMO_DISCOS", plataforma::ruta_a_texto(discos));
    fs::create_directories(discos / "C");
    fs::create_directories(discos / "D");
  }
  // The source of games is set through a free function and outlives the fixture object, so it is
  // cleared here; otherwise the games of one test would show up in the next one.
  void TearDown() override {
    revision_fuente_juegos(nullptr);
    EstadoSimulado::TearDown();
  }
  // The history entry added last.
  static Cambio ultimo() {
    // The list comes newest first. EXPECT does not stop the test, so an empty history must return
    // a blank entry instead of reading the front of an empty list.
    auto l = historial_listar();
    EXPECT_FALSE(l.empty());
    return l.empty() ? Cambio{} : l.front();
  }
  // Undoes one entry by its id, whatever its place in the history, and blocks until the task has
  // ended.
  static Resultado<void> deshacer(const std::string& id) { return tareas::esperar(historial_deshacer_cambio(id)); }
};

TEST_F(Revision, DatosJuntaElScriptLasPantallasLosJuegosYLosProcesos) {
  Json p = pantallas();
  // The values are chosen to show how they are treated: the two batteries differ in status, 900
  // shutdowns exceed what the review reports, and two event counters as well as the page file
  // setting are left out.
  poner_estado({{"pantallas", p},
                {"registro",
                 {{GAMEBAR, {{"AutoGameModeEnabled", prueba::valor_dword(0)}}},
                  {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes",
                   {{"ActivePowerScheme", prueba::valor_texto("381b4222-f694-41f0-9685-ff5bb260df2e")}}}}},
                {"equipo",
                 {{"memoria", {{{"parte", "KF432"}, {"gb", 16}}}},
                  {"placas", {{{"nombre", "GPU"}, {"ancho", 8}, {"anchoMax", 16}}}},
                  {"baterias", {{{"BatteryStatus", 2}}, {{"BatteryStatus", 1}}}},
                  {"ramGb", 32},
                  {"medios", {{"C", "NVMe"}, {"D", "HDD"}}},
                  {"eventos", {{"video", 3}, {"apagones", 900}}}}}});
  // The monitor name is added to the stored state and not to the shared list, so the other tests
  // keep a DISPLAY1 without a name.
  Json e = estado();
  e["pantallas"][0]["monitor"] = "Monitor Gamer";
  poner_estado(e);
  // The game on D comes before the one on C, so the order of the games can be told from the order
  // of the drives; the one on the network has no letter and must vanish.
  revision_fuente_juegos([] {
    return Json{{{"nombre", "Juego D"}, {"exe", "D:\\Juegos\\d.exe"}},
                {{"nombre", "En red"}, {"exe", "\\\\nas\\x.exe"}},
                {{"nombre", "Juego c"}, {"exe", "c:\\Juegos\\c.exe"}}};
  });

  auto r = tareas::esperar(revision_datos());
  // ASSERT and not EXPECT, since the next line reads the value, which exists only on success.
  ASSERT_TRUE(r) << r.error();
  const Json& d = *r;
  EXPECT_EQ(d["memoria"][0]["parte"], "KF432");
  EXPECT_EQ(d["bateria"], true);
  // One battery reports 2 and the other 1, and the answer is still true: the first battery alone
  // does not decide it.
  EXPECT_EQ(d["enBateria"], true);
  EXPECT_EQ(d["modoJuego"], 0);
  EXPECT_EQ(d["plan"], "381b4222-f694-41f0-9685-ff5bb260df2e");
  // The state says nothing about the page file, and that reads as false.
  EXPECT_EQ(d["paginacion"], false);
  EXPECT_EQ(d["ramGb"], 32);
  // Counters missing from the state come out as 0, and 900 is cut to 200.
  EXPECT_EQ(d["eventos"], (Json{{"limitado", 0}, {"hardware", 0}, {"video", 3}, {"apagones", 200}}));
  EXPECT_EQ(d["disco"]["letra"], "C:");
  EXPECT_EQ(d["disco"]["medio"], "NVMe");
  EXPECT_GT(d["disco"]["total"].get<std::uint64_t>(), 0u);
  // Three games give two drives, sorted by letter, while the games further down keep the order of
  // their source, D before C.
  ASSERT_EQ(d["discosJuegos"].size(), 2u);
  EXPECT_EQ(d["discosJuegos"][0]["letra"], "C:");
  EXPECT_EQ(d["discosJuegos"][1]["letra"], "D:");
  EXPECT_EQ(d["discosJuegos"][1]["medio"], "HDD");
  EXPECT_EQ(d["juegos"], (Json{{{"nombre", "Juego D"}, {"letra", "D:"}}, {{"nombre", "Juego c"}, {"letra", "C:"}}}));
  // Four displays go in and two come out, so index 1 is now DISPLAY4.
  ASSERT_EQ(d["pantallas"].size(), 2u) << d["pantallas"].dump();
  // The whole object is compared, so an extra field would fail too. The blanks around the card
  // name are trimmed, and 144 is the highest rate that fits the current mode.
  EXPECT_EQ(d["pantallas"][0], (Json{{"dispositivo", "\\\\.\\DISPLAY1"},
                                     {"monitor", "Monitor Gamer"},
                                     {"placa", "Placa de video"},
                                     {"principal", true},
                                     {"ancho", 1920},
                                     {"alto", 1080},
                                     {"hz", 60},
                                     {"hzMax", 144}}));
  EXPECT_EQ(d["pantallas"][1]["dispositivo"], "\\\\.\\DISPLAY4");
  // A display without a known monitor carries an empty text, so the field is there in both cases.
  EXPECT_EQ(d["pantallas"][1]["monitor"], "");
  EXPECT_EQ(d["pantallas"][1]["hzMax"], 75);
  // This test program itself is among the running processes.
  const auto propios = plataforma::procesos_abiertos();
  // Checked first, so that a failure below points at the review and not at the process listing it
  // draws on.
  ASSERT_TRUE(propios.contains("prueba_revision"));
  bool visto = false;
  for (const auto& n : d["procesos"]) visto = visto || n == "prueba_revision";
  EXPECT_TRUE(visto);
}

TEST_F(Revision, NombresDeMonitorSinDistinguirMayusculas) {
  // The device list spells the name in mixed case; the display configuration
  // (an entry not attached to the desktop here) in upper case, twice.
  Json p = pantallas();
  p[0]["dispositivo"] = "\\\\.\\Display1";
  p.push_back({{"dispositivo", "\\\\.\\DISPLAY1"}, {"monitor", "Gamer"}, {"escritorio", false}});
  p.push_back({{"dispositivo", "\\\\.\\display1"}, {"monitor", "Segundo"}, {"escritorio", false}});
  poner_estado({{"pantallas", p}});
  const Json l = revision_listar_pantallas();
  // Six entries go in, but the two added ones only lend their monitor names and are not listed
  // themselves.
  ASSERT_EQ(l.size(), 2u) << l.dump();
  // Matching ignores case, yet the name is reported as the device list spells it.
  EXPECT_EQ(l[0]["dispositivo"], "\\\\.\\Display1");
  EXPECT_EQ(l[0]["monitor"], "Gamer") << "the first pair that matches wins";
}

TEST_F(Revision, SinAlmacenamientoElMedioQuedaVacioPeroNoLosTamanos) {
  // The state does hold a medium for C, so the empty text below comes from the storage query being
  // unavailable and not from missing data. The sizes do not depend on that query.
  poner_estado({{"equipo", {{"sinAlmacenamiento", true}, {"medios", {{"C", "SSD"}}}}}});
  auto r = tareas::esperar(revision_datos());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["disco"]["medio"], "");
  EXPECT_GT((*r)["disco"]["total"].get<std::uint64_t>(), 0u);
  // No source of games is set in this test, which gives empty arrays and not null.
  EXPECT_EQ((*r)["juegos"], Json::array());
  EXPECT_EQ((*r)["discosJuegos"], Json::array());
}

TEST_F(Revision, UnScriptQueFallaNoDaDatosAMedias) {
  poner_estado({{"equipo", {{"cimFallido", "Clase no válida"}}}});
  auto r = tareas::esperar(revision_datos());
  ASSERT_FALSE(r);
  // The text of the script's failure arrives unchanged, as the error of the whole call.
  EXPECT_EQ(r.error(), "Clase no válida");
}

// The Game Mode fix turns it on; undoing puts back exactly what was there.
TEST_F(Revision, ModoDeJuegoSeDeshaceAlValorDeAntes) {
  struct Caso {
    Json antes;  // the stored DWORD, or null when absent
  };
  // The last case has the mode on already; the fix must still succeed and leave an entry that
  // undoes to 1.
  for (const Caso& c : {Caso{nullptr}, Caso{0}, Caso{1}}) {
    SCOPED_TRACE(c.antes.dump());
    Json registro = Json::object();
    if (!c.antes.is_null()) registro[GAMEBAR] = {{"AutoGameModeEnabled", prueba::valor_dword(c.antes.get<int>())}};
    // The state is replaced on each pass, so no case sees the value the previous one left.
    poner_estado({{"registro", registro}});
    auto r = tareas::esperar(revision_modo_juego());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(valor(GAMEBAR, "AutoGameModeEnabled"), prueba::valor_dword(1));
    const Cambio c1 = ultimo();
    EXPECT_EQ(c1.tipo, "revision");
    EXPECT_EQ(c1.descripcion, "Modo de juego de Windows: activado");
    // A null is stored as such: it tells the undo to delete the value, which differs from writing
    // 0.
    EXPECT_EQ(c1.deshacer, (Json{{"tipo", "modo_juego"}, {"valor", c.antes}}));
    auto u = deshacer(c1.id);
    ASSERT_TRUE(u) << u.error();
    if (c.antes.is_null())
      EXPECT_EQ(valor(GAMEBAR, "AutoGameModeEnabled"), nullptr);
    else
      EXPECT_EQ(valor(GAMEBAR, "AutoGameModeEnabled"), prueba::valor_dword(c.antes.get<int>()));
  }
}

TEST_F(Revision, PaginacionSeDeshaceAlValorDeAntes) {
  // With true nothing changes in the setting, but an entry is written all the same and its undo
  // leaves true.
  for (bool antes : {false, true}) {
    SCOPED_TRACE(antes);
    poner_estado({{"equipo", {{"AutomaticManagedPagefile", antes}}}});
    auto r = tareas::esperar(revision_paginacion());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(estado()["equipo"]["AutomaticManagedPagefile"], true);
    const Cambio c = ultimo();
    EXPECT_EQ(c.descripcion, "Archivo de paginación: lo maneja Windows (se aplica al reiniciar)");
    EXPECT_EQ(c.deshacer, (Json{{"tipo", "paginacion"}, {"valor", antes}}));
    auto u = deshacer(c.id);
    ASSERT_TRUE(u) << u.error();
    EXPECT_EQ(estado()["equipo"]["AutomaticManagedPagefile"], antes);
  }
}

TEST_F(Revision, FrecuenciaConSuHistorialYSuDeshacer) {
  poner_estado({{"pantallas", pantallas()}});
  // The empty monitor name makes the description fall back to "Monitor"; the second call below
  // passes a name and gets it back.
  auto r = tareas::esperar(revision_hz("\\\\.\\DISPLAY1", 144, ""));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(estado()["pantallas"][0]["actual"]["hz"], 144);
  const Cambio c = ultimo();
  EXPECT_EQ(c.descripcion, "Monitor: 60 Hz → 144 Hz");
  EXPECT_EQ(c.deshacer, (Json{{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY1"}, {"hz", 60}}));

  // The same rate again is applied and answers itself as the previous one.
  ASSERT_TRUE(tareas::esperar(revision_hz("\\\\.\\DISPLAY1", 144, "Gamer")));
  EXPECT_EQ(ultimo().descripcion, "Gamer: 144 Hz → 144 Hz");

  // This undoes the first entry although a newer one exists. Each entry carries its own earlier
  // rate, so the display goes from 144 to 60 and not to the 144 that the second entry holds.
  auto u = deshacer(c.id);
  ASSERT_TRUE(u) << u.error();
  EXPECT_EQ(estado()["pantallas"][0]["actual"]["hz"], 60);
}

TEST_F(Revision, FrecuenciaQueNoSePuedeNoEscribeHistorial) {
  Json p = pantallas();
  // DISPLAY4 has to offer 75 Hz, or the request would be turned down for its rate before reaching
  // the change that Windows rejects with -1.
  p[3]["modos"] = {modo(1280, 1024, 32, 75)};
  p[3]["rechazo"] = -1;
  poner_estado({{"pantallas", p}});
  struct Caso {
    const char* dispositivo;
    std::uint32_t hz;
    const char* error;
  };
  const Caso casos[] = {
      {"\\\\.\\DISPLAY9", 60, "Esa pantalla ya no está conectada."},
      // 170 Hz exists only at another resolution; 240 only interlaced; 165 at another depth.
      {"\\\\.\\DISPLAY1", 170, "La pantalla no ofrece esa frecuencia en la resolución actual."},
      {"\\\\.\\DISPLAY1", 240, "La pantalla no ofrece esa frecuencia en la resolución actual."},
      {"\\\\.\\DISPLAY1", 165, "La pantalla no ofrece esa frecuencia en la resolución actual."},
      {"\\\\.\\DISPLAY4", 75, "Windows no aceptó el cambio (código -1)."},
  };
  for (const auto& c : casos) {
    auto r = tareas::esperar(revision_hz(c.dispositivo, c.hz, "M"));
    ASSERT_FALSE(r) << c.dispositivo << " " << c.hz;
    EXPECT_EQ(r.error(), c.error);
  }
  // An entry is written only after a change that took effect, so five failures leave none.
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_EQ(estado()["pantallas"][0]["actual"]["hz"], 60);
}

TEST_F(Revision, SinHistorialElArregloFallaConSuTextoPeroQuedaHecho) {
  poner_estado({{"equipo", {{"AutomaticManagedPagefile", false}}}});
  // The data folder is a file: the history cannot be saved.
  escribir(datos, "no soy una carpeta");
  // The setting is changed before the history is written, and a failed write does not roll it
  // back: the call reports an error while the change stays.
  auto r = tareas::esperar(revision_paginacion());
  ASSERT_FALSE(r);
  // The history's own text for that failure.
  auto h = historial_agregar("revision", "x");
  ASSERT_FALSE(h);
  EXPECT_EQ(r.error(), h.error());
  EXPECT_EQ(estado()["equipo"]["AutomaticManagedPagefile"], true);
}

}  // namespace
}  // namespace lumo

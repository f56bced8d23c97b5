// The meter end to end over the PresentMon stand-in (recursos/PresentMon.exe
// beside this program): the stand-in plays a CSV as fast as it can, and the
// meter counts frame time, so a 600 s span takes milliseconds. The
// stand-in's session folder shows which trace sessions were left running and
// which were ended by name.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "comun/estado_simulado.hpp"
#include "comun/host_grabador.hpp"
#include "fps/comandos.hpp"
#include "fps/medidor.hpp"
#include "fps/modulo.hpp"
#include "fps/presentmon.hpp"
#include "fps/superposicion_cuadros.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

class Medidor : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    sesiones = carpeta / "sesiones";
    csv = carpeta / "partida.csv";
    plataforma::entorno_poner("LUMO_PRESENTMON_SESIONES", plataforma::ruta_a_texto(sesiones));
    plataforma::entorno_poner("LUMO_PRESENTMON_CSV", plataforma::ruta_a_texto(csv));
    plataforma::entorno_poner("LUMO_PRESENTMON_RITMO", "0");
    plataforma::entorno_poner("LUMO_PRESENTMON_AL_TERMINAR", "esperar");
    plataforma::entorno_poner("LUMO_PRESENTMON_ERROR", "");
    poner_estado({{"admin", true}});
    previos = fps_vecinos();
    fps_vecinos().es_admin = [this] { return admin; };
    fps_vecinos().hz_pantalla = [] { return 165u; };
  }
  void TearDown() override {
    (void)fps_detener_y_esperar(10s);
    fps_vecinos() = previos;
    EstadoSimulado::TearDown();
  }

  // `esperando` frames of 16 ms in front of `midiendo` frames of 16 ms.
  void partida(int cuadros, const std::string& cola = "") {
    std::ofstream f(csv, std::ios::binary);
    f << "Application,ProcessID,SwapChainAddress,MsBetweenPresents\r\n";
    for (int i = 0; i < cuadros; ++i) f << "Juego.exe,4321,0xA,16.000\r\n";
    f << cola;
  }

  // The events of the run, until one that ends it.
  std::vector<Json> eventos_hasta_el_final(std::chrono::seconds plazo = 30s) { return eventos_de(host, plazo); }
  static std::vector<Json> eventos_de(prueba::HostGrabador& host, std::chrono::seconds plazo = 30s) {
    const auto fin = std::chrono::steady_clock::now() + plazo;
    for (;;) {
      std::vector<Json> eventos;
      bool termino = false;
      for (const auto& l : host.llamadas()) {
        const std::string prefijo = "emitir_todas fps ";
        if (!l.starts_with(prefijo)) continue;
        eventos.push_back(Json::parse(l.substr(prefijo.size())));
        const auto& e = eventos.back()["estado"];
        termino = termino || e == "listo" || e == "error" || e == "cancelado";
      }
      if (termino || std::chrono::steady_clock::now() > fin) return eventos;
      std::this_thread::sleep_for(5ms);
    }
  }

  std::string registro() const { return leer(sesiones / "registro.txt"); }
  bool sesion_corriendo(const std::string& n) const { return std::filesystem::exists(sesiones / n); }

  // Waits for the meter's thread to have ended PresentMon and its session.
  void esperar_fin() { ASSERT_TRUE(fps_detener_y_esperar(10s)); }

  prueba::HostGrabador host;
  std::filesystem::path sesiones, csv;
  bool admin = true;
  VecinosMedidor previos;
};

TEST_F(Medidor, SeiscientosSegundosEnMilisegundos) {
  // 60 s of stable frames (the span begins by itself), then 600 s.
  partida(3750 + 37500 + 10);
  const auto antes = std::chrono::steady_clock::now();
  ASSERT_TRUE(fps_iniciar(host, "Mi Juego", "Juego", "C:\\Juegos\\Juego.exe", "despues", 5000));
  const auto eventos = eventos_hasta_el_final();
  esperar_fin();
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 20s);
  ASSERT_GE(eventos.size(), 4u);
  EXPECT_EQ(eventos[0], (Json{{"estado", "esperando"}, {"juego", "Mi Juego"}}));
  EXPECT_EQ(eventos[1], (Json{{"estado", "preparado"}}));
  EXPECT_EQ(eventos[2], (Json{{"estado", "midiendo"}, {"segundos", 0}, {"total", 600}, {"fps", 0},
                              {"pausada", false}, {"auto", true}}));
  ASSERT_EQ(eventos.back()["estado"], "listo") << eventos.back().dump();
  // Progress at most once per second of frames: every 63 frames of 16 ms
  // (1008 ms), 595 times in 600 s.
  EXPECT_EQ(eventos.size(), 3u + 595u + 1u);
  EXPECT_EQ(eventos[3], (Json{{"estado", "midiendo"}, {"segundos", 1.008}, {"total", 600}, {"fps", 63.0},
                              {"pausada", false}}));
  const Json& m = eventos.back()["medicion"];
  EXPECT_EQ(m["cuadros"], 37500);
  EXPECT_EQ(m["segundos"], 600.0);
  EXPECT_EQ(m["fps"], 62.5);
  EXPECT_EQ(m["hz"], 165);
  EXPECT_EQ(m["etapa"], "despues");
  EXPECT_EQ(m["juego"], "Mi Juego");
  EXPECT_EQ(m["proceso"], "Juego");
  const auto lista = fps_mediciones_cargar();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].id, m["id"].get<std::string>());
  EXPECT_EQ(lista[0].cuadros, 37500u);

  // The session was left running by the killed stand-in and ended by name.
  EXPECT_FALSE(sesion_corriendo("OmbrevaleLumo"));
  EXPECT_NE(registro().find("abierta OmbrevaleLumo\nterminar OmbrevaleLumo\nterminada OmbrevaleLumo\n"),
            std::string::npos)
      << registro();
  // Both beeps sounded (each on a short thread of its own).
  std::vector<int> hz;
  for (int i = 0; i < 200 && hz.size() < 2; ++i) {
    hz.clear();
    for (const auto& p : estado().value("pitidos", Json::array())) hz.push_back(p["hz"].get<int>());
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(hz, (std::vector<int>{880, 660}));
}

TEST_F(Medidor, UnaLineaQueNoEsUtf8NoTerminaLaMedicion) {
  // 60 s of waiting, 300 measured frames, then a frame whose line carries
  // bytes that are not UTF-8, then the rest of the 10 s. Read with
  // replacement, that line is one more frame; taken for the end of the
  // output, the run would end with "El juego se cerró antes ...".
  std::string cola = "Juego.exe,4321,0xA,16.000,\xff\xfe\r\n";
  for (int i = 0; i < 330; ++i) cola += "Juego.exe,4321,0xA,16.000\r\n";
  partida(3750 + 300, cola);
  ASSERT_TRUE(fps_iniciar(host, "Juego", "Juego", "", "antes", 10));
  const auto eventos = eventos_hasta_el_final();
  esperar_fin();
  ASSERT_FALSE(eventos.empty());
  ASSERT_EQ(eventos.back()["estado"], "listo") << eventos.back().dump();
  const Json& m = eventos.back()["medicion"];
  EXPECT_EQ(m["cuadros"], 625) << "300 + the line with the bad bytes + 324";
  EXPECT_EQ(m["segundos"], 10.0);
  EXPECT_EQ(fps_mediciones_cargar().size(), 1u);
}

TEST_F(Medidor, DetenerMientrasEsperaCancelaYNoGuarda) {
  partida(5);
  ASSERT_TRUE(fps_iniciar(host, "Juego", "Juego", "C:\\Juegos\\lanzador.exe", "antes", 60));
  // The stand-in runs with our arguments.
  for (int i = 0; i < 500 && !sesion_corriendo("OmbrevaleLumo"); ++i) std::this_thread::sleep_for(10ms);
  const std::string args = leer(sesiones / "OmbrevaleLumo");
  EXPECT_NE(args.find(" --output_stdout --no_console_stats --stop_existing_session --session_name OmbrevaleLumo "
                      "--process_name Juego.exe --process_name lanzador.exe\n"),
            std::string::npos)
      << args;
  // A second start while the first runs.
  auto otra = fps_iniciar(host, "Otro", "Otro", "", "antes", 60);
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), "Ya hay una medición en curso.");
  EXPECT_EQ(fps_detener(), Json(nullptr));
  const auto eventos = eventos_hasta_el_final();
  esperar_fin();
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back(), (Json{{"estado", "cancelado"}}));
  EXPECT_TRUE(fps_mediciones_cargar().empty());
  EXPECT_FALSE(std::filesystem::exists(datos / "mediciones.json"));
  EXPECT_FALSE(sesion_corriendo("OmbrevaleLumo"));
  EXPECT_NE(registro().find("terminada OmbrevaleLumo"), std::string::npos) << registro();
  // Nothing running: answers null.
  EXPECT_EQ(fps_detener(), Json(nullptr));
}

TEST_F(Medidor, FinesAntesDeTiempo) {
  struct Caso {
    const char* nombre;
    int cuadros;
    const char* error_presentmon;
    const char* texto;
  };
  const Caso casos[] = {
      {"sin imágenes", 0, "", "El medidor se cerró antes de que el juego mostrara imágenes."},
      {"acceso denegado", 0, "error: access denied", "Windows no dejó medir: abrí la app como administrador."},
      // A line that is not UTF-8 before it does not hide it.
      {"acceso denegado tras basura", 0, "\xff\xfe\nerror: access denied",
       "Windows no dejó medir: abrí la app como administrador."},
      // F9 is not pressed: 100 frames are counted while waiting, none measured.
      {"solo esperando", 100, "", "El medidor se cerró antes de que el juego mostrara imágenes."},
      // The span begins by itself after 60 s; 100 frames measured, then the end.
      {"juego cerrado antes", 3750 + 100, "", "El juego se cerró antes de terminar la medición."},
  };
  plataforma::entorno_poner("LUMO_PRESENTMON_AL_TERMINAR", "");
  for (const auto& c : casos) {
    prueba::HostGrabador propio;
    partida(c.cuadros);
    plataforma::entorno_poner("LUMO_PRESENTMON_ERROR", c.error_presentmon);
    ASSERT_TRUE(fps_iniciar(propio, "Juego", "Juego", "", "antes", 10)) << c.nombre;
    const auto eventos = eventos_de(propio);
    esperar_fin();
    ASSERT_FALSE(eventos.empty()) << c.nombre;
    EXPECT_EQ(eventos.back(), (Json{{"estado", "error"}, {"error", c.texto}})) << c.nombre;
    EXPECT_FALSE(sesion_corriendo("OmbrevaleLumo")) << c.nombre;
  }
  EXPECT_TRUE(fps_mediciones_cargar().empty());
}

TEST_F(Medidor, ArgumentosMalosNoCambianNada) {
  struct Caso {
    const char* nombre;
    std::string proceso, etapa;
    bool es_admin;
    const char* texto;
    std::string juego = "Juego", exe = "";
  };
  // 131 emoji: 262 UTF-16 units (over a file name) in 524 bytes; 16384 of
  // them are 32768 units, one over the longest Windows path.
  std::string emoji_131, emoji_16384;
  for (int i = 0; i < 16384; ++i) (i < 131 ? emoji_131 : emoji_16384) += "😀";
  emoji_16384 += emoji_131;
  const Caso casos[] = {
      {"no admin", "Juego", "antes", false, "Para medir FPS la app tiene que estar abierta como administrador."},
      {"vacío", "", "antes", true, "Juego inválido."},
      {"comillas", "Ju\"ego", "antes", true, "Juego inválido."},
      {"barra", "a/b", "antes", true, "Juego inválido."},
      {"barra invertida", "a\\b", "antes", true, "Juego inválido."},
      {"etapa", "Juego", "Antes", true, "Etapa inválida."},
      {"etapa larguísima", "Juego", "antes" + std::string(1 << 20, 's'), true, "Etapa inválida."},
      {"juego larguísimo", "Juego", "antes", true, "El nombre del juego es demasiado largo.",
       std::string(FPS_JUEGO_MAXIMO + 1, 'j')},
      {"proceso larguísimo", std::string(261, 'p'), "antes", true,
       "El nombre del proceso del juego es demasiado largo."},
      {"proceso largo en UTF-16", emoji_131, "antes", true, "El nombre del proceso del juego es demasiado largo."},
      {"ejecutable larguísimo", "Juego", "antes", true, "La ruta del ejecutable del juego es demasiado larga.",
       "Juego", "C:\\" + std::string(32767, 'e')},
      {"ejecutable largo en UTF-16", "Juego", "antes", true, "La ruta del ejecutable del juego es demasiado larga.",
       "Juego", emoji_16384},
      {"largo aunque no sea admin", "Juego", "antes", false, "El nombre del juego es demasiado largo.",
       std::string(FPS_JUEGO_MAXIMO + 1, 'j')},
  };
  partida(10);
  for (const auto& c : casos) {
    admin = c.es_admin;
    auto r = fps_iniciar(host, c.juego, c.proceso, c.exe, c.etapa, 10);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), c.texto) << c.nombre;
  }
  admin = true;
  fps_vecinos().presentmon_ruta = [] { return fps_presentmon_ruta_en("/no/existe"); };
  auto r = fps_iniciar(host, "Juego", "Juego", "", "antes", 10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Falta el medidor de FPS (PresentMon). Reinstalá la app.");
  EXPECT_TRUE(host.llamadas().empty()) << "no event";
  EXPECT_FALSE(std::filesystem::exists(sesiones)) << "no PresentMon started";
  EXPECT_TRUE(fps_mediciones_cargar().empty()) << "nothing stored";
}

TEST_F(Medidor, AlSalirSeDetieneYSeTerminanAmbasSesiones) {
  partida(5);
  ASSERT_TRUE(fps_iniciar(host, "Juego", "Juego", "", "antes", 60));
  for (int i = 0; i < 500 && !sesion_corriendo("OmbrevaleLumo"); ++i) std::this_thread::sleep_for(10ms);
  fps_modulo().al_salir();
  // The measurement ended (cancelled) and no session of ours is left.
  const auto eventos = eventos_hasta_el_final(5s);
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back(), (Json{{"estado", "cancelado"}}));
  EXPECT_FALSE(sesion_corriendo("OmbrevaleLumo"));
  EXPECT_NE(registro().find("terminar OmbrevaleLumoSuperposicion"), std::string::npos) << registro();
}

TEST(PresentMonRuta, JuntoAlProgramaYFaltante) {
  auto propio = plataforma::programa_propio();
  ASSERT_TRUE(propio);
  auto r = fps_presentmon_ruta();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, propio->parent_path() / "recursos" / "PresentMon.exe");
  auto no = fps_presentmon_ruta_en(propio->parent_path() / "no-hay");
  ASSERT_FALSE(no);
  EXPECT_EQ(no.error(), FALTA_PRESENTMON);
}

}  // namespace
}  // namespace lumo

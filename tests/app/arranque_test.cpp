// Set-up order, the minimised start, closing the main window and the exit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "config/config.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "registro/registro.hpp"

namespace lumo {
namespace {

using plataforma::EventoEjecucion;
using plataforma::EventoVentana;
using prueba::HostGrabador;

// Recorders for everything set-up starts, writing into the host's list.
HostGrabador* grabando = nullptr;

// The host argument is ignored; the line goes to whichever recorder grabadoras() last stored in
// grabando.
void anotar(plataforma::Host&, const char* que) { grabando->anotar(que); }
const Modulo GRABA_A{.nombre = "a",
                     .arrancar = [](plataforma::Host& h) { anotar(h, "arrancar a"); },
                     .lanzar = [](plataforma::Host& h) { anotar(h, "lanzar a"); }};
// A module with neither routine. Set-up has to skip the unset ones, and FONDO accordingly has no
// line for "b".
const Modulo GRABA_B{.nombre = "b"};
const Modulo GRABA_C{.nombre = "c",
                     .arrancar = [](plataforma::Host& h) { anotar(h, "arrancar c"); },
                     .lanzar = [](plataforma::Host& h) { anotar(h, "lanzar c"); }};
const Modulo* const GRABADORES[] = {&GRABA_A, &GRABA_B, &GRABA_C};

// Builds the replacement routines and points grabando at the same recorder, so log, folders,
// modules and host calls all land in one list whose order can be compared. The lambdas keep a
// reference to h, which must outlive the returned value.
RutinasApp grabadoras(HostGrabador& h) {
  grabando = &h;
  RutinasApp r;
  r.registro_iniciar = [&h](const std::vector<std::string>&) { h.anotar("registro"); };
  r.carpetas_preparar = [&h] { h.anotar("carpetas"); };
  r.modulos = GRABADORES;
  return r;
}

// Every module's start routine in the list's order, then every start-up task.
const std::vector<std::string> FONDO = {"arrancar a", "arrancar c", "lanzar a", "lanzar c"};

struct CasoArranque {
  std::vector<std::string> args;
  bool muestra;
};

class Arranque : public ::testing::TestWithParam<CasoArranque> {};

TEST_P(Arranque, RegistroBandejaVentanaYFondoEnOrden) {
  HostGrabador h(GetParam().args);
  ASSERT_TRUE(app_preparar(h, grabadoras(h)));
  // The whole list is compared, so an extra call fails as surely as a missing one. The tray comes
  // before the window: a minimised start has no other way in.
  std::vector<std::string> esperado = {"registro", "carpetas", "bandeja principal"};
  if (GetParam().muestra) esperado.insert(esperado.end(), {"existe main", "mostrar main", "restaurar main", "enfocar main"});
  esperado.insert(esperado.end(), FONDO.begin(), FONDO.end());
  EXPECT_EQ(h.llamadas(), esperado);
}

// The switch counts in any position after the program name, but only when spelled exactly: another
// case, an added letter or a single dash still shows the window.
INSTANTIATE_TEST_SUITE_P(
    Argumentos, Arranque,
    ::testing::Values(CasoArranque{{"ombrevale-lumo"}, true},
                      CasoArranque{{"ombrevale-lumo", "--minimizada"}, false},
                      CasoArranque{{"ombrevale-lumo", "--otro", "--minimizada"}, false},
                      CasoArranque{{"ombrevale-lumo", "--Minimizada"}, true},
                      CasoArranque{{"ombrevale-lumo", "--minimizadaX"}, true},
                      CasoArranque{{"ombrevale-lumo", "-minimizada"}, true}));

TEST(Arranque, UnaBandejaQueFallaCortaLaPreparacion) {
  HostGrabador h({"ombrevale-lumo"});
  h.fallo_bandeja = "sin bandeja";
  auto r = app_preparar(h, grabadoras(h));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "sin bandeja");
  // These arguments would normally show the window. The list ending at the tray proves that
  // neither the window nor any module was started after the failure.
  EXPECT_EQ(h.llamadas(), (std::vector<std::string>{"registro", "carpetas", "bandeja principal"}));
}

// Joins the contents of every file in the log folder, or gives an empty text when there is no
// folder. Directory order is unspecified, so callers may search the result but not rely on the
// order between files.
std::string leer_registro() {
  auto carpeta = registro_carpeta();
  if (!carpeta) return "";
  std::string todo;
  for (const auto& e : std::filesystem::directory_iterator(*carpeta)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    todo += ss.str();
  }
  return todo;
}

// The program's own routines, minimised: the log, the tray, no window, and
// no background thread of a feature this version does not carry.
TEST(Arranque, ConLasRutinasDelProgramaMinimizada) {
  prueba::CarpetaDatos c;
  // What a save cut short by a crash left behind (a pid no system hands out).
  const auto cortado = c.datos / "historial.json.tmp-2147483644-0";
  prueba::escribir(cortado, "[{");
  // The temporary folder and the leftover file have to exist before set-up runs, because the
  // clean-up is part of it. The folder is new, so the logged count is exactly 1.
  HostGrabador h({"ombrevale-lumo", "--minimizada"});
  ASSERT_TRUE(app_preparar(h));
  EXPECT_FALSE(std::filesystem::exists(cortado));
  EXPECT_NE(leer_registro().find("[INFO] app: Se borraron archivos temporales de guardados que no terminaron: 1."), std::string::npos);
  const auto llamadas = h.llamadas();
  // The real log and folder routines write nothing to the host's list, so the tray is its first
  // line here. After that only an absence is checked, as the real modules run in the background.
  EXPECT_EQ(llamadas.front(), "bandeja principal");
  EXPECT_EQ(std::count(llamadas.begin(), llamadas.end(), "mostrar main"), 0);
  EXPECT_NE(leer_registro().find("[INFO]"), std::string::npos);
  // As the exit event does: the threads that use the host stop before it goes.
  for (const Modulo* m : app_modulos())
    if (m->al_salir) m->al_salir();
  // Stopped last, so the log is still there while the modules shut down.
  registro_detener();
}

// The program's list: every module once, and the guardian (whose watch keys
// the tweaks set) below the tweaks.
TEST(Arranque, ListaDeModulos) {
  std::vector<std::string_view> nombres;
  for (const Modulo* m : app_modulos()) nombres.push_back(m->nombre);
  // Gives a module's index, or the list's size when the name is absent. The two comparisons
  // together therefore prove that both modules are present as well as in order.
  auto pos = [&](std::string_view n) { return std::find(nombres.begin(), nombres.end(), n) - nombres.begin(); };
  EXPECT_LT(pos("guardian"), pos("ajustes"));
  EXPECT_LT(pos("ajustes"), static_cast<std::ptrdiff_t>(nombres.size()));
  // A sorted copy, because adjacent_find sees only neighbouring duplicates and nombres must keep
  // the program's order.
  std::vector<std::string_view> ordenados = nombres;
  std::sort(ordenados.begin(), ordenados.end());
  EXPECT_EQ(std::adjacent_find(ordenados.begin(), ordenados.end()), ordenados.end());
  // One owner per undo kind.
  std::vector<std::string_view> tipos;
  for (const Modulo* m : app_modulos())
    for (const auto& t : m->deshacer) tipos.push_back(t.tipo);
  // Sorting brings equal kinds together across modules, so a kind claimed twice is found even if
  // its owners are far apart in the list.
  std::sort(tipos.begin(), tipos.end());
  EXPECT_EQ(std::adjacent_find(tipos.begin(), tipos.end()), tipos.end());
}

struct CasoCierre {
  const char* nombre;
  std::optional<std::string> config;  // config.json; nothing = no file
  bool a_bandeja;
};

class Cierre : public ::testing::TestWithParam<CasoCierre> {};

TEST_P(Cierre, DeLaVentanaPrincipal) {
  prueba::CarpetaDatos c;
  // The configuration is cached for the process. Without this the close would be decided by an
  // earlier test's settings instead of this folder's file.
  config_descartar_cache();
  if (GetParam().config) prueba::escribir(c.datos / "config.json", *GetParam().config);
  HostGrabador h;
  EXPECT_TRUE(ventana_al_cerrar(h, "main", EventoVentana::pedido_cerrar));  // the close is always prevented
  if (GetParam().a_bandeja) {
    EXPECT_EQ(h.llamadas(), std::vector<std::string>{"ocultar main"});
    // Nothing may ask for the exit, so these cases wait the full second.
    EXPECT_FALSE(h.esperar_salida(std::chrono::seconds(1)).has_value());
  } else {
    // Waiting comes before comparing the list, so an exit made from another thread is already
    // recorded in it.
    EXPECT_EQ(h.esperar_salida(), 0);
    EXPECT_EQ(h.llamadas(), std::vector<std::string>{"salir 0"});
  }
  // Dropped again so that later tests do not inherit this folder's settings.
  config_descartar_cache();
}

// Only a readable, explicit false ends the program. A missing or unreadable file falls back to
// hiding in the tray.
INSTANTIATE_TEST_SUITE_P(Configuracion, Cierre,
                         ::testing::Values(CasoCierre{"sin_archivo", std::nullopt, true},
                                           CasoCierre{"a_bandeja", R"({"cerrarABandeja":true})", true},
                                           CasoCierre{"ilegible", "{no es json", true},
                                           CasoCierre{"salir", R"({"cerrarABandeja":false})", false}),
                         [](const auto& i) { return std::string(i.param.nombre); });

// Both conditions are needed: the main window and the close request. In the other cases the answer
// is false and the host is not touched.
TEST(Cierre, OtrasVentanasYOtrosEventosPasan) {
  HostGrabador h;
  EXPECT_FALSE(ventana_al_cerrar(h, "superposicion", EventoVentana::pedido_cerrar));
  EXPECT_FALSE(ventana_al_cerrar(h, "main", EventoVentana::enfocada));
  EXPECT_FALSE(ventana_al_cerrar(h, "main", EventoVentana::otro));
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Salida, SoloElEventoDeSalidaEscribeLaUltimaLinea) {
  prueba::CarpetaDatos c;
  registro_iniciar({"ombrevale-lumo"});
  HostGrabador h;
  app_al_salir(h, EventoEjecucion::listo);
  app_al_salir(h, EventoEjecucion::salida_pedida);
  // Checked before the real exit event is sent, since the log keeps the line once it is written.
  EXPECT_EQ(leer_registro().find("Se cerró la app"), std::string::npos);
  app_al_salir(h, EventoEjecucion::salida);
  const auto texto = leer_registro();
  EXPECT_NE(texto.find("[INFO] app: Se cerró la app"), std::string::npos) << texto;
  registro_detener();
}

TEST(Contexto, VentanaPrincipal) {
  const auto c = contexto_crear();
  EXPECT_EQ(c.nombre, "Ombrevale Lumo");
  EXPECT_EQ(c.id, "com.ombrevale.lumo");
  EXPECT_EQ(c.actualizacion_modo, "passive");
  const auto& v = c.ventana_principal;
  EXPECT_EQ(v.etiqueta, "main");
  EXPECT_EQ(v.pagina, "index.html");
  EXPECT_EQ(v.titulo, "Ombrevale Lumo");
  EXPECT_EQ(std::pair(v.ancho, v.alto), std::pair(1180, 760));
  EXPECT_EQ(std::pair(v.ancho_minimo, v.alto_minimo), std::pair(960, 620));
  // The window is defined hidden. Set-up shows it later, and a minimised start simply leaves that
  // step out.
  EXPECT_FALSE(v.visible);
  EXPECT_FALSE(v.superpuesta);
}

}  // namespace
}  // namespace lumo

// Set-up order, the minimised start, closing the main window and the exit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "app/vecinos.hpp"
#include "config/config.hpp"
#include "host_prueba.hpp"
#include "registro/registro.hpp"

namespace lumo {
namespace {

using plataforma::EventoEjecucion;
using plataforma::EventoVentana;
using prueba::HostPrueba;

// Recorders for everything set-up starts, writing into the host's list.
RutinasApp grabadoras(HostPrueba& h) {
  RutinasApp r;
  r.registro_iniciar = [&h](const std::vector<std::string>&) { h.anotar("registro"); };
  auto rutina = [&h](std::string nombre) { return [&h, nombre](plataforma::Host&) { h.anotar(nombre); }; };
  r.ram_auto_arrancar = rutina("ram_auto_arrancar");
  r.limpieza_auto_arrancar = rutina("limpieza_auto_arrancar");
  r.guardian_arrancar = rutina("guardian_arrancar");
  r.alertas_arrancar = rutina("alertas_arrancar");
  r.superposicion_arrancar = rutina("superposicion_arrancar");
  r.competitivo_auto_arrancar = rutina("competitivo_auto_arrancar");
  r.horas_arrancar = rutina("horas_arrancar");
  r.lanzar_restaurar_competitivo = rutina("tarea competitivo_restaurar_tarea_arranque");
  r.lanzar_verificar_inicio_windows = rutina("tarea inicio_windows_verificar");
  return r;
}

const std::vector<std::string> FONDO = {
    "ram_auto_arrancar",      "limpieza_auto_arrancar",    "guardian_arrancar",
    "alertas_arrancar",       "superposicion_arrancar",    "competitivo_auto_arrancar",
    "horas_arrancar",         "tarea competitivo_restaurar_tarea_arranque",
    "tarea inicio_windows_verificar"};

struct CasoArranque {
  std::vector<std::string> args;
  bool muestra;
};

class Arranque : public ::testing::TestWithParam<CasoArranque> {};

TEST_P(Arranque, RegistroBandejaVentanaYFondoEnOrden) {
  HostPrueba h(GetParam().args);
  ASSERT_TRUE(app_preparar(h, grabadoras(h)));
  std::vector<std::string> esperado = {"registro", "bandeja principal"};
  if (GetParam().muestra) esperado.insert(esperado.end(), {"mostrar main", "restaurar main", "enfocar main"});
  esperado.insert(esperado.end(), FONDO.begin(), FONDO.end());
  EXPECT_EQ(h.llamadas(), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Argumentos, Arranque,
    ::testing::Values(CasoArranque{{"ombrevale-lumo"}, true},
                      CasoArranque{{"ombrevale-lumo", "--minimizada"}, false},
                      CasoArranque{{"ombrevale-lumo", "--otro", "--minimizada"}, false},
                      CasoArranque{{"ombrevale-lumo", "--Minimizada"}, true},
                      CasoArranque{{"ombrevale-lumo", "--minimizadaX"}, true},
                      CasoArranque{{"ombrevale-lumo", "-minimizada"}, true}));

TEST(Arranque, UnaBandejaQueFallaCortaLaPreparacion) {
  HostPrueba h({"ombrevale-lumo"});
  h.fallo_bandeja = "sin bandeja";
  auto r = app_preparar(h, grabadoras(h));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "sin bandeja");
  EXPECT_EQ(h.llamadas(), (std::vector<std::string>{"registro", "bandeja principal"}));
}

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
// every background feature loaded its state.
TEST(Arranque, ConLasRutinasDelProgramaMinimizada) {
  prueba::Carpetas c;
  HostPrueba h({"ombrevale-lumo", "--minimizada"});
  ASSERT_TRUE(app_preparar(h));
  const auto llamadas = h.llamadas();
  EXPECT_EQ(llamadas.front(), "bandeja principal");
  EXPECT_EQ(std::count(llamadas.begin(), llamadas.end(), "mostrar main"), 0);
  EXPECT_NE(leer_registro().find("[INFO]"), std::string::npos);
  auto corridos = vecinos::arrancados();
  const std::vector<std::string> esperados = {"ram_auto_arrancar",      "limpieza_auto_arrancar",
                                              "alertas_arrancar",       "superposicion_arrancar",
                                              "competitivo_auto_arrancar", "horas_arrancar"};
  ASSERT_GE(corridos.size(), esperados.size());
  EXPECT_EQ(std::vector<std::string>(corridos.end() - 6, corridos.end()), esperados);
  EXPECT_EQ(vecinos::estado_cargado("ram.json")["umbralEsperaMb"], 1024);
  registro_detener();
}

struct CasoCierre {
  const char* nombre;
  std::optional<std::string> config;  // config.json; nothing = no file
  bool a_bandeja;
};

class Cierre : public ::testing::TestWithParam<CasoCierre> {};

TEST_P(Cierre, DeLaVentanaPrincipal) {
  prueba::Carpetas c;
  config_descartar_cache();
  if (GetParam().config) std::ofstream(c.datos() / "config.json") << *GetParam().config;
  HostPrueba h;
  EXPECT_TRUE(ventana_al_cerrar(h, "main", EventoVentana::pedido_cerrar));  // the close is always prevented
  if (GetParam().a_bandeja) {
    EXPECT_EQ(h.llamadas(), std::vector<std::string>{"ocultar main"});
    EXPECT_FALSE(h.esperar_salida(std::chrono::seconds(1)).has_value());
  } else {
    EXPECT_EQ(h.esperar_salida(), 0);
    EXPECT_EQ(h.llamadas(), std::vector<std::string>{"salir 0"});
  }
  config_descartar_cache();
}

INSTANTIATE_TEST_SUITE_P(Configuracion, Cierre,
                         ::testing::Values(CasoCierre{"sin_archivo", std::nullopt, true},
                                           CasoCierre{"a_bandeja", R"({"cerrarABandeja":true})", true},
                                           CasoCierre{"ilegible", "{no es json", true},
                                           CasoCierre{"salir", R"({"cerrarABandeja":false})", false}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Cierre, OtrasVentanasYOtrosEventosPasan) {
  HostPrueba h;
  EXPECT_FALSE(ventana_al_cerrar(h, "superposicion", EventoVentana::pedido_cerrar));
  EXPECT_FALSE(ventana_al_cerrar(h, "main", EventoVentana::enfocada));
  EXPECT_FALSE(ventana_al_cerrar(h, "main", EventoVentana::otro));
  EXPECT_TRUE(h.llamadas().empty());
}

TEST(Salida, SoloElEventoDeSalidaEscribeLaUltimaLinea) {
  prueba::Carpetas c;
  registro_iniciar({"ombrevale-lumo"});
  HostPrueba h;
  app_al_salir(h, EventoEjecucion::listo);
  app_al_salir(h, EventoEjecucion::salida_pedida);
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
  EXPECT_FALSE(v.visible);
  EXPECT_FALSE(v.superpuesta);
}

}  // namespace
}  // namespace lumo

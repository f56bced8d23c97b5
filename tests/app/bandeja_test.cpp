// The tray menu, the tray clicks, the main window's return, the second start.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "sistema/sistema.hpp"
#include "ram/ram.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"

namespace lumo {
namespace {

using plataforma::EventoBandeja;
using prueba::HostGrabador;

// The full sequence for bringing back the main window. The menu, the tray click and the second
// start must all produce exactly this.
const std::vector<std::string> MOSTRAR = {"existe main", "mostrar main", "restaurar main", "enfocar main"};

TEST(Bandeja, MenuEnOrdenConSeparador) {
  HostGrabador h;
  ASSERT_TRUE(bandeja_crear(h));
  EXPECT_EQ(h.bandeja.id, "principal");
  EXPECT_EQ(h.bandeja.descripcion, "Ombrevale Lumo");
  // The left button is kept free of the menu because the click handler uses it to show the window.
  EXPECT_FALSE(h.bandeja.menu_con_clic_izquierdo);
  EXPECT_TRUE(h.bandeja.con_icono);
  std::vector<std::pair<std::string, std::string>> menu;
  for (const auto& i : h.bandeja.menu) menu.emplace_back(i.id, i.etiqueta);
  // The separator is the entry with an empty id and an empty label, and its place in the list is
  // its place on screen.
  EXPECT_EQ(menu, (std::vector<std::pair<std::string, std::string>>{
                      {"abrir", "Abrir Ombrevale Lumo"}, {"ram", "Liberar RAM ahora"}, {"", ""}, {"salir", "Salir"}}));
}

struct CasoMenu {
  const char* id;
  std::vector<std::string> llamadas;
};

class Menu : public ::testing::TestWithParam<CasoMenu> {};

TEST_P(Menu, Item) {
  HostGrabador h;
  ASSERT_TRUE(bandeja_crear(h));
  // Forgets the line left by creating the tray, so that only the effect of the menu item is
  // compared.
  h.olvidar();
  h.al_menu(GetParam().id);
  EXPECT_EQ(h.llamadas(), GetParam().llamadas);
}

// Ids match exactly, so "Abrir" does nothing, and neither do the separator's empty id or an
// unknown one. "ram" is a real item that works without calling the host.
INSTANTIATE_TEST_SUITE_P(Items, Menu,
                         ::testing::Values(CasoMenu{"abrir", MOSTRAR}, CasoMenu{"ram", {}}, CasoMenu{"Abrir", {}},
                                           CasoMenu{"", {}}, CasoMenu{"nada", {}}));

TEST(Menu, SalirTerminaConCero) {
  prueba::CarpetaDatos c;
  HostGrabador h;
  ASSERT_TRUE(bandeja_crear(h));
  h.al_menu("salir");
  EXPECT_EQ(h.esperar_salida(), 0);
}

struct CasoClic {
  EventoBandeja evento;
  bool muestra;
};

class Clic : public ::testing::TestWithParam<CasoClic> {};

TEST_P(Clic, SoloSoltarElIzquierdoMuestra) {
  HostGrabador h;
  ASSERT_TRUE(bandeja_crear(h));
  h.olvidar();
  h.al_clic(GetParam().evento);
  EXPECT_EQ(h.llamadas(), GetParam().muestra ? MOSTRAR : std::vector<std::string>{});
}

// A click brings a press and then a release. Reacting to the release alone shows the window once
// per click.
INSTANTIATE_TEST_SUITE_P(Eventos, Clic,
                         ::testing::Values(CasoClic{EventoBandeja::clic_izquierdo_soltado, true},
                                           CasoClic{EventoBandeja::clic_izquierdo_pulsado, false},
                                           CasoClic{EventoBandeja::clic_derecho, false},
                                           CasoClic{EventoBandeja::doble_clic, false},
                                           CasoClic{EventoBandeja::entrar, false},
                                           CasoClic{EventoBandeja::mover, false},
                                           CasoClic{EventoBandeja::salir, false}));

TEST(VentanaMostrar, CadaPasoCorreAunqueFalleElAnterior) {
  HostGrabador h;
  // The failed show must not cut the sequence short: restoring and focusing are still tried.
  h.fallo_mostrar = "no se pudo";
  ventana_mostrar(h);
  EXPECT_EQ(h.llamadas(), MOSTRAR);
}

TEST(VentanaMostrar, SinVentanaPrincipalNoHaceNada) {
  HostGrabador h;
  h.existe = false;
  ventana_mostrar(h);
  EXPECT_EQ(h.llamadas(), std::vector<std::string>{"existe main"});  // asked, and nothing shown
}

TEST(SegundaInstancia, MuestraYEnfocaAunqueVengaMinimizada) {
  HostGrabador h;
  // The first instance ignores the later start's arguments. Starting the program again always
  // means the user gets the window, even with the minimised switch.
  segunda_instancia(h, {"ombrevale-lumo", "--minimizada"}, "/");
  EXPECT_EQ(h.llamadas(), MOSTRAR);
}

// "Liberar RAM ahora" runs the release itself (here on a fake memory) and
// counts it with the others; the tray shows nothing.
TEST(Bandeja, LiberarRamLiberaDeVerdad) {
  prueba::CarpetaDatos c;
  ram::olvidar_estado();
  // Forgetting and then loading makes the counter start from this empty folder, so one release
  // gives exactly 1.
  ram::cargar();
  int vaciados = 0;
  ram::Sistema s;
  s.listas = [] { return std::optional(plataforma::ListasMemoria{}); };
  s.estado = [] { return std::optional(plataforma::EstadoMemoria{1u << 30, 1u << 29}); };
  s.privilegio = [] { return true; };
  // Counts the call and then answers success through the comma operator.
  s.vaciar = [&] { return ++vaciados, true; };
  // Keeps the real memory functions so they can be put back. The fake refers to the local vaciados
  // and must not stay installed after the test.
  auto previo = ram::sistema_fijar(std::move(s));
  HostGrabador h;
  ASSERT_TRUE(bandeja_crear(h));
  h.olvidar();
  h.al_menu("ram");
  // Read before the state is forgotten below. It also shows that the release has finished by the
  // time the menu handler returns.
  const Json estado = Json::parse(ram_estado().dump());
  ram::sistema_fijar(std::move(previo));
  ram::olvidar_estado();
  EXPECT_EQ(vaciados, 1);
  EXPECT_EQ(estado["limpiezas"], 1);
  EXPECT_EQ(h.llamadas(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumo

// Against the simulated Windows (Linux only): registry, started programs,
// the Task Scheduler through the real runner and lumo-simulador.
#include <gtest/gtest.h>

#include <algorithm>

#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "sistema/inicio_windows.hpp"
#include "sistema/sistema.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

// The simulated Windows is one JSON file. A test writes it, the code under test reads and changes
// it, and the test reads it back to see the effects.
class Simulado : public ::testing::Test {
 protected:
  prueba::CarpetaDatos entorno;

  // Replaces the whole state, so whatever an earlier step recorded is gone unless it is written
  // again.
  void poner_estado(const Json& estado) { ASSERT_TRUE(plataforma::escribir_atomico(entorno.simulado, estado.dump())); }
  // A missing file reads as an empty object, but text that is not JSON makes parse throw.
  Json estado() {
    auto t = plataforma::leer_archivo(entorno.simulado);
    return t ? Json::parse(*t) : Json::object();
  }
  static Json dword(std::uint32_t v) { return {{"tipo", "DWord"}, {"valor", v}}; }
  static Json texto(std::string v) { return {{"tipo", "String"}, {"valor", std::move(v)}}; }
};

// ---- Steam ----------------------------------------------------------------

TEST_F(Simulado, SteamCuentaDelClienteAbiertoSinLeerLoginusers) {
  // A loginusers.vdf that would answer another account: it must not be read.
  auto steam = entorno.carpeta / "steam";
  ASSERT_TRUE(plataforma::escribir_atomico(steam / "config" / "loginusers.vdf",
                                           "\"76561198000000002\"\n{\n\"MostRecent\" \"1\"\n}\n"));
  // ActiveUser holds the 32-bit account number; the 64-bit id is that plus Steam's fixed base:
  // 76561197960265728 + 39734273 = 76561198000000001. It differs from the id in the file in its
  // last digit, which shows which source answered.
  Json registro = {
      {"HKCU\\Software\\Valve\\Steam\\ActiveProcess", {{"ActiveUser", dword(39734273)}}},
      {"HKCU\\Software\\Valve\\Steam", {{"SteamPath", texto(plataforma::ruta_a_texto(steam))}}},
  };
  poner_estado({{"registro", registro}});
  EXPECT_EQ(steam_cuenta(), "76561198000000001");

  // Steam closed (ActiveUser 0): the list of accounts decides.
  registro["HKCU\\Software\\Valve\\Steam\\ActiveProcess"]["ActiveUser"] = dword(0);
  poner_estado({{"registro", registro}});
  EXPECT_EQ(steam_cuenta(), "76561198000000002");

  // No list in the Steam folder, then no Steam at all.
  std::filesystem::remove(steam / "config" / "loginusers.vdf");
  EXPECT_EQ(steam_cuenta(), std::nullopt);
  poner_estado(Json::object());
  EXPECT_EQ(steam_cuenta(), std::nullopt);
}

// The last argument picks the type to read: true for text, false for a number returned as decimal
// text. There is no conversion between them. The largest DWORD checks that the number is treated
// as unsigned and does not come out as -1.
TEST_F(Simulado, RegLeerTextoEnModoTextoYNumero) {
  poner_estado({{"registro",
                 {{"HKCU\\Software\\Prueba",
                   {{"Texto", texto("hola")}, {"Numero", dword(4294967295u)}, {"Largo", texto(std::string(520, 'x'))}}}}}});
  EXPECT_EQ(reg_leer_texto("Software\\Prueba", "Texto", true), "hola");
  EXPECT_EQ(reg_leer_texto("Software\\Prueba", "Numero", false), "4294967295");
  EXPECT_EQ(reg_leer_texto("Software\\Prueba", "Numero", true), std::nullopt) << "another type";
  EXPECT_EQ(reg_leer_texto("Software\\Prueba", "Texto", false), std::nullopt) << "another type";
  EXPECT_EQ(reg_leer_texto("Software\\Prueba", "Largo", true), std::nullopt) << "520 units leave no room for the NUL";
  EXPECT_EQ(reg_leer_texto("Software\\Falta", "Texto", true), std::nullopt);
}

// ---- Programs started without waiting -------------------------------------

TEST_F(Simulado, ReiniciarYRestaurarSistemaLanzanSusProgramas) {
  ASSERT_TRUE(pc_reiniciar());
  ASSERT_TRUE(abrir_restaurar_sistema());
  // Launches are recorded in the order they were made, so the indexes below follow the two calls
  // above.
  Json lanzados = estado()["lanzados"];
  ASSERT_EQ(lanzados.size(), 2u);
  EXPECT_EQ(lanzados[0]["programa"], "shutdown.exe");
  EXPECT_EQ(lanzados[0]["argumentos"], Json({"/r", "/t", "5"}));
  EXPECT_EQ(lanzados[1]["programa"], "rstrui.exe");
  EXPECT_EQ(lanzados[1]["argumentos"], Json::array());
}

TEST_F(Simulado, UnLanzamientoFallidoDiceQueNoSePudo) {
  // A state that is not JSON makes the launch itself fail. The message then begins with the action
  // that was attempted, followed by a cause that this test leaves open.
  ASSERT_TRUE(plataforma::escribir_atomico(entorno.simulado, "{ roto"));
  auto r = pc_reiniciar();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo reiniciar: ")) << r.error();
  auto s = abrir_restaurar_sistema();
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().starts_with("No se pudo abrir Restaurar sistema: ")) << s.error();
}

TEST_F(Simulado, EsAdminPreguntaAWindows) {
  poner_estado({{"admin", true}});
  auto r = tareas::esperar(es_admin());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(*r);
}

// ---- Start with Windows ---------------------------------------------------

std::string propio() { return plataforma::ruta_a_texto(*plataforma::programa_propio()); }

// Builds a task in the form the simulator stores. A task that starts without the flag has null
// arguments, not an empty string.
Json tarea(const std::string& exe, bool minimizada) {
  Json accion = {{"Execute", exe}, {"Arguments", minimizada ? Json("--minimizada") : Json(nullptr)}};
  return {{"ruta", "\\"}, {"nombre", "Ombrevale Lumo"}, {"acciones", Json::array({accion})}};
}

std::string mayusculas(std::string s) {
  // The lambda takes unsigned char because toupper is undefined for negative values, which a plain
  // char can hold for the bytes of an accented letter in the path.
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

TEST_F(Simulado, InicioWindowsSinTarea) {
  auto r = tareas::esperar(inicio_windows_leer());
  ASSERT_TRUE(r) << r.error();
  // A missing task is a normal answer with every field filled in, so callers need no special case
  // for it.
  EXPECT_EQ(*r, Json({{"activo", false}, {"exe", ""}, {"minimizada", false}}));
  // Deactivating with no task is no error.
  auto d = tareas::esperar(inicio_windows_registrar(false, false));
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(*d, Json({{"ok", true}}));
}

TEST_F(Simulado, InicioWindowsActivarReemplazarYDesactivar) {
  auto a = tareas::esperar(inicio_windows_registrar(true, true));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(*a, Json({{"ok", true}}));
  Json t = estado()["tareas"]["\\Ombrevale Lumo"];
  EXPECT_EQ(t["acciones"], Json::array({{{"Execute", propio()}, {"Arguments", "--minimizada"}}}));
  // The task runs elevated in the user's own session, so the program can start as administrator at
  // sign-in with its window visible.
  EXPECT_EQ(t["principal"]["RunLevel"], "Highest");
  EXPECT_EQ(t["principal"]["LogonType"], "Interactive");
  EXPECT_EQ(t["disparadores"][0]["tipo"], "AtLogOn");
  EXPECT_EQ(t["disparadores"][0]["Delay"], "PT10S");
  // PT0S means no time limit; with the Task Scheduler's default, a program left open would be
  // stopped after three days.
  EXPECT_EQ(t["ajustes"]["ExecutionTimeLimit"], "PT0S");
  EXPECT_EQ(t["descripcion"], "Abre Ombrevale Lumo al iniciar sesión");
  EXPECT_EQ(*tareas::esperar(inicio_windows_leer()), Json({{"activo", true}, {"exe", propio()}, {"minimizada", true}}));

  // A second activation replaces the task instead of failing.
  auto b = tareas::esperar(inicio_windows_registrar(true, false));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(estado()["tareas"].size(), 1u);
  EXPECT_EQ(*tareas::esperar(inicio_windows_leer()), Json({{"activo", true}, {"exe", propio()}, {"minimizada", false}}));

  ASSERT_TRUE(tareas::esperar(inicio_windows_registrar(false, false)));
  EXPECT_EQ(tareas::esperar(inicio_windows_leer())->at("activo"), false);
}

// A refused change must leave the old task as it was, both when turning the start on and when
// turning it off. An activation that deleted the task before registering the new one would lose it
// here.
TEST_F(Simulado, InicioWindowsRegistroRechazadoConservaLaTarea) {
  const Json vieja = tarea("C:\\Juegos\\Lumo\\ombrevale-lumo.exe", true);
  poner_estado({{"tareas", {{"\\Ombrevale Lumo", vieja}}}, {"tareas_bloqueadas", true}});
  for (bool activo : {true, false}) {
    auto r = tareas::esperar(inicio_windows_registrar(activo, false));
    ASSERT_FALSE(r) << "activo " << activo;
    EXPECT_EQ(r.error(), "Acceso denegado.");
    EXPECT_EQ(estado()["tareas"]["\\Ombrevale Lumo"], vieja) << "activo " << activo;
  }
}

// The startup check repairs only a task that points at another program path. It keeps the task's
// minimised choice, and it does not bring back a task the user deleted.
TEST_F(Simulado, InicioWindowsVerificarAlArrancar) {
  struct {
    const char* nombre;
    Json tareas;       // before
    Json esperado;     // what inicio_windows_leer answers after the check
  } casos[] = {
      {"ruta_cambiada_se_registra_de_nuevo_y_conserva_minimizada",
       {{"\\Ombrevale Lumo", tarea("/otra/carpeta/ombrevale-lumo", true)}},
       {{"activo", true}, {"exe", propio()}, {"minimizada", true}}},
      {"ruta_cambiada_sin_minimizada",
       {{"\\Ombrevale Lumo", tarea("/otra/carpeta/ombrevale-lumo", false)}},
       {{"activo", true}, {"exe", propio()}, {"minimizada", false}}},
      {"solo_mayusculas_no_se_toca",
       {{"\\Ombrevale Lumo", tarea(mayusculas(propio()), false)}},
       {{"activo", true}, {"exe", mayusculas(propio())}, {"minimizada", false}}},
      {"tarea_borrada_a_mano_no_se_crea", Json::object(),
       {{"activo", false}, {"exe", ""}, {"minimizada", false}}},
  };
  // The upper-case case proves that nothing was written: a new registration would have stored the
  // path in its real case, while the expected answer still has capitals.
  for (const auto& c : casos) {
    poner_estado({{"tareas", c.tareas}});
    prueba::HostGrabador host;
    // The check's own result is not looked at; what counts is the task that inicio_windows_leer
    // finds afterwards.
    tareas::esperar(inicio_windows_verificar(host));
    auto r = tareas::esperar(inicio_windows_leer());
    ASSERT_TRUE(r) << c.nombre << ": " << r.error();
    EXPECT_EQ(*r, c.esperado) << c.nombre;
  }
}

}  // namespace
}  // namespace lumo

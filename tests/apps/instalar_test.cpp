// The program installer on the simulated Windows: what is installed, the
// silent install with its history entry, and its undo through winget.
#include <gtest/gtest.h>

#include "apps/instalar.hpp"
#include "apps/modulo.hpp"
#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"

namespace lumo {
namespace {

const std::string kDesinstalar = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kDesinstalarUsuario = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Fixture over the simulated machine of the test's data folder. A test stores a state with
// maquina(base(...)), calls the installer, and reads the result back from the stored state.
class Instalar : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // Static, so the array of module pointers still exists after SetUp returns.
    static const Modulo* const lista[] = {&apps_modulo()};
    modulos_fijar(lista);
  }
  // Takes only the winget part, as that is what the tests vary; registry and packages are the same
  // for all of them.
  Json base(Json winget) {
    Json e = simulado::estado_por_defecto();
    e["winget"] = std::move(winget);
    simulado::reg_poner(e, kDesinstalar + "Steam", "DisplayName", "String", "Steam");
    // Differs from the user's "Discord" below only in case, so the two must count as one name.
    simulado::reg_poner(e, kDesinstalar + "{1234}", "DisplayName", "String", "discord");
    // Has no DisplayName and so adds nothing to the names.
    simulado::reg_poner(e, kDesinstalar + "SinNombre", "UninstallString", "String", "x.exe");
    simulado::reg_poner(e, kDesinstalarUsuario + "Discord", "DisplayName", "String", "Discord");
    // The two forms a package can take in the state: a plain name, or an object with its name in
    // "nombre".
    e["appx"] = {"Microsoft.WindowsTerminal", {{"nombre", "7zip.7zip"}}};
    return e;
  }
  // An ASSERT in a helper leaves the helper, not the test that called it.
  void maquina(const Json& e) { ASSERT_TRUE(simulado::guardar(e)); }
  // Reads the stored state again, so it sees what the simulated winget wrote. A failed read gives
  // null, which equals none of the expected arrays.
  Json instalados() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    return e ? (*e)["winget"]["instalados"] : Json();
  }
};

// The ids come from winget, the names from the registry and the packages.
TEST_F(Instalar, EstadoConIdsYNombres) {
  maquina(base({{"instalados", {"Valve.Steam"}}}));
  auto r = tareas::esperar(descargas_estado());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["ids"], Json({"Valve.Steam"}));
  // Sorted without regard to case, one "Discord" of the two spellings.
  EXPECT_EQ((*r)["nombres"], Json({"7zip.7zip", "discord", "Microsoft.WindowsTerminal", "Steam"}));
}

// "falta" takes winget away. The ids come back empty even though the state lists Steam, while the
// four names don't depend on winget. An install then fails and must leave no history entry.
TEST_F(Instalar, SinWingetSoloLosNombres) {
  maquina(base({{"instalados", {"Valve.Steam"}}, {"falta", true}}));
  auto r = tareas::esperar(descargas_estado());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["ids"], Json::array());
  EXPECT_EQ((*r)["nombres"].size(), 4u);
  auto i = tareas::esperar(descargas_instalar("Mozilla.Firefox", "Firefox"));
  ASSERT_FALSE(i);
  EXPECT_TRUE(historial_listar().empty());
}

// Checks the full circle: the install stores in the history what its undo needs, and the undo runs
// from that entry alone.
TEST_F(Instalar, InstalarAnotaYDeshacerLoDesinstala) {
  maquina(base({{"instalados", {"Valve.Steam"}}}));
  auto r = tareas::esperar(descargas_instalar("Mozilla.Firefox", "Firefox"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"yaEstaba", false}}));
  EXPECT_EQ(instalados(), Json({"Valve.Steam", "Mozilla.Firefox"}));
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "instalar");
  EXPECT_EQ(h[0].descripcion, "Instalaste Firefox");
  // The undo holds the winget id, not the display name "Firefox" shown in the description.
  EXPECT_EQ(h[0].deshacer, (Json{{"tipo", "winget_desinstalar"}, {"id", "Mozilla.Firefox"}}));

  auto d = tareas::esperar(historial_deshacer_cambio(h[0].id));
  ASSERT_TRUE(d) << d.error();
  // Only what the install added is gone; Steam, present before it, stays.
  EXPECT_EQ(instalados(), Json({"Valve.Steam"}));
}

// An install that changed nothing must not be recorded, or undoing it would remove a program the
// user already had.
TEST_F(Instalar, UnProgramaQueYaEstabaNoSeAnota) {
  // Both exit codes count as success with "yaEstaba", although they are not zero.
  for (long long codigo : {-1978335189LL, -1978335135LL}) {
    SCOPED_TRACE(codigo);
    maquina(base({{"instalados", {"Valve.Steam"}}, {"codigos", {{"Valve.Steam", codigo}}}}));
    auto r = tareas::esperar(descargas_instalar("Valve.Steam", "Steam"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"yaEstaba", true}}));
  }
  // Here no exit code is forced, and the program being already installed has to give the same
  // answer.
  maquina(base({{"instalados", {"Valve.Steam"}}}));
  auto r = tareas::esperar(descargas_instalar("Valve.Steam", "Steam"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["yaEstaba"], true);
  // One check at the end covers the three installs above.
  EXPECT_TRUE(historial_listar().empty());
}

// The first code has a message of its own that tells the user what to do; the others get the
// general one with the number as winget returned it, sign included.
TEST_F(Instalar, CodigosDeSalidaQueFallan) {
  const std::pair<long long, std::string> casos[] = {
      {-1978335138,
       "No se pudo instalar: algo en la PC (antivirus, VPN o proxy) está interceptando la conexión con Microsoft. "
       "Pausalo y probá de nuevo."},
      {1, "No se pudo instalar (código 1)."},
      {-1978335212, "No se pudo instalar (código -1978335212)."},
  };
  for (const auto& [codigo, texto] : casos) {
    SCOPED_TRACE(codigo);
    maquina(base({{"instalados", Json::array()}, {"codigos", {{"Mozilla.Firefox", codigo}}}}));
    auto r = tareas::esperar(descargas_instalar("Mozilla.Firefox", "Firefox"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto);
    // After a failure the program must not appear as installed.
    EXPECT_EQ(instalados(), Json::array());
  }
  EXPECT_TRUE(historial_listar().empty());
}

// The id ends up on winget's command line, so a leading dash, spaces, quotes, separators, a line
// break, wildcards, a leading dot and 129 characters are all refused.
TEST_F(Instalar, IdentificadoresRechazadosAntesDeCorrerWinget) {
  const std::string casos[] = {
      "-h", "--force", "Mozilla Firefox", "Mozilla.\"Firefox", "Foo;calc", "", "Foo\n", "Foo*", std::string(129, 'a'),
      ".Foo", "Foo&Bar",
  };
  for (const auto& id : casos) {
    SCOPED_TRACE(id);
    // Checked twice: by the validator alone, and through the install, which has to use it and
    // answer with its own text.
    EXPECT_FALSE(instalar_id_valido(id));
    maquina(base(Json::object()));
    auto r = tareas::esperar(descargas_instalar(id, "X"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Programa inválido.");
  }
  // The rule must not be too strict: plus signs, a leading digit, underscores and an inner hyphen
  // are valid, so "a-b" passes where "-h" does not.
  for (const char* id : {"Mozilla.Firefox", "Notepad++.Notepad++", "7zip.7zip", "Python.Python.3_12", "a-b"})
    EXPECT_TRUE(instalar_id_valido(id)) << id;
  auto e = simulado::cargar();
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->contains("lanzados") && !(*e)["lanzados"].empty());
  EXPECT_TRUE(historial_listar().empty());
}

}  // namespace
}  // namespace lumo

// The simulated Windows: state file, registry helpers, registry reads and the
// Windows programs whose start is recorded instead of run.
#include <gtest/gtest.h>

#include <fstream>

#include "../entorno.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/registro_windows.hpp"

namespace lumo::prueba {
namespace {

using Simulado = EntornoPlataforma;
using plataforma::Colmena;

// Normalizing leaves one spelling of the hive, HKCU or HKLM, drops the provider prefix and the
// colon, joins doubled backslashes and cuts a trailing one. The rest of the path keeps its upper
// and lower case.
TEST(SimuladoRutas, FormasDeClave) {
  const std::pair<const char*, const char*> casos[] = {
      {"HKCU:\\Software\\Valve\\Steam", "HKCU\\Software\\Valve\\Steam"},
      {"HKEY_CURRENT_USER\\Software\\Valve", "HKCU\\Software\\Valve"},
      {"Registry::HKEY_LOCAL_MACHINE\\SYSTEM\\x\\", "HKLM\\SYSTEM\\x"},
      {"Microsoft.PowerShell.Core\\Registry::HKEY_CURRENT_USER\\A", "HKCU\\A"},
      {"hklm:\\SOFTWARE\\\\Doble", "HKLM\\SOFTWARE\\Doble"},
      {"HKCU", "HKCU"},
  };
  for (auto [entrada, esperado] : casos) {
    auto r = simulado::reg_normalizar(entrada);
    ASSERT_TRUE(r.has_value()) << entrada;
    EXPECT_EQ(*r, esperado) << entrada;
  }
  // The hive name must end where the text or a separator does, so HKCUX is not read as HKCU. A
  // path without a hive is refused too, rather than given a default one.
  for (const char* mala : {"HKCR:\\x", "HKCUX\\a", "Software\\x", ""}) EXPECT_FALSE(simulado::reg_normalizar(mala)) << mala;
}

TEST_F(Simulado, ArchivoFaltanteEsLaMaquinaPorDefecto) {
  auto e = simulado::cargar();
  ASSERT_TRUE(e.has_value()) << e.error();
  EXPECT_EQ((*e)["admin"], true);
  EXPECT_EQ((*e)["planes"].size(), 3u);
  EXPECT_EQ(plataforma::reg_leer_texto(Colmena::hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                       "CurrentBuild", 128),
            "22631");
  // Key and value names are matched without regard to case, as in Windows.
  EXPECT_EQ(plataforma::reg_leer_texto(Colmena::hklm, "software\\microsoft\\windows nt\\currentversion",
                                       "displayversion", 128),
            "23H2");

  // A file that has only some areas gets the others from the default machine.
  std::ofstream(carpeta / "windows-simulado.json") << R"({"admin": false, "otra": 1})";
  // The state is read again from the file just written. Areas the program doesn't know, such as
  // "otra", survive the load.
  e = simulado::cargar();
  ASSERT_TRUE(e.has_value()) << e.error();
  EXPECT_EQ((*e)["admin"], false);
  EXPECT_EQ((*e)["otra"], 1);
  EXPECT_EQ((*e)["planes"].size(), 3u);
}

// Works on a state in memory that is never saved, so these helpers are tested without the file.
TEST_F(Simulado, RegistroCrearLeerListarYBorrar) {
  Json e = simulado::estado_por_defecto();
  simulado::reg_poner(e, "HKCU:\\Software\\Valve\\Steam", "SteamPath", "String", "/juegos/steam");
  simulado::reg_poner(e, "HKEY_CURRENT_USER\\Software\\Valve\\Steam\\ActiveProcess", "ActiveUser", "DWord", 42);
  // Replaces the data but not the name: the listing below still shows "SteamPath", as first
  // written, and only once.
  simulado::reg_poner(e, "HKCU\\software\\valve\\steam", "steampath", "String", "/otra");  // same value, other case
  simulado::reg_crear_clave(e, "HKCU:\\Software\\Vacia");

  ASSERT_NE(simulado::reg_valor(e, "HKCU\\SOFTWARE\\VALVE\\STEAM", "SteamPath"), nullptr);
  EXPECT_EQ((*simulado::reg_valor(e, "HKCU\\SOFTWARE\\VALVE\\STEAM", "SteamPath"))["valor"], "/otra");
  EXPECT_EQ(simulado::reg_valores(e, "HKCU\\Software\\Valve\\Steam"), std::vector<std::string>{"SteamPath"});
  EXPECT_TRUE(simulado::reg_existe(e, "HKCU:\\Software\\Valve"));  // parent of stored keys
  EXPECT_TRUE(simulado::reg_existe(e, "HKCU:\\Software\\Vacia"));
  // "Val" is the beginning of "Valve" as text, but a parent has to match whole path segments.
  EXPECT_FALSE(simulado::reg_existe(e, "HKCU:\\Software\\Val"));
  // Only direct children are listed: Steam, stored deeper, does not appear. Vacia comes before
  // Valve although it was created later.
  EXPECT_EQ(simulado::reg_subclaves(e, "HKCU:\\Software"), (std::vector<std::string>{"Vacia", "Valve"}));

  // The result tells whether there was something to remove, so the second attempt, with the value
  // already gone, answers false.
  EXPECT_TRUE(simulado::reg_borrar_valor(e, "HKCU:\\Software\\Valve\\Steam", "STEAMPATH"));
  EXPECT_FALSE(simulado::reg_borrar_valor(e, "HKCU:\\Software\\Valve\\Steam", "SteamPath"));
  EXPECT_TRUE(simulado::reg_existe(e, "HKCU:\\Software\\Valve\\Steam"));  // the key stays
  EXPECT_TRUE(simulado::reg_borrar_clave(e, "HKCU:\\Software\\Valve"));    // with its subkeys
  EXPECT_FALSE(simulado::reg_existe(e, "HKCU:\\Software\\Valve\\Steam\\ActiveProcess"));
  EXPECT_FALSE(simulado::reg_borrar_clave(e, "HKCU"));  // never a whole hive
  EXPECT_TRUE(simulado::reg_existe(e, "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
}

// The limit counts UTF-16 units and includes the closing NUL, as a caller's wide buffer would. A
// value that doesn't fit gives nullopt, not a shortened text.
TEST_F(Simulado, LecturasDeRegistroPorTipoYLargo) {
  Json e = simulado::estado_por_defecto();
  const char* clave = "HKCU\\Software\\Prueba";
  simulado::reg_poner(e, clave, "Texto", "String", "abc");
  // The length is given explicitly. Built from the literal alone, the string would end at its
  // first NUL and the case would test nothing.
  simulado::reg_poner(e, clave, "ConNulo", "String", std::string("ab\0cd", 5));
  simulado::reg_poner(e, clave, "Ancho", "String", "\xF0\x9F\x8E\xAE");  // two UTF-16 units
  simulado::reg_poner(e, clave, "Expandible", "ExpandString", "%TEMP%");
  simulado::reg_poner(e, clave, "Numero", "DWord", 4294967295u);
  // A negative number is read as its 32 bits: -1 becomes 4294967295, the same as the value above.
  simulado::reg_poner(e, clave, "Negativo", "DWord", -1);
  // 5 would fit in a DWord, so the nullopt expected below can only come from the type.
  simulado::reg_poner(e, clave, "Grande", "QWord", 5);
  // The platform readers look at the state file, not at this variable, so nothing set above is
  // visible to them until it is saved.
  ASSERT_TRUE(simulado::guardar(e).has_value());

  auto texto = [&](const char* v, std::size_t max) {
    return plataforma::reg_leer_texto(Colmena::hkcu, "Software\\Prueba", v, max);
  };
  EXPECT_EQ(texto("Texto", 4), "abc");            // three units and the NUL fit
  EXPECT_EQ(texto("Texto", 3), std::nullopt);     // no room for the NUL
  EXPECT_EQ(texto("ConNulo", 520), "ab");         // up to the first NUL
  // The character takes four bytes in UTF-8 but two units in UTF-16: with the NUL that makes
  // three, so 3 is enough and 2 is not.
  EXPECT_EQ(texto("Ancho", 3), "\xF0\x9F\x8E\xAE");
  EXPECT_EQ(texto("Ancho", 2), std::nullopt);
  EXPECT_EQ(texto("Expandible", 520), std::nullopt);  // another type
  EXPECT_EQ(texto("Numero", 520), std::nullopt);
  EXPECT_EQ(texto("NoEsta", 520), std::nullopt);
  // The same key and value name under the other hive is not found: the hive is part of the lookup.
  EXPECT_EQ(plataforma::reg_leer_texto(Colmena::hklm, "Software\\Prueba", "Texto", 520), std::nullopt);

  auto dword = [&](const char* v) { return plataforma::reg_leer_dword(Colmena::hkcu, "Software\\Prueba", v); };
  EXPECT_EQ(dword("Numero"), 4294967295u);
  EXPECT_EQ(dword("Negativo"), 4294967295u);
  EXPECT_EQ(dword("Grande"), std::nullopt);
  EXPECT_EQ(dword("Texto"), std::nullopt);
}

// Each launch adds an entry to the state file in the order of the calls, so the indexes below
// follow the three lines here. Nothing is really shut down or opened.
TEST_F(Simulado, ProgramasDeWindowsQuedanAnotados) {
  ASSERT_TRUE(plataforma::lanzar_sin_esperar("shutdown.exe", {"/r", "/t", "5"}).has_value());
  ASSERT_TRUE(plataforma::lanzar_sin_esperar("explorer.exe", {(carpeta / "logs").string()}).has_value());
  ASSERT_TRUE(plataforma::lanzar_sin_esperar("rstrui.exe", {}).has_value());
  auto e = simulado::cargar();
  ASSERT_TRUE(e.has_value()) << e.error();
  const Json& lanzados = (*e)["lanzados"];
  // Has to stop the test on failure, because indexing a const JSON array past its end is undefined
  // behaviour.
  ASSERT_EQ(lanzados.size(), 3u);
  EXPECT_EQ(lanzados[0]["programa"], "shutdown.exe");
  EXPECT_EQ(lanzados[0]["argumentos"], Json::parse(R"(["/r","/t","5"])"));
  EXPECT_GT(lanzados[0]["ms"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(lanzados[1]["argumentos"][0], (carpeta / "logs").string());
  EXPECT_EQ(lanzados[2]["programa"], "rstrui.exe");
}

TEST_F(Simulado, EstadoDanadoNoSeCargaNiSePisa) {
  // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk before
  // the load.
  std::ofstream(carpeta / "windows-simulado.json") << "[1, 2";
  auto e = simulado::cargar();
  ASSERT_FALSE(e.has_value());
  // Recording a launch needs the current state. When it can't be read, the launch fails instead of
  // starting over from the default machine, which would erase the file the test then finds
  // unchanged.
  EXPECT_FALSE(plataforma::lanzar_sin_esperar("shutdown.exe", {"/r"}).has_value());
  std::ifstream f(carpeta / "windows-simulado.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "[1, 2");
}

}  // namespace
}  // namespace lumo::prueba

// The runner against the simulated Windows.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "../entorno.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "ps/ps.hpp"
#include "ps/scripts.hpp"

namespace lumo::prueba {
namespace {

using Simulador = EntornoPs;

TEST_F(Simulador, EsAdminDesdeElEstado) {
  plataforma::entorno_quitar("LUMO_POWERSHELL");  // the simulator of this build
  auto r = ps_ejecutar(scripts::ps::es_admin);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, Json::parse(R"({"admin":true})"));  // a missing file is the default machine

  // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
  // the file closed before the next run reads it. The other writes in these tests rely on the
  // same.
  std::ofstream(carpeta / "windows-simulado.json") << R"({"admin": false})";
  r = ps_ejecutar(scripts::ps::es_admin);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, Json::parse(R"({"admin":false})"));
}

TEST_F(Simulador, ScriptDesconocidoOSinNombre) {
  plataforma::entorno_quitar("LUMO_POWERSHELL");
  auto r = ps_ejecutar("# lumo-script: nadie/nada\nGet-Date");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "El Windows simulado no conoce el script nadie/nada.");
  // With no marker line there is no name to look up, so the error has to mention the marker itself
  // rather than an unknown script.
  r = ps_ejecutar("Get-Date");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("# lumo-script:"), std::string::npos) << r.error();
}

TEST_F(Simulador, EstadoDanadoEsUnFalloYNoSePisa) {
  plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR_PRUEBA);
  std::ofstream(carpeta / "windows-simulado.json") << "{\"contador\": 1,";
  auto r = ps_ejecutar("# lumo-script: prueba/contar\n");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("no es un objeto JSON válido"), std::string::npos) << r.error();
  // The cut-off text must still be there byte for byte. Starting again from the default machine
  // would have let prueba/contar replace it with a fresh counter.
  std::ifstream f(carpeta / "windows-simulado.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "{\"contador\": 1,");
}

TEST_F(Simulador, PlanesEnergiaSiempreEsUnArreglo) {
  plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR_PRUEBA);
  auto r = ps_ejecutar("# lumo-script: prueba/planes\n");
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0], Json::parse(R"({"activo":true,"descripcion":"","guid":"381b4222-f694-41f0-9685-ff5bb260df2e",)"
                                 R"("nombre":"Equilibrado"})"));

  // The GUID goes in as upper case and is expected back in lower case, so callers can compare
  // GUIDs as plain text.
  std::ofstream(carpeta / "windows-simulado.json")
      << R"({"planes": [{"guid": "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", "nombre": "Alto rendimiento", "activo": true}]})";
  r = ps_ejecutar("# lumo-script: prueba/planes\n");
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_TRUE(r->is_array());  // one plan is still an array
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0]["guid"], "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
  EXPECT_EQ((*r)[0]["activo"], true);

  // An empty list stands as written; it is not filled with the three default plans that a missing
  // file gives.
  std::ofstream(carpeta / "windows-simulado.json") << R"({"planes": []})";
  r = ps_ejecutar("# lumo-script: prueba/planes\n");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, Json::array());
}

TEST_F(Simulador, CorridasEnParaleloNoPierdenEscrituras) {
  plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR_PRUEBA);
  // Each run reads the counter, adds one and saves, so the total is 8 x 5 = 40. If two runs
  // overlapped between reading and saving, both would store the same number and the total would
  // fall short.
  constexpr int HILOS = 8, VECES = 5;
  std::vector<std::thread> hilos;
  std::atomic<int> fallos{0};
  for (int h = 0; h < HILOS; ++h)
    hilos.emplace_back([&] {
      for (int i = 0; i < VECES; ++i)
        if (!ps_ejecutar("# lumo-script: prueba/contar\n")) ++fallos;
    });
  // Joining comes first because the threads hold references to fallos, and the state is final only
  // once each run has ended.
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos, 0);
  auto estado = simulado::cargar();
  ASSERT_TRUE(estado.has_value()) << estado.error();
  EXPECT_EQ((*estado)["contador"], HILOS * VECES);
}

}  // namespace
}  // namespace lumo::prueba

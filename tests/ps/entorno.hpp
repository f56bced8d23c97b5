// Each test runs in a temporary folder of its own: data directories, the
// simulated Windows' state and the stand-in powershell are set per test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "plataforma/entorno.hpp"
#include "registro/registro.hpp"

namespace lumo::prueba {

class EntornoPs : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serie{0};
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    carpeta = std::filesystem::temp_directory_path() /
              ("lumo-ps-" + std::string(info->name()) + "-" + std::to_string(serie++));
    std::filesystem::remove_all(carpeta);
    std::filesystem::create_directories(carpeta);
    plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (carpeta / "local").string());
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", (carpeta / "windows-simulado.json").string());
    for (const char* v : {"LUMO_FALSO", "LUMO_FALSO_RESPUESTA", "LUMO_FALSO_CUENTA", "LUMO_FALSO_BYTES", "LUMO_ARG"})
      plataforma::entorno_quitar(v);
    usar_falso();
  }
  void TearDown() override {
    registro_detener();
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }

  // The stand-in powershell. On Windows it is found as "powershell" on the
  // search path, as the real one is; on Linux through LUMO_POWERSHELL.
  static void usar_falso() {
#ifdef _WIN32
    std::filesystem::path falso(LUMO_FALSO_POWERSHELL);
    std::string carpeta_falso = falso.parent_path().string();
    std::string path = plataforma::entorno_leer("PATH").value_or("");
    if (!path.starts_with(carpeta_falso + ";")) plataforma::entorno_poner("PATH", carpeta_falso + ";" + path);
    plataforma::entorno_quitar("LUMO_POWERSHELL");
#else
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_FALSO_POWERSHELL);
#endif
  }

  std::filesystem::path carpeta;
};

}  // namespace lumo::prueba

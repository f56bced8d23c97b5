// Every test runs with its own data folders and simulated Windows.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "plataforma/entorno.hpp"

namespace lumo::prueba {

class EntornoPlataforma : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serie{0};
    carpeta = std::filesystem::temp_directory_path() /
              ("lumo-plataforma-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(serie++));
    std::filesystem::remove_all(carpeta);
    std::filesystem::create_directories(carpeta);
    plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (carpeta / "local").string());
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", (carpeta / "windows-simulado.json").string());
    for (const char* v : {"LUMO_PRUEBA_VAR", "LUMO_PRUEBA_CODIGO", "LUMO_POWERSHELL", "LUMO_ABRIR_REAL"})
      plataforma::entorno_quitar(v);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }
  std::filesystem::path carpeta;
};

}  // namespace lumo::prueba

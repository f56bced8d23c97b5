// Test helpers: a temporary folder per test for the data directories and the
// simulated Windows, and the suites that need a process of their own.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "plataforma/entorno.hpp"

namespace lumo::prueba {

// A suite named Aislada_<x> runs only in the process that ctest starts for it
// (LUMO_PRUEBA_AISLADA=<x>); in the shared run it is skipped.
inline bool en_proceso_aislado(const char* nombre) {
  return plataforma::entorno_leer("LUMO_PRUEBA_AISLADA").value_or("") == nombre;
}
#define LUMO_SOLO_AISLADA(nombre) \
  if (!::lumo::prueba::en_proceso_aislado(nombre)) GTEST_SKIP() << "corre en su propio proceso"

class Carpeta : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serie{0};
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nombre = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : nombre)
      if (c == '/' || c == '\\') c = '_';
    // The isolated suites run in processes of their own, maybe at the same
    // time as the shared run: the folder name tells the processes apart.
    const std::string proceso = plataforma::entorno_leer("LUMO_PRUEBA_AISLADA").value_or("comun");
    carpeta = std::filesystem::temp_directory_path() /
              ("lumo-ajustes-" + proceso + "-" + nombre + "-" + std::to_string(std::random_device{}()) + "-" +
               std::to_string(serie++));
    std::filesystem::remove_all(carpeta);
    std::filesystem::create_directories(carpeta);
    plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (carpeta / "local").string());
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", (carpeta / "windows-simulado.json").string());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }
  std::filesystem::path carpeta;
};

}  // namespace lumo::prueba

// A test that runs in a temporary folder of its own: the data directories and
// the simulated Windows point there, and it is removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::prueba {

class EnCarpetaTemporal : public ::testing::Test {
 protected:
  std::filesystem::path raiz, datos, local;

  void SetUp() override {
    static std::atomic<unsigned> serie{0};
    std::random_device azar;
    raiz = std::filesystem::temp_directory_path() /
           ("lumo-prueba-" + std::to_string(azar()) + "-" + std::to_string(serie++));
    datos = raiz / "datos";
    local = raiz / "local";
    std::filesystem::create_directories(raiz);
    plataforma::entorno_poner("LUMO_DIR_DATOS", plataforma::ruta_a_texto(datos));
    plataforma::entorno_poner("LUMO_DIR_LOCAL", plataforma::ruta_a_texto(local));
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", plataforma::ruta_a_texto(raiz / "windows-simulado.json"));
  }

  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
  }

  static std::string leer(const std::filesystem::path& p) {
    auto t = plataforma::leer_archivo(p);
    return t ? *t : std::string("<no se pudo leer: ") + t.error() + ">";
  }

  static void escribir(const std::filesystem::path& p, std::string_view texto) {
    ASSERT_TRUE(plataforma::escribir_atomico(p, texto));
  }

  // Files of a folder whose name starts with `prefijo`.
  static std::vector<std::filesystem::path> con_prefijo(const std::filesystem::path& carpeta, std::string_view prefijo) {
    std::vector<std::filesystem::path> r;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(carpeta, ec))
      if (plataforma::ruta_a_texto(e.path().filename()).starts_with(prefijo)) r.push_back(e.path());
    return r;
  }
};

}  // namespace lumo::prueba

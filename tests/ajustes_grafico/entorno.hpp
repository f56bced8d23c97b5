// A temporary folder per test for the data directories and the simulated
// Windows, with helpers to set and read the simulated machine.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plataforma/entorno.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::prueba {

class Maquina : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serie{0};
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nombre = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : nombre)
      if (c == '/' || c == '\\') c = '_';
    carpeta = std::filesystem::temp_directory_path() / ("lumo-extra-" + nombre + "-" + std::to_string(serie++));
    std::filesystem::remove_all(carpeta);
    std::filesystem::create_directories(carpeta);
    plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (carpeta / "local").string());
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", estado_ruta().string());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }

  std::filesystem::path estado_ruta() const { return carpeta / "windows-simulado.json"; }

  // Writes the simulated machine; missing areas get their defaults on load.
  void poner_estado(const Json& estado) const {
    std::ofstream f(estado_ruta(), std::ios::binary | std::ios::trunc);
    f << estado.dump(2);
  }
  Json estado() const {
    std::ifstream f(estado_ruta(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return Json::parse(s.str());
  }
  // The stored value {tipo, valor} of a simulated registry key, or null.
  // Keys as "HKCU\\..." or as a provider path "HKCU:\\...".
  Json valor(std::string clave, const std::string& nombre) const {
    clave = sin_unidad(clave);
    Json e = estado();
    auto& reg = e["registro"];
    for (auto it = reg.begin(); it != reg.end(); ++it) {
      if (!iguales(it.key(), clave)) continue;
      for (auto v = it->begin(); v != it->end(); ++v)
        if (iguales(v.key(), nombre)) return *v;
    }
    return nullptr;
  }
  bool clave_existe(std::string clave) const {
    clave = sin_unidad(clave);
    Json e = estado();
    for (auto it = e["registro"].begin(); it != e["registro"].end(); ++it)
      if (iguales(it.key(), clave) || iguales(it.key().substr(0, clave.size() + 1), clave + "\\")) return true;
    return false;
  }

  std::filesystem::path carpeta;

 private:
  static std::string sin_unidad(std::string c) {
    if (c.size() > 4 && c[4] == ':') c.erase(4, 1);
    return c;
  }
  static bool iguales(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }
};

// A registry key of the simulated machine with one value.
inline Json valor_dword(int v) { return {{"tipo", "DWord"}, {"valor", v}}; }
inline Json valor_texto(const std::string& v) { return {{"tipo", "String"}, {"valor", v}}; }

}  // namespace lumo::prueba

// A simulated Windows per test (Linux only): the state file is written from
// the default machine plus what the test gives, the runner starts the real
// simulator, and the test reads the registry, the history and the guardian.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ajustes/grafico.hpp"
#include "aislada.hpp"
#include "comun/carpeta_datos.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"

// A Resultado that must hold a value; its failure text is shown otherwise.
#define ASSERT_BIEN(expr)                 \
  do {                                    \
    auto r_ = (expr);                     \
    ASSERT_TRUE(r_) << r_.error();        \
  } while (0)

namespace lumo::prueba {

class Maquina : public EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    plataforma::entorno_quitar("LUMO_SIM_DEMORA");
    traza = carpeta / "traza.txt";
    plataforma::entorno_poner("LUMO_SIM_TRAZA", traza.string());
    ajustes_build_olvidar();
    maquina(Json::object());
  }
  void TearDown() override {
    plataforma::entorno_quitar("LUMO_SIM_TRAZA");
    plataforma::entorno_quitar("LUMO_SIM_DEMORA");
    ajustes_build_olvidar();
    EnCarpetaDatos::TearDown();
  }

  // The default machine without the usual tweak values, patched with `cambios`
  // (JSON merge patch: {"registro": {"HKCU\\X": {"v": {"tipo", "valor"}}}}).
  void maquina(const Json& cambios) {
    Json e = simulado::estado_por_defecto();
    e["ajustes"] = {{"sembrado", true}};
    if (cambios.is_object()) e.merge_patch(cambios);
    ASSERT_TRUE(simulado::guardar(e));
  }
  Json estado() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    return e ? *e : Json::object();
  }
  // The stored value object {tipo, valor}, or null.
  Json valor(std::string_view clave, std::string_view nombre) {
    Json e = estado();
    const Json* v = simulado::reg_valor(e, clave, nombre);
    return v ? *v : Json(nullptr);
  }
  bool existe(std::string_view clave) { return simulado::reg_existe(estado(), clave); }

  // Names of the scripts the simulator answered, in order.
  std::vector<std::string> scripts() {
    std::vector<std::string> r;
    std::ifstream f(traza);
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
  }


 public:
  static Json dword(long long v) { return {{"tipo", "DWord"}, {"valor", v}}; }
  static Json texto(std::string v) { return {{"tipo", "String"}, {"valor", std::move(v)}}; }
  static Json leido(Json valor, const char* tipo) {
    return {{"existe", true}, {"clave", true}, {"valor", std::move(valor)}, {"tipo", tipo}};
  }

 protected:
  std::filesystem::path traza;
};

}  // namespace lumo::prueba

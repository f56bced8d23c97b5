// A temporary data folder, history and simulated Windows per test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "deshacer/deshacer.hpp"
#include "../comun/archivos_prueba.hpp"
#include "historial/historial.hpp"

namespace prueba {

class Deshacer : public ::testing::Test {
 protected:
  void SetUp() override {
    lumo::modulos_fijar(lumo::app_modulos());
    dir_ = carpeta_temporal("lumo-deshacer");
    poner_entorno("LUMO_DIR_DATOS", (dir_ / "datos").string());
    poner_entorno("LUMO_DIR_LOCAL", (dir_ / "local").string());
    poner_entorno("LUMO_WINDOWS_SIMULADO", (dir_ / "windows-simulado.json").string());
    poner_entorno("LUMO_POWERSHELL", "");
  }
  void TearDown() override {
    poner_entorno("LUMO_POWERSHELL", "");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Appends an entry and answers its id.
  std::string agregar(const lumo::Json& deshacer, const std::string& tipo = "prueba") {
    auto r = lumo::historial_agregar(tipo, "Cambio de prueba", deshacer.is_null() ? std::nullopt : std::optional(deshacer));
    EXPECT_TRUE(r) << r.error();
    return lumo::historial_listar().front().id;
  }
  lumo::Resultado<void> deshacer(const std::string& id) {
    return lumo::tareas::esperar(lumo::historial_deshacer_cambio(id));
  }
  bool deshecho(const std::string& id) {
    auto c = lumo::historial_buscar(id);
    EXPECT_TRUE(c);
    return c && c->deshecho;
  }
  std::filesystem::path respaldos() {
    auto r = lumo::historial_ruta_respaldos();
    EXPECT_TRUE(r) << r.error();
    return r.value_or(dir_);
  }
  // Makes every PowerShell run fail to start: shows that nothing reached a script.
  void sin_powershell() { poner_entorno("LUMO_POWERSHELL", (dir_ / "no-existe" / "powershell").string()); }

  std::filesystem::path dir_;
};

}  // namespace prueba

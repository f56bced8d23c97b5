// A temporary data folder, history and simulated Windows per test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "comun/carpeta_datos.hpp"
#include "deshacer/deshacer.hpp"
#include "historial/historial.hpp"

namespace lumo::prueba {

class Deshacer : public EnCarpetaDatos {
 protected:
  void SetUp() override {
    lumo::modulos_fijar(lumo::app_modulos());
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", "");
  }
  void TearDown() override {
    plataforma::entorno_poner("LUMO_POWERSHELL", "");
    EnCarpetaDatos::TearDown();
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
    return r.value_or(carpeta);
  }
  // Makes every PowerShell run fail to start: shows that nothing reached a script.
  void sin_powershell() { plataforma::entorno_poner("LUMO_POWERSHELL", plataforma::ruta_a_texto(carpeta / "no-existe" / "powershell")); }
};

}  // namespace lumo::prueba

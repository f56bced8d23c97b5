// Every test runs with its own data folders and simulated Windows, and
// without the variables that the process tests set for their children.
#pragma once
#include "comun/carpeta_datos.hpp"

namespace lumo::prueba {

class EntornoPlataforma : public EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    for (const char* v : {"LUMO_PRUEBA_VAR", "LUMO_PRUEBA_CODIGO", "LUMO_POWERSHELL", "LUMO_ABRIR_REAL"})
      plataforma::entorno_quitar(v);
  }
};

}  // namespace lumo::prueba

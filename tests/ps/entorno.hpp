// Each test runs in a temporary folder of its own (data directories and the
// simulated Windows' state), with the stand-in powershell and none of its
// settings left from another test.
#pragma once
#include "comun/carpeta_datos.hpp"
#include "registro/registro.hpp"

namespace lumo::prueba {

class EntornoPs : public EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    for (const char* v : {"LUMO_FALSO", "LUMO_FALSO_RESPUESTA", "LUMO_FALSO_CUENTA", "LUMO_FALSO_BYTES", "LUMO_ARG"})
      plataforma::entorno_quitar(v);
    usar_falso();
  }
  void TearDown() override {
    registro_detener();
    EnCarpetaDatos::TearDown();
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
};

}  // namespace lumo::prueba

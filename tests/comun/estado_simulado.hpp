// A temporary folder per test (CarpetaDatos) with helpers that write and read
// the simulated Windows' state file whole, as raw JSON: they need none of the
// simulator's code, so they serve the tests of both targets.
#pragma once
#include <cctype>
#include <string>

#include "comun/carpeta_datos.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::prueba {

class EstadoSimulado : public EnCarpetaDatos {
 protected:
  // Writes the simulated machine; missing areas get their defaults on load.
  void poner_estado(const Json& estado) const { escribir(simulado, estado.dump(2)); }
  Json estado() const { return Json::parse(leer(simulado)); }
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

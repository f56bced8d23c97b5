// The registry values of the hibernation switch, shared by the module and
// its simulation (simulado/ajustes_extra.cpp); the scripts name the same
// five in the same order.
#pragma once
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo {

inline constexpr std::string_view SUSPENSION_POWER = "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power";

struct SuspensionValor {
  std::string_view ruta, nombre;
};

// In their fixed order: HibernateEnabled, HiberFileType, HiberFileSizePercent,
// HiberbootEnabled, ShowSleepOption.
inline constexpr SuspensionValor SUSPENSION_VALORES[] = {
    {SUSPENSION_POWER, "HibernateEnabled"},
    {SUSPENSION_POWER, "HiberFileType"},
    {SUSPENSION_POWER, "HiberFileSizePercent"},
    {"HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Power", "HiberbootEnabled"},
    {"HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FlyoutMenuSettings", "ShowSleepOption"},
};

// The five as {ruta, nombre} specs.
inline Json suspension_specs_json() {
  Json specs = Json::array();
  for (const auto& v : SUSPENSION_VALORES) specs.push_back({{"ruta", v.ruta}, {"nombre", v.nombre}});
  return specs;
}

}  // namespace lumo

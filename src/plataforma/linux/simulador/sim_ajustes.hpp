// The registry library of the tweak scripts (Leer / Escribir) on the simulated
// registry, for every handler whose script runs after that library.
#pragma once
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::sim {

// Leer $s: {existe:false} | {existe:false, clave:true} | {existe:true, clave:true, valor, tipo}.
// DWORDs come back as signed 32-bit numbers, as PowerShell gives them.
Json ajustes_leer(const Json& estado, const Json& spec);

// Escribir $s $v. Throws sim::Error where PowerShell would fail (HKLM without
// administrator rights, a DWORD that does not fit [int], an unknown kind).
void ajustes_escribir(Json& estado, const Json& spec, const Json& objetivo);

// PowerShell's truth value of a JSON member ($null, 0, "" and @() are false).
bool ps_verdadero(const Json& v);
// [string]$v as PowerShell writes it.
std::string ps_texto(const Json& v);
// $a -ne $b for two scalars (strings compare without regard to case).
bool ps_distinto(const Json& a, const Json& b);

}  // namespace lumo::sim

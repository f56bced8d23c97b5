// The registry library of the scripts (scripts/registro.ps1: Leer /
// Escribir) on the simulated registry, for every handler whose script runs
// after that library; and the prologue's Nativo answer.
#pragma once
#include <string>

#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {

// Leer $s: {existe:false} | {existe:false, clave:true} | {existe:true, clave:true, valor, tipo}.
// DWORDs come back as signed 32-bit numbers, as PowerShell gives them.
Json registro_leer(const Json& estado, const Json& spec);

// Escribir $s $v. Throws sim::Error where PowerShell would fail (HKLM without
// administrator rights, a DWORD that does not fit [int], a Binary value that
// is not a list of bytes, a MultiString with an element that is not text, an
// unknown kind). Puts the policy values back afterwards.
void registro_escribir(Json& estado, const Json& spec, const Json& objetivo);

// The script's text for a MultiString element that is not text.
inline constexpr const char* TEXTO_MULTISTRING_NO_TEXTO = "Un valor MultiString solo puede tener textos.";

// What the prologue's Nativo answers: {codigo, salida}.
inline Json nativo(int codigo, std::string salida) { return {{"codigo", codigo}, {"salida", std::move(salida)}}; }

}  // namespace lumo::sim

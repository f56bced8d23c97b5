// The registry library of the scripts (Leer, Escribir and their helpers) and
// the texts and checks that the scripts' callers share.
#pragma once
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"
#include "ps/script.hpp"

namespace lumo {

inline constexpr std::string_view TEXTO_NO_ADMIN = "Abrí la aplicación como administrador.";
inline constexpr std::string_view TEXTO_VALOR_NO_PERMITIDO = "Valor no permitido.";

// A script as PowerShell must receive it when it calls the registry
// library: the library, one line feed, then the script.
std::string ps_con_registro(const ps::Script& script);

// Fails with TEXTO_NO_ADMIN when the program does not run elevated.
[[nodiscard]] Resultado<void> ps_exigir_admin();

}  // namespace lumo

# cmake -DARCHIVO=installer -DSALIDA=digesto.hpp -P digesto.cmake
# The SHA-256 digest of the installer in upper case; 64 zeros (which no file
# has) when the installer is missing.
if(EXISTS "${ARCHIVO}")
  file(SHA256 "${ARCHIVO}" valor)
  string(TOUPPER "${valor}" valor)
else()
  string(REPEAT "0" 64 valor)
endif()
set(texto "// Generado por src/temperatura/digesto.cmake: no editar.\n#pragma once\n#include <string_view>\n\nnamespace lumo {\n\n// SHA-256 of recursos/pawnio/PawnIO_setup.exe as the build ships it.\ninline constexpr std::string_view DIGESTO_PAWNIO = \"${valor}\";\n\n}  // namespace lumo\n")
if(EXISTS "${SALIDA}")
  file(READ "${SALIDA}" viejo)
  if(viejo STREQUAL texto)
    return()
  endif()
endif()
file(WRITE "${SALIDA}" "${texto}")

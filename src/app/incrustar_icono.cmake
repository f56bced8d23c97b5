# Turns the program's PNG icon into a C++ header: -DENTRADA=<png> -DSALIDA=<hpp>.
file(READ ${ENTRADA} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${SALIDA}
  "// Generated from icons/ombrevale-lumo.png: the program's icon.\n"
  "#pragma once\n"
  "namespace lumo {\n"
  "inline constexpr unsigned char ICONO_PNG[] = {${bytes}};\n"
  "}\n")

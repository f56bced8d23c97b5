// The processor's identity from CPUID, the same on both targets (g++ and
// MinGW both have <cpuid.h>).
#include <cpuid.h>

#include <cstring>

#include "plataforma/interno.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma::interno {

std::string cpu_marca_de_bytes(std::string_view bytes) {
  const std::string texto = utf8_reparar(bytes);
  // The explicit length keeps the NUL in the set; built from the literal alone, the view would end
  // before it.
  constexpr std::string_view RELLENO(" \0", 2);
  const auto ini = texto.find_first_not_of(RELLENO);
  if (ini == std::string::npos) return {};
  return texto.substr(ini, texto.find_last_not_of(RELLENO) - ini + 1);
}

IdentidadCpu cpu_identidad_cpuid() {
  IdentidadCpu r;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return r;
  char fab[13] = {};
  // The vendor text is spread over EBX, EDX, ECX in that order; the thirteenth byte stays 0 and
  // ends the string.
  std::memcpy(fab, &b, 4);
  std::memcpy(fab + 4, &d, 4);
  std::memcpy(fab + 8, &c, 4);
  r.fabricante = fab;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    r.familia = (a >> 8) & 0xF;
    // The extended family counts only when the base field is 15: base 15 with extension 8 gives
    // 23.
    if (r.familia == 15) r.familia += (a >> 20) & 0xFF;
  }
  // The brand needs all three leaves up to 0x80000004, 16 bytes from each; without them marca
  // stays empty.
  if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000004) {
    char marca[48] = {};
    for (unsigned i = 0; i < 3; ++i) {
      unsigned regs[4] = {};
      __get_cpuid(0x80000002 + i, &regs[0], &regs[1], &regs[2], &regs[3]);
      std::memcpy(marca + i * 16, regs, 16);
    }
    r.marca = cpu_marca_de_bytes(std::string_view(marca, sizeof marca));
  }
  return r;
}

}  // namespace lumo::plataforma::interno

// The processor's brand text as CPUID's 48 bytes hold it, and the identity
// of the processor this runs on.
#include <gtest/gtest.h>

#include <string>

#include "plataforma/interno.hpp"

namespace lumo::plataforma {
namespace {

TEST(Cpuid, MarcaSinRellenoNiBlancosEnLosBordes) {
  using namespace std::string_literals;
  struct Caso {
    std::string bytes, marca;
  };
  for (const Caso& c : {
           Caso{"       Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz"s + std::string(2, '\0'),
                "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz"},
           Caso{"AMD Ryzen 7 5800X 8-Core Processor   "s + std::string(11, '\0'), "AMD Ryzen 7 5800X 8-Core Processor"},
           Caso{"\0 \0x y\0 \0"s, "x y"},                              // inner blanks stay
           Caso{"a\0b"s + std::string(45, '\0'), "a\0b"s},            // only the ends are trimmed
           Caso{std::string(48, '\0'), ""},
           Caso{std::string(48, ' '), ""},
           Caso{"", ""},
           Caso{"Intel\xff"s + std::string(42, '\0'), "Intel\xef\xbf\xbd"},  // broken UTF-8 repaired
       })
    EXPECT_EQ(interno::cpu_marca_de_bytes(c.bytes), c.marca) << c.bytes;
}

TEST(Cpuid, ElProcesadorDeEstaMaquina) {
  const IdentidadCpu id = interno::cpu_identidad_cpuid();
  // Every x86-64 processor answers leaf 0 with a twelve-letter vendor.
  EXPECT_EQ(id.fabricante.size(), 12u) << id.fabricante;
  EXPECT_GT(id.familia, 0u);
  if (!id.marca.empty()) {
    EXPECT_NE(id.marca.front(), ' ');
    EXPECT_NE(id.marca.back(), ' ');
    EXPECT_EQ(id.marca.find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace lumo::plataforma

// The battery driver's records as bytes: the information record and the
// string levels.
#include <gtest/gtest.h>

#include <vector>

#include "plataforma/bateria.hpp"

namespace lumo::plataforma {
namespace {

std::vector<std::uint8_t> registro(std::uint32_t capacidades, const char (&quimica)[4], std::uint32_t diseno,
                                   std::uint32_t actual, std::uint32_t ciclos) {
  std::vector<std::uint8_t> b(36, 0);
  auto poner = [&](std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  poner(0, capacidades);
  b[4] = 1;  // technology: rechargeable
  for (int k = 0; k < 4; ++k) b[8 + k] = static_cast<std::uint8_t>(quimica[k]);
  poner(12, diseno);
  poner(16, actual);
  poner(20, 500);  // alerts and bias, not read
  poner(32, ciclos);
  return b;
}

TEST(Bateria, RegistroDeInformacion) {
  auto a = bateria_decodificar(registro(0x80000000u, {'L', 'I', 'O', 'N'}, 57000, 51300, 312));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->quimica, "LION");
  EXPECT_EQ(a->diseno, 57000u);
  EXPECT_EQ(a->actual, 51300u);
  EXPECT_EQ(a->ciclos, 312u);
  EXPECT_EQ(a->capacidades & 0x40000000u, 0u);

  // A chemistry whose last byte is zero has three characters; relative units.
  auto b = bateria_decodificar(registro(0x40000000u, {'P', 'b', 'A', '\0'}, 100, 90, 0));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->quimica, "PbA");
  EXPECT_NE(b->capacidades & 0x40000000u, 0u);

  // Latin-1 bytes and blanks.
  auto c = bateria_decodificar(registro(0, {' ', '\xe9', 'X', ' '}, 1, 1, 0));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->quimica, "\xc3\xa9X");

  auto corto = registro(0, {'L', 'I', 'O', 'N'}, 1, 1, 1);
  corto.resize(35);
  EXPECT_FALSE(bateria_decodificar(corto));
}

TEST(Bateria, TextosDeNivel) {
  auto utf16 = [](std::u16string s, bool nul) {
    std::vector<std::uint8_t> b;
    for (char16_t c : s) {
      b.push_back(static_cast<std::uint8_t>(c & 0xFF));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (nul) b.insert(b.end(), {0, 0, 'Z', 0});
    return b;
  };
  EXPECT_EQ(bateria_texto_de(utf16(u"  Samsung SDI ", true)), "Samsung SDI");
  EXPECT_EQ(bateria_texto_de(utf16(u"Niño", false)), "Ni\xc3\xb1o");
  EXPECT_EQ(bateria_texto_de(utf16(u"a\xD800z", false)), "a\xef\xbf\xbdz") << "a lone surrogate";
  EXPECT_EQ(bateria_texto_de(utf16(u"\xD83D\xDD0B", false)), "\xf0\x9f\x94\x8b");
  EXPECT_EQ(bateria_texto_de({}), "");
  // At most 128 units are read from the 256-byte buffer.
  EXPECT_EQ(bateria_texto_de(utf16(std::u16string(200, u'x'), false)), std::string(128, 'x'));
}

}  // namespace
}  // namespace lumo::plataforma

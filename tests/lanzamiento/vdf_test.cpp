#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanzamiento/vdf.hpp"

namespace lumo {
namespace {

std::vector<std::string> como_textos(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

TEST(VdfTokens, CasosDeUnaLinea) {
  struct {
    std::string linea;
    std::vector<std::string> esperado;
  } casos[] = {
      // Quoted a, quoted b\"c, a bare x, an unclosed quoted d.
      {R"("a" "b\"c" x "d)", {"a", R"(b\"c)", "d"}},
      {"{", {}},
      {"\"\"", {""}},
      {"\t\t\"setting.x\"\t\t\"1\"", {"setting.x", "1"}},
      // A backslash right before the end of an unclosed token.
      {"\"abc\\", {"abc\\"}},
      {"sin comillas", {}},
      {"\"a\"\"b\"", {"a", "b"}},
  };
  for (const auto& c : casos) EXPECT_EQ(como_textos(lanzamiento_tokens(c.linea)), c.esperado) << c.linea;
}

TEST(VdfLineas, CortesYFinDeLinea) {
  struct {
    std::string texto;
    std::vector<std::string> lineas;
    std::string fin;
  } casos[] = {
      {"a\r\nb", {"a", "b"}, "\r\n"},
      {"a\n", {"a"}, "\n"},
      {"a\n\nb", {"a", "", "b"}, "\n"},
      {"", {}, "\n"},
      // One CR LF anywhere makes the whole text CR LF; a lone CR stays in its line.
      {"a\rb\nc\r\n", {"a\rb", "c"}, "\r\n"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(como_textos(vdf_lineas(c.texto)), c.lineas) << c.texto;
    EXPECT_EQ(vdf_fin_de_linea(c.texto), c.fin) << c.texto;
  }
}

TEST(VdfBlancos, RecorteYPiezasConBlancosUnicode) {
  // U+00A0 and U+3000 are white space; U+00E9 (é) is not.
  EXPECT_EQ(vdf_recortar("\xC2\xA0 \t x y \xE3\x80\x80\r"), "x y");
  EXPECT_EQ(vdf_recortar("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(vdf_sangria("\t \xC2\xA0\"k\""), "\t \xC2\xA0");
  EXPECT_EQ(como_textos(vdf_piezas("  -novid\xE2\x80\x83-high   -x ")), (std::vector<std::string>{"-novid", "-high", "-x"}));
  EXPECT_TRUE(vdf_piezas(" \t ").empty());
  // A truncated multi-byte sequence is not white space and is kept.
  EXPECT_EQ(vdf_recortar("a\xE3\x80"), "a\xE3\x80");
}

TEST(SteamCuenta, NumeroDeCuentaDelSteamId64) {
  struct {
    std::string id;
    std::optional<std::uint64_t> cuenta;
  } casos[] = {
      {"76561197960265728", 0},
      {"76561197960265729", 1},
      {"+76561197960265729", 1},
      {"76561197960265727", std::nullopt},
      {"-76561197960265729", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"++76561197960265729", std::nullopt},
      {"7656119796026572a", std::nullopt},
      {"18446744073709551615", 18446744073709551615ULL - STEAM_ID64_BASE},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(steam_numero_cuenta(c.id), c.cuenta) << c.id;
}

TEST(SteamCuenta, CarpetaDeUsuarioDentroDeUserdata) {
  const auto r = steam_carpeta_usuario("steam", 39734273);
  EXPECT_EQ(r, std::filesystem::path("steam") / "userdata" / "39734273");
}

}  // namespace
}  // namespace lumo

#include <gtest/gtest.h>

#include <string>

#include "sistema/sistema.hpp"
#include "plataforma/archivos.hpp"

namespace lumo {
namespace {

std::string fixture(const std::string& nombre) {
  auto t = plataforma::leer_archivo(std::string(LUMO_FIXTURES) + "/steam/" + nombre);
  EXPECT_TRUE(t) << nombre;
  return t ? *t : std::string();
}

TEST(SteamLoginusers, CuentaElegida) {
  struct {
    const char* archivo;
    std::optional<std::string> esperado;
  } casos[] = {
      // The most-recent flag wins over a larger timestamp of another account.
      {"mas_reciente_segunda.vdf", "76561198000000002"},
      // No flag: the newest sign-in; a timestamp that is no number counts as 0.
      {"marca_mayor.vdf", "76561198000000002"},
      // Equal timestamps: the account listed first.
      {"empate.vdf", "76561198000000007"},
      // Keys in other letter cases, CRLF line ends.
      {"mayusculas_crlf.vdf", "76561198000000012"},
      // Lines before the first account are skipped; "1 " is not the flag.
      {"sin_marcas.vdf", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(steam_cuenta_de_loginusers(fixture(c.archivo)), c.esperado) << c.archivo;
}

TEST(SteamLoginusers, TextoVacioONoVdf) {
  EXPECT_EQ(steam_cuenta_de_loginusers(""), std::nullopt);
  EXPECT_EQ(steam_cuenta_de_loginusers("\"76561198000000001\"\n\"Timestamp\" \"x\""), "76561198000000001");
  EXPECT_EQ(steam_cuenta_de_loginusers("76561198000000001\n\"mostrecent\"\t\"1\""), "76561198000000001");
}

}  // namespace
}  // namespace lumo

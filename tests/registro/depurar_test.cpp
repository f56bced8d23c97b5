#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "registro/registro.hpp"

namespace lumo {
namespace {

TEST(Depurar, TablaDeCasos) {
  struct Caso {
    std::string entrada, esperado;
  };
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJh";
  const Caso casos[] = {
      // Bearer keeps the word, hides the token.
      {"Authorization: Bearer abc.def", "Authorization: Bearer [oculto]"},
      {"bearer xyz y más", "bearer [oculto] y más"},
      {"Bearer " + jwt, "Bearer [oculto]"},
      // Only the value of a query parameter, up to "&".
      {"GET /login?password=hunter2&user=juan&x=1", "GET /login?password=[oculto]&user=juan&x=1"},
      {"cb?access_token=abc123&y=2", "cb?access_token=[oculto]&y=2"},
      {"contraseña=ñandú resto", "contraseña=[oculto] resto"},
      {"apikey=k1\"fin", "apikey=[oculto]\"fin"},
      {"token=abc\u00A0resto", "token=[oculto]\u00A0resto"},  // Unicode white space ends the value
      // An empty value, then the same key with a value.
      {"a?token=&token=secreto", "a?token=&token=[oculto]"},
      {"password=&password=x", "password=&password=[oculto]"},
      {"password=[oculto] ok", "password=[oculto] ok"},
      // The key names in any letter case.
      {"PASSWORD=x Contraseña=y CONTRASEÑA=z Token=t ApiKey=k",
       "PASSWORD=[oculto] Contraseña=[oculto] CONTRASEÑA=[oculto] Token=[oculto] ApiKey=[oculto]"},
      // JSON members whose key names a secret.
      {R"({"password":"hunter2","user":"juan"})", R"({"password":"[oculto]","user":"juan"})"},
      {R"({"access_token" : "abc def", "n": 1})", R"({"access_token" : "[oculto]", "n": 1})"},
      {R"({"apiKey":"a\"b","Contraseña":"c"})", R"({"apiKey":"[oculto]","Contraseña":"[oculto]"})"},
      {R"({"token":"","tokens":["x"]})", R"({"token":"","tokens":["x"]})"},
      // A stray quote before the member does not hide it from the rule.
      {R"(monitor 27" -> {"access_token":"9f8e7d6c5b4a"})", R"(monitor 27" -> {"access_token":"[oculto]"})"},
      {R"(a"b"c" {"password" : "x1"} "d)", R"(a"b"c" {"password" : "[oculto]"} "d)"},
      // A member that starts inside another secret's value is still found.
      {R"(x token":"{\"access_token":"s3cr3t"})", R"(x token":"[oculto]":"[oculto]"})"},
      {R"({"token":"a \"password\":\"p\" b"})", R"({"token":"[oculto]"})"},
      // A JSON Web Token inside quotes and parentheses keeps them.
      {"(\"" + jwt + "\")", "(\"[oculto]\")"},
      // GUIDs stay readable; the same hex digits without hyphens do not.
      {"plan 381b4222-f694-41f0-9685-ff5bb260df2e activo", "plan 381b4222-f694-41f0-9685-ff5bb260df2e activo"},
      {"plan 381b4222f69441f09685ff5bb260df2e", "plan [oculto]"},
      // 36 characters are not a GUID by their length: the hyphens must sit at 8-4-4-4-12.
      {"plan 381b4222f69441f09685ff5bb260df2e0a1b", "plan [oculto]"},
      {"plan 381b4222f-694-41f0-9685-ff5bb260df2e", "plan [oculto]"},
      {"plan 381b4222-f694-41f0-9685-ff5bb260df2e-", "plan [oculto]"},
      {"{1zzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzz9}", "{1zzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzz9}"},
      // Long key-like words need a digit.
      {std::string(40, 'k'), std::string(40, 'k')},
      {"clave=" "abcdefghijklmnopqrstuvwxyz0123456789", "[oculto]"},
      {"abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234"},  // 31: too short
      {"abcdefghijklmnopqrstuvwxyz+/=_-.9", "[oculto]"},
      // Keys of the hosted backend.
      {"sb_secret_abc y sb_publishable_def", "[oculto] y [oculto]"},
      // E-mail addresses.
      {"(juan@example.com), listo", "([mail]), listo"},
      {"@juan juan@localhost", "@juan juan@localhost"},
      // Every kind of line break folds into the line, so none can forge a line.
      {"uno\ndos\r\ntres", "uno ⏎ dos ⏎ tres"},
      {"a\rINFO forjada", "a ⏎ INFO forjada"},
      {"a\vb\fc\u0085d\u2028e\u2029f", "a ⏎ b ⏎ c ⏎ d ⏎ e ⏎ f"},
      {"\r\r\n\n", " ⏎  ⏎  ⏎ "},
      // Other control characters are shown, not written: NUL, escape, bell, DEL.
      {std::string("a\0b", 3), "a\u2400b"},
      {"\x1B[2Jborrado\x07\x7F", "\u241B[2Jborrado\u2407\u2421"},
      {"col\tumna", "col\tumna"},
      {"", ""},
      {"  dos  espacios ", "  dos  espacios "},
      // Broken UTF-8 is written as replacement characters.
      {"mal\xFF", "mal\xEF\xBF\xBD"},
  };
  for (const auto& c : casos) EXPECT_EQ(registro_depurar(c.entrada), c.esperado) << "entrada: " << c.entrada;
}

// Whatever stands before it (stray quotes, backslashes, broken UTF-8, line
// breaks), a secret JSON member never reaches the log in the clear.
TEST(Depurar, UnMiembroSecretoNuncaQuedaALaVista) {
  std::mt19937 azar(20261219);
  const std::vector<std::string> piezas = {"\"", "\\", ":", " ", "{", "}", "a", "é", "\n", "\r", "=", "token",
                                           "\xFF", std::string(1, '\0'), "\"x\":", "password=", ",", "\t"};
  const std::vector<std::string> claves = {"access_token", "Password", "contraseña", "apiKey", "refresh_TOKEN"};
  const std::vector<std::string> dos_puntos = {":", " : ", "\t:", ": "};
  for (int n = 0; n < 3000; ++n) {
    std::string previo;
    for (int k = std::uniform_int_distribution<int>(0, 12)(azar); k > 0; --k)
      previo += piezas[std::uniform_int_distribution<std::size_t>(0, piezas.size() - 1)(azar)];
    std::string secreto = "Q";
    for (int k = 0; k < 9; ++k) secreto += static_cast<char>('R' + std::uniform_int_distribution<int>(0, 8)(azar));
    const std::string& clave = claves[n % claves.size()];
    const std::string mensaje = previo + "{\"" + clave + "\"" + dos_puntos[n % dos_puntos.size()] + "\"" +
                                secreto + "\"}";
    EXPECT_EQ(registro_depurar(mensaje).find(secreto), std::string::npos) << "mensaje: " << mensaje;
  }
}

TEST(Depurar, LosMensajesLargosSeCortanEnDosMilCaracteres) {
  EXPECT_EQ(registro_depurar(std::string(2500, 'a')), std::string(2000, 'a') + "…");
  EXPECT_EQ(registro_depurar(std::string(2000, 'a')), std::string(2000, 'a'));
  // Counted in characters, not bytes.
  std::string enies;
  for (int i = 0; i < 2001; ++i) enies += "ñ";
  std::string esperado;
  for (int i = 0; i < 2000; ++i) esperado += "ñ";
  EXPECT_EQ(registro_depurar(enies), esperado + "…");
}

}  // namespace
}  // namespace lumo

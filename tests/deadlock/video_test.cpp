/*
 * Tests the line editor for the game's settings text and the search for the folder that holds it.
 * The editor works on single lines: it rewrites the first one made of exactly a key and a value,
 * adds a new one when none matches, or removes it when no value is given. The rest of the text
 * keeps its bytes, apart from a final line ending added when missing. Lookup follows the same
 * matching rule, ignoring case, so a line that was just written can be found again.
 */
#include <gtest/gtest.h>

#include <string>

#include "comun/carpeta_datos.hpp"
#include "deadlock/video.hpp"

namespace lumo {
namespace {

TEST(DeadlockLinea, CasosDelEditor) {
  const std::string crlf = "\"video.cfg\"\r\n{\r\n\t\"setting.a\"\t\t\"1\"\r\n}\r\n";
  // An empty valor asks for the key to be removed.
  struct {
    const char* que;
    std::string texto;
    std::string clave;
    std::optional<std::string> valor;
    std::string esperado;
  } casos[] = {
      {"the key as given, CR LF kept", crlf, "SETTING.A", "0", "\"video.cfg\"\r\n{\r\n\t\"SETTING.A\"\t\t\"0\"\r\n}\r\n"},
      {"a new key before the closing brace", crlf, "setting.b", "2",
       "\"video.cfg\"\r\n{\r\n\t\"setting.a\"\t\t\"1\"\r\n\t\"setting.b\"\t\t\"2\"\r\n}\r\n"},
      {"a final line ending is added", "{\n\"a\" \"1\"\n}", "a", "2", "{\n\"a\"\t\t\"2\"\n}\n"},
      {"removing a missing key only adds the final line ending", "{\n\"a\" \"1\"\n}", "b", std::nullopt,
       "{\n\"a\" \"1\"\n}\n"},
      {"removing a key", crlf, "setting.A", std::nullopt, "\"video.cfg\"\r\n{\r\n}\r\n"},
      {"three tokens are no match", "{\n\t\"k\"\t\"1\"\t\"x\"\n}\n", "k", "2",
       "{\n\t\"k\"\t\"1\"\t\"x\"\n\t\"k\"\t\t\"2\"\n}\n"},
      {"an empty text", "", "k", "v", "\t\"k\"\t\t\"v\"\n"},
      {"before the run of closing braces", "\"a\"\n{\n\t\"b\"\n\t{\n\t\t\"x\"\t\t\"1\"\n\t}\n}\n", "y", "2",
       "\"a\"\n{\n\t\"b\"\n\t{\n\t\t\"x\"\t\t\"1\"\n\t\t\"y\"\t\t\"2\"\n\t}\n}\n"},
      {"no brace: appended, one tab", "\"a\"\t\"1\"\n", "b", "2", "\"a\"\t\"1\"\n\t\"b\"\t\t\"2\"\n"},
      {"indentation of the line before", "{\n    \"a\" \"1\"\n}\n", "b", "2", "{\n    \"a\" \"1\"\n    \"b\"\t\t\"2\"\n}\n"},
      {"its own indentation is kept", "{\n  \"a\"   \"1\" // x\n}\n", "a", "3", "{\n  \"a\"\t\t\"3\"\n}\n"},
      {"only the first matching line", "\"a\" \"1\"\n\"A\" \"2\"\n", "a", "9", "\"a\"\t\t\"9\"\n\"A\" \"2\"\n"},
  };
  // c is a reference, so the view points at the string in the table, which outlives the call.
  for (const auto& c : casos)
    EXPECT_EQ(deadlock_linea_poner(c.texto, c.clave, c.valor ? std::optional<std::string_view>(*c.valor) : std::nullopt),
              c.esperado)
        << c.que;
}

TEST(DeadlockLinea, RecorridoQueNoTocaElResto) {
  // Every other byte of the file, odd spacing and comments included, stays.
  const std::string texto = "// comentario\r\n\"video.cfg\"\r\n{\r\n  \"x\"   \"1\"\r\n\t\"fps_max\"\t\"60\"\r\n\r\n}\r\n";
  // The single tab on the fps_max line becomes two, while the x line keeps its three spaces and
  // the blank line stays.
  const std::string nuevo = deadlock_linea_poner(texto, "fps_max", "144");
  EXPECT_EQ(nuevo, "// comentario\r\n\"video.cfg\"\r\n{\r\n  \"x\"   \"1\"\r\n\t\"fps_max\"\t\t\"144\"\r\n\r\n}\r\n");
  EXPECT_EQ(deadlock_clave_buscar(nuevo, "FPS_MAX"), "144");
}

TEST(DeadlockBuscar, PrimeraLineaDeDosTokens) {
  // The first k line has three tokens and is passed over. The second matches in spite of the
  // capital and wins over the later one; its value is returned as written, with the backslash
  // still in it.
  const std::string t = "{\n\t\"k\"\t\"a\"\t\"b\"\n  \"K\"  \"v\\\"w\"  \n\t\"k\"\t\"otro\"\n}\n";
  EXPECT_EQ(deadlock_clave_buscar(t, "k"), "v\\\"w");
  EXPECT_EQ(deadlock_clave_buscar(t, "z"), std::nullopt);
  // A key without a value is not a match.
  EXPECT_EQ(deadlock_clave_buscar("\"solo\"\n", "solo"), std::nullopt);
  // The no-break space before the key and the wide space after the value are trimmed like ordinary
  // ones.
  EXPECT_EQ(deadlock_clave_buscar("\xC2\xA0\"k\"\t\"1\"\xE3\x80\x80\r\n", "k"), "1");
}

TEST(DeadlockCarpeta, SoloConVideoTxtComoArchivo) {
  prueba::CarpetaDatos c;
  const auto steam = c.carpeta / "Steam";
  const auto cfg = steam / "userdata" / "1" / "1422450" / "local" / "cfg";
  std::filesystem::create_directories(cfg);
  EXPECT_FALSE(deadlock_video_ruta_en(steam, 1));
  // A folder by that name does not count, so checking that the path exists is not enough.
  std::filesystem::create_directories(cfg / "video.txt");
  EXPECT_FALSE(deadlock_video_ruta_en(steam, 1));
  // The folder must go first, because a file cannot be written under the same name.
  std::filesystem::remove(cfg / "video.txt");
  prueba::escribir(cfg / "video.txt", "{\n}\n");
  EXPECT_EQ(deadlock_video_ruta_en(steam, 1), cfg);
  EXPECT_FALSE(deadlock_video_ruta_en(steam, 2));
}

}  // namespace
}  // namespace lumo

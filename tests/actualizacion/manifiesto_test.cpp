/*
 * Checks the pieces of the updater that need no network: base64 reading, version comparison,
 * manifest parsing, the command line for an installer and Ed25519 verification. Most tests are
 * tables of inputs with the expected value, where an empty optional stands for a refused input.
 * For refused manifests a fragment of the error is compared too, which shows that the intended
 * check refused them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "actualizacion/actualizacion.hpp"
#include "plataforma/firma.hpp"

namespace lumo::actualizacion {
namespace {

// Two digits make one byte, so "72" gives the byte 0x72. Writing the condition as i + 1 < size
// keeps an empty text from underflowing and ignores an odd last digit.
std::string hex(std::string_view h) {
  std::string r;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) r.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return r;
}

// An empty text is refused and not read as zero bytes. Padding is required and may stand only at
// the end: "TQ==" gives one byte, "TQ" gives nothing.
TEST(Base64, LeeSoloElAlfabetoEstandarConRelleno) {
  struct Caso {
    const char* texto;
    std::optional<std::string> esperado;
  };
  const Caso casos[] = {
      {"", std::nullopt},
      {"TWFu", std::string("Man")},
      {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")},
      {"TQ", std::nullopt},          // without padding
      {"T===", std::nullopt},        // padding too early
      {"TQ==TWFu", std::nullopt},    // padding inside
      {"TW-u", std::nullopt},        // URL alphabet
      {"TW u", std::nullopt},        // blank
      {"////", std::string("\xff\xff\xff")},
  };
  for (const auto& c : casos) {
    auto r = base64_leer(c.texto);
    if (c.esperado) {
      ASSERT_TRUE(r.has_value()) << c.texto;
      EXPECT_EQ(*r, *c.esperado) << c.texto;
    } else {
      EXPECT_FALSE(r.has_value()) << c.texto;
    }
  }
}

// The parts are compared as numbers: 0.10.0 is above 0.9.9, although as text it would be below. A
// pre-release ranks under its release, and alfa under beta. Anything but three numbers without
// leading zeros, or a pre-release that is empty or holds a slash, has no order at all.
TEST(Versiones, ComparaNumerosYPrevias) {
  struct Caso {
    const char *a, *b;
    // 1 when a is newer, -1 when it is older, 0 when both are equal; empty when one cannot be read
    // as a version.
    std::optional<int> esperado;
  };
  const Caso casos[] = {
      {"0.2.0", "0.1.0", 1},     {"0.1.0", "0.2.0", -1},      {"1.0.0", "1.0.0", 0},
      {"0.10.0", "0.9.9", 1},    {"1.0.0", "1.0.0-beta", 1},  {"1.0.0-alfa", "1.0.0-beta", -1},
      {"2.0.0", "10.0.0", -1},   {"1.0", "1.0.0", std::nullopt}, {"1.0.0.0", "1.0.0", std::nullopt},
      {"01.0.0", "1.0.0", std::nullopt}, {"1.a.0", "1.0.0", std::nullopt}, {"1.0.0-", "1.0.0", std::nullopt},
      {"1.0.0-../x", "1.0.0", std::nullopt}, {"", "1.0.0", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(comparar_versiones(c.a, c.b), c.esperado) << c.a << " vs " << c.b;
}

// 64 bytes are 21 groups of three and one byte over: 84 characters plus "AA==", 88 in all. It has
// the right form without signing anything, which is enough because manifiesto_leer only decodes
// it.
const std::string FIRMA_B64 = std::string(86, 'A') + "==";  // 64 zero bytes

// extra goes in after "notes" and must bring its own comma. A repeated key there replaces the
// earlier value, which is how a case below turns the notes into a number.
std::string manifiesto(const std::string& version, const std::string& url, const std::string& firma,
                       const std::string& extra = "") {
  return R"({"version":")" + version + R"(","notes":"- Algo: nuevo","pub_date":"2026-12-19T10:00:00Z",)" + extra +
         R"("platforms":{"windows-x86_64":{"url":")" + url + R"(","signature":")" + firma + R"("}}})";
}

TEST(Manifiesto, LeeUnoBienFormado) {
  // The leading v of the version is accepted and dropped.
  auto m = manifiesto_leer(manifiesto("v0.2.0", "https://ejemplo.test/i.msi", FIRMA_B64), "windows-x86_64");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->version, "0.2.0");
  EXPECT_EQ(m->notas, "- Algo: nuevo");
  EXPECT_EQ(m->fecha, "2026-12-19T10:00:00Z");
  EXPECT_EQ(m->url, "https://ejemplo.test/i.msi");
  // The field holds the decoded bytes, not the base64 text.
  EXPECT_EQ(m->firma, std::string(64, '\0'));
}

TEST(Manifiesto, RechazaLoQueNoSirve) {
  struct Caso {
    std::string texto;
    std::string plataforma;
    std::string parte_del_error;
  };
  // The version becomes part of the downloaded file's name, so one with a path in it must be
  // refused. The case with a good manifest asks for a platform it does not list, and the error
  // must name that platform.
  const Caso casos[] = {
      {"no es json", "windows-x86_64", "no es JSON"},
      {"[1,2]", "windows-x86_64", "no es JSON"},
      {manifiesto("0.2", "https://e.test/i", FIRMA_B64), "windows-x86_64", "versión válida"},
      {manifiesto("0.2.0/../../x", "https://e.test/i", FIRMA_B64), "windows-x86_64", "versión válida"},
      {manifiesto("0.2.0", "http://e.test/i", FIRMA_B64), "windows-x86_64", "https"},
      {manifiesto("0.2.0", "file:///c:/x.exe", FIRMA_B64), "windows-x86_64", "https"},
      {manifiesto("0.2.0", "https://e.test/i", "corta=="), "windows-x86_64", "firma"},
      {manifiesto("0.2.0", "https://e.test/i", std::string(88, '*')), "windows-x86_64", "firma"},
      {manifiesto("0.2.0", "https://e.test/i", FIRMA_B64), "linux-x86_64", "linux-x86_64"},
      {manifiesto("0.2.0", "https://e.test/i", FIRMA_B64, R"("notes":5,)"), "windows-x86_64", "otro tipo"},
  };
  for (const auto& c : casos) {
    auto m = manifiesto_leer(c.texto, c.plataforma);
    ASSERT_FALSE(m.has_value()) << c.texto;
    EXPECT_NE(m.error().find(c.parte_del_error), std::string::npos) << m.error();
  }
}

TEST(Instalador, SeAbreEnModoPasivo) {
  // The extension is recognized without regard to case. A .msi cannot be started by itself and
  // goes through msiexec.exe, while an .exe is its own program.
  const auto msi = arranque_pasivo(std::filesystem::path("c") / "instalador-1.0.0.MSI");
  EXPECT_EQ(msi.programa, "msiexec.exe");
  ASSERT_EQ(msi.argumentos.size(), 4u);
  EXPECT_EQ(msi.argumentos[0], "/i");
  EXPECT_EQ(msi.argumentos[2], "/passive");
  const auto exe = arranque_pasivo(std::filesystem::path("c") / "instalador-1.0.0.exe");
  // Only the file name is looked for, because the separator before it depends on the system.
  EXPECT_NE(exe.programa.find("instalador-1.0.0.exe"), std::string::npos);
  EXPECT_EQ(exe.argumentos, std::vector<std::string>{"/passive"});
}

// RFC 8032, section 7.1, test 1 (empty message) and test 2 (one byte).
TEST(Ed25519, VectoresDelEstandar) {
  const std::string clave1 = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  const std::string firma1 = hex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2"
      "4655141438e7a100b");
  const std::string clave2 = hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  const std::string firma2 = hex(
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302ae"
      "eb00d291612bb0c00");
  EXPECT_TRUE(plataforma::ed25519_valida("", firma1, clave1));
  EXPECT_TRUE(plataforma::ed25519_valida("\x72", firma2, clave2));
  // One bit off anywhere, or the other key, or the other message: not valid.
  std::string mala = firma1;
  // Flips a single bit of the signature.
  mala[10] ^= 0x01;
  EXPECT_FALSE(plataforma::ed25519_valida("", mala, clave1));
  EXPECT_FALSE(plataforma::ed25519_valida("", firma1, clave2));
  EXPECT_FALSE(plataforma::ed25519_valida("x", firma1, clave1));
  // A signature of 63 bytes or a key of 31 must give false: the verification works on fixed sizes
  // and would otherwise read past the end.
  EXPECT_FALSE(plataforma::ed25519_valida("", firma1.substr(0, 63), clave1));
  EXPECT_FALSE(plataforma::ed25519_valida("", firma1, clave1.substr(0, 31)));
}

TEST(Ajustes, UnaCompilacionSinDireccionesLoDice) {
  // This tree's build sets no release endpoints: the check must say so
  // rather than pretend the program is up to date.
  auto a = ajustes_de_la_app();
  // The skip leaves the test, so error() below is reached only when there is no value.
  if (a) GTEST_SKIP() << "esta compilación trae direcciones de actualización";
  EXPECT_NE(a.error().find("no tiene configurado"), std::string::npos) << a.error();
}

}  // namespace
}  // namespace lumo::actualizacion

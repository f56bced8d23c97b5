// The hardware id's parts on both targets: which texts hold an id, which
// source decides, and the derived value (gold values computed apart with
// Python's hmac module).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plataforma/equipo.hpp"

namespace lumo::plataforma {
namespace {

TEST(IdEquipo, HmacSha256DeReferencia) {
  // RFC 4231, test case 2.
  auto mac = hmac_sha256("Jefe", "what do ya want for nothing?");
  ASSERT_TRUE(mac) << mac.error();
  std::string hex;
  // Each byte gives two digits, high half first, so 0x5b is written "5b" and the 32 bytes of the
  // MAC become the 64 characters compared below.
  for (auto b : *mac) {
    static constexpr char D[] = "0123456789abcdef";
    hex += D[b >> 4];
    hex += D[b & 0xF];
  }
  EXPECT_EQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(IdEquipo, QueTextoEsUnId) {
  // Three outcomes are told apart: an id gives 32 lowercase digits without braces or hyphens, a
  // blank text or "uninitialized" succeeds with nothing, and a malformed text fails. id_equipo_de
  // depends on the difference: after nothing it tries the next source, after a failure it stops.
  struct Caso {
    const char* que;
    std::string texto;
    std::optional<std::string> id;  // nothing: no id
    bool falla = false;
  };
  // Counting digits is not enough: "guiones corridos" has all 32, but its first group has nine and
  // its second three. The all-zero id is well formed and still fails, since every PC with such
  // firmware would share it.
  const std::vector<Caso> casos = {
      {"GUID de Windows en mayúsculas", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
      {"GUID entre llaves", "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
      {"machine-id con salto de línea", "a1b2c3d4e5f60718293a4b5c6d7e8f90\n", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
      {"UUID de DMI con blancos", "  4c4c4544-003a-3510-804b-b4c04f4a4d32 \r\n", "4c4c4544003a3510804bb4c04f4a4d32"},
      {"vacío", "", std::nullopt},
      {"sólo un salto de línea", "\n", std::nullopt},
      {"machine-id sin inicializar", "uninitialized\n", std::nullopt},
      {"un dígito de menos", "a1b2c3d4e5f60718293a4b5c6d7e8f9", std::nullopt, true},
      {"una letra que no es hex", "g1b2c3d4e5f60718293a4b5c6d7e8f90", std::nullopt, true},
      {"guiones corridos", "0f1e2d3c4-b5a-6978-8796-a5b4c3d2e1f0", std::nullopt, true},
      {"llave sin cerrar", "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", std::nullopt, true},
      {"dos ids", "a1b2c3d4e5f60718293a4b5c6d7e8f90 a1b2c3d4e5f60718293a4b5c6d7e8f90", std::nullopt, true},
      {"todo ceros (firmware sin número)", "00000000-0000-0000-0000-000000000000", std::nullopt, true},
      {"texto cualquiera", "MI-PC", std::nullopt, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = id_equipo_normalizar(c.texto);
    if (c.falla) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r) << r.error();
    // *r is itself an optional, so one comparison covers the rows with an id and those that
    // succeed with nothing.
    EXPECT_EQ(*r, c.id);
  }
}

// Builds a source that answers the same result at each call. The lambda keeps the pointer leidas
// and adds one per call, so the counter must outlive the source.
FuenteIdEquipo fuente(std::string nombre, Resultado<std::optional<std::string>> texto, int* leidas = nullptr) {
  return {std::move(nombre), [texto, leidas] {
            if (leidas) ++*leidas;
            return texto;
          }};
}

TEST(IdEquipo, LaPrimeraFuenteConIdDecide) {
  const std::optional<std::string> nada;
  const std::string guid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
  const std::string otro = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
  struct Caso {
    const char* que;
    std::vector<FuenteIdEquipo> fuentes;
    std::string id;              // expected id, when it succeeds
    std::string parte_del_fallo;  // else a part of the failure text
  };
  std::vector<Caso> casos;
  casos.push_back({"la primera tiene id", {fuente("A", guid), fuente("B", otro)}, "ddce6cc82bd5e96345712e07625e98d2", ""});
  // This row and the next expect the same value: once A gives no id, it makes no difference
  // whether it was missing or blank.
  casos.push_back({"la primera falta", {fuente("A", nada), fuente("B", otro)}, "11a1aa9c802ed8772fc4ca193142fe46", ""});
  casos.push_back({"la primera está vacía", {fuente("A", std::string("\n")), fuente("B", otro)},
                   "11a1aa9c802ed8772fc4ca193142fe46", ""});
  // A damaged or unreadable A fails the whole call although B has a good id. Going on to B would
  // give this PC a different id as soon as A could be read again.
  casos.push_back({"la primera está dañada", {fuente("A", std::string("basura")), fuente("B", otro)}, "", "(A) está dañado"});
  casos.push_back({"la primera no se pudo leer",
                   {fuente("A", Resultado<std::optional<std::string>>(fallo("sin acceso"))), fuente("B", otro)},
                   "",
                   "(A): sin acceso"});
  casos.push_back({"ninguna", {fuente("A", nada), fuente("B", std::string("uninitialized"))}, "",
                   "Esta PC no tiene un identificador de equipo."});
  casos.push_back({"sin fuentes", {}, "", "Esta PC no tiene un identificador de equipo."});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = id_equipo_de(c.fuentes);
    // An empty id marks the rows that must fail.
    if (c.id.empty()) {
      ASSERT_FALSE(r) << *r;
      EXPECT_NE(r.error().find(c.parte_del_fallo), std::string::npos) << r.error();
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.id);
    }
  }
}

TEST(IdEquipo, ElMismoIdEscritoDistintoEsLaMismaPcYElCrudoNoSale) {
  const std::optional<std::string> nada;
  const FuenteIdEquipo guid[] = {fuente("A", std::string("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"))};
  const FuenteIdEquipo hex[] = {fuente("A", std::string("0f1e2d3c4b5a69788796a5b4c3d2e1f0\n"))};
  // Braces, capitals, hyphens and the line break have to go before the value is derived; hashing
  // the texts as written would give one PC two ids.
  auto a = id_equipo_de(guid), b = id_equipo_de(hex);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->find("0f1e2d3c"), std::string::npos);
}

TEST(IdEquipo, NoLeeMasFuentesQueLasQueHacenFalta) {
  int leidas_a = 0, leidas_b = 0;
  // B holds a text that would fail if it were read, and the counters show that the search ended at
  // A.
  const FuenteIdEquipo fuentes[] = {fuente("A", std::string("a1b2c3d4e5f60718293a4b5c6d7e8f90"), &leidas_a),
                                    fuente("B", std::string("basura"), &leidas_b)};
  ASSERT_TRUE(id_equipo_de(fuentes));
  EXPECT_EQ(leidas_a, 1);
  EXPECT_EQ(leidas_b, 0);
}

}  // namespace
}  // namespace lumo::plataforma

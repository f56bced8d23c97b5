/*
 * Checks the table of embedded web files against the built interface: which paths it holds, their
 * content types, how a requested path is resolved, and that each entry decompresses to the bytes
 * on disk. The build supplies the output folder and says whether the interface was built at all.
 */
#include "activos/activos.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Skipping in SetUp keeps the test body from running, so no test here sees a table from a build
// without the interface.
class Activos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LUMO_WEB_CONSTRUIDA) {
      GTEST_SKIP() << "sin node no se construyó la interfaz";
    }
  }
};

TEST_F(Activos, LaTablaTieneLaPaginaYLosScriptsQueNombra) {
  const lumo::Activo* pagina = lumo::activo_buscar("/index.html");
  ASSERT_NE(pagina, nullptr);
  EXPECT_EQ(pagina->tipo, "text/html");
  std::set<std::string_view> rutas;
  for (const auto& a : lumo::activos_todos()) rutas.insert(a.ruta);
  // Counts the paths with this beginning and end, whatever stands between them, so the tests need
  // not know the variable part of a file name. ".woff" does not count ".woff2" files, as the end
  // must match exactly.
  auto con = [&](std::string_view prefijo, std::string_view fin) {
    int n = 0;
    for (auto r : rutas) n += r.starts_with(prefijo) && r.ends_with(fin);
    return n;
  };
  EXPECT_EQ(con("/assets/index-", ".js"), 1);
  EXPECT_EQ(con("/assets/principal-", ".js"), 1);
  EXPECT_EQ(con("/assets/principal-", ".css"), 1);
  EXPECT_EQ(con("/assets/confianza-", ".js"), 1);
  EXPECT_EQ(con("/assets/confianza-", ".css"), 1);
  EXPECT_EQ(con("/assets/superposicion-", ".js"), 1);
  EXPECT_GT(con("/assets/barlow-latin-400-normal-", ".woff2"), 0);
  EXPECT_GT(con("/assets/chakra-petch-latin-700-normal-", ".woff"), 0);
  // Sorted and without repeats: activo_buscar relies on it.
  auto todos = lumo::activos_todos();
  // Strictly less, so a repeated path fails as well as a wrong order. The set above would have
  // hidden a repeat.
  for (size_t i = 1; i < todos.size(); ++i) EXPECT_LT(todos[i - 1].ruta, todos[i].ruta);
}

TEST_F(Activos, TiposPorExtension) {
  for (const auto& a : lumo::activos_todos()) {
    std::string_view esperado = a.ruta.ends_with(".js")      ? "text/javascript"
                                : a.ruta.ends_with(".css")   ? "text/css"
                                : a.ruta.ends_with(".woff2") ? "font/woff2"
                                : a.ruta.ends_with(".woff")  ? "font/woff"
                                : a.ruta.ends_with(".html")  ? "text/html"
                                                             : "";
    // An extension outside the list gives an empty expectation and its type is not checked.
    if (!esperado.empty()) {
      EXPECT_EQ(a.tipo, esperado) << a.ruta;
    }
  }
}

// A requested path, the path of the entry served for it, and the lookups that missed, in the order
// they were reported.
struct CasoResolver {
  std::string pedida;
  std::string servida;
  std::vector<std::string> faltas;
};

// A path is tried as it is, then with ".html", then with "/index.html" added, and each miss is
// reported. "/index" hits at the second try, so it has one miss; "/configuracion" misses all three
// and gets the main page. The endings are simply appended, hence "//index.html" for "/", and case
// counts.
TEST_F(Activos, ResolverCaeEnIndexHtmlYAnotaCadaFalta) {
  const CasoResolver casos[] = {
      {"/index.html", "/index.html", {}},
      {"/index", "/index.html", {"/index"}},
      {"/", "/index.html", {"/", "/.html", "//index.html"}},
      {"/configuracion", "/index.html", {"/configuracion", "/configuracion.html", "/configuracion/index.html"}},
      {"/assets/no-existe.js", "/index.html",
       {"/assets/no-existe.js", "/assets/no-existe.js.html", "/assets/no-existe.js/index.html"}},
      {"/INDEX.HTML", "/index.html", {"/INDEX.HTML", "/INDEX.HTML.html", "/INDEX.HTML/index.html"}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> faltas;
    const lumo::Activo* a = lumo::activo_resolver(c.pedida, [&](std::string_view r) { faltas.emplace_back(r); });
    ASSERT_NE(a, nullptr) << c.pedida;
    EXPECT_EQ(a->ruta, c.servida) << c.pedida;
    EXPECT_EQ(faltas, c.faltas) << c.pedida;
  }
  // A real asset is served as itself.
  const auto& primero = lumo::activos_todos().front();
  // Compares addresses: the result is the table's own entry, not a copy.
  EXPECT_EQ(lumo::activo_resolver(primero.ruta), &primero);
  EXPECT_EQ(lumo::activo_buscar("/no/existe"), nullptr);
}

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Checks both directions: each built file must be in the table, and the equal count at the end
// shows that the table holds nothing beyond them.
TEST_F(Activos, CadaArchivoDescomprimeIgualAlConstruido) {
  const fs::path salida = LUMO_WEB_SALIDA;
  size_t vistos = 0;
  for (const auto& e : fs::recursive_directory_iterator(salida)) {
    if (!e.is_regular_file()) continue;
    std::string ruta = "/" + fs::relative(e.path(), salida).generic_string();
    const lumo::Activo* a = lumo::activo_buscar(ruta);
    ASSERT_NE(a, nullptr) << ruta << " no está en la tabla";
    auto r = lumo::activo_descomprimir(*a);
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string original = leer(e.path());
    EXPECT_EQ(r->size(), original.size()) << ruta;
    // Compared inside EXPECT_TRUE so that a difference prints the path and not the whole content
    // of both files.
    EXPECT_TRUE(*r == original) << ruta << " difiere";
    ++vistos;
  }
  EXPECT_EQ(vistos, lumo::activos_todos().size());
}

// Covers a stream that ends halfway and one that is noise from its first byte. Both must come back
// as an error naming the file, not as partial content.
TEST_F(Activos, UnFlujoCortadoOAlteradoFallaConTexto) {
  const lumo::Activo* a = lumo::activo_buscar("/index.html");
  ASSERT_NE(a, nullptr);
  lumo::Activo cortado = *a;
  cortado.comprimido = a->comprimido.substr(0, a->comprimido.size() / 2);
  auto r = lumo::activo_descomprimir(cortado);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("/index.html"), std::string::npos);
  std::string basura(64, '\xff');
  lumo::Activo roto{"/roto.js", basura, "text/javascript"};
  auto r2 = lumo::activo_descomprimir(roto);
  ASSERT_FALSE(r2.has_value());
  EXPECT_NE(r2.error().find("/roto.js"), std::string::npos);
}

}  // namespace

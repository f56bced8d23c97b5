// The save dialog's final name: the extension is added to a typed name that
// lacks it, and when that completed name is a file already there, the user
// is asked about that very file; a "no" sends them back to the dialog.
#include <gtest/gtest.h>

#include <set>

#include "plataforma/dialogo_guardar.hpp"

namespace lumo::plataforma {
namespace {

TEST(DialogoGuardar, ConExtension) {
  struct Caso {
    const char *ruta, *extension, *esperada;
  };
  const Caso casos[] = {
      {"/home/ana/Plan", "pow", "/home/ana/Plan.pow"},
      {"/home/ana/Plan.pow", "pow", "/home/ana/Plan.pow"},
      {"/home/ana/PLAN.POW", "pow", "/home/ana/PLAN.POW"},
      {"/home/ana/Plan.txt", "pow", "/home/ana/Plan.txt.pow"},
      {"/home/ana/pow", "pow", "/home/ana/pow.pow"},
      {"/home/ana/Plan", "", "/home/ana/Plan"},
  };
  for (const auto& c : casos) EXPECT_EQ(guardar_con_extension(c.ruta, c.extension), c.esperada) << c.ruta;
}

TEST(DialogoGuardar, NombreFinal) {
  struct Caso {
    const char* que;
    std::string elegida;
    std::set<std::string> existentes;
    bool reemplazar;  // the user's answer, when asked
    std::optional<std::string> esperada;
    std::vector<std::string> preguntas;
  };
  const Caso casos[] = {
      // The dialog itself asked about a typed name with the extension.
      {"con extensión, existente", "/d/a.png", {"/d/a.png"}, false, "/d/a.png", {}},
      {"completado, libre", "/d/a", {"/d/a"}, false, "/d/a.png", {}},
      {"completado, existente, sí", "/d/a", {"/d/a.png"}, true, "/d/a.png", {"/d/a.png"}},
      {"completado, existente, no", "/d/a", {"/d/a.png"}, false, std::nullopt, {"/d/a.png"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    std::vector<std::string> preguntas;
    auto r = guardar_nombre_final(
        c.elegida, "png", [&](const std::string& p) { return c.existentes.contains(p); },
        [&](const std::string& p) {
          preguntas.push_back(p);
          return c.reemplazar;
        });
    EXPECT_EQ(r, c.esperada);
    EXPECT_EQ(preguntas, c.preguntas);
  }
}

}  // namespace
}  // namespace lumo::plataforma

// Which known games sit on a lettered drive, and the letters the review
// script is asked about.
#include <gtest/gtest.h>

#include "revision/revision.hpp"

namespace lumo {
namespace {

Json juego(std::string nombre, std::string exe) { return {{"nombre", std::move(nombre)}, {"exe", std::move(exe)}}; }

TEST(RevisionJuegos, LetrasOrdenadasSinRepetirYJuegosEnSuOrden) {
  // Ten entries, of which four pass: a path counts only when it begins with a letter, a colon and
  // a backslash. The network path, the relative one, the empty one, the bare "E:", "F:/" with a
  // forward slash and the digit "1:" are dropped.
  const Json lista = {juego("Uno", "D:\\Juegos\\uno.exe"), juego("Red", "\\\\nas\\juegos\\red.exe"),
                      juego("Dos", "D:\\Juegos\\dos.exe"), juego("Chico", "c:\\Juegos\\chico.exe"),
                      juego("Tres", "D:\\tres.exe"),        juego("Relativo", "juegos\\rel.exe"),
                      juego("Vacio", ""),                   juego("SoloLetra", "E:"),
                      juego("Barra", "F:/juego.exe"),       juego("Digito", "1:\\x.exe")};
  const auto r = revision_juegos_en_discos(lista);
  // D is met first and three times, c in lower case; the letters still come out in upper case,
  // sorted and once each.
  EXPECT_EQ(r.letras, (std::vector<std::string>{"C", "D"}));
  // The games keep the order of the list instead, so Chico on C: stays between Dos and Tres.
  EXPECT_EQ(r.juegos, (Json{{{"nombre", "Uno"}, {"letra", "D:"}},
                            {{"nombre", "Dos"}, {"letra", "D:"}},
                            {{"nombre", "Chico"}, {"letra", "C:"}},
                            {{"nombre", "Tres"}, {"letra", "D:"}}}));
}

TEST(RevisionJuegos, SinJuegosOSoloRutasQueNoSirven) {
  for (const Json& lista : {Json::array(), Json{juego("Red", "\\\\nas\\x.exe"), juego("R", "x.exe")}, Json(nullptr),
                            Json{{{"nombre", "Sin exe"}}, Json(5)}}) {
    const auto r = revision_juegos_en_discos(lista);
    EXPECT_TRUE(r.letras.empty()) << lista.dump();
    // Even a null list must give an empty array here, not null.
    EXPECT_EQ(r.juegos, Json::array()) << lista.dump();
  }
}

}  // namespace
}  // namespace lumo

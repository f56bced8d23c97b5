// Long-running children read line by line while they run: the eco child for
// arguments and the end of output, the PresentMon stand-in (synthetic frames
// without end) for a child that runs until it is ended.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "entorno.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/hijo.hpp"

namespace lumo::prueba {
namespace {

using namespace std::chrono_literals;
using plataforma::Hijo;
using plataforma::LectorLineas;

using HijoLargo = EntornoPlataforma;

// A source of bytes from memory in pieces of at most `paso`, failing after
// `falla_en` bytes when given.
LectorLineas::Fuente memoria(std::string texto, std::size_t paso, std::optional<std::size_t> falla_en = {}) {
  // The lambda is not mutable, so it could not advance a captured number; it can change what the
  // pointer leads to. Copies of the source share this one position.
  auto pos = std::make_shared<std::size_t>(0);
  return [texto = std::move(texto), paso, falla_en, pos](char* d, std::size_t n) -> Resultado<std::size_t> {
    // The failure comes only after the bytes before it were handed over: with falla_en 6, the call
    // that finds the position at 6 fails.
    if (falla_en && *pos >= *falla_en) return fallo("se cortó");
    // Once the text is used up k is 0, and that successful read of nothing is how the source tells
    // its end.
    std::size_t k = std::min({n, paso, texto.size() - *pos});
    // Shortens the piece so that the position lands exactly on falla_en: at 5 with a limit of 6,
    // one byte goes out.
    if (falla_en) k = std::min(k, *falla_en - *pos);
    std::copy_n(texto.data() + *pos, k, d);
    *pos += k;
    return k;
  };
}

// Stops at the end of the output and also after a read failure, so callers ask fallo_lectura which
// it was. It needs a source that ends.
std::vector<std::string> todas(LectorLineas& l) {
  std::vector<std::string> r;
  while (auto x = l.siguiente()) r.emplace_back(*x);
  return r;
}

TEST(LectorLineas, FinesDeLineaYBufferChico) {
  struct Caso {
    const char* nombre;
    std::string texto;
    std::size_t capacidad, paso;
    std::vector<std::string> lineas;
  };
  const std::string larga(50, 'x');
  // With reads of three bytes, "ab\r" arrives first and its "\n" only with the next read, so the
  // CR cannot be judged until then. The line of 50 characters has to be joined from many reads
  // through a buffer of 4.
  const Caso casos[] = {
      {"LF y CRLF", "a\nb\r\nc\n", 8192, 8192, {"a", "b", "c"}},
      {"última sin salto", "a\nb", 8192, 8192, {"a", "b"}},
      {"líneas vacías", "\n\r\n\nz\n", 8192, 8192, {"", "", "", "z"}},
      {"más larga que el buffer", "1\n" + larga + "\r\n2\n", 4, 3, {"1", larga, "2"}},
      {"CR partido entre lecturas", "ab\r\ncd\r\n", 3, 3, {"ab", "cd"}},
      {"nada", "", 16, 16, {}},
      {"un CR solo queda", "a\rb\n", 16, 16, {"a\rb"}},
  };
  for (const auto& c : casos) {
    LectorLineas l(memoria(c.texto, c.paso), c.capacidad);
    EXPECT_EQ(todas(l), c.lineas) << c.nombre;
    EXPECT_FALSE(l.fallo_lectura()) << c.nombre;
  }
}

TEST(LectorLineas, UnErrorDeLecturaTermina) {
  LectorLineas l(memoria("uno\ndos\ntres\n", 2, 6), 4);
  // An unfinished last line counts at a normal end, as "b" in "a\nb" does, but not after a
  // failure, when the rest of it is unknown.
  EXPECT_EQ(todas(l), (std::vector<std::string>{"uno"})) << "the cut \"do\" is dropped";
  EXPECT_TRUE(l.fallo_lectura());
  EXPECT_FALSE(l.siguiente());
}

TEST_F(HijoLargo, SalidaLineaPorLineaHastaElFin) {
  // A blank, letters outside ASCII and an empty argument are the ones easily lost when a command
  // line is put together.
  auto h = Hijo::iniciar({LUMO_ECO, {"con espacio", "ñandú", ""}, true, false});
  ASSERT_TRUE(h) << h.error();
  EXPECT_GT(h->pid(), 0u);
  auto salida = h->tomar_salida();
  ASSERT_TRUE(salida);
  EXPECT_FALSE(h->tomar_salida()) << "taken once";
  EXPECT_FALSE(h->tomar_error()) << "standard error was discarded";
  LectorLineas l(std::move(*salida));
  auto lineas = todas(l);
  ASSERT_EQ(lineas.size(), 1u);
  const Json j = Json::parse(lineas[0]);
  EXPECT_EQ(j["argumentos"], Json({"con espacio", "ñandú", ""}));
  // The child reads all its input before it prints, so an input left open would have blocked the
  // reading above.
  EXPECT_EQ(j["bytes"], 0) << "standard input is the null device";
  h->esperar();
  EXPECT_TRUE(h->termino());
  EXPECT_TRUE(h->terminar()) << "ending one that ended is no failure";
}

TEST_F(HijoLargo, UnHijoQueNoTerminaSeTermina) {
  // These must be set before the child starts, because it receives its environment at that moment.
  plataforma::entorno_poner("LUMO_PRESENTMON_CSV", plataforma::ruta_a_texto(carpeta / "no-hay.csv"));
  plataforma::entorno_poner("LUMO_PRESENTMON_SESIONES", plataforma::ruta_a_texto(carpeta / "sesiones"));
  plataforma::entorno_poner("LUMO_PRESENTMON_ERROR", "aviso en el error");
  plataforma::entorno_poner("LUMO_PRESENTMON_RITMO", "1");
  auto h = Hijo::iniciar({LUMO_PRESENTMON_SIMULADO, {"--output_stdout"}, true, true});
  ASSERT_TRUE(h) << h.error();
  auto salida = h->tomar_salida();
  auto error = h->tomar_error();
  ASSERT_TRUE(salida && error);
  LectorLineas l(std::move(*salida));
  auto encabezado = l.siguiente();
  ASSERT_TRUE(encabezado);
  EXPECT_TRUE(encabezado->starts_with("Application,")) << *encabezado;
  // A second line shows that frames follow the header.
  ASSERT_TRUE(l.siguiente());
  LectorLineas e(std::move(*error));
  auto aviso = e.siguiente();
  ASSERT_TRUE(aviso);
  EXPECT_EQ(*aviso, "aviso en el error");
  EXPECT_FALSE(h->termino()) << "still playing frames";
  ASSERT_TRUE(h->terminar());
  h->esperar();
  EXPECT_TRUE(h->termino());
  // Its output ends once it is gone.
  const auto fin = std::chrono::steady_clock::now() + 10s;
  // Lines written before the child was ended may still be waiting, so they are drained first. The
  // limit is checked between lines; if it runs out with lines left, the check below fails.
  while (l.siguiente() && std::chrono::steady_clock::now() < fin) {
  }
  EXPECT_FALSE(l.siguiente());
  // Ending the child must look like a plain end of output to the reader.
  EXPECT_FALSE(l.fallo_lectura());
}

TEST_F(HijoLargo, UnProgramaQueNoExisteFalla) {
  auto h = Hijo::iniciar({plataforma::ruta_a_texto(carpeta / "no-existe.exe"), {}, true, true});
  ASSERT_FALSE(h);
  EXPECT_FALSE(h.error().empty());
}

}  // namespace
}  // namespace lumo::prueba

// The Linux host's page side: which pages may reach the bridge, what a page
// may open, and the scripts the host evaluates (JSON-encoded, never pasted).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/carpeta_datos.hpp"
#include "plataforma/linux/host/instancia.hpp"
#include "plataforma/linux/host/puente.hpp"

namespace lumo::plataforma::linux_host {
namespace {

struct CasoUri {
  const char* uri;
  bool propia;
  std::optional<std::string> ruta;
};

class Uri : public ::testing::TestWithParam<CasoUri> {};

TEST_P(Uri, SoloElEsquemaPropio) {
  EXPECT_EQ(uri_propia(GetParam().uri), GetParam().propia);
  EXPECT_EQ(ruta_de_uri(GetParam().uri), GetParam().ruta);
}

INSTANTIATE_TEST_SUITE_P(
    Paginas, Uri,
    ::testing::Values(CasoUri{"lumo://app/index.html", true, "/index.html"},
                      CasoUri{"lumo://app", true, "/"}, CasoUri{"lumo://app/", true, "/"},
                      CasoUri{"lumo://app/assets/a.js?v=1#x", true, "/assets/a.js"},
                      CasoUri{"LUMO://APP/index.html", true, "/index.html"},
                      CasoUri{"lumo://app.otro/index.html", false, std::nullopt},
                      CasoUri{"lumo://app:8080/index.html", false, std::nullopt},
                      CasoUri{"lumo://otra/index.html", false, std::nullopt},
                      CasoUri{"https://app/index.html", false, std::nullopt},
                      CasoUri{"about:blank", false, std::nullopt}, CasoUri{"", false, std::nullopt}));

TEST(Destino, DireccionesWebYCarpetas) {
  prueba::CarpetaDatos temporal;
  const auto& carpeta = temporal.carpeta;
  const auto archivo = carpeta / "a.txt";
  std::ofstream(archivo) << "x";

  EXPECT_EQ(destino_clasificar("https://ombrevale.example/descargas", false), ClaseDestino::web);
  EXPECT_EQ(destino_clasificar("HTTP://ombrevale.example", false), ClaseDestino::web);
  EXPECT_EQ(destino_clasificar(carpeta.string(), false), ClaseDestino::carpeta);
  EXPECT_EQ(destino_clasificar(archivo.string(), true), ClaseDestino::archivo);
  for (std::string malo : {std::string("file:///etc"), std::string("javascript:alert(1)"), std::string("ms-settings:"),
                           std::string("http://"), std::string("https://a b"), std::string("carpeta/relativa"),
                           std::string("smb://equipo/recurso"), archivo.string(), (carpeta / "no-hay").string()}) {
    auto r = destino_clasificar(malo, false);
    ASSERT_FALSE(r) << malo;
    EXPECT_FALSE(r.error().empty());
  }
}

TEST(Guiones, TodoTextoVaCodificadoComoJson) {
  EXPECT_EQ(js_responder(7, true, Json{{"a", "x\"); alert(1); //"}}),
            R"(window.__lumoPuente && window.__lumoPuente.responder(7, true, {"a":"x\"); alert(1); //"});)");
  EXPECT_EQ(js_responder(8, false, Json("command x not found")),
            R"(window.__lumoPuente && window.__lumoPuente.responder(8, false, "command x not found");)");
  EXPECT_EQ(js_evento("ventana-foco", Json{{"enfocada", true}}),
            R"(window.__lumoPuente && window.__lumoPuente.evento("ventana-foco", {"enfocada":true});)");
  EXPECT_EQ(js_evento("a\"b</script>", nullptr),
            R"(window.__lumoPuente && window.__lumoPuente.evento("a\"b</script>", null);)");
  // Invalid UTF-8 from a command is replaced, not thrown on the event loop.
  EXPECT_NO_THROW(js_responder(1, true, Json(std::string("\xff\xfe"))));
  EXPECT_EQ(js_inicio("main", "0.1.0", "/d"),
            R"(window.__LUMO__ = Object.freeze({"dirDatos":"/d","ventana":"main","version":"0.1.0"});)");
}

// What JSON.stringify writes for text with half an emoji: the message is
// still read, the lone half as U+FFFD, so the invocation gets its answer.
TEST(Mensaje, UnSustitutoSueltoSeLeeComoReemplazo) {
  struct Caso {
    const char* texto;
    const char* nota;  // the "nota" member as read, UTF-8
  };
  const Caso casos[] = {
      {R"({"tipo":"invocar","id":3,"args":{"nota":"a\ud83db"}})", "a\xEF\xBF\xBD" "b"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\ude00"}})", "\xEF\xBF\xBD"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"fin\uD83D"}})", "fin\xEF\xBF\xBD"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\ude00\ud83d"}})", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\ud83d\ud83d\ude00"}})", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      // A whole pair, other escapes and an escaped backslash stay as they are.
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\ud83d\ude00 \u00f1 \n"}})", "\xF0\x9F\x98\x80 \xC3\xB1 \n"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\\ud83d"}})", "\\ud83d"},
      {R"({"tipo":"invocar","id":3,"args":{"nota":"\\\ud83d"}})", "\\\xEF\xBF\xBD"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Json m = mensaje_analizar(c.texto);
    ASSERT_FALSE(m.is_discarded());
    EXPECT_EQ(m["id"], 3);
    EXPECT_EQ(m["args"]["nota"], c.nota);
    EXPECT_NO_THROW(js_responder(m["id"], true, m["args"]));
  }
  // What is not JSON still is not (a cut escape too).
  for (const char* malo : {"", "{", R"({"a":"\ud8"})", R"({"a":"\u"})", R"({"a":"x\"})"})
    EXPECT_TRUE(mensaje_analizar(malo).is_discarded()) << malo;
}

TEST(Instancia, MensajeDeIdaYVuelta) {
  const std::vector<std::string> args = {"ombrevale-lumo", "--minimizada", "con \"comillas\"\n"};
  auto linea = instancia_mensaje(args, "/home/x");
  ASSERT_EQ(linea.back(), '\n');
  linea.pop_back();
  auto m = instancia_leer_mensaje(linea);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, args);
  EXPECT_EQ(m->second, "/home/x");
  for (const char* malo : {"", "{", "[]", R"({"argumentos":"x","directorio":"/"})",
                           R"({"argumentos":[1],"directorio":"/"})", R"({"argumentos":[]})"})
    EXPECT_FALSE(instancia_leer_mensaje(malo)) << malo;
}

// The lock decides who is first: a second taker in the same folder is not.
TEST(Instancia, SoloLaPrimeraTomaElBloqueo) {
  prueba::CarpetaDatos temporal;
  const auto& carpeta = temporal.carpeta;
  auto primera = instancia_tomar(carpeta);
  ASSERT_TRUE(primera);
  EXPECT_TRUE(primera->primera);
  auto segunda = instancia_tomar(carpeta);
  ASSERT_TRUE(segunda);
  EXPECT_FALSE(segunda->primera);
  // Nobody listens on the socket: the later start says so instead of waiting forever.
  auto aviso = instancia_avisar(*segunda, {"x"}, "/", std::chrono::milliseconds(0));
  EXPECT_FALSE(aviso);
  instancia_soltar(*primera);
  auto tercera = instancia_tomar(carpeta);
  ASSERT_TRUE(tercera);
  EXPECT_TRUE(tercera->primera);
  instancia_soltar(*tercera);
}

}  // namespace
}  // namespace lumo::plataforma::linux_host

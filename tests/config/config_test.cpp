/*
 * Checks that the app's settings fall back to their default when the file is absent or malformed,
 * and that a failed save changes nothing in memory. Reads go to disk once and then come from a
 * cache held for the whole process, while a successful save replaces both the file and the cache.
 * The fixture therefore drops the cache around its tests, and a test that rewrites the file by
 * hand must drop it again to see the change. The rest covers the creation and cleaning of the data
 * folders at startup and the conversions to and from JSON.
 */
#include "comun/carpeta_datos.hpp"
#include "config/config.hpp"
#include "config/estado.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Config : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    // A value cached by an earlier test would hide the file this one writes.
    config_descartar_cache();
  }
  void TearDown() override {
    config_descartar_cache();
    EnCarpetaDatos::TearDown();
  }
};

TEST_F(Config, LecturaDeLoQueHayEnElArchivo) {
  struct Caso {
    const char* contenido;  // nullptr: no file
    bool cerrar_a_bandeja;
  };
  // The value is false just where the whole text parses as one object with a real boolean false.
  // Unknown keys are ignored; a wrong type, an array at the top, an unclosed brace or a second
  // value after the first give the default, true.
  const Caso casos[] = {
      {nullptr, true},
      {"{}", true},
      {R"({"cerrarABandeja":false})", false},
      {R"({ "cerrarABandeja" : false, "otraClave": [1, 2] })", false},
      {R"({"cerrarABandeja":"false"})", true},  // a text is malformed
      {R"({"cerrarABandeja":0})", true},
      {R"([false])", true},
      {R"({"cerrarABandeja":false)", true},
      {R"({"cerrarABandeja":false} {})", true},
      {"{\"cerrarABandeja\":false,\"x\":\"\xFF\"}", true},  // not UTF-8
      {"", true},
  };
  for (const auto& c : casos) {
    // Without this, the first row's answer would come back for the rest of the table.
    config_descartar_cache();
    std::error_code ec;
    // The error_code overload does not throw, and the row starts without the file of the row
    // before.
    fs::remove(datos / "config.json", ec);
    if (c.contenido) escribir(datos / "config.json", c.contenido);
    EXPECT_EQ(config_leer().cerrarABandeja, c.cerrar_a_bandeja) << (c.contenido ? c.contenido : "<sin archivo>");
  }
}

TEST_F(Config, SeLeeUnaSolaVezPorProceso) {
  // This first read finds no file and caches the default, true.
  EXPECT_TRUE(config_leer().cerrarABandeja);
  escribir(datos / "config.json", R"({"cerrarABandeja":false})");
  EXPECT_TRUE(config_leer().cerrarABandeja);  // the cached default stays
}

TEST_F(Config, GuardarEscribeCompactoYCambiaLaCache) {
  // datos does not exist yet in a new fixture, so the save also has to create the folder.
  ASSERT_TRUE(config_guardar({.cerrarABandeja = false}));
  EXPECT_EQ(leer(datos / "config.json"), R"({"cerrarABandeja":false})");
  fs::remove(datos / "config.json");
  EXPECT_FALSE(config_leer().cerrarABandeja);  // from the cache, not the file
  EXPECT_EQ(con_prefijo(datos, "config.json.").size(), 0u);  // no temporary left
}

TEST_F(Config, UnaEscrituraFallidaDaElErrorDelSistemaYDejaLaCache) {
  EXPECT_TRUE(config_leer().cerrarABandeja);
  // A folder with something inside takes the place of the file, so it cannot be replaced by a
  // rename or removed as an empty folder.
  fs::create_directories(datos / "config.json" / "ocupado");
  auto r = config_guardar({.cerrarABandeja = false});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_TRUE(config_leer().cerrarABandeja);
}

#ifndef _WIN32
TEST_F(Config, SinCarpetaDeDatosGuardarFallaYLaCacheNoCambia) {
  // Fills the cache while the folder can still be found; the last check then needs no folder.
  EXPECT_TRUE(config_leer().cerrarABandeja);
  auto home = plataforma::entorno_leer("HOME");
  plataforma::entorno_quitar("LUMO_DIR_DATOS");
  plataforma::entorno_quitar("XDG_CONFIG_HOME");
  plataforma::entorno_quitar("HOME");
  auto r = config_guardar({.cerrarABandeja = false});
  // HOME goes back before the first ASSERT, which could leave the test early and keep later tests
  // without it.
  if (home) plataforma::entorno_poner("HOME", *home);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo guardar la configuración: no se encontró la carpeta de datos de la aplicación.");
  EXPECT_TRUE(config_leer().cerrarABandeja);
}
#endif

TEST_F(Config, AlArrancarCreaLasCarpetasDeDatosYBorraLosTemporalesHuerfanos) {
  // A fresh profile: neither folder exists yet.
  ASSERT_FALSE(fs::exists(datos));
  auto r = config_preparar_carpetas();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, 0u);
  EXPECT_TRUE(fs::is_directory(datos));
  EXPECT_TRUE(fs::is_directory(local));

  // Saves cut short in both folders (a pid that no system hands out).
  escribir(datos / "config.json.tmp-2147483644-0", "{\"cerrar");
  escribir(local / "windows-simulado.json.tmp-2147483644-5", "{");
  // This one lies in a subfolder, so the cleaning has to go below the top level of local.
  escribir(local / "icono" / "com.ombrevale.lumo.png.tmp-2147483644-1", "");
  escribir(datos / "config.json", "{}");
  r = config_preparar_carpetas();
  ASSERT_TRUE(r) << r.error();
  // One from datos and two from local: the count adds both folders. config.json has no temporary
  // suffix and is left alone.
  EXPECT_EQ(*r, 3u);
  EXPECT_EQ(con_prefijo(datos, "config.json.tmp").size(), 0u);
  EXPECT_EQ(con_prefijo(local, "windows-simulado.json.tmp").size(), 0u);
  EXPECT_EQ(con_prefijo(local / "icono", "com.ombrevale.lumo.png.tmp").size(), 0u);
  EXPECT_EQ(leer(datos / "config.json"), "{}");
}

TEST_F(Config, UnaCarpetaDeDatosQueNoSePuedeCrearSeInformaYLaOtraSeLimpiaIgual) {
  escribir(carpeta / "ocupado", "x");
  // A regular file stands where the parent folder should be, so creating datos below it fails for
  // any user.
  plataforma::entorno_poner("LUMO_DIR_DATOS", plataforma::ruta_a_texto(carpeta / "ocupado" / "datos"));
  escribir(local / "a.json.tmp-2147483644-0", "{");
  auto r = config_preparar_carpetas();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo crear la carpeta ")) << r.error();
  // The error from the first folder does not stop the cleaning of the second.
  EXPECT_EQ(con_prefijo(local, "a.json.tmp").size(), 0u);
}

TEST(ConfigJson, IdaYVueltaYForma) {
  EXPECT_EQ(config_a_json({.cerrarABandeja = true}).dump(), R"({"cerrarABandeja":true})");
  EXPECT_FALSE(config_desde_json(Json::parse(R"({"cerrarABandeja":false})")).value().cerrarABandeja);
  // A null is malformed, not a missing key that would take the default.
  EXPECT_FALSE(config_desde_json(Json::parse(R"({"cerrarABandeja":null})")));
  EXPECT_FALSE(config_desde_json(Json::parse("3")));
  EXPECT_FALSE(Json::parse(R"({"cerrarABandeja":false})").get<ConfigApp>().cerrarABandeja);
  // The same reader seen through get: where config_desde_json returns an error, this route throws.
  EXPECT_THROW((void)Json::parse(R"({"cerrarABandeja":"no"})").get<ConfigApp>(), Json::type_error);
}

TEST(JsonLeerTexto, Casos) {
  const auto obj = Json::parse(R"({"tipo":"red","n":5,"nulo":null,"lista":["a"]})");
  struct Caso {
    Json valor;
    const char* clave;
    const char* esperado;
  };
  // Whatever is not a text under that key of an object reads as empty: a number, a null, a list, a
  // missing key, or a value that is not an object at all.
  const Caso casos[] = {
      {obj, "tipo", "red"}, {obj, "n", ""},         {obj, "nulo", ""},
      {obj, "lista", ""},   {obj, "falta", ""},     {Json("tipo"), "tipo", ""},
      {Json::array({"tipo"}), "tipo", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(json_leer_texto(c.valor, c.clave), c.esperado) << c.clave;
}

}  // namespace
}  // namespace lumo

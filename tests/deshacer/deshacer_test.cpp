// What the undo decides before any revert runs, on both platforms.
#include <gtest/gtest.h>

#include "deshacer/deshacer.hpp"
#include "fijacion.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"

using lumo::Json;
namespace fs = std::filesystem;
namespace prueba = lumo::prueba;

namespace {

using Deshacer = prueba::Deshacer;

// PowerShell is made unavailable first. A row that got as far as running a script would fail with
// another text, so the expected ones show that the refusal came earlier.
TEST_F(Deshacer, FilasDeFalloDejanLaEntradaSinDeshacer) {
  sin_powershell();
  const std::string ya = agregar({{"tipo", "modo_juego"}, {"valor", 0}});
  ASSERT_TRUE(lumo::historial_marcar_deshecho(ya));
  struct Caso {
    std::string id;
    std::string_view texto;
  };
  // The entries are added while the table is built. An id that is not in the history, an entry
  // already undone and one without data have their own texts. The rest share the unknown one: a
  // type nobody handles, the wrong case, a number, no type, and data that is not an object.
  const Caso casos[] = {
      {"1-0", lumo::TEXTO_NO_ESTA},
      {ya, lumo::TEXTO_YA_DESHECHO},
      {agregar(nullptr, "limpieza"), lumo::TEXTO_SIN_DATOS},
      {agregar({{"tipo", "teletransporte"}}), lumo::TEXTO_DESCONOCIDO},
      {agregar({{"tipo", "RED"}, {"id", "nagle"}}), lumo::TEXTO_DESCONOCIDO},
      {agregar({{"tipo", 5}}), lumo::TEXTO_DESCONOCIDO},
      {agregar({{"id", "nagle"}}), lumo::TEXTO_DESCONOCIDO},
      {agregar(Json("red")), lumo::TEXTO_DESCONOCIDO},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    auto r = deshacer(c.id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.texto);
    // The id that is not in the history has no entry whose mark could be looked up.
    if (c.texto != lumo::TEXTO_NO_ESTA) {
      // The entry marked beforehand stays marked; the others must still be open to another try.
      EXPECT_EQ(deshecho(c.id), c.id == ya);
    }
  }
  // The command answers the same texts, and JSON null only on success.
  auto comando = lumo::tareas::esperar(lumo::historial_deshacer("1-0"));
  ASSERT_FALSE(comando);
  EXPECT_EQ(comando.error(), lumo::TEXTO_NO_ESTA);
}

TEST_F(Deshacer, ElGuardianOlvidaAntesDeRevertirAunqueFalle) {
  // Two watches, of which the entry below concerns just the first.
  lumo::guardian_vigilar("red:nagle", "Nagle", {{"id", "nagle"}});
  lumo::guardian_vigilar("red:ack", "Ack", {{"id", "ack"}});
  sin_powershell();
  const std::string id = agregar({{"tipo", "red"}, {"id", "nagle"}, {"optimizado", false}, {"nombre", "Nagle"}}, "red");
  auto r = deshacer(id);
  ASSERT_FALSE(r);
  // rfind with position 0 looks at the start alone, so this is a prefix check; the system's own
  // message follows and varies.
  EXPECT_EQ(r.error().rfind("No se pudo abrir PowerShell: ", 0), 0u) << r.error();
  // The revert did not happen, so the entry stays available.
  EXPECT_FALSE(deshecho(id));
  const auto vigilados = lumo::guardian_cargar().vigilados;
  // The watch is gone although the revert failed, which shows that forgetting does not wait for
  // its result. The ack watch is not touched.
  EXPECT_FALSE(vigilados.contains("red:nagle"));
  EXPECT_TRUE(vigilados.contains("red:ack"));
}

TEST_F(Deshacer, ArchivosFueraDeRespaldosSeRechazanAntesDeCualquierScript) {
  sin_powershell();
  const fs::path base = respaldos();
  const fs::path otro = carpeta / "datos" / "otro";
  fs::create_directories(otro);
  // These files exist, so a refusal cannot come from a missing file.
  prueba::escribir(otro / "registro-1.reg", "{}");
  prueba::escribir(carpeta / "datos" / "historial.pow", "{}");
  const std::string afuera = (otro / "registro-1.reg").string();
  // As text this path begins with the backups folder, but the two dots lead out of it.
  const std::string subiendo = (base / ".." / "historial.pow").string();
  // This test never writes this file. The check looks at where the path leads and does not need it
  // to exist.
  const std::string adentro = (base / "1700000000000" / "registro-1.reg").string();
  // The folder's name begins with the same letters, so comparing the paths as plain text would let
  // it in.
  const std::string parecido = (carpeta / "datos" / "respaldos-falsos" / "x.reg").string();

  const auto reg = [](const std::string& archivo) {
    return Json{{"tipo", "restos"}, {"entradas", {{{"tipo", "reg"}, {"archivo", archivo}}}}};
  };
  // The file sits in the second entry, behind one that names none. The entries must be checked
  // before the first is reverted, or half of the undo would already be done when the bad path
  // turned up.
  const auto tarea = [](const std::string& archivo) {
    return Json{{"tipo", "restos"},
                {"entradas",
                 {{{"tipo", "papelera"}, {"ruta", "C:\\Users\\jugador\\Foo"}},
                  {{"tipo", "tarea"}, {"nombre", "Foo"}, {"carpeta", "\\"}, {"archivo", archivo}}}}};
  };
  const auto plan = [](const std::string& ruta) { return Json{{"tipo", "plan_importar"}, {"ruta", ruta}}; };
  // A bare file name, an empty text, a number and a missing ruta end in the same refusal as a path
  // that leads outside.
  const Json fuera[] = {reg(afuera),
                        reg(subiendo),
                        reg("registro-1.reg"),
                        reg(""),
                        reg(parecido),
                        {{"tipo", "restos"}, {"entradas", {{{"tipo", "reg"}, {"archivo", 7}}}}},
                        tarea(afuera),
                        plan(subiendo),
                        plan(afuera),
                        {{"tipo", "plan_importar"}}};
  for (const auto& d : fuera) {
    SCOPED_TRACE(d.dump());
    const std::string id = agregar(d, "restos");
    auto r = deshacer(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), lumo::TEXTO_FUERA_DE_RESPALDOS);
    EXPECT_FALSE(deshecho(id));
  }
  // The same data pointing inside the folder passes the check and gets as far
  // as starting PowerShell.
  for (const auto& d : {reg(adentro), tarea(adentro), plan((base / "plan-1.pow").string())}) {
    auto r = deshacer(agregar(d, "restos"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("No se pudo abrir PowerShell: ", 0), 0u) << r.error();
  }
}

TEST_F(Deshacer, UnEnlaceDentroDeRespaldosSeJuzgaPorAdondeLleva) {
  const fs::path base = respaldos();
  const fs::path afuera = carpeta / "afuera";
  fs::create_directories(afuera);
  fs::create_directories(base / "1700");
  prueba::escribir(afuera / "x.reg", "{}");
  prueba::escribir(base / "1700" / "y.reg", "{}");
  std::error_code ec;
  fs::create_directory_symlink(afuera, base / "enlace", ec);
  // The second link is tried just when the first worked, so ec keeps the first failure and the
  // test is skipped with its reason.
  if (!ec) fs::create_symlink(base / "1700" / "y.reg", base / "interno.reg", ec);
  if (ec) GTEST_SKIP() << "este sistema no deja crear enlaces: " << ec.message();

  // The path lies inside the folder by name, but the link takes it to afuera.
  EXPECT_FALSE(lumo::historial_archivo_de_respaldo((base / "enlace" / "x.reg").string(), base));
  auto interno = lumo::historial_archivo_de_respaldo((base / "interno.reg").string(), base);
  ASSERT_TRUE(interno) << interno.error();
  // The answer is the resolved path: it names y.reg, the file itself, and not the link.
  EXPECT_EQ(interno->filename(), "y.reg");
  EXPECT_TRUE(lumo::historial_archivo_de_respaldo((base / "1700" / "y.reg").string(), base));
  // The folder is not a file within itself, so its own path is refused.
  EXPECT_FALSE(lumo::historial_archivo_de_respaldo(base.string(), base));
}

TEST(DeshacerErrores, RespuestasConFallosParciales) {
  // There is no fixture here, so the test installs the app's modules itself before asking by type.
  lumo::modulos_fijar(lumo::app_modulos());
  struct Caso {
    const char* tipo;
    Json respuesta;
    std::optional<std::string> texto;
  };
  // A list of errors is joined with spaces and a single text is taken as it is. An empty list, a
  // null or an answer that is not an object means no failure. The type matters too: red with the
  // same key gives nothing.
  const Caso casos[] = {
      {"servicios", {{"previos", Json::array()}, {"errores", {"WSearch: Windows no dejó cambiarlo (código 5)."}}},
       "WSearch: Windows no dejó cambiarlo (código 5)."},
      {"inicio", {{"previos", Json::array()}, {"errores", {"a: Tipo desconocido.", "b: Lugar desconocido."}}},
       "a: Tipo desconocido. b: Lugar desconocido."},
      {"inicio", {{"previos", Json::array()}, {"errores", "a: Tipo desconocido."}}, "a: Tipo desconocido."},
      {"dns", {{"ok", false}, {"errores", {"No se pudo cambiar el DNS de la placa 12: x"}}},
       "No se pudo cambiar el DNS de la placa 12: x"},
      {"servicios", {{"previos", {{{"nombre", "A"}}}}, {"errores", Json::array()}}, std::nullopt},
      {"dns", {{"ok", true}, {"errores", nullptr}}, std::nullopt},
      {"inicio", Json::array(), std::nullopt},
      // Other scripts carry no partial failures in their answer.
      {"red", {{"errores", {"x"}}}, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.respuesta.dump());
    EXPECT_EQ(lumo::deshacer::errores_de_respuesta(c.tipo, c.respuesta), c.texto);
  }
}

TEST_F(Deshacer, FrecuenciaDeUnaPantallaQueNoEsta) {
  // A display number not expected on the machine, so the undo stops at finding the screen and
  // never gets to change a frequency.
  const std::string id = agregar({{"tipo", "hz"}, {"dispositivo", "\\\\.\\DISPLAY97"}, {"hz", 60}}, "revision");
  auto r = deshacer(id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Esa pantalla ya no está conectada.");
  // The entry stays open, so the undo can be tried again once the screen is back.
  EXPECT_FALSE(deshecho(id));
}

}  // namespace

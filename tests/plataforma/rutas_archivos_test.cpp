/*
 * Checks the platform layer's paths, file writes, text conversion and clocks against the real
 * system. The path and file tests share a fixture that gives them their own folders, and some of
 * them change environment variables, which belong to the whole process. Saving and cleaning up are
 * tied together by the temporary file's name: it carries the pid of the process that writes it,
 * and the cleanup reads that pid to tell a save cut short from one still running. The text and
 * clock tests need no folder.
 */
#include <chrono>

#include "comun/carpeta_datos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo {
namespace {

using prueba::EnCarpetaDatos;
namespace fs = std::filesystem;

// Two empty classes over the same fixture, only to give the path tests and the file tests separate
// suite names.
class Rutas : public EnCarpetaDatos {};
class Archivos : public EnCarpetaDatos {};

TEST_F(Rutas, LasVariablesDeLaPruebaMandan) {
  ASSERT_EQ(plataforma::dir_datos().value(), datos);
  ASSERT_EQ(plataforma::dir_datos_locales().value(), local);
}

TEST_F(Rutas, SinVariablesSonLasCarpetasDelSistemaConElIdDeLaApp) {
  // Both overrides have to go, or they would win over the system's folders. From here on the test
  // only asks for paths and writes nothing in them.
  plataforma::entorno_quitar("LUMO_DIR_DATOS");
  plataforma::entorno_quitar("LUMO_DIR_LOCAL");
  auto roaming = plataforma::dir_datos();
  auto locales = plataforma::dir_datos_locales();
  ASSERT_TRUE(roaming) << roaming.error();
  ASSERT_TRUE(locales) << locales.error();
  EXPECT_EQ(roaming->filename(), "com.ombrevale.lumo");
  EXPECT_EQ(locales->filename(), "com.ombrevale.lumo");
  EXPECT_TRUE(roaming->is_absolute());
  // Roaming and local data must not share a folder, though both end in the same app id.
  EXPECT_NE(*roaming, *locales);
#ifdef _WIN32
  EXPECT_NE(plataforma::ruta_a_texto(*roaming).find("Roaming"), std::string::npos);
  EXPECT_NE(plataforma::ruta_a_texto(*locales).find("Local"), std::string::npos);
#endif
}

#ifndef _WIN32
TEST_F(Rutas, EnLinuxSiguenLasCarpetasXdg) {
  struct Caso {
    const char* xdg_config;  // nullptr: not set
    const char* xdg_data;
    const char* home;
    const char* datos;  // nullptr: failure
    const char* locales;
  };
  const Caso casos[] = {
      {"/x/config", "/x/data", "/casa", "/x/config/com.ombrevale.lumo", "/x/data/com.ombrevale.lumo"},
      {nullptr, nullptr, "/casa", "/casa/.config/com.ombrevale.lumo", "/casa/.local/share/com.ombrevale.lumo"},
      // Relative XDG values are ignored, as the XDG rules say.
      {"relativa", "", "/casa", "/casa/.config/com.ombrevale.lumo", "/casa/.local/share/com.ombrevale.lumo"},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  plataforma::entorno_quitar("LUMO_DIR_DATOS");
  plataforma::entorno_quitar("LUMO_DIR_LOCAL");
  // The loop overwrites HOME for the whole process, so the value is kept here and put back at the
  // end.
  auto home = plataforma::entorno_leer("HOME");
  auto poner = [](const char* n, const char* v) {
    // nullptr removes the variable while "" sets it to empty text; the table uses both, as they
    // are different cases.
    if (v) plataforma::entorno_poner(n, v); else plataforma::entorno_quitar(n);
  };
  for (const auto& c : casos) {
    poner("XDG_CONFIG_HOME", c.xdg_config);
    poner("XDG_DATA_HOME", c.xdg_data);
    poner("HOME", c.home);
    auto d = plataforma::dir_datos();
    auto l = plataforma::dir_datos_locales();
    if (c.datos) {
      // value_or turns a failed lookup into a path that cannot match, so the check reports it and
      // the loop goes on.
      EXPECT_EQ(d.value_or("<fallo>"), fs::path(c.datos));
      EXPECT_EQ(l.value_or("<fallo>"), fs::path(c.locales));
    } else {
      ASSERT_FALSE(d);
      EXPECT_EQ(d.error(), "No se encontró la carpeta de datos de la aplicación.");
      EXPECT_FALSE(l);
    }
  }
  plataforma::entorno_quitar("XDG_CONFIG_HOME");
  plataforma::entorno_quitar("XDG_DATA_HOME");
  if (home) plataforma::entorno_poner("HOME", *home);
}
#endif

TEST_F(Rutas, ElProgramaPropioExiste) {
  auto p = plataforma::programa_propio();
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(fs::is_regular_file(*p));
  // Searches within the name and does not compare all of it, which leaves room for an ending such
  // as .exe.
  EXPECT_NE(plataforma::ruta_a_texto(p->filename()).find("prueba_plataforma"), std::string::npos);
}

TEST_F(Rutas, TextoYRutaIdaYVuelta) {
  // Accents, a symbol and Japanese in one name: on Windows paths are UTF-16, so the text is
  // converted on the way in and again on the way back.
  const std::string nombre = "Ñandú ⏎ 日本.json";
  auto p = carpeta / plataforma::texto_a_ruta(nombre);
  escribir(p, "x");
  EXPECT_EQ(plataforma::ruta_a_texto(p.filename()), nombre);
  EXPECT_EQ(leer(p), "x");
}

TEST_F(Archivos, EscribirAtomicoReemplazaElArchivoEnteroSinDejarTemporales) {
  auto destino = datos / "sub" / "estado.json";  // missing parents are created
  escribir(destino, std::string(5000, 'a'));
  escribir(destino, "{}");
  // Nothing of the longer old content remains after the shorter new one.
  EXPECT_EQ(leer(destino), "{}");
  EXPECT_EQ(con_prefijo(destino.parent_path(), "estado.json.tmp").size(), 0u);
  // An empty prefix matches every name, so this counts the whole folder: estado.json and nothing
  // else.
  EXPECT_EQ(con_prefijo(destino.parent_path(), "").size(), 1u);
}

TEST_F(Archivos, UnaEscrituraFallidaDejaLoAnteriorYNingunTemporal) {
  // The target's place is taken by a folder with a file: the rename fails
  // and what is there stays as it was.
  auto destino = datos / "estado.json";
  fs::create_directories(destino);
  escribir(destino / "dentro.txt", "intacto");
  auto r = plataforma::escribir_atomico(destino, "nuevo");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_TRUE(fs::is_directory(destino));
  EXPECT_EQ(leer(destino / "dentro.txt"), "intacto");
  // The temporary was written next to the target before the rename failed, so it has to be removed
  // on that way out too.
  EXPECT_EQ(con_prefijo(datos, "estado.json.tmp").size(), 0u);

  // A parent that is a file cannot be created: failure, nothing written.
  escribir(datos / "archivo", "soy un archivo");
  EXPECT_FALSE(plataforma::escribir_atomico(datos / "archivo" / "x.json", "{}"));
  EXPECT_EQ(leer(datos / "archivo"), "soy un archivo");
}

TEST(Temporales, ElNombreLlevaElPidDelQueGuarda) {
  // The form is name, ".tmp-", pid, "-", counter. Both numbers must be plain digits, and the
  // counter must run to the end of the name, so "+12" and "1a" are refused. A pid too large for
  // the type gives nullopt and not a wrapped number that could belong to some other process.
  const std::pair<const char*, std::optional<unsigned long>> casos[] = {
      {"config.json.tmp-4242-0", 4242},
      {"guardian.json.tmp-1-17", 1},
      {"a.tmp-b.json.tmp-77-3", 77},  // the last mark counts
      {"config.json", std::nullopt},
      {"config.json.tmp-", std::nullopt},
      {"config.json.tmp-12", std::nullopt},
      {"config.json.tmp-12-", std::nullopt},
      {"config.json.tmp--3", std::nullopt},
      {"config.json.tmp-x-1", std::nullopt},
      {"config.json.tmp-12-1a", std::nullopt},
      {"config.json.tmp-+12-1", std::nullopt},
      {".tmp-12-1", std::nullopt},  // no file name before the mark
      {"config.json.tmp-99999999999999999999999-1", std::nullopt},
  };
  for (const auto& [nombre, pid] : casos) EXPECT_EQ(plataforma::pid_de_temporal(nombre), pid) << nombre;
}

TEST_F(Archivos, LaLimpiezaBorraLosTemporalesDeGuardadosCortadosYDejaLosDeProcesosVivos) {
  fs::create_directories(datos);
  // A pid no system hands out (Linux stops at 2^22, Windows ids are small).
  const std::string muerto = "2147483644";
  const std::string propio = std::to_string(plataforma::pid_propio());
  const std::vector<std::string> huerfanos = {"config.json.tmp-" + muerto + "-0", "guardian.json.tmp-" + muerto + "-12"};
  // These stay for different reasons: the first is no temporary, the second belongs to this
  // running process, and the last two do not have the full form, so no pid can be read from them.
  const std::vector<std::string> quedan = {
      "config.json",
      "config.json.tmp-" + propio + "-3",  // a save of ours that is still writing
      "notas.tmp-x-1",
      "config.json.tmp-" + muerto,
  };
  for (const auto& n : huerfanos) escribir(datos / n, "{\"cortado");
  for (const auto& n : quedan) escribir(datos / n, "{}");
  fs::create_directories(datos / ("carpeta.tmp-" + muerto + "-1"));  // not a file: stays
  fs::create_directories(datos / "sub");
  escribir(datos / "sub" / ("x.json.tmp-" + muerto + "-0"), "{}");  // subfolders are not walked

#ifndef _WIN32
  // A process that ran and is gone, and a live one of another program.
  auto corrido = plataforma::ejecutar({"sh", {"-c", "echo $$"}, {}, ""});
  ASSERT_TRUE(corrido);
  std::string hijo = corrido->salida.substr(0, corrido->salida.find('\n'));
  ASSERT_FALSE(hijo.empty());
  escribir(datos / ("historial.json.tmp-" + hijo + "-0"), "{");
  // Pid 1 is alive, yet it runs another program and cannot be the one saving here. A live pid
  // alone therefore does not keep a file.
  escribir(datos / "ram.json.tmp-1-0", "{");
  // The two extra files are historial.json.tmp and ram.json.tmp, so 2 + 2 = 4 are expected here,
  // against 2 on Windows.
  const std::size_t esperados = huerfanos.size() + 2;
#else
  const std::size_t esperados = huerfanos.size();
#endif

  // The result counts the files removed, so the folder with a temporary's name and the file inside
  // sub must not add to it.
  EXPECT_EQ(plataforma::limpiar_temporales_huerfanos(datos), esperados);
  for (const auto& n : huerfanos) EXPECT_FALSE(fs::exists(datos / n)) << n;
  for (const auto& n : quedan) EXPECT_TRUE(fs::exists(datos / n)) << n;
  EXPECT_TRUE(fs::is_directory(datos / ("carpeta.tmp-" + muerto + "-1")));
  EXPECT_TRUE(fs::exists(datos / "sub" / ("x.json.tmp-" + muerto + "-0")));
  EXPECT_EQ(con_prefijo(datos, "historial.json.tmp").size(), 0u);
  EXPECT_EQ(con_prefijo(datos, "ram.json.tmp").size(), 0u);
  // A second pass finds nothing more, and a folder that is not there is no fault.
  EXPECT_EQ(plataforma::limpiar_temporales_huerfanos(datos), 0u);
  EXPECT_EQ(plataforma::limpiar_temporales_huerfanos(carpeta / "no-existe"), 0u);
}

TEST_F(Archivos, AnexarCreaYAgregaAlFinal) {
  auto p = carpeta / "dia.log";
  ASSERT_TRUE(plataforma::anexar_archivo(p, "uno\n"));
  ASSERT_TRUE(plataforma::anexar_archivo(p, "dos\n"));
  EXPECT_EQ(leer(p), "uno\ndos\n");
  // Appending creates a missing file but not a missing folder, unlike escribir_atomico.
  EXPECT_FALSE(plataforma::anexar_archivo(carpeta / "no-existe" / "x.log", "y"));
}

TEST_F(Archivos, LeerUnArchivoQueFaltaDaLaDescripcionDelSistema) {
  // The text comes from the system and differs between platforms, so only its presence is checked.
  auto r = plataforma::leer_archivo(carpeta / "falta.json");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

TEST(Texto, Utf8) {
  struct Caso {
    std::string texto;
    bool valido;
    std::string reparado;
  };
  // Each broken piece becomes one U+FFFD (EF BF BD). E2 8F is the proper start of a longer
  // character, so both bytes together give one mark. In ED A0 80 the A0 may not follow ED, so
  // every byte stands alone and gives three. The literal "\xFF" "b" is split because the hex
  // escape would otherwise take the b as another digit.
  const Caso casos[] = {
      {"hola ñ ⏎", true, "hola ñ ⏎"},
      {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong "/"
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x8F", false, "\xEF\xBF\xBD"},                        // cut sequence: one maximal subpart
      {"\xE2\x8F" "a\xF0\x9F", false, "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(plataforma::utf8_valido(c.texto), c.valido) << c.texto;
    EXPECT_EQ(plataforma::utf8_reparar(c.texto), c.reparado);
  }
  // Counts characters, not bytes: the same text takes 1 + 2 + 3 + 4 = 10 bytes.
  EXPECT_EQ(plataforma::utf8_largo("añ⏎😀"), 4u);
  // Windows counts UTF-16 units: the emoji beyond U+FFFF is two of them.
  EXPECT_EQ(plataforma::utf16_largo("añ⏎😀"), 5u);
  EXPECT_EQ(plataforma::utf16_largo(""), 0u);
  // The bytes taken by the first 3 characters, which is where a cut would not split one. Asking
  // for more than there are, 5 of "ab", gives the whole length.
  EXPECT_EQ(plataforma::utf8_bytes_de("añ⏎😀", 3), 1u + 2u + 3u);
  EXPECT_EQ(plataforma::utf8_bytes_de("ab", 5), 2u);
}

TEST(Tiempo, RelojesCoherentes) {
  auto sistema = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
  // Made signed so that the difference below can be negative when our clock was read as the
  // earlier one.
  auto nuestro = static_cast<long long>(plataforma::ahora_ms());
  EXPECT_LT(std::llabs(nuestro - sistema), 1000);
  auto t1 = plataforma::tick_ms();
  auto t2 = plataforma::tick_ms();
  EXPECT_GT(t1, 0u);
  // Two readings in a row may fall in the same millisecond, so equal is allowed and only going
  // back is an error.
  EXPECT_GE(t2, t1);
  auto h = plataforma::hora_local();
  EXPECT_GE(h.anio, 2024);
  EXPECT_TRUE(h.mes >= 1 && h.mes <= 12 && h.dia >= 1 && h.dia <= 31);
  // Second 60 is allowed for a leap second, as in the C library's broken-down time.
  EXPECT_TRUE(h.hora >= 0 && h.hora <= 23 && h.minuto >= 0 && h.minuto <= 59 && h.segundo >= 0 && h.segundo <= 60);
}

}  // namespace
}  // namespace lumo

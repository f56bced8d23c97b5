// The temperature driver's installer on the simulated Windows: the three
// checks of the shipped installer before it runs, the run itself, the flag
// for the temperature reader and the history entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/carpeta_datos.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "temperatura/digesto.hpp"
#include "temperatura/temperatura.hpp"

namespace lumo {
namespace {
namespace fs = std::filesystem;

class Driver : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    // The flag is shared by the whole process, so an earlier successful installation would
    // otherwise make a failed one look marked.
    driver_temperatura_instalado().store(false);
    // The resource folder of the test: a copy of the stand-in, which each
    // test may spoil.
    recursos = carpeta / "programa";
    fs::create_directories(recursos / "recursos" / "pawnio");
    instalador = recursos / "recursos" / "pawnio" / "PawnIO_setup.exe";
    fs::copy_file(LUMO_INSTALADOR_PAWNIO, instalador);
    // The copy must be both runnable and writable, since one case appends to it, whatever
    // permissions the source file had.
    fs::permissions(instalador, fs::perms::owner_all);
    plataforma::entorno_poner("LUMO_DIR_RECURSOS", plataforma::ruta_a_texto(recursos));
    maquina(Json::object());
  }
  void TearDown() override {
    // Environment variables outlive the fixture; later tests in this process must not look for
    // resources in this folder.
    plataforma::entorno_quitar("LUMO_DIR_RECURSOS");
    EnCarpetaDatos::TearDown();
  }
  void maquina(const Json& extra) {
    Json e = simulado::estado_por_defecto();
    // merge_patch joins nested objects key by key, so a test names only what differs. Each call
    // starts again from the default state and drops what an earlier maquina set.
    e.merge_patch(extra);
    ASSERT_TRUE(simulado::guardar(e));
  }
  Json cargar() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    // After a failed load the empty object lets the callers go on, with the failure already
    // recorded.
    return e ? *e : Json::object();
  }
  // Reads the stored state again on each call. A missing key yields null, which is not equal to
  // true, so it counts as not installed.
  bool instalado() { return cargar()["pawnio"]["instalado"] == true; }
  bool se_corrio() { return cargar().contains("lanzados") && !cargar()["lanzados"].empty(); }

  fs::path recursos, instalador;
};

TEST_F(Driver, LaRutaEsLaDeLosRecursosDelPrograma) {
  auto r = temperatura_ruta_instalador();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, recursos / "recursos" / "pawnio" / "PawnIO_setup.exe");
  EXPECT_NE(temperatura_script_instalar().find(std::string(DIGESTO_PAWNIO)), std::string::npos);
  // 64 characters are the 32 bytes of the digest in hexadecimal.
  EXPECT_EQ(DIGESTO_PAWNIO.size(), 64u);
}

TEST_F(Driver, InstalaMarcaElDriverYAnota) {
  auto r = tareas::esperar(temperatura_instalar_driver());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_TRUE(driver_temperatura_instalado().load());
  EXPECT_TRUE(instalado());
  // One copy is taken so that the size check and the indexing below see the same list.
  const Json lanzados = cargar()["lanzados"];
  ASSERT_EQ(lanzados.size(), 1u);
  EXPECT_EQ(lanzados[0]["programa"], plataforma::ruta_a_texto(instalador));
  EXPECT_EQ(lanzados[0]["argumentos"], Json({"-install", "-silent"}));
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "instalar");
  EXPECT_EQ(h[0].descripcion, "Instalaste PawnIO para ver la temperatura del procesador");
  // A null deshacer means the entry offers no undo.
  EXPECT_TRUE(h[0].deshacer.is_null());
}

TEST_F(Driver, LasComprobacionesFrenanAntesDeCorrerlo) {
  struct Caso {
    const char* que;
    // Kept as a function because it must act on the folder made by that case's own SetUp.
    std::function<void()> arreglo;
    const char* error;
  };
  // The folder changes with each SetUp: the path is taken when the case runs.
  auto firma = [&](const char* estado, const char* sujeto) {
    maquina({{"firmas", {{plataforma::ruta_a_texto(instalador), {{"Status", estado}, {"Subject", sujeto}}}}}});
  };
  // "CN=PawnIOX, O=Otro" comes with a Valid status and begins with the expected name, so the
  // subject has to match the full name and not just its start.
  const Caso casos[] = {
      {"falta el archivo", [&] { fs::remove(instalador); }, "Falta el instalador de PawnIO. Reinstalá la app."},
      {"otro contenido",
       [&] {
         // One extra byte is enough to change the digest. The stream closes when the lambda ends,
         // so the byte is written before the installation reads the file.
         std::ofstream f(instalador, std::ios::app | std::ios::binary);
         f << "x";
       },
       "El instalador de PawnIO no es el esperado: no se instaló."},
      {"firma rota", [&] { firma("HashMismatch", "CN=PawnIO"); },
       "La firma del instalador de PawnIO no es válida: no se instaló."},
      {"firmado por otro",
       [&] { firma("Valid", "CN=PawnIOX, O=Otro"); },
       "La firma del instalador de PawnIO no es válida: no se instaló."},
      {"sin firma", [&] { firma("NotSigned", ""); },
       "La firma del instalador de PawnIO no es válida: no se instaló."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Each case gets a new folder and machine, since a removed or altered installer would make the
    // following cases fail for the wrong reason.
    SetUp();
    c.arreglo();
    auto r = tareas::esperar(temperatura_instalar_driver());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    // No launch may be recorded: a rejected installer must be stopped before it runs, not merely
    // reported afterwards.
    EXPECT_FALSE(se_corrio());
    EXPECT_FALSE(instalado());
    EXPECT_FALSE(driver_temperatura_instalado().load());
    EXPECT_TRUE(historial_listar().empty());
    TearDown();
  }
}

TEST_F(Driver, UnInstaladorQueFallaNoMarcaNiAnota) {
  // The checks pass and the installer does run, but its exit code 77 stops the sequence before the
  // flag and the history.
  maquina({{"pawnio", {{"codigoInstalador", 77}}}});
  auto r = tareas::esperar(temperatura_instalar_driver());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo instalar PawnIO (código 77).");
  EXPECT_TRUE(se_corrio());
  EXPECT_FALSE(instalado());
  EXPECT_FALSE(driver_temperatura_instalado().load());
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Driver, SiElHistorialNoSeGuardaElDriverQuedaMarcado) {
  auto datos = plataforma::dir_datos();
  ASSERT_TRUE(datos);
  // A folder with content stands where the history file should be, so the file cannot be written.
  fs::create_directories(*datos / "historial.json" / "ocupado");
  auto r = tareas::esperar(temperatura_instalar_driver());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar el historial: ")) << r.error();
  // The flag is raised before the history is saved: the driver is already installed by then, and
  // the temperature reader must learn of it even though the call answers an error.
  EXPECT_TRUE(driver_temperatura_instalado().load());
  EXPECT_TRUE(instalado());
}

}  // namespace
}  // namespace lumo

// The cleanup scripts against the simulated Windows, over a real temporary
// tree: ages, links that point outside, refused folders, the browsers'
// caches, the Recycle Bin, the history entries and the automatic run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "comun/estado_simulado.hpp"
#include "historial/historial.hpp"
#include "limpieza/limpieza.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Also the smallest amount that these tests expect a manual cleanup to write to the history.
constexpr std::uint64_t MIB = 1048576;

// Builds a small Windows tree on disk and points the simulated environment variables at it, so the
// scripts measure and delete real files. Tests set up files with chosen ages, run analizar or
// borrar, then compare the JSON answer, the disk and the history.
class Limpieza : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    pc = carpeta / "pc";
    perfil = pc / "Users" / "yo";
    local = perfil / "AppData" / "Local";
    temp = local / "Temp";
    afuera = carpeta / "afuera";
    // Only these folders exist at first. The other category folders are missing on purpose, and an
    // analysis has to cope with that.
    fs::create_directories(temp);
    fs::create_directories(pc / "Windows");
    fs::create_directories(afuera);
    entorno = {{"TEMP", temp.string()},
               {"SystemRoot", (pc / "Windows").string()},
               {"LOCALAPPDATA", local.string()},
               {"USERPROFILE", perfil.string()},
               {"APPDATA", (perfil / "AppData" / "Roaming").string()},
               {"ProgramData", (pc / "ProgramData").string()}};
    poner();
    limpieza::olvidar_estado();
  }
  void TearDown() override {
    limpieza::olvidar_estado();
    EstadoSimulado::TearDown();
  }
  // Writes the environment and the bin together. Call it again after changing entorno, or the
  // scripts keep seeing the old variables; without an argument the bin is left empty.
  void poner(Json papelera = Json::array()) { poner_estado({{"entorno", entorno}, {"papelera", papelera}}); }

  // A file of `bytes` bytes last written `edad` ago.
  static void archivo(const fs::path& p, std::uint64_t bytes, std::chrono::minutes edad) {
    fs::create_directories(p.parent_path());
    prueba::escribir(p, std::string(bytes, 'x'));
    // The age is set last because writing the content refreshes the file's time.
    fs::last_write_time(p, fs::file_time_type::clock::now() - edad);
  }
  // Call it once the folder's contents are in place: creating an entry inside refreshes the
  // folder's time and would undo the age given here.
  static void carpeta_de(const fs::path& p, std::chrono::minutes edad) {
    fs::create_directories(p);
    fs::last_write_time(p, fs::file_time_type::clock::now() - edad);
  }
  // Waits for the background task. A failure is recorded and gives a null Json, so the test
  // carries on to its other checks.
  static Json analizar() {
    auto r = tareas::esperar(limpieza_analizar());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  }
  static Json borrar(std::vector<std::string> ids) {
    auto r = tareas::esperar(limpieza_borrar(std::move(ids)));
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  }
  // A category that is absent gives null, which then fails the caller's comparison instead of
  // passing as zero bytes.
  static Json categoria(const Json& analisis, std::string_view id) {
    for (const auto& c : analisis)
      if (c["id"] == id) return c;
    return nullptr;
  }
  static std::vector<std::string> historial() {
    std::vector<std::string> r;
    for (const auto& c : historial_listar()) r.push_back(c.tipo + ": " + c.descripcion);
    return r;
  }

  fs::path pc, perfil, local, temp, afuera;
  Json entorno;
};

// Missing folders count as zero and are no error: each category still appears, in a fixed order.
TEST_F(Limpieza, ElAnalisisDaLasOchoCategoriasAunqueFaltenCarpetas) {
  const Json a = analizar();
  std::vector<std::string> ids;
  for (const auto& c : a) {
    ids.push_back(c["id"]);
    EXPECT_EQ(c["bytes"], 0) << c.dump();
    EXPECT_EQ(c["archivos"], 0) << c.dump();
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"temp", "tempWindows", "update", "shaders", "errores", "entrega",
                                           "navegadores", "papelera"}));
}

TEST_F(Limpieza, BorraLoViejoYDejaLoReciente) {
  // The ages lie on both sides of the limit: files of 120 minutes or more must go and the one of
  // 30 must stay. The same holds for empty folders, at 120 and 10 minutes.
  archivo(temp / "viejo.bin", 3 * MIB, 120min);
  archivo(temp / "reciente.bin", 1000, 30min);
  archivo(temp / "a" / "b" / "hondo.bin", 10, 180min);
  carpeta_de(temp / "a" / "b", 180min);
  carpeta_de(temp / "a", 180min);
  carpeta_de(temp / "vacia_vieja", 120min);
  carpeta_de(temp / "vacia_nueva", 10min);
  archivo(local / "D3DSCache" / "sombra.bin", 20, 200min);

  const Json antes = analizar();
  // The analysis counts recent files too: 3 MiB + 1000 + 10 bytes in three files. It can therefore
  // promise more than a cleanup frees.
  EXPECT_EQ(categoria(antes, "temp"), Json({{"id", "temp"}, {"bytes", 3 * MIB + 1010}, {"archivos", 3}}));
  EXPECT_EQ(categoria(antes, "shaders")["bytes"], 20);

  // Only the old files are freed, 3 MiB + 10 bytes; the recent 1000 are reported in quedan.
  const Json r = borrar({"temp"});
  EXPECT_EQ(r, Json({{"liberado", 3 * MIB + 10},
                     {"detalle", Json::array({{{"id", "temp"}, {"liberado", 3 * MIB + 10}, {"quedan", 1000}}})}}));
  EXPECT_FALSE(fs::exists(temp / "viejo.bin"));
  EXPECT_TRUE(fs::exists(temp / "reciente.bin"));
  // Deleting hondo.bin gives its folder a fresh time, and that must not keep a folder that was old
  // when the cleanup began.
  EXPECT_FALSE(fs::exists(temp / "a"));  // emptied, then removed deepest first
  EXPECT_FALSE(fs::exists(temp / "vacia_vieja"));
  EXPECT_TRUE(fs::exists(temp / "vacia_nueva"));
  EXPECT_TRUE(fs::exists(temp));  // the category's own folder stays
  EXPECT_TRUE(fs::exists(local / "D3DSCache" / "sombra.bin"));  // not asked for
  EXPECT_EQ(historial(), std::vector<std::string>{"limpieza: Limpiaste 3 MB de archivos residuales"});
}

TEST_F(Limpieza, LosEnlacesHaciaAfueraNoSeSiguen) {
  // These files are old enough to be deleted, so if a link were followed they would be lost and
  // the sizes below would be larger.
  archivo(afuera / "secreto.txt", 5000, 600min);
  archivo(afuera / "dentro" / "otro.txt", 5000, 600min);
  fs::create_directory_symlink(afuera, temp / "enlace_carpeta");
  fs::create_symlink(afuera / "secreto.txt", temp / "enlace_archivo");
  archivo(temp / "propio.bin", 7, 600min);

  // Neither link counts as a file or adds its target's size, leaving just the 7 bytes of
  // propio.bin.
  EXPECT_EQ(categoria(analizar(), "temp"), Json({{"id", "temp"}, {"bytes", 7}, {"archivos", 1}}));
  const Json r = borrar({"temp"});
  EXPECT_EQ(r["liberado"], 7);
  EXPECT_TRUE(fs::exists(afuera / "secreto.txt"));
  EXPECT_TRUE(fs::exists(afuera / "dentro" / "otro.txt"));
  EXPECT_FALSE(fs::exists(temp / "propio.bin"));
}

TEST_F(Limpieza, UnaCarpetaQueEsOContieneElPerfilSeRechaza) {
  // At 6000 minutes the document is far past the age limit, so its age does not spare it; the
  // folder itself has to be refused.
  archivo(perfil / "Documentos" / "tesis.docx", 4000, 6000min);
  // The first is the profile itself and the second its parent. A refused folder is no error: it
  // measures zero and frees zero.
  for (const fs::path& mala : {perfil, pc / "Users", local}) {
    entorno["TEMP"] = mala.string();
    poner();
    EXPECT_EQ(categoria(analizar(), "temp")["bytes"], 0) << mala;
    EXPECT_EQ(borrar({"temp"})["liberado"], 0) << mala;
    EXPECT_TRUE(fs::exists(perfil / "Documentos" / "tesis.docx")) << mala;
  }
  // Also when a link leads there.
  fs::create_directory_symlink(perfil, pc / "temporal");
  // The text of this path does not mention the profile, so comparing names is not enough: the link
  // has to be resolved first.
  entorno["TEMP"] = (pc / "temporal").string();
  poner();
  EXPECT_EQ(borrar({"temp"})["liberado"], 0);
  EXPECT_TRUE(fs::exists(perfil / "Documentos" / "tesis.docx"));
}

TEST_F(Limpieza, NavegadoresSoloLasCachesDeLosPerfiles) {
  const fs::path chrome = local / "Google" / "Chrome" / "User Data";
  // Three files count: 100 + 10 + 5 = 115 bytes. Login Data lies in a profile but outside its
  // caches, and Otro has a Cache folder but is not recognised as a profile.
  archivo(chrome / "Default" / "Cache" / "c1", 100, 300min);
  archivo(chrome / "Profile 2" / "GPUCache" / "c2", 10, 300min);
  archivo(chrome / "Default" / "Login Data", 1, 300min);
  archivo(chrome / "Otro" / "Cache" / "c3", 1000, 300min);
  archivo(local / "Vivaldi" / "User Data" / "Default" / "Code Cache" / "c4", 5, 300min);
  EXPECT_EQ(categoria(analizar(), "navegadores"), Json({{"id", "navegadores"}, {"bytes", 115}, {"archivos", 3}}));
  EXPECT_EQ(borrar({"navegadores"})["liberado"], 115);
  EXPECT_TRUE(fs::exists(chrome / "Default" / "Login Data"));
  EXPECT_TRUE(fs::exists(chrome / "Otro" / "Cache" / "c3"));
  EXPECT_TRUE(historial().empty());  // below 1 MiB: no entry
}

TEST_F(Limpieza, LaPapeleraDosVecesYLasCategoriasDesconocidas) {
  // The bin's size comes from the simulated state, not from the disk: 2 MiB + 1 byte in two
  // entries.
  poner(Json::array({{{"carpeta", "C:\\x"}, {"nombre", "a.txt"}, {"tamano", 2 * MIB}},
                     {{"carpeta", "C:\\x"}, {"nombre", "b.txt"}, {"tamano", 1}}}));
  EXPECT_EQ(categoria(analizar(), "papelera"), Json({{"id", "papelera"}, {"bytes", 2 * MIB + 1}, {"archivos", 2}}));
  // An unknown id is skipped without a line in detalle, while a repeated one is processed again
  // and finds the bin already empty, hence the second entry with 0.
  const Json r = borrar({"papelera", "nada", "papelera"});
  EXPECT_EQ(r, Json({{"liberado", 2 * MIB + 1},
                     {"detalle", Json::array({{{"id", "papelera"}, {"liberado", 2 * MIB + 1}, {"quedan", 0}},
                                              {{"id", "papelera"}, {"liberado", 0}, {"quedan", 0}}})}}));
  EXPECT_EQ(estado()["papelera"], Json::array());
  // An empty list is a valid request that frees nothing; it adds no history entry, as the next
  // check shows.
  EXPECT_EQ(borrar({}), Json({{"liberado", 0}, {"detalle", Json::array()}}));
  EXPECT_EQ(historial(), std::vector<std::string>{"limpieza: Limpiaste 2 MB de archivos residuales"});
}

TEST_F(Limpieza, DemasiadasCategoriasNoCorreNada) {
  archivo(temp / "viejo.bin", 10, 600min);
  // With 65 ids the whole call is refused, even though each id is valid by itself, and the old
  // file stays.
  auto r = tareas::esperar(limpieza_borrar(std::vector<std::string>(65, "temp")));
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::exists(temp / "viejo.bin"));
}

TEST_F(Limpieza, SiElHistorialNoSeGuardaFallaPeroLoBorradoNoVuelve) {
  // 2 MiB is enough to call for a history entry; with a smaller file the failing save would not be
  // reached.
  archivo(temp / "viejo.bin", 2 * MIB, 600min);
  // A plain file where the data folder should be makes saving the history fail.
  escribir(datos, "un archivo donde iría la carpeta de datos");
  auto r = tareas::esperar(limpieza_borrar({"temp"}));
  // An error here does not mean that nothing was deleted: the files go first and the entry is
  // written afterwards.
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar el historial: ")) << r.error();
  EXPECT_FALSE(fs::exists(temp / "viejo.bin"));
}

// Adds a movable clock to the simulated machine. It is installed after the base set-up and
// restored before the base tear-down, because it captures this.
class LimpiezaAuto : public Limpieza {
 protected:
  void SetUp() override {
    Limpieza::SetUp();
    anterior_ = limpieza::reloj_fijar([this] { return ahora; });
  }
  void TearDown() override {
    limpieza::reloj_fijar(std::move(anterior_));
    Limpieza::TearDown();
  }
  Json config() { return Json::parse(limpieza_auto_estado().dump())["config"]; }
  std::uint64_t ahora = 1'700'000'000'000;

 private:
  std::function<std::uint64_t()> anterior_;
};

TEST_F(LimpiezaAuto, CorreSinLaPapeleraYLoAnota) {
  // Gives the bin something to lose, so the later check on its size shows that the run left it
  // alone although the settings include it.
  poner(Json::array({{{"carpeta", "C:\\x"}, {"nombre", "a.txt"}, {"tamano", 5}}}));
  archivo(temp / "viejo.bin", 3 * MIB, 600min);
  ASSERT_TRUE(limpieza_auto_configurar(true, 7, {"temp", "papelera"}));
  EXPECT_TRUE(limpieza::ejecutar());
  EXPECT_FALSE(fs::exists(temp / "viejo.bin"));
  EXPECT_EQ(estado()["papelera"].size(), 1u);
  // A finished run stores its time and the bytes freed, in memory and in the file; the next due
  // date is counted from there.
  EXPECT_EQ(config()["ultima"], ahora);
  EXPECT_EQ(config()["ultimoLiberado"], 3 * MIB);
  EXPECT_EQ(Json::parse(leer(datos / "limpieza.json"))["ultima"], ahora);
  EXPECT_EQ(historial(), std::vector<std::string>{"limpieza: Limpieza automática: se liberaron 3 MB"});
  // Not due again until seven days later.
  ahora += 7 * 86'400'000ULL - 1;
  EXPECT_FALSE(limpieza::ejecutar());
  // Exactly seven days after ultima the run is due, so the limit itself is included.
  ahora += 1;
  EXPECT_TRUE(limpieza::ejecutar());
  // The newest entry comes first. An automatic run is noted even when it frees 0 MB, unlike a
  // manual cleanup below 1 MiB.
  EXPECT_EQ(historial().front(), "limpieza: Limpieza automática: se liberaron 0 MB");
}

TEST_F(LimpiezaAuto, UnaCorridaFallidaNoCuentaNiPosterga) {
  ASSERT_TRUE(limpieza_auto_configurar(true, 7, {"temp"}));
  // Broken JSON in the simulator's state makes the script fail. The run then returns false and
  // leaves ultima null, so it remains due and the same clock reading is enough for the retry.
  escribir(simulado, "{ roto");  // the simulated Windows cannot answer
  EXPECT_FALSE(limpieza::ejecutar());
  EXPECT_TRUE(config()["ultima"].is_null());
  EXPECT_TRUE(historial().empty());
  poner();
  EXPECT_TRUE(limpieza::ejecutar());  // the next check runs it
  EXPECT_EQ(config()["ultima"], ahora);
}

TEST_F(LimpiezaAuto, CadaDiasCeroCargadoHaceDebidaCadaRevision) {
  // ultima equals the current time, so any interval of at least one day would block the run. With
  // 0 days it is due at once, and again right after the first run has updated ultima.
  escribir(datos / "limpieza.json", R"({"activo":true,"cadaDias":0,"ids":["temp"],"ultima":1700000000000})");
  limpieza::cargar();
  EXPECT_TRUE(limpieza::ejecutar());
  EXPECT_TRUE(limpieza::ejecutar());
}

}  // namespace
}  // namespace lumo

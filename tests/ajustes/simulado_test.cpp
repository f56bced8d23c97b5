// Apply, state read and revert end to end: the real runner against the
// simulated Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "ajustes/aplicar.hpp"
#include "ajustes/bloqueo.hpp"
#include "ajustes/catalogo.hpp"
#include "ajustes/comun.hpp"
#include "ajustes/deshacer.hpp"
#include "ajustes/estado.hpp"
#include "maquina.hpp"

namespace lumo {
namespace {

using prueba::Maquina;

// Registry keys shared by several tests, spelled as the simulated machine's `registro` map spells
// them, with no colon after the hive. The specs in undo data use the other form, `HKLM:\`, so
// these constants don't fit into a spec as they are. kServicios ends in a backslash because a
// service name is appended to it directly.
const std::string kGraficos = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
const std::string kGameBar = "HKCU\\Software\\Microsoft\\GameBar";
const std::string kDirectX = "HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences";
const std::string kServicios = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\";

// Covers the requests that carry no audio device: the fourth member is fixed to nullopt. A test
// that has to name a device calls ajuste_aplicar itself.
Resultado<void> aplicar(std::string id, std::string valor, std::optional<std::string> ejecutable = std::nullopt) {
  return ajuste_aplicar({std::move(id), std::move(valor), std::move(ejecutable), std::nullopt});
}

// Each call makes a fresh read, so two calls around a change give two independent snapshots. A
// failed read is recorded as a non-fatal failure and yields an empty object, which lets the test
// go on to its own comparisons. The message after EXPECT_TRUE is evaluated only when the check
// fails, so r.error() isn't asked of a good result.
Json leer_estado() {
  auto r = ajustes_estado_leer();
  EXPECT_TRUE(r) << r.error();
  return r ? *r : Json::object();
}

// Loads the watch list again on each call, so it sees what was saved rather than an earlier copy,
// and returns the entry by value because `datos` dies with the call. Keys carry a prefix:
// `ajuste:` plus the tweak's id, or `servicio:` plus the Windows service name. nullopt means
// nothing is watched under that key.
std::optional<guardian::Vigilado> vigilado(const std::string& clave) {
  auto datos = guardian_cargar();
  auto it = datos.vigilados.find(clave);
  if (it == datos.vigilados.end()) return std::nullopt;
  return it->second;
}

// ---- catalogue ------------------------------------------------------------------

struct CasoCatalogo {
  const char* id;
  // The text of the request, which need not be what ends up in the registry: "+5" for foreground
  // is stored as DWord 5, and "0" for mpo is stored as DWord 5 too.
  const char* valor;
  Json registro;  // the machine before
  Json despues;   // the tweak's state after the apply
  // Set in the rows whose key is absent at the start, where the apply has to create it. nullptr
  // skips the check, since in those rows the key was there before and must stay.
  const char* clave_que_se_va = nullptr;  // a key the revert must remove again
};

// WithParamInterface adds the row to the existing Maquina fixture, so TEST_P cases get the same
// simulated machine as the TEST_F ones.
class Catalogo : public Maquina, public ::testing::WithParamInterface<CasoCatalogo> {};

// One round trip per row: read, apply, check history and watch, revert, read again. `antes` has to
// be taken before the apply because it serves twice, as the `previo` expected in the history entry
// and as the state the revert must bring back.
TEST_P(Catalogo, EstadoAplicarHistorialDeshacer) {
  const auto& c = GetParam();
  maquina({{"registro", c.registro}});
  const Json antes = leer_estado();
  ASSERT_TRUE(antes.contains(c.id));
  const bool por_defecto = std::string(c.valor) == "default";
  // Going back to Windows' default forgets a watch an earlier apply set.
  if (por_defecto) {
    // Plants a watch so that its later absence means something. Without it, the EXPECT_FALSE(v)
    // below would pass even if the apply never touched the watch list; the ASSERT right after
    // confirms it was really stored.
    guardian_vigilar(std::string("ajuste:") + c.id, c.id, {{"id", c.id}, {"valor", "anterior"}});
    ASSERT_TRUE(vigilado(std::string("ajuste:") + c.id));
  }

  ASSERT_BIEN(aplicar(c.id, c.valor));
  EXPECT_EQ(leer_estado()[c.id], c.despues);

  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].tipo, "ajustes");
  EXPECT_EQ(historia[0].descripcion, std::string("Ajuste ") + c.id + ": " + c.valor);
  // The undo data must be self-contained: the spec says where to write and `previo` is the full
  // reading from before the apply. For a value that was missing, `previo` says `existe` false,
  // which makes the revert a deletion instead of a write.
  EXPECT_EQ(historia[0].deshacer,
            (Json{{"tipo", "ajustes"}, {"spec", *ajustes_spec(c.id)}, {"previo", antes[c.id]}}));

  auto v = vigilado(std::string("ajuste:") + c.id);
  if (por_defecto) {
    EXPECT_FALSE(v);
  } else {
    ASSERT_TRUE(v);
    EXPECT_EQ(v->nombre, c.id);
    // The watch keeps the converted target, not the text of the request, so it can be compared
    // with what the registry holds.
    EXPECT_EQ(v->datos, (Json{{"id", c.id}, {"valor", *ajustes_valor_objetivo(c.id, c.valor)}}));
  }

  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  // Whole state objects are compared, so the type and the presence of the key count as well as the
  // value. A missing value in an existing key reads as `existe` false with `clave` true; with the
  // key gone too, `clave` is left out.
  EXPECT_EQ(leer_estado()[c.id], antes[c.id]);
  if (c.clave_que_se_va) {
    EXPECT_FALSE(existe(c.clave_que_se_va));
  }
}

// Each row stands for a different path through apply and revert. In the second hags row
// DxgKrnlVersion is there to keep the key alive once HwSchMode is deleted, which is why the
// expected state still has `clave` true. The two foreground rows differ in whether the key exists
// beforehand, and 63 is the highest value the tests see accepted, since 64 is refused further
// down.
INSTANTIATE_TEST_SUITE_P(
    Familias, Catalogo,
    ::testing::Values(
        CasoCatalogo{"hags", "1", {{kGraficos, {{"HwSchMode", Maquina::dword(2)}}}}, Maquina::leido(1, "DWord")},
        CasoCatalogo{"hags", "default", {{kGraficos, {{"HwSchMode", Maquina::dword(2)}, {"DxgKrnlVersion", Maquina::dword(8)}}}},
                     {{"existe", false}, {"clave", true}}},
        // A new value in a key that exists: the revert deletes it, the key stays.
        CasoCatalogo{"gamebar", "0", {{kGameBar, Json::object()}}, Maquina::leido(0, "DWord")},
        // A value whose key did not exist: the revert removes the key again.
        CasoCatalogo{"ctfmon", "1", Json::object(), Maquina::leido(1, "DWord"), "HKCU\\Software\\Microsoft\\CTF"},
        CasoCatalogo{"menus", "100", {{"HKCU\\Control Panel\\Desktop", {{"MenuShowDelay", Maquina::texto("400")}}}},
                     Maquina::leido("100", "String")},
        CasoCatalogo{"legacy", "1", Json::object(), Maquina::leido("", "String"),
                     "HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}"},
        CasoCatalogo{"mpo", "0", {{"HKLM\\SOFTWARE\\Microsoft\\Windows\\Dwm", Json::object()}},
                     Maquina::leido(5, "DWord")},
        CasoCatalogo{"foreground", "+5",
                     {{"HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                       {{"Win32PrioritySeparation", Maquina::dword(2)}}}},
                     Maquina::leido(5, "DWord")},
        CasoCatalogo{"foreground", "63", Json::object(), Maquina::leido(63, "DWord"),
                     "HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl"},
        // 0x80000002 reads as a negative Int32 and is written back as one.
        CasoCatalogo{"lastaccess", "1",
                     {{"HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                       {{"NtfsDisableLastAccessUpdate", Maquina::dword(2147483650)}}}},
                     Maquina::leido(1, "DWord")}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names. The
      // row with "+5" becomes `foreground__5_7`: the plus sign turns into an underscore and 7 is
      // its zero-based index. The index keeps two rows apart even if their ids and values become
      // equal after the replacement.
      std::string n = std::string(info.param.id) + "_" + info.param.valor;
      // The cast matters because std::isalnum is undefined for negative values, which a plain char
      // can hold.
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n + "_" + std::to_string(info.index);
    });

// Both tweaks store their value in the same key. The first default deletes AutoGameModeEnabled but
// finds a sibling left, so the key stays; the second deletes the last value and the empty key goes
// with it.
TEST_F(Maquina, BorrarUnValorNoSacaLaClaveQueGuardaOtro) {
  maquina({{"registro", {{kGameBar, {{"AutoGameModeEnabled", dword(1)}, {"UseNexusForGameBarEnabled", dword(0)}}}}}});
  ASSERT_BIEN(aplicar("gamemode", "default"));
  EXPECT_TRUE(valor(kGameBar, "AutoGameModeEnabled").is_null());
  EXPECT_EQ(valor(kGameBar, "UseNexusForGameBarEnabled"), dword(0));
  ASSERT_BIEN(aplicar("gamebar", "default"));
  EXPECT_FALSE(existe(kGameBar));  // neither value was ever ours to keep the key for
}

// Pins down the shapes of an absent value: gamemode has its key but no value, ctfmon has neither.
// The loop over the catalogue follows whatever is added there, while the second list is spelled
// out by hand, so an id dropped from the state is noticed even if the catalogue doesn't name it.
TEST_F(Maquina, EstadoDeValoresQueWindowsNuncaCreo) {
  maquina({{"registro", {{kGameBar, Json::object()}}}});
  Json e = leer_estado();
  EXPECT_EQ(e["gamemode"], (Json{{"existe", false}, {"clave", true}}));
  EXPECT_EQ(e["ctfmon"], (Json{{"existe", false}}));
  EXPECT_FALSE(e.contains("gpu"));
  for (const auto& t : ajustes_catalogo()) EXPECT_TRUE(e.contains(std::string(t.id))) << t.id;
  for (const char* id : {"desktop", "windowed", "vrr", "mouse", "sticky", "sleep", "compression", "sysmain", "indexing"})
    EXPECT_TRUE(e.contains(id)) << id;
  EXPECT_EQ(e["windowed"], (Json{{"existe", false}}));
  EXPECT_EQ(e["compression"], (Json{{"existe", true}, {"valor", 1}}));
}

// Points the runner at a path that doesn't exist. The read must then fail as a whole instead of
// returning a state full of per-tweak errors. Only the start of the message is compared, because
// the rest depends on the system.
TEST_F(Maquina, EstadoSinPowerShellFallaEntero) {
  plataforma::entorno_poner("LUMO_POWERSHELL", (carpeta / "no-existe").string());
  auto r = ajustes_estado_leer();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo abrir PowerShell: ")) << r.error();
}

// Build 19045 makes one option unavailable, and that problem stays inside its own item: the read
// as a whole succeeds, and vrr and hags are still reported as simply absent.
TEST_F(Maquina, EstadoEnUnWindowsViejo) {
  maquina({{"registro",
            {{"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", {{"CurrentBuildNumber", texto("19045")}}}}}});
  Json e = leer_estado();
  EXPECT_EQ(e["windowed"], ajustes_error_item("Esta opción no está disponible en esta versión de Windows."));
  EXPECT_EQ(e["vrr"], (Json{{"existe", false}}));
  EXPECT_EQ(e["hags"], (Json{{"existe", false}}));
}

// An unknown id is treated in two ways: the multiple read leaves "nada" out of its result without
// an error, while the verified write refuses it. TdrDelay shares its key with HwSchMode, so
// deleting it again must leave both the key and HwSchMode at 2.
TEST_F(Maquina, LeerVariosYEscribirVerificar) {
  maquina({{"registro", {{kGraficos, {{"HwSchMode", dword(2)}}}}}});
  auto varios = ajustes_leer_varios({"hags", "nada", "tdr"});
  ASSERT_TRUE(varios) << varios.error();
  EXPECT_EQ(*varios, (Json{{"hags", leido(2, "DWord")}, {"tdr", {{"existe", false}, {"clave", true}}}}));

  ASSERT_BIEN(ajustes_escribir_verificar("tdr", {{"existe", true}, {"valor", 10}, {"tipo", "DWord"}}));
  EXPECT_EQ(valor(kGraficos, "TdrDelay"), dword(10));
  ASSERT_BIEN(ajustes_escribir_verificar("tdr", {{"existe", false}}));
  EXPECT_TRUE(valor(kGraficos, "TdrDelay").is_null());
  EXPECT_EQ(valor(kGraficos, "HwSchMode"), dword(2));

  auto nada = ajustes_escribir_verificar("nada", {{"existe", false}});
  ASSERT_FALSE(nada);
  EXPECT_EQ(nada.error(), "Ajuste automático no reconocido.");
}

// ---- orderings ------------------------------------------------------------------

TEST_F(Maquina, UnValorMaloNoCorreNingunScript) {
  // A real file with an absolute path, so that the fullscreen case can fail only because of its
  // value and not because of the executable. The temporary stream is closed at the end of its
  // statement, before the file is needed.
  const std::string exe = (carpeta / "juego.exe").string();
  std::ofstream(exe) << "MZ";
  // Values just outside what each tweak takes. For foreground, 64 and -1 lie on either side of the
  // accepted range. "default" is refused for compression and sysmain, although other tweaks take
  // it. The audio case has no device either, yet the value error is the one reported, so the value
  // is checked first.
  struct Caso {
    const char* id;
    const char* valor;
  } casos[] = {{"hags", "3"},        {"foreground", "64"}, {"foreground", "-1"}, {"menus", "200"},
               {"compression", "default"}, {"desktop", "2"}, {"sysmain", "default"}, {"vrr", "2"},
               {"fullscreen", "2"},  {"mouse", "on"},       {"audio", ""},        {"sleep", "2"}};
  for (const auto& c : casos) {
    auto r = aplicar(c.id, c.valor, exe);
    ASSERT_FALSE(r) << c.id;
    EXPECT_EQ(r.error(), "Valor no permitido.") << c.id << " " << c.valor;
  }
  // No script at all, not even the read: the value is judged before PowerShell is started, so a
  // bad request costs nothing and leaves no history.
  EXPECT_EQ(scripts(), std::vector<std::string>{});
  EXPECT_TRUE(historial_listar().empty());
}

// The `politicas` entry makes the simulated machine hold HwSchMode at 2 whatever is written. The
// apply saves its history entry first, then writes and reads back, and sets the watch only after
// the value has been confirmed. That order is why the entry survives the failure, with 2 as its
// previous value, while no watch exists. The direct verified write must report the same error.
TEST_F(Maquina, SiWindowsNoConservaElValorQuedaElHistorialYNoSeVigila) {
  maquina({{"registro", {{kGraficos, {{"HwSchMode", dword(2)}}}}},
           {"politicas", {{{"clave", kGraficos}, {"nombre", "HwSchMode"}, {"valor", dword(2)}}}}});
  auto r = aplicar("hags", "1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Windows no conservó el valor solicitado.");
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].deshacer["previo"], leido(2, "DWord"));
  EXPECT_FALSE(vigilado("ajuste:hags"));

  auto g = ajustes_escribir_verificar("hags", {{"existe", true}, {"valor", 1}, {"tipo", "DWord"}});
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "Windows no conservó el valor solicitado.");
}

TEST_F(Maquina, SinHistorialNoSeCambiaNada) {
  maquina({{"registro", {{kGraficos, {{"HwSchMode", dword(2)}}}}}});
  // The data directory cannot be created: the history cannot be saved.
  std::ofstream(carpeta / "archivo") << "x";
  // `archivo` is a regular file, so no directory can be created below it and saving the history
  // has to fail.
  plataforma::entorno_poner("LUMO_DIR_DATOS", (carpeta / "archivo" / "datos").string());
  auto r = aplicar("hags", "1");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(valor(kGraficos, "HwSchMode"), dword(2));
  // Only the read ran. The history is saved between reading the old value and writing the new one,
  // so a change that couldn't be undone later is never made.
  EXPECT_EQ(scripts(), std::vector<std::string>{"ajustes/leer"});
}

// An apply holds the tweaks' lock across its PowerShell runs: a revert asked
// for meanwhile runs only after the apply's last script.
TEST_F(Maquina, AplicarYDeshacerNuncaSeMezclan) {
  maquina({{"registro", {{kGraficos, {{"HwSchMode", dword(2)}, {"TdrDelay", dword(8)}}}}}});
  // Stretches the apply's read to 1.5 seconds, leaving ample time for the revert to be requested
  // while the apply is still under way.
  plataforma::entorno_poner("LUMO_SIM_DEMORA", "ajustes/leer=1500");
  // The apply goes first on its own thread. Polling scripts() until the read shows up makes sure
  // the apply already has the lock when the revert starts; otherwise either thread could win and
  // the expected order would not be fixed.
  std::thread apply([] { ASSERT_BIEN(aplicar("hags", "1")); });
  // Wait until the apply's slow read has started.
  while (scripts().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Built by hand because no earlier change to tdr exists in the history. `existe` false asks for
  // TdrDelay, now 8, to be deleted. It lives in the same key as the value being applied.
  const Json undo = {{"tipo", "ajustes"}, {"spec", *ajustes_spec("tdr")}, {"previo", {{"existe", false}}}};
  std::thread revert([&] { ASSERT_BIEN(ajustes_deshacer(undo)); });
  apply.join();
  revert.join();
  // Without the lock, `ajustes/deshacer_valor` would land between the slow read and the write. The
  // two final values show that both operations took effect.
  EXPECT_EQ(scripts(), (std::vector<std::string>{"ajustes/leer", "ajustes/escribir_verificar", "ajustes/deshacer_valor"}));
  EXPECT_EQ(valor(kGraficos, "HwSchMode"), dword(1));
  EXPECT_TRUE(valor(kGraficos, "TdrDelay").is_null());
}

// ---- undo data from a hand-edited history --------------------------------------

TEST_F(Maquina, DeshacerRechazaDatosAjenosSinTocarNada) {
  const std::string run = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  const Json ajenos[] = {
      {{"tipo", "ajustes"},
       {"spec", {{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"}, {"nombre", "x"}}},
       {"previo", {{"existe", true}, {"valor", "C:\\x.exe"}, {"tipo", "String"}}}},
      {{"tipo", "ajustes"},
       {"desktop", {{{"spec", {{"ruta", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"}, {"nombre", "x"}}},
                     {"previo", {{"existe", true}, {"valor", "C:\\x.exe"}, {"tipo", "String"}}}}}}},
      {{"tipo", "ajustes"}, {"servicio", "Spooler"}, {"previo", {{"start", 4}, {"corriendo", false}}}},
      {{"tipo", "ajustes"}, {"previo", {{"existe", false}}}},
  };
  for (const Json& d : ajenos) {
    auto r = ajustes_deshacer(d);
    ASSERT_FALSE(r) << d.dump();
    EXPECT_EQ(r.error(), "Ese cambio tiene datos que la app no reconoce; no se deshizo.");
  }
  // The refusal comes before any PowerShell run, so not even a read of the foreign key takes
  // place.
  EXPECT_EQ(scripts(), std::vector<std::string>{});
  EXPECT_FALSE(existe(run));
}

// Undo data of the right branch but with members of the wrong types fails
// with a message and leaves the tweaks' lock usable.
TEST_F(Maquina, DeshacerConTiposRarosNoRompeElCerrojo) {
  const Json raros[] = {
      {{"tipo", "ajustes"}, {"gpu_previo", Json::array({1})}, {"gpu_escrito", {{"existe", true}, {"tipo", "DWord"}}}},
      {{"tipo", "ajustes"}, {"servicio", "SysMain"}, {"previo", "x"}},
      {{"tipo", "ajustes"}, {"input", "mouse"}, {"previo", 3}},
      {{"tipo", "ajustes"}, {"input", "teclado"}, {"previo", Json::object()}},
      {{"tipo", "ajustes"}, {"desktop", Json::array({1, "a"})}},
      {{"tipo", "ajustes"}, {"energia_previo", "x"}},
      {{"tipo", "ajustes"}, {"spec", 5}},
      {{"tipo", "ajustes"}, {"spec", *ajustes_spec("hags")}, {"previo", {{"existe", true}, {"tipo", "Nada"}}}},
  };
  for (const Json& d : raros) {
    auto r = ajustes_deshacer(d);
    ASSERT_FALSE(r) << d.dump();
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_FALSE(ajustes_bloqueo_roto());
  // A real apply at the end shows that the lock can still be taken after all the failures.
  ASSERT_BIEN(aplicar("hags", "1"));
}

// ---- services and memory compression --------------------------------------------

TEST_F(Maquina, ServicioApagarYDeshacer) {
  const Json antes = leer_estado();
  EXPECT_EQ(antes["sysmain"], (Json{{"existe", true}, {"valor", 1}, {"start", 2}, {"corriendo", true},
                                    {"delayed", {{"existe", false}, {"clave", true}}}}));
  ASSERT_BIEN(aplicar("sysmain", "0"));
  const Json despues = leer_estado();
  EXPECT_EQ(despues["sysmain"], (Json{{"existe", true}, {"valor", 0}, {"start", 4}, {"corriendo", false},
                                      {"delayed", leido(0, "DWord")}}));
  // Service watches are filed under the Windows service name, not the tweak's id, and record the
  // start mode and the delayed flag instead of a single value.
  auto v = vigilado("servicio:SysMain");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->nombre, "SysMain");
  EXPECT_EQ(v->datos, (Json{{"nombre", "SysMain"}, {"start", 4}, {"delayed", false}}));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Servicio SysMain: 0");
  EXPECT_EQ(historia[0].deshacer, (Json{{"tipo", "ajustes"}, {"servicio", "SysMain"}, {"previo", antes["sysmain"]}}));
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_EQ(leer_estado()["sysmain"], antes["sysmain"]);
}

// Turning a service back on is not the same as undoing. WSearch starts with delayed 1; applying
// "0" and then "1" removes the watch but leaves DelayedAutoStart at 0. Only the undo record knows
// about the original 1.
TEST_F(Maquina, ServicioEncenderOlvidaLaVigilancia) {
  const Json antes = leer_estado()["indexing"];
  EXPECT_EQ(antes["delayed"], leido(1, "DWord"));
  ASSERT_BIEN(aplicar("indexing", "0"));
  auto v = vigilado("servicio:WSearch");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->datos, (Json{{"nombre", "WSearch"}, {"start", 4}, {"delayed", false}}));
  ASSERT_BIEN(aplicar("indexing", "1"));
  EXPECT_FALSE(vigilado("servicio:WSearch"));
  EXPECT_EQ(valor(kServicios + "WSearch", "DelayedAutoStart"), dword(0));
  // Reverting the first change puts back the delayed automatic start.
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 2u);
  // The history lists the newest change first, so index 1 is the earlier of the two, the one whose
  // `previo` holds the original state.
  ASSERT_BIEN(ajustes_deshacer(historia[1].deshacer));
  EXPECT_EQ(leer_estado()["indexing"], antes);
}

// Only WSearch exists here. Reading the state turns the missing SysMain into an error item and
// still reports indexing, but applying to SysMain fails outright. It fails before the history is
// saved, so there is no entry for a change that never happened.
TEST_F(Maquina, ServicioQueNoExiste) {
  maquina({{"servicios", {{"WSearch", {{"corriendo", true}}}}},
           {"registro", {{kServicios + "WSearch", {{"Start", dword(2)}}}}}});
  Json e = leer_estado();
  EXPECT_EQ(e["sysmain"], ajustes_error_item("Cannot find any service with service name 'SysMain'."));
  EXPECT_EQ(e["indexing"]["valor"], 1);
  auto r = aplicar("sysmain", "0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Cannot find any service with service name 'SysMain'.");
  EXPECT_TRUE(historial_listar().empty());
}

// This undo record holds the bare previous number under `compression`, not a state object with
// `existe` and `valor` as other tweaks do.
TEST_F(Maquina, CompresionApagarYDeshacer) {
  ASSERT_BIEN(aplicar("compression", "0"));
  EXPECT_EQ(leer_estado()["compression"], (Json{{"existe", true}, {"valor", 0}}));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Compresión de memoria: 0");
  EXPECT_EQ(historia[0].deshacer, (Json{{"tipo", "ajustes"}, {"compression", 1}}));
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_EQ(leer_estado()["compression"], (Json{{"existe", true}, {"valor", 1}}));
}

// ---- desktop menu ----------------------------------------------------------------

TEST_F(Maquina, MenuDelEscritorioPonerYDeshacer) {
  // The value `Propio` belongs to the user and sits in the parent key, so the revert must remove
  // its own subkeys without clearing the parent.
  const std::string base = "HKCU\\Software\\Classes\\DesktopBackground\\Shell";
  maquina({{"registro", {{base, {{"Propio", texto("del usuario")}}}}}});
  ASSERT_BIEN(aplicar("desktop", "1"));
  EXPECT_EQ(valor(base + "\\OmbrevaleRecovery\\command", ""), texto("explorer.exe ms-settings:recovery"));
  EXPECT_EQ(valor(base + "\\OmbrevalePower", "MUIVerb"), texto("Planes de energía (Ombrevale)"));
  EXPECT_EQ(leer_estado()["desktop"], leido("Inicio avanzado (Ombrevale)", "String"));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Menú del escritorio");
  // One apply writes several values, so its undo data is a list of four entries under `desktop`
  // instead of a single spec and `previo`.
  ASSERT_EQ(historia[0].deshacer["desktop"].size(), 4u);
  // Written back last-written first, so each emptied subkey goes before its parent.
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_FALSE(existe(base + "\\OmbrevaleRecovery"));
  EXPECT_FALSE(existe(base + "\\OmbrevalePower"));
  EXPECT_EQ(valor(base, "Propio"), texto("del usuario"));
  EXPECT_EQ(leer_estado()["desktop"], (Json{{"existe", false}}));
}

// "default" must remove the entries just as turning the option off does. The parent key existed
// before and stays, even though nothing is left in it.
TEST_F(Maquina, MenuDelEscritorioDefaultSacaComoCero) {
  const std::string base = "HKCU\\Software\\Classes\\DesktopBackground\\Shell";
  maquina({{"registro", {{base, Json::object()}}}});
  ASSERT_BIEN(aplicar("desktop", "1"));
  ASSERT_BIEN(aplicar("desktop", "default"));
  EXPECT_FALSE(existe(base + "\\OmbrevaleRecovery"));
  EXPECT_FALSE(existe(base + "\\OmbrevalePower"));
  EXPECT_TRUE(existe(base));
}

// ---- graphics preferences and game layers -----------------------------------------

TEST_F(Maquina, VrrSinValorPrevioYDeshacerSinCambios) {
  ASSERT_BIEN(aplicar("vrr", "1"));
  EXPECT_EQ(valor(kDirectX, "DirectXUserGlobalSettings"), texto("VRROptimizeEnable=1;"));
  EXPECT_EQ(leer_estado()["vrr"], (Json{{"existe", true}, {"valor", 1}}));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Preferencia gráfica vrr: activar");
  EXPECT_EQ(historia[0].deshacer["gpu_token"], "VRROptimizeEnable");
  // Nothing touched the value since: it goes back exactly, absence included.
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_FALSE(existe(kDirectX));
}

TEST_F(Maquina, VentanaDeshacerConservaLoQueAgregoWindows) {
  maquina({{"registro", {{kDirectX, {{"DirectXUserGlobalSettings", texto("AutoHDREnable=1;")}}}}}});
  ASSERT_BIEN(aplicar("windowed", "1"));
  EXPECT_EQ(valor(kDirectX, "DirectXUserGlobalSettings"), texto("AutoHDREnable=1;SwapEffectUpgradeEnable=1;"));
  // Stands for Windows adding a setting after the apply. The text no longer matches what was
  // written, so restoring the old one whole would lose `Otro=2;`. The revert instead takes out
  // only its own piece, which didn't exist before, and keeps the rest in order.
  maquina({{"registro",
            {{kDirectX, {{"DirectXUserGlobalSettings", texto("AutoHDREnable=1;SwapEffectUpgradeEnable=1;Otro=2;")}}}}}});
  ASSERT_BIEN(ajustes_deshacer(historial_listar()[0].deshacer));
  EXPECT_EQ(valor(kDirectX, "DirectXUserGlobalSettings"), texto("AutoHDREnable=1;Otro=2;"));
}

// The dependency is checked against the current text: with `AutoHDREnable=1;` present, turning
// this option off is refused before a history entry is made.
TEST_F(Maquina, VentanaNoSeApagaConAutoHdr) {
  maquina({{"registro", {{kDirectX, {{"DirectXUserGlobalSettings", texto("AutoHDREnable=1;SwapEffectUpgradeEnable=1;")}}}}}});
  auto r = aplicar("windowed", "0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Auto HDR está activado y requiere estas optimizaciones. Desactivá Auto HDR antes de apagar esta opción.");
  EXPECT_TRUE(historial_listar().empty());
}

// HwSchMode is a real value name but not a graphics preference, so the first record is refused and
// the text stays as it was. In the second, the current text has gained `X=1;` and differs from
// `gpu_escrito`, so only the one piece is edited: it is taken out and added again at the end with
// its old value 0, giving `X=1;SwapEffectUpgradeEnable=0;`.
TEST_F(Maquina, DeshacerPreferenciaPorSuClave) {
  const Json previo = leido("SwapEffectUpgradeEnable=0;", "String");
  const Json escrito = {{"existe", true}, {"valor", "SwapEffectUpgradeEnable=1;"}, {"tipo", "String"}};
  maquina({{"registro", {{kDirectX, {{"DirectXUserGlobalSettings", texto("SwapEffectUpgradeEnable=1;X=1;")}}}}}});
  auto desconocida = ajustes_deshacer({{"tipo", "ajustes"}, {"gpu_previo", previo}, {"gpu_escrito", escrito},
                                        {"gpu_token", "HwSchMode"}});
  ASSERT_FALSE(desconocida);
  EXPECT_EQ(desconocida.error(), "Preferencia gráfica desconocida.");
  EXPECT_EQ(valor(kDirectX, "DirectXUserGlobalSettings"), texto("SwapEffectUpgradeEnable=1;X=1;"));
  // Without gpu_token the change was one of `windowed`.
  ASSERT_BIEN(ajustes_deshacer({{"tipo", "ajustes"}, {"gpu_previo", previo}, {"gpu_escrito", escrito}}));
  EXPECT_EQ(valor(kDirectX, "DirectXUserGlobalSettings"), texto("X=1;SwapEffectUpgradeEnable=0;"));
}

TEST_F(Maquina, PantallaCompletaDeUnJuego) {
  // The upper-case extension is deliberate input: the check for an .exe file must not depend on
  // case.
  const std::string exe = (carpeta / "Juego.EXE").string();
  std::ofstream(exe) << "MZ";
  auto sin = aplicar("fullscreen", "1");
  ASSERT_FALSE(sin);
  EXPECT_EQ(sin.error(), "Elegí el juego primero.");
  auto relativo = aplicar("fullscreen", "1", "Juego.exe");
  ASSERT_FALSE(relativo);
  EXPECT_EQ(relativo.error(), "Elegí un ejecutable .exe existente con una ruta absoluta.");

  const std::string capas = "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
  ASSERT_BIEN(aplicar("fullscreen", "1", exe));
  // The value's name is the full path of the executable, so each game has its own entry and the
  // revert can delete this one alone.
  EXPECT_EQ(valor(capas, exe), texto("~ DISABLEDXMAXIMIZEDWINDOWEDMODE"));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  // The description holds the path as JSON text, so it is quoted and its backslashes are doubled.
  EXPECT_EQ(historia[0].descripcion, "Fullscreen Optimizations: " + Json(exe).dump());
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_TRUE(valor(capas, exe).is_null());
}

// ---- input -------------------------------------------------------------------

TEST_F(Maquina, AceleracionDelMouseYDeshacer) {
  const Json antes = leer_estado()["mouse"];
  ASSERT_EQ(antes, (Json{{"existe", true}, {"valor", 1}, {"datos", {6, 10, 1}}}));
  ASSERT_BIEN(aplicar("mouse", "0"));
  EXPECT_EQ(leer_estado()["mouse"], (Json{{"existe", true}, {"valor", 0}, {"datos", {6, 10, 0}}}));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Ajuste mouse: 0");
  EXPECT_EQ(historia[0].deshacer, (Json{{"tipo", "ajustes"}, {"input", "mouse"}, {"previo", antes}}));
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_EQ(leer_estado()["mouse"], antes);
}

// ---- audio effects and hibernation (their pieces live in ajustes_extra) ------------

TEST_F(Maquina, EfectosDeAudioDeUnDispositivo) {
  // The device id has the form `Render/{guid}`, and its two parts reappear as the last subkeys
  // before FxProperties in the registry path.
  const std::string id = "Render/{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}";
  const std::string fx = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render\\"
                         "{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}\\FxProperties";
  const char* efectos = "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
  auto sin = ajuste_aplicar({"audio", "1", std::nullopt, std::nullopt});
  ASSERT_FALSE(sin);
  EXPECT_EQ(sin.error(), "Elegí un dispositivo de audio.");
  // A device other than the one used below. This refusal and the one for a missing device both
  // come before anything is saved to the history.
  auto apagado = ajuste_aplicar({"audio", "1", std::nullopt, "Render/{7a8b9c0d-1e2f-4a3b-9c4d-5e6f7a8b9c0d}"});
  ASSERT_FALSE(apagado);
  EXPECT_EQ(apagado.error(), "El dispositivo ya no está activo o no expone efectos configurables.");
  EXPECT_TRUE(historial_listar().empty());

  ASSERT_BIEN(ajuste_aplicar({"audio", "1", std::nullopt, id}));
  EXPECT_EQ(valor(fx, efectos), dword(1));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  EXPECT_EQ(historia[0].descripcion, "Efectos de audio de \"Altavoces (Realtek(R) Audio)\": 1");
  // The value already existed as 0, so the revert has to write 0 back instead of deleting it.
  EXPECT_EQ(historia[0].deshacer["previo"], leido(0, "DWord"));
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_EQ(valor(fx, efectos), dword(0));
}

TEST_F(Maquina, HibernacionApagarYDeshacer) {
  const Json antes = leer_estado()["sleep"];
  ASSERT_EQ(antes, (Json{{"existe", true}, {"valor", 1}}));
  ASSERT_BIEN(aplicar("sleep", "0"));
  EXPECT_EQ(leer_estado()["sleep"], (Json{{"existe", true}, {"valor", 0}}));
  auto historia = historial_listar();
  ASSERT_EQ(historia.size(), 1u);
  // Confirms that the record is classified as the energy branch before it is used. Being an
  // ASSERT, it stops the test there if the record would be sent down another path.
  ASSERT_EQ(ajustes_deshacer_rama(historia[0].deshacer), RamaDeshacer::energia);
  ASSERT_BIEN(ajustes_deshacer(historia[0].deshacer));
  EXPECT_EQ(leer_estado()["sleep"], antes);
}

// ---- the commands, on the asynchronous runtime ------------------------------------

TEST_F(Maquina, ComandosAsincronicos) {
  maquina({{"registro", {{kGraficos, {{"HwSchMode", dword(2)}}}}}});
  auto aplicado = tareas::esperar(ajustes_aplicar("hags", "1", std::nullopt, std::nullopt));
  ASSERT_TRUE(aplicado) << aplicado.error();
  EXPECT_EQ(*aplicado, Json(nullptr));
  auto malo = tareas::esperar(ajustes_aplicar("hags", "3", std::nullopt, std::nullopt));
  ASSERT_FALSE(malo);
  EXPECT_EQ(malo.error(), "Valor no permitido.");
  auto estado = tareas::esperar(ajustes_estado());
  ASSERT_TRUE(estado) << estado.error();
  EXPECT_EQ((*estado)["hags"], leido(1, "DWord"));
}

}  // namespace
}  // namespace lumo

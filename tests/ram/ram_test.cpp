// The RAM release against a fake memory: settings file and migration, the
// two release rules, the 30-second spacing, the figures of the answers and
// the thread's schedule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "plataforma/hilos.hpp"
#include "ram/ram.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using plataforma::ListasMemoria;
using ram::ConfigRam;

// Binary megabytes, so one MB is exactly 256 pages of 4096 bytes and the conversions in listas_de
// leave no remainder.
constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t PAGINA = 4096;

// Builds the page counts from megabytes: 4096 MB free becomes 1048576 pages. All the standby
// memory goes into one of the lists in espera, and the fields not set here keep their defaults.
ListasMemoria listas_de(std::uint64_t libres_mb, std::uint64_t espera_mb) {
  ListasMemoria l;
  l.paginas_libres = libres_mb * MB / PAGINA;
  l.espera[3] = espera_mb * MB / PAGINA;
  return l;
}

// A machine whose memory the test sets; counts the releases Windows did.
class Ram : public prueba::EnCarpetaDatos {
 protected:
  // The state of the ram module outlives a test, so it is forgotten before the fake goes in;
  // otherwise the settings, the count and the time of the last release would leak from one test to
  // the next.
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    ram::olvidar_estado();
    ram::Sistema s;
    // The reading depends on when it is taken: nothing without permission, listas before the first
    // release, and tras_vaciar after it if the test set one. That lets a single ram_limpiar see
    // different figures before and after.
    s.listas = [this]() -> std::optional<ListasMemoria> {
      if (!puede) return std::nullopt;
      if (tras_vaciar && vaciados > 0) return *tras_vaciar;
      return listas;
    };
    s.estado = [this] { return std::optional(plataforma::EstadoMemoria{total, total / 2}); };
    s.privilegio = [this] { return puede; };
    s.vaciar = [this] {
      // The call is counted before the answer is given, so a refused release adds one as well.
      ++vaciados;
      return acepta;
    };
    s.reloj_ms = [this] { return ahora; };
    anterior_ = ram::sistema_fijar(std::move(s));
  }
  // The fake's functions capture this fixture, so the previous system has to be back in place
  // before the fixture is destroyed.
  void TearDown() override {
    ram::sistema_fijar(std::move(anterior_));
    ram::olvidar_estado();
    EnCarpetaDatos::TearDown();
  }
  // Start-up without the thread (its schedule has a test of its own).
  void arrancar() { ram::cargar(); }
  // The answer goes through text so that it compares as a plain Json, without regard to the type
  // or key order ram_estado uses.
  Json estado_json() { return Json::parse(ram_estado().dump()); }
  void configurar(const Json& c) {
    auto r = ram_configurar(c);
    // A failed ASSERT leaves only this helper. The test is marked as failed, but its remaining
    // lines still run.
    ASSERT_TRUE(r) << r.error();
  }

  // The starting machine has 4096 MB free and 512 MB on standby out of 16384 MB.
  ListasMemoria listas = listas_de(4096, 512);
  std::optional<ListasMemoria> tras_vaciar;
  std::uint64_t total = 16384 * MB;
  bool puede = true, acepta = true;
  int vaciados = 0;
  // Milliseconds. The clock moves only when a test adds to it, so the spacing can be checked to
  // the millisecond without waiting.
  std::uint64_t ahora = 1'000'000;

 private:
  ram::Sistema anterior_;
};

struct CasoArchivo {
  // Becomes the end of the test's name, so it must be unique in its table and made of letters and
  // digits.
  const char* nombre;
  const char* texto;  // ram.json; nullptr: no file
  ConfigRam esperada;
};

class Carga : public Ram, public ::testing::WithParamInterface<CasoArchivo> {};

TEST_P(Carga, AlArrancar) {
  // The file has to exist before start-up, which is when it is read.
  if (GetParam().texto) escribir(datos / "ram.json", GetParam().texto);
  arrancar();
  const Json c = estado_json()["config"];
  const ConfigRam e = GetParam().esperada;
  // The whole object is compared, so an extra key in the answer fails too, such as the unknown "x"
  // of one of the files.
  EXPECT_EQ(c, Json({{"activo", e.activo},
                     {"umbralEsperaMb", e.umbralEsperaMb},
                     {"umbralLibreMb", e.umbralLibreMb},
                     {"topeEsperaPct", e.topeEsperaPct}}));
}

// An old file has no topeEsperaPct, and the value it gets depends on its thresholds: 512 and 2048
// give 25, 1024 and 1024 give 50, 2048 and 512 give 0. A file with a missing, negative or
// fractional threshold is dropped whole, activo included, so Negativo ends up switched off
// although it says true. A percentage above 100 is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Archivos, Carga,
    ::testing::Values(
        CasoArchivo{"SinArchivo", nullptr, {false, 1024, 1024, 50}},
        CasoArchivo{"Viejo512y2048", R"({"activo":true,"umbralEsperaMb":512,"umbralLibreMb":2048})", {true, 512, 2048, 25}},
        CasoArchivo{"Viejo1024y1024", R"({"activo":true,"umbralEsperaMb":1024,"umbralLibreMb":1024})", {true, 1024, 1024, 50}},
        CasoArchivo{"Viejo2048y512", R"({"activo":false,"umbralEsperaMb":2048,"umbralLibreMb":512})", {false, 2048, 512, 0}},
        CasoArchivo{"FaltaUmbralLibre", R"({"activo":true,"umbralEsperaMb":512})", {false, 1024, 1024, 50}},
        CasoArchivo{"Negativo", R"({"activo":true,"umbralEsperaMb":-1,"umbralLibreMb":1})", {false, 1024, 1024, 50}},
        CasoArchivo{"Fraccion", R"({"activo":true,"umbralEsperaMb":1.5,"umbralLibreMb":1})", {false, 1024, 1024, 50}},
        CasoArchivo{"NoEsJson", "{ roto", {false, 1024, 1024, 50}},
        CasoArchivo{"ConPorcentajeYOtrasClaves", R"({"activo":true,"umbralEsperaMb":1,"umbralLibreMb":2,"topeEsperaPct":150,"x":1})",
                    {true, 1, 2, 150}},
        // Thresholds so large that MiB x 1048576 would wrap are held at the
        // largest value that does not.
        CasoArchivo{"UmbralesEnormes",
                    R"({"activo":true,"umbralEsperaMb":18446744073709551615,"umbralLibreMb":18446744073709551615,"topeEsperaPct":18446744073709551615})",
                    {true, ram::UMBRAL_MAXIMO_MB, ram::UMBRAL_MAXIMO_MB, ram::TOPE_MAXIMO_PCT}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// The four values of config are activo, umbralEsperaMb, umbralLibreMb and topeEsperaPct, in that
// order. The three amounts are in MB and are turned into bytes for the call.
struct CasoRegla {
  const char* nombre;
  ConfigRam config;
  std::uint64_t espera_mb, libres_mb, total_mb;
  bool libera;
};

class Reglas : public ::testing::TestWithParam<CasoRegla> {};

TEST_P(Reglas, Decide) {
  const auto& c = GetParam();
  EXPECT_EQ(ram::toca_liberar(c.config, c.espera_mb * MB, c.libres_mb * MB, c.total_mb * MB), c.libera);
}

// For rule A, 50 percent of 16384 is 8192, so 8192 releases and 8191 does not; a percentage of 0
// switches the rule off instead of making it hold for any amount. For rule B, standby equal to its
// threshold is enough but free memory must be strictly below its own: 1024 and 1023 release, while
// 1024 free does not. The pair 99999 and 0 keeps rule B out of the cases meant for rule A.
INSTANTIATE_TEST_SUITE_P(
    Tabla, Reglas,
    ::testing::Values(
        // Rule A: standby at or above pct of total.
        CasoRegla{"AJustoEnElTope", {true, 99999, 0, 50}, 8192, 9000, 16384, true},
        CasoRegla{"ABajoElTope", {true, 99999, 0, 50}, 8191, 9000, 16384, false},
        CasoRegla{"ConCeroSoloLaB", {true, 1024, 1024, 0}, 16000, 2048, 16384, false},
        CasoRegla{"ConCeroLaBSigue", {true, 1024, 1024, 0}, 1024, 1023, 16384, true},
        // Rule B: enough standby and too little free.
        CasoRegla{"BLibreJustoEnElUmbralNo", {true, 1024, 1024, 0}, 2048, 1024, 16384, false},
        CasoRegla{"BPocaEspera", {true, 1024, 1024, 0}, 1023, 10, 16384, false},
        CasoRegla{"BEsperaCeroSoloMiraLoLibre", {true, 0, 1024, 0}, 0, 1023, 16384, true},
        CasoRegla{"PorcentajeMayorQueCienNunca", {true, 99999, 0, 150}, 16384, 0, 16384, false},
        // At the clamped maxima nothing wraps round to a small threshold.
        CasoRegla{"UmbralesMaximos", {true, ram::UMBRAL_MAXIMO_MB, ram::UMBRAL_MAXIMO_MB, ram::TOPE_MAXIMO_PCT},
                  16384, 0, 16384, false}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Ram, EntreDosLiberacionesAutomaticasHayTreintaSegundos) {
  // With these thresholds rule B holds for any standby amount and for the 4096 MB free of the
  // fake, so a release is due on each pass and only the spacing can stop it.
  escribir(datos / "ram.json", R"({"activo":true,"umbralEsperaMb":0,"umbralLibreMb":99999,"topeEsperaPct":0})");
  arrancar();
  EXPECT_TRUE(ram::pasada());
  ahora += 29'999;
  EXPECT_FALSE(ram::pasada());
  // This makes exactly 30000 ms since the first release: the limit itself already allows the next
  // one.
  ahora += 1;
  EXPECT_TRUE(ram::pasada());
  EXPECT_EQ(vaciados, 2);
  EXPECT_EQ(estado_json()["limpiezas"], 2);
}

TEST_F(Ram, UnaLiberacionManualDemoraLaAutomatica) {
  escribir(datos / "ram.json", R"({"activo":true,"umbralEsperaMb":0,"umbralLibreMb":99999,"topeEsperaPct":0})");
  arrancar();
  // The manual release starts the same wait as an automatic one. The steps below add up to 10000,
  // 29999 and 30000 ms after it, and only the last lets the pass release.
  ASSERT_TRUE(ram_limpiar());
  ahora += 10'000;
  EXPECT_FALSE(ram::pasada());
  ahora += 19'999;
  EXPECT_FALSE(ram::pasada());
  ahora += 1;
  EXPECT_TRUE(ram::pasada());
}

TEST_F(Ram, LaPasadaNoHaceNadaApagadaSinPermisoOSinReglas) {
  EXPECT_FALSE(ram::pasada());  // before start-up
  arrancar();
  EXPECT_FALSE(ram::pasada());  // activo false by default
  configurar({{"activo", true}, {"umbralEsperaMb", 0}, {"umbralLibreMb", 99999}, {"topeEsperaPct", 0}});
  puede = false;
  EXPECT_FALSE(ram::pasada());
  puede = true;
  acepta = false;
  EXPECT_FALSE(ram::pasada());  // Windows refused: tried again next cycle
  acepta = true;
  // The clock has not moved since the refused attempt, so this release also shows that a refusal
  // does not start the 30-second wait.
  EXPECT_TRUE(ram::pasada());
  // Now neither rule can hold: 512 MB on standby is below 99999, free memory cannot be below 0,
  // and the percentage is off. The minute added next rules out the spacing as the reason for the
  // false.
  configurar({{"activo", true}, {"umbralEsperaMb", 99999}, {"umbralLibreMb", 0}, {"topeEsperaPct", 0}});
  ahora += 60'000;
  EXPECT_FALSE(ram::pasada());
  EXPECT_EQ(estado_json()["limpiezas"], 1);
}

TEST_F(Ram, LiberadosEsLoQueCrecioLaMemoriaLibre) {
  arrancar();
  // Zeroed pages count as free memory along with the free list: 4096 MB before, 4396 + 200 = 4596
  // MB after, which makes 500 released.
  tras_vaciar = listas_de(4096 + 300, 0);
  tras_vaciar->paginas_cero = 200 * MB / PAGINA;
  auto r = ram_limpiar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(Json::parse(r->dump()), Json({{"liberadosMb", 500}}));
  // Free memory shrank meanwhile: 0, not a wrapped number.
  tras_vaciar = listas_de(1000, 0);
  r = ram_limpiar();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["liberadosMb"], 0);
}

TEST_F(Ram, SinPermisoNiegaYNoCuenta) {
  arrancar();
  // First the privilege is missing, then it is there but Windows refuses the release. Both must
  // give the same message.
  for (bool privilegio : {false, true}) {
    puede = privilegio;
    acepta = false;
    auto r = ram_limpiar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Windows no dejó liberar la memoria: abrí la app como administrador.");
  }
  EXPECT_EQ(estado_json()["limpiezas"], 0);
  // A refused release leaves no time behind, so there is still no last release to count the
  // seconds from.
  EXPECT_TRUE(estado_json()["haceSegundos"].is_null());
}

TEST_F(Ram, EstadoConSusCifras) {
  EXPECT_EQ(estado_json()["config"]["topeEsperaPct"], 50);  // defaults before start-up
  arrancar();
  listas = listas_de(3000, 700);
  Json e = estado_json();
  EXPECT_EQ(e["totalMb"], 16384);
  EXPECT_EQ(e["usadaMb"], 8192);
  EXPECT_EQ(e["esperaMb"], 700);
  EXPECT_EQ(e["libreMb"], 3000);
  EXPECT_EQ(e["puede"], true);
  EXPECT_TRUE(e["haceSegundos"].is_null());
  ASSERT_TRUE(ram_limpiar());
  // The seconds are cut, not rounded: 2999 ms is reported as 2.
  ahora += 2'999;
  EXPECT_EQ(estado_json()["haceSegundos"], 2);
  // Without permission the memory lists cannot be read, so both figures drop to 0 while the call
  // itself still answers.
  puede = false;
  e = estado_json();
  EXPECT_EQ(e["puede"], false);
  EXPECT_EQ(e["esperaMb"], 0);
  EXPECT_EQ(e["libreMb"], 0);
}

TEST_F(Ram, ConfigurarGuardaCompactoYEnOrden) {
  arrancar();
  // The keys are given in another order on purpose. The file must have the fixed order below,
  // which is not alphabetical either, as a plain Json would write it.
  configurar({{"topeEsperaPct", 150}, {"umbralLibreMb", 2}, {"umbralEsperaMb", 1}, {"activo", true}});
  EXPECT_EQ(leer(datos / "ram.json"), R"({"activo":true,"umbralEsperaMb":1,"umbralLibreMb":2,"topeEsperaPct":150})");
  EXPECT_EQ(estado_json()["config"]["topeEsperaPct"], 150);
}

TEST_F(Ram, ConfigurarMalNoCambiaNada) {
  arrancar();
  // In turn: not an object (twice), a number where a boolean belongs, a negative threshold, and a
  // percentage that is text.
  for (const Json& malo : {Json(nullptr), Json::array(), Json({{"activo", 1}, {"umbralEsperaMb", 1}, {"umbralLibreMb", 1}}),
                           Json({{"activo", true}, {"umbralEsperaMb", -5}, {"umbralLibreMb", 1}}),
                           Json({{"activo", true}, {"umbralEsperaMb", 1}, {"umbralLibreMb", 1}, {"topeEsperaPct", "x"}})}) {
    auto r = ram_configurar(malo);
    ASSERT_FALSE(r) << malo.dump();
    EXPECT_FALSE(r.error().empty());
  }
  // Nothing reached the disk, so the settings are checked before they are saved.
  EXPECT_FALSE(std::filesystem::exists(datos / "ram.json"));
  EXPECT_EQ(estado_json()["config"]["activo"], false);
}

TEST_F(Ram, UnGuardadoQueFallaAvisaYDejaLaConfiguracionAnterior) {
  arrancar();
  // A folder where the file should be: the rename over it fails.
  std::filesystem::create_directories(datos / "ram.json" / "adentro");
  auto r = ram_configurar({{"activo", true}, {"umbralEsperaMb", 1}, {"umbralLibreMb", 1}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar la configuración de la RAM: ")) << r.error();
  // The settings in memory change only if the save worked; otherwise the running program and the
  // file would disagree until the next start.
  EXPECT_EQ(estado_json()["config"]["activo"], false);
}

TEST_F(Ram, ElHiloSigueTrasUnaPasadaQueLanza) {
  arrancar();
  configurar({{"activo", true}, {"umbralEsperaMb", 0}, {"umbralLibreMb", 99999}, {"topeEsperaPct", 0}});
  int lecturas = 0;
  ram::Sistema s;
  // Only the first reading throws; from the second on, the fixture's figures make a release due.
  s.listas = [&]() -> std::optional<ListasMemoria> {
    if (++lecturas == 1) throw std::runtime_error("lectura rota");
    return listas;
  };
  s.estado = [this] { return std::optional(plataforma::EstadoMemoria{total, 0}); };
  s.privilegio = [] { return true; };
  s.vaciar = [this] { return ++vaciados, true; };
  s.reloj_ms = [this] { return ahora; };
  auto previo = ram::sistema_fijar(std::move(s));
  std::vector<std::string> panicos;
  auto gancho = plataforma::panico_instalar(
      [&](std::string_view, std::string_view, std::string_view m) { panicos.emplace_back(m); });
  std::vector<std::chrono::milliseconds> suenos;
  // The loop runs on this thread, with a sleep that returns at once. Answering false to the third
  // call is what ends it; without that, hilo would not return.
  ram::hilo([&](std::chrono::milliseconds d) {
    suenos.push_back(d);
    return suenos.size() < 3;
  });
  // The hook and the fake system hold references to locals of this test, so both are put back
  // before the checks, where a failed ASSERT would leave the function.
  plataforma::panico_instalar(gancho);
  ram::sistema_fijar(std::move(previo));
  EXPECT_EQ(suenos, (std::vector<std::chrono::milliseconds>{5s, 5s, 5s}));
  ASSERT_EQ(panicos.size(), 1u);
  EXPECT_NE(panicos[0].find("lectura rota"), std::string::npos);
  // The clock stands still, so the 30-second spacing allows one release at most, however many
  // passes run.
  EXPECT_EQ(vaciados, 1);  // the second pass released
}

}  // namespace
}  // namespace lumo

// The live metrics on this machine: the real processor times of /proc/stat
// and memory of /proc/meminfo, thermal zones laid out as /sys/class/thermal,
// and the simulated Windows' stand-ins for NVML, the PawnIO device, its
// mutex and the GPU engine counters.
#include <gtest/gtest.h>

#include <fstream>

#include "comun/estado_simulado.hpp"
#include "plataforma/contadores.hpp"
#include "superposicion/medir.hpp"
#include "temperatura/temperatura.hpp"

namespace lumo {
namespace {

// Runs medir_con with its default sources against the simulated machine, and against this
// computer's own /proc and /sys where the simulation sets nothing. A test describes the machine
// with maquina, may lay out zone files with zona, and reads the metrics back through medir. The
// estado member carries the processor sample and the detected temperature reader from one medir
// call to the next, so a test either relies on that memory or replaces it with a fresh
// EstadoMedidor. The last three tests ask the platform calls directly. tctl packs degrees as the
// AMD register holds them: 70 becomes 560 eighths, shifted up 21 bits.
std::uint64_t tctl(double grados) { return static_cast<std::uint64_t>(grados * 8) << 21; }

class Sensores : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    // The flag belongs to the process, not to the test: a true left behind would make the next
    // medir look for the driver again.
    driver_temperatura_instalado() = false;
    zonas = carpeta / "zonas";
    std::filesystem::create_directories(zonas);
  }
  // The simulated machine with `sensores`, and thermal zones from our folder
  // (empty unless the test adds zones).
  void maquina(const Json& sensores, const Json& extra = Json::object()) {
    // Naming the zone folder keeps this computer's own thermal zones from supplying a processor
    // temperature that the test did not set.
    Json e = {{"sensores", sensores}, {"contadores", {{"zonasCarpeta", zonas.string()}}}};
    // Keys are added one by one inside contadores, so zonasCarpeta survives unless extra names it
    // too.
    for (auto it = extra.begin(); it != extra.end(); ++it) e["contadores"][it.key()] = *it;
    poner_estado(e);
  }
  void zona(int n, const std::string& milicelsius) {
    const auto d = zonas / ("thermal_zone" + std::to_string(n));
    std::filesystem::create_directories(d);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // medir reads the zone.
    std::ofstream(d / "temp") << milicelsius << "\n";
  }
  Json medir() { return medir_con(estado, FuentesMedidor{}, std::chrono::steady_clock::now()); }

  std::filesystem::path zonas;
  EstadoMedidor estado;
};

const Json AMD_1800X = {{"fabricante", "AuthenticAMD"}, {"familia", 23}, {"marca", "AMD Ryzen 7 1800X Eight-Core Processor"}};
const Json INTEL = {{"fabricante", "GenuineIntel"}, {"familia", 6}, {"marca", "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz"}};

// A usable thermal zone turns a missing or refused driver into ok; without one, the state tells
// why there is no figure.
TEST_F(Sensores, ProcessorStates) {
  struct Caso {
    const char* que;
    Json sensores;
    std::vector<std::string> zonas;  // millidegrees
    Json cpu;
    const char* estado;
  };
  const Json amd_fam21 = {{"fabricante", "AuthenticAMD"}, {"familia", 21}, {"marca", "AMD FX-8350"}};
  // AMD rows subtract the brand's offset: 70 - 20 = 50 for the 1800X. Intel rows subtract the
  // register's distance from TjMax: 95 - 30 = 65 when 418 gives the limit, and 100 - 40 = 60 when
  // it is absent, with 412 read in place of the missing 433. The last row gives 150 - 20 = 130,
  // which is above the accepted range, so the driver counts as not compatible.
  const Caso casos[] = {
      {"AMD 1800X por PawnIO", {{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"smn", {{"366592", tctl(70)}}}}}}, {}, 50, "ok"},
      {"Intel con TjMax propio",
       {{"cpu", INTEL}, {"pawnio", {{"instalado", true}, {"msr", {{"418", 95ULL << 16}, {"433", 30ULL << 16}}}}}}, {}, 65, "ok"},
      {"Intel sin TjMax", {{"cpu", INTEL}, {"pawnio", {{"instalado", true}, {"msr", {{"412", 40ULL << 16}}}}}}, {}, 60, "ok"},
      {"sin driver", {{"cpu", AMD_1800X}}, {}, nullptr, "sinDriver"},
      {"sin driver, con zona", {{"cpu", AMD_1800X}}, {"45040"}, 45, "ok"},
      {"sin permiso", {{"cpu", INTEL}, {"pawnio", {{"instalado", true}, {"denegado", true}}}}, {}, nullptr, "sinPermiso"},
      {"sin permiso, con zona", {{"cpu", INTEL}, {"pawnio", {{"instalado", true}, {"denegado", true}}}}, {"61000"}, 61, "ok"},
      {"familia 21", {{"cpu", amd_fam21}, {"pawnio", {{"instalado", true}}}}, {}, nullptr, "noCompatible"},
      {"familia 21, con zonas", {{"cpu", amd_fam21}}, {"27800", "27900", "15000", "45040"}, 45, "ok"},
      {"otro fabricante", {{"cpu", {{"fabricante", "HygonGenuine"}, {"familia", 24}}}}, {}, nullptr, "noCompatible"},
      {"el módulo no carga", {{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"falloCarga", true}}}}, {}, nullptr, "noCompatible"},
      {"la lectura de prueba falla", {{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}}}}, {}, nullptr, "noCompatible"},
      {"lectura fuera de rango", {{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"smn", {{"366592", tctl(150)}}}}}}, {}, nullptr, "noCompatible"},
  };
  for (const auto& c : casos) {
    // Zones of an earlier row must go: the 45040 of "sin driver, con zona" would otherwise give
    // the next row 45 and ok instead of sinPermiso.
    std::filesystem::remove_all(zonas);
    std::filesystem::create_directories(zonas);
    for (std::size_t i = 0; i < c.zonas.size(); ++i) zona(static_cast<int>(i), c.zonas[i]);
    maquina(c.sensores);
    // Detection is remembered in the state, so each row needs a new one to have its own driver
    // looked for.
    estado = EstadoMedidor{};
    const Json r = medir();
    EXPECT_EQ(r["tempCpu"], c.cpu) << c.que;
    EXPECT_EQ(r["tempCpuEstado"], c.estado) << c.que;
  }
}

TEST_F(Sensores, TheSharedMutexHeldByAnotherToolSkipsTheRead) {
  // A busy mutex costs only this reading: the same state is used again below and gives 72 - 20 =
  // 52 once the mutex is free.
  maquina({{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"mutexOcupado", true}, {"smn", {{"366592", tctl(70)}}}}}});
  Json r = medir();
  EXPECT_EQ(r["tempCpu"], nullptr);
  EXPECT_EQ(r["tempCpuEstado"], "ok");  // the driver works; the reading waits for its turn
  maquina({{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"smn", {{"366592", tctl(72)}}}}}});
  r = medir();
  EXPECT_EQ(r["tempCpu"], 52);
}

TEST_F(Sensores, TheDriverIsFoundAfterItsInstallationWithoutARestart) {
  maquina({{"cpu", AMD_1800X}});
  EXPECT_EQ(medir()["tempCpuEstado"], "sinDriver");
  maquina({{"cpu", AMD_1800X}, {"pawnio", {{"instalado", true}, {"smn", {{"366592", tctl(65)}}}}}});
  EXPECT_EQ(medir()["tempCpuEstado"], "sinDriver");  // detection is kept between readings
  // Raising the flag is what makes the next medir detect again; that call also lowers it, so one
  // installation causes one new search.
  driver_temperatura_instalado() = true;
  const Json r = medir();
  EXPECT_EQ(r["tempCpuEstado"], "ok");
  EXPECT_EQ(r["tempCpu"], 45);
  EXPECT_FALSE(driver_temperatura_instalado());
}

TEST_F(Sensores, GraphicsCardThroughNvml) {
  const std::pair<Json, Json> casos[] = {
      {{{"codigo", 0}, {"temperatura", 64}}, 64},
      {{{"codigo", 0}, {"temperatura", 0}}, nullptr},  // 0 °C is no reading
      {{{"codigo", 2}, {"temperatura", 70}}, nullptr},
      {{{"codigoInit", 9}, {"temperatura", 70}}, nullptr},
      {{{"codigoDispositivo", 1}, {"temperatura", 70}}, nullptr},
  };
  // A non-zero code from any of the three steps (initialising, finding the device, reading) gives
  // null even though a temperature of 70 is set.
  for (const auto& [nvml, esperado] : casos) {
    maquina({{"cpu", INTEL}, {"nvml", nvml}});
    estado = EstadoMedidor{};
    EXPECT_EQ(medir()["tempGpu"], esperado) << nvml;
  }
  maquina({{"cpu", INTEL}});
  estado = EstadoMedidor{};
  EXPECT_EQ(medir()["tempGpu"], nullptr);  // no NVIDIA driver
}

TEST_F(Sensores, GpuLoadFromTheEngineCountersFromTheSecondCall) {
  // The two names differ only in the process, so both loads belong to one engine: 40.4 + 20.0 =
  // 60.4, rounded to 60.
  const Json gpu = Json::array({{{"instancia", "pid_4_luid_0x0_0x1_phys_0_eng_0_engtype_3D"}, {"valor", 40.4}, {"estado", 0}},
                                {{"instancia", "pid_9_luid_0x0_0x1_phys_0_eng_0_engtype_3D"}, {"valor", 20.0}, {"estado", 0}}});
  maquina({{"cpu", INTEL}}, {{"gpu", gpu}});
  EXPECT_EQ(medir()["gpu"], 0);  // the query was just built
  EXPECT_EQ(medir()["gpu"], 60);
}

TEST_F(Sensores, FirstCallZeroThenRealCountersOfThisMachine) {
  maquina({{"cpu", INTEL}});
  const Json primera = medir();
  EXPECT_EQ(primera["cpu"], 0);
  EXPECT_EQ(primera["gpu"], 0);

  // Keep one core busy a moment so that the machine's share cannot be nil.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // volatile keeps the compiler from removing the loop, which has no other effect than to use
  // processor time.
  volatile std::uint64_t x = 0;
  while (std::chrono::steady_clock::now() < hasta) x = x + 1;
  const Json segunda = medir();
  EXPECT_GT(segunda["cpu"].get<int>(), 0);
  EXPECT_LE(segunda["cpu"].get<int>(), 100);

  // Memory as /proc/meminfo says.
  std::ifstream f("/proc/meminfo");
  // Each turn reads a name and its number, then skips the unit up to the line end; on MemTotal:
  // the loop stops with its figure still in kb.
  std::string clave;
  std::uint64_t kb = 0;
  while (f >> clave >> kb && clave != "MemTotal:") f.ignore(256, '\n');
  // If the file cannot be read or lacks the entry, clave holds something else and the comparison
  // below would be meaningless.
  ASSERT_EQ(clave, "MemTotal:");
  // kB divided by 1024 twice gives GiB, rounded to a whole number: 16384000 kB is 15.625, so 16.
  EXPECT_EQ(segunda["ramTotal"], static_cast<std::int64_t>(std::llround(static_cast<double>(kb) / (1024.0 * 1024.0))));
  EXPECT_GT(segunda["ram"].get<int>(), 0);
}

TEST_F(Sensores, ProcessorTimesAdvance) {
  auto a = plataforma::tiempos_sistema();
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  volatile std::uint64_t x = 0;
  while (std::chrono::steady_clock::now() < hasta) x = x + 1;
  auto b = plataforma::tiempos_sistema();
  ASSERT_TRUE(a && b);
  EXPECT_GE(a->nucleo, a->inactivo);  // kernel time includes idle
  // The total is kernel plus user; adding inactivo would count idle time twice.
  EXPECT_GT(b->nucleo + b->usuario, a->nucleo + a->usuario);
}

TEST_F(Sensores, ThisMachinesThermalZonesReadAsTenthsOfAKelvin) {
  // The real folder: whatever zones this machine has read as Windows would
  // give them (none in many containers; then the array is empty).
  poner_estado(Json::object());
  auto c = plataforma::contador_abrir("\\Thermal Zone Information(*)\\High Precision Temperature");
  ASSERT_TRUE(c) << c.error();
  ASSERT_TRUE(c->recolectar());
  auto items = c->items();
  ASSERT_TRUE(items);
  std::size_t n = 0;
  std::error_code ec;
  // With ec, a missing folder gives an empty loop instead of an exception, and n stays 0.
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/thermal", ec))
    n += e.path().filename().string().starts_with("thermal_zone");
  // Zones that could not be read still count as items; they are told apart by a non-zero estado,
  // which is why the values are checked only for estado 0.
  EXPECT_EQ(items->size(), n);
  for (const auto& i : *items) {
    if (i.estado == 0) {
      EXPECT_GT(i.valor, 2000.0) << i.instancia;  // above -73 °C: a kelvin scale
    }
  }
}

TEST_F(Sensores, UnknownCountersCannotBeAdded) {
  poner_estado(Json::object());
  // Both fail when the counter is opened, not later when it is collected.
  EXPECT_FALSE(plataforma::contador_abrir("\\Processor(_Total)\\% Processor Time"));
  EXPECT_FALSE(plataforma::contador_abrir("\\GPU Engine(*)\\Utilization Percentage"));  // no GPU in the machine
}

}  // namespace
}  // namespace lumo

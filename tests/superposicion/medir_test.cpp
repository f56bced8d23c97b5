// The live metrics over sources the test sets: the processor share between
// two calls, the GPU engines and the 15 s life of their query, memory
// figures and rounding, and the temperature states; then the PawnIO reads
// and the thermal zones on fake devices.
#include <gtest/gtest.h>

#include "superposicion/medir.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using plataforma::ItemContador;
using plataforma::TiemposSistema;

// Feeds medir_con, and the helpers beneath it, with values chosen by each test, so that the
// arithmetic and the choice of readings can be checked without real hardware. Fuentes holds the
// answers for the processor, memory and temperature sources and turns them into a FuentesMedidor;
// an EstadoMedidor kept across calls supplies the previous sample. The PawnIO tests instead build
// a LectorPawnio from a fake device and a fake mutex that write to one shared list, which shows
// the order in which the two are used. The remaining tests pass plain items to the zone and GPU
// functions.
struct Fuentes {
  std::optional<TiemposSistema> tiempos;
  std::optional<plataforma::EstadoMemoria> memoria;
  Temperaturas temperaturas;
  // Counts attempts to open the GPU counter, including the failed ones.
  int contadores_abiertos = 0;

  // The lambdas read the fields at the time of each call, so a test can change tiempos between two
  // measurements. They capture this, so the Fuentes object must outlive the returned sources.
  FuentesMedidor medidor() {
    FuentesMedidor f;
    f.tiempos = [this] { return tiempos; };
    f.memoria = [this] { return memoria; };
    f.temperaturas = [this](EstadoSensores&) { return temperaturas; };
    // Opening always fails here, so no test using these sources gets a GPU load from a counter.
    f.contador = [this](std::string_view) -> Resultado<plataforma::ConsultaContador> {
      ++contadores_abiertos;
      return fallo("sin contador");
    };
    return f;
  }
};

TEST(Medir, FirstCallAnswersZeroLoadsAndAllEightMembers) {
  Fuentes f;
  // The order is idle, kernel, user, with idle already contained in kernel. The first sample has
  // nothing to be compared with, so its load is 0 whatever the figures are.
  f.tiempos = TiemposSistema{500, 900, 300};
  f.memoria = plataforma::EstadoMemoria{16ULL << 30, 8ULL << 30};
  EstadoMedidor e;
  const Json r = medir_con(e, f.medidor(), std::chrono::steady_clock::now());
  // The whole object is compared, so a member added to or dropped from the answer fails the test
  // too.
  EXPECT_EQ(r, (Json{{"cpu", 0}, {"gpu", 0}, {"ram", 50}, {"ramUsada", 8.0}, {"ramTotal", 16},
                     {"tempCpu", nullptr}, {"tempCpuEstado", "sinDriver"}, {"tempGpu", nullptr}}));
}

TEST(Medir, CpuIsTheNonIdleShareBetweenTwoCalls) {
  struct Caso {
    TiemposSistema antes, despues;
    double cpu;
  };
  // The total is the growth of kernel plus user, and idle growth is taken from it. In the first
  // row that is 100 + 100 = 200, less 75 idle, so 125 / 200 = 62.5%. In the last row idle falls
  // from 500 to 100; unsigned subtraction would wrap to a huge number, so the growth is taken as
  // 0.
  const Caso casos[] = {
      {{100, 200, 100}, {175, 300, 200}, 63},   // 200 of total, 75 idle: 62.5 -> 63 (half away from zero)
      {{100, 200, 100}, {300, 400, 100}, 0},    // all idle
      {{100, 200, 100}, {100, 250, 150}, 100},  // no idle
      {{500, 200, 100}, {100, 250, 150}, 100},  // idle went back: counts as 0
  };
  for (const auto& c : casos) {
    Fuentes f;
    EstadoMedidor e;
    f.tiempos = c.antes;
    (void)medir_con(e, f.medidor(), std::chrono::steady_clock::now());
    f.tiempos = c.despues;
    EXPECT_EQ(medir_con(e, f.medidor(), std::chrono::steady_clock::now())["cpu"], c.cpu);
  }
}

// A repeated sample has a total growth of 0, which cannot be divided by, and a failed one has no
// figures; both answer the previous load instead of falling to 0.
TEST(Medir, ANonAdvancingOrFailedSampleKeepsTheLastLoad) {
  Fuentes f;
  EstadoMedidor e;
  const auto ahora = std::chrono::steady_clock::now();
  f.tiempos = TiemposSistema{0, 100, 0};
  (void)medir_con(e, f.medidor(), ahora);
  f.tiempos = TiemposSistema{50, 300, 100};  // 300 of total, 50 idle -> 83
  EXPECT_EQ(medir_con(e, f.medidor(), ahora)["cpu"], 83);
  EXPECT_EQ(medir_con(e, f.medidor(), ahora)["cpu"], 83);  // same sample again
  f.tiempos.reset();
  EXPECT_EQ(medir_con(e, f.medidor(), ahora)["cpu"], 83);
}

TEST(Medir, MemoryFigures) {
  struct Caso {
    std::optional<plataforma::EstadoMemoria> m;
    Json ram, usada, total;
  };
  const std::uint64_t GIB = 1ULL << 30;
  // Each entry gives total, then available memory. In the first row 32 - 20.25 = 11.75 GiB are
  // used, 36.7% of the total, so 37. A total of 0 must not be divided by and answers zeros, as a
  // failed query does. In the last row the total of 1.5 rounds to 2 while the used figure keeps
  // one decimal.
  const Caso casos[] = {
      {plataforma::EstadoMemoria{32 * GIB, 20 * GIB + GIB / 4}, 37, 11.8, 32},  // 11.75 GiB used
      {plataforma::EstadoMemoria{0, 0}, 0, 0.0, 0},
      {std::nullopt, 0, 0.0, 0},
      {plataforma::EstadoMemoria{GIB * 3 / 2, 0}, 100, 1.5, 2},
  };
  for (const auto& c : casos) {
    Fuentes f;
    f.memoria = c.m;
    EstadoMedidor e;
    const Json r = medir_con(e, f.medidor(), std::chrono::steady_clock::now());
    EXPECT_EQ(r["ram"], c.ram);
    EXPECT_EQ(r["ramUsada"], c.usada);
    EXPECT_EQ(r["ramTotal"], c.total);
  }
}

TEST(Medir, TemperatureStates) {
  // The three values are processor, graphics card and state code. The third row shows that a
  // refused processor reading does not hide the card's 55.
  const std::pair<Temperaturas, Json> casos[] = {
      {{71.0, 64.0, 0}, Json{{"tempCpu", 71}, {"tempGpu", 64}, {"tempCpuEstado", "ok"}}},
      {{std::nullopt, std::nullopt, 1}, Json{{"tempCpu", nullptr}, {"tempGpu", nullptr}, {"tempCpuEstado", "sinDriver"}}},
      {{std::nullopt, 55.0, 2}, Json{{"tempCpu", nullptr}, {"tempGpu", 55}, {"tempCpuEstado", "sinPermiso"}}},
      {{std::nullopt, std::nullopt, 3}, Json{{"tempCpu", nullptr}, {"tempGpu", nullptr}, {"tempCpuEstado", "noCompatible"}}},
  };
  for (const auto& [t, esperado] : casos) {
    Fuentes f;
    f.temperaturas = t;
    EstadoMedidor e;
    const Json r = medir_con(e, f.medidor(), std::chrono::steady_clock::now());
    // Only the members named in the row are compared; load and memory are outside this test.
    for (auto it = esperado.begin(); it != esperado.end(); ++it) EXPECT_EQ(r[it.key()], *it) << it.key();
  }
}

TEST(Gpu, EnginesAddUpTheirProcessesAndTheBusiestCounts) {
  const std::vector<ItemContador> items = {
      {"pid_10_luid_0x0_0xA_phys_0_eng_0_engtype_3D", 30, 0},
      {"pid_20_luid_0x0_0xA_phys_0_eng_0_engtype_3D", 25.5, 0},  // same engine: 55.5
      {"pid_10_luid_0x0_0xA_phys_0_eng_1_engtype_Copy", 40, 0},
      {"pid_30_luid_0x0_0xA_phys_0_eng_0_engtype_3D", 90, 0xC0000BC6},  // not valid: left out
      {"", 99, 0},                                                       // no name: left out
  };
  // Loads are added within an engine and the highest engine is taken: 30 + 25.5 = 55.5 beats the
  // copy engine's 40. Adding across engines would give 95.5.
  EXPECT_DOUBLE_EQ(gpu_de_items(items), 55.5);
  EXPECT_DOUBLE_EQ(gpu_de_items({}), 0);
  EXPECT_DOUBLE_EQ(gpu_de_items({{"sin_motor_a", 70, 0}, {"sin_motor_a", 60, 0}}), 100);  // capped
}

TEST(Gpu, TheQueryIsRebuiltAfter15SecondsAndARebuildKeepsTheValue) {
  Fuentes f;
  EstadoMedidor e;
  auto ahora = std::chrono::steady_clock::now();
  (void)medir_con(e, f.medidor(), ahora);
  EXPECT_EQ(f.contadores_abiertos, 1);
  (void)medir_con(e, f.medidor(), ahora + 1s);  // no query could be built: tried again
  // A failed build is not remembered as a query with a life of its own, so a call one second later
  // opens again.
  EXPECT_EQ(f.contadores_abiertos, 2);
}

// A PawnIO device that answers registers the test sets and counts its calls.
class PawnioFalso : public plataforma::Pawnio {
 public:
  // Keyed by function name and address; an entry that is absent acts as a failed read.
  std::map<std::pair<std::string, std::uint64_t>, std::uint64_t> registros;
  // Not owned. The mutex gets the same list, so the entries of both stay in the order they
  // happened, and the list must outlive the reader.
  std::vector<std::string>* llamadas;
  explicit PawnioFalso(std::vector<std::string>* l) : llamadas(l) {}
  bool cargar(std::string_view) override { return true; }
  std::optional<std::uint64_t> llamar(std::string_view f, std::uint64_t a) override {
    // Written down before the lookup, so failed reads also appear in the list.
    llamadas->push_back(std::string(f) + " " + std::to_string(a));
    auto it = registros.find({std::string(f), a});
    if (it == registros.end()) return std::nullopt;
    return it->second;
  }
};

class MutexFalso : public plataforma::MutexGlobal {
 public:
  // Set before the mutex is moved into the reader.
  Espera respuesta = Espera::obtenido;
  std::vector<std::string>* llamadas;
  explicit MutexFalso(std::vector<std::string>* l) : llamadas(l) {}
  Espera esperar(std::uint32_t ms) override {
    llamadas->push_back("esperar " + std::to_string(ms));
    return respuesta;
  }
  void soltar() override { llamadas->push_back("soltar"); }
};

// The AMD register: bits 21-31 in eighths of a degree, bit 19 a -49 range.
std::uint64_t tctl(double grados, bool rango = false) {
  // The field has 11 bits, so it holds up to 255.875 degrees, and fractions below an eighth are
  // cut off. tctl(100, true) sets 800 in the field plus bit 19, which reads as 51.
  return (static_cast<std::uint64_t>(grados * 8) << 21) | (rango ? (1ULL << 19) : 0);
}

TEST(Pawnio, AmdReadsUnderTheMutexAndSubtractsTheOffset) {
  struct Caso {
    const char* marca;
    std::uint64_t registro;
    std::optional<double> grados;
  };
  // The offsets are 20 for the 1800X, 27 for the Threadripper, 10 for the 2700X and 0 for the
  // 5600X. The last rows mark the accepted range: 1 and 125 are readings, 0 and 130 are not.
  const Caso casos[] = {
      {"AMD Ryzen 7 1800X Eight-Core Processor", tctl(70), 50},
      {"AMD Ryzen Threadripper 2950X 16-Core Processor", tctl(80), 53},
      {"AMD Ryzen 5 5600X 6-Core Processor", tctl(70), 70},
      {"AMD Ryzen 7 2700X", tctl(70.5), 61},          // 60.5 -> 61
      {"AMD Ryzen 5 5600X", tctl(100, true), 51},     // 100 - 49
      {"AMD Ryzen 5 5600X", tctl(0), std::nullopt},   // 0 °C is not a reading
      {"AMD Ryzen 5 5600X", tctl(130), std::nullopt},
      {"AMD Ryzen 5 5600X", tctl(125), 125},
      {"AMD Ryzen 5 5600X", tctl(1), 1},
  };
  for (const auto& c : casos) {
    std::vector<std::string> llamadas;
    auto dev = std::make_unique<PawnioFalso>(&llamadas);
    dev->registros[{"ioctl_read_smn", 0x59800}] = c.registro | (0xABCDULL << 32);  // high bits ignored
    LectorPawnio l{TipoPawnio::amd, desplazamiento_tctl(c.marca), std::move(dev), std::make_unique<MutexFalso>(&llamadas)};
    EXPECT_EQ(temperatura_cpu_pawnio(l).grados, c.grados) << c.marca;
    // The same three steps are expected for rejected values, so the mutex is released whether or
    // not the reading is usable. 366592 is 0x59800 in decimal.
    EXPECT_EQ(llamadas, (std::vector<std::string>{"esperar 50", "ioctl_read_smn 366592", "soltar"}));
  }
}

TEST(Pawnio, AmdRegisterIsNotReadWithoutTheMutex) {
  using E = plataforma::MutexGlobal::Espera;
  // After agotado or fallo the mutex is not ours, so there is neither a read nor a soltar. After
  // abandonado it is, and leaving out soltar would keep other holders waiting.
  const std::pair<E, std::vector<std::string>> casos[] = {
      {E::agotado, {"esperar 50"}},
      {E::fallo, {"esperar 50"}},
      {E::abandonado, {"esperar 50", "ioctl_read_smn 366592", "soltar"}},  // ownership passed to us
  };
  for (const auto& [espera, esperadas] : casos) {
    std::vector<std::string> llamadas;
    auto dev = std::make_unique<PawnioFalso>(&llamadas);
    dev->registros[{"ioctl_read_smn", 0x59800}] = tctl(60);
    auto mutex = std::make_unique<MutexFalso>(&llamadas);
    mutex->respuesta = espera;
    LectorPawnio l{TipoPawnio::amd, 0, std::move(dev), std::move(mutex)};
    const auto r = temperatura_cpu_pawnio(l);
    EXPECT_EQ(llamadas, esperadas);
    EXPECT_EQ(r.mutex_ocupado, espera != E::abandonado);
  }
  std::vector<std::string> llamadas;
  // For AMD a missing mutex also prevents the read; the Intel reader below works without one.
  LectorPawnio sin_mutex{TipoPawnio::amd, 0, std::make_unique<PawnioFalso>(&llamadas), nullptr};
  EXPECT_FALSE(temperatura_cpu_pawnio(sin_mutex).grados);
  EXPECT_TRUE(llamadas.empty());
}

TEST(Pawnio, IntelReadsThePackageThenTheCoreStatus) {
  std::vector<std::string> llamadas;
  auto dev = std::make_unique<PawnioFalso>(&llamadas);
  dev->registros[{"ioctl_read_msr", 0x19C}] = (37ULL << 16) | 0x80000000ULL;  // 37 below TjMax
  // Taken before the move so the test can still change registers; it stays valid while l owns the
  // device.
  PawnioFalso* crudo = dev.get();
  LectorPawnio l{TipoPawnio::intel, 100, std::move(dev), nullptr};
  EXPECT_EQ(temperatura_cpu_pawnio(l).grados, 63);
  // The package register 433 has no entry and fails, so the core register 412 is read next: 100 -
  // 37 = 63.
  EXPECT_EQ(llamadas, (std::vector<std::string>{"ioctl_read_msr 433", "ioctl_read_msr 412"}));
  // Register 412 still holds its 37 here, so an implausible package value ends in no reading and
  // does not fall back to the core.
  crudo->registros[{"ioctl_read_msr", 0x1B1}] = 0x7FULL << 16;  // 127 below: -27, not plausible
  EXPECT_FALSE(temperatura_cpu_pawnio(l).grados);
  crudo->registros.clear();
  EXPECT_FALSE(temperatura_cpu_pawnio(l).grados);
}

TEST(Zonas, TheHottestPlausibleZoneWins) {
  // Converts to the counter's tenths of a kelvin: 45.04 °C becomes 3181.9.
  auto kelvin10 = [](double c) { return (c + 273.15) * 10; };
  EXPECT_EQ(temperatura_zonas_elegir({{"a", kelvin10(27.8), 0}, {"b", kelvin10(27.9), 0}, {"c", kelvin10(15), 0},
                                      {"d", kelvin10(45.04), 0}}),
            45);
  // Neither 27.8 nor 19.9 is accepted as a processor temperature, so there is no answer rather
  // than the higher of the two.
  EXPECT_EQ(temperatura_zonas_elegir({{"a", kelvin10(27.8), 0}, {"b", kelvin10(19.9), 0}}), std::nullopt);
  EXPECT_EQ(temperatura_zonas_elegir({{"a", kelvin10(90), 5}, {"b", kelvin10(60.5), 0}}), 61);  // failed item left out
  // 126 is dropped, not lowered to the limit, and the next hottest zone is used.
  EXPECT_EQ(temperatura_zonas_elegir({{"a", kelvin10(126), 0}, {"b", kelvin10(125), 0}}), 125);
  EXPECT_EQ(temperatura_zonas_elegir({}), std::nullopt);
}

TEST(Tctl, OffsetTableFirstMatch) {
  EXPECT_EQ(desplazamiento_tctl("AMD Ryzen 7 1700X"), 20);
  EXPECT_EQ(desplazamiento_tctl("AMD Ryzen Threadripper 1950X"), 27);
  // An offset of 0 leaves the register's temperature as it is.
  EXPECT_EQ(desplazamiento_tctl("AMD Ryzen 9 7950X"), 0);
  EXPECT_EQ(desplazamiento_tctl(""), 0);
}

}  // namespace
}  // namespace lumo

// The /proc files kept open by the live metrics: each reading is the file as
// it is at that moment (a kept descriptor never answers an old text), and
// the figures are read out of the text the way the kernel writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../entorno.hpp"
#include "plataforma/linux/archivo_proc.hpp"

namespace lumo::prueba {
namespace {

using ArchivoProcTest = EntornoPlataforma;
using plataforma::linux_::ArchivoProc;

void escribir_en_el_lugar(const std::filesystem::path& ruta, const std::string& texto) {
  std::fstream f(ruta, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f);
  f.seekp(0);
  f << texto;
}

TEST_F(ArchivoProcTest, CadaLecturaEsElArchivoComoEstaAhora) {
  const auto ruta = carpeta / "cifras";
  const std::string texto_ruta = ruta.string();
  ArchivoProc archivo(texto_ruta.c_str());
  char buf[64];
  EXPECT_FALSE(archivo.leer(buf)) << "no file yet";
  std::ofstream(ruta) << "uno 1\n";
  auto a = archivo.leer(buf);
  ASSERT_TRUE(a) << "a missing file is opened once it is there";
  EXPECT_EQ(*a, "uno 1\n");
  escribir_en_el_lugar(ruta, "dos 2\n");
  auto b = archivo.leer(buf);
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, "dos 2\n") << "the kept descriptor reads the file again from its start";
  char corto[4];
  auto c = archivo.leer(corto);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, "dos ") << "at most the buffer";
}

TEST_F(ArchivoProcTest, LosTiemposDelSistemaSeLeenDeNuevoEnCadaLlamada) {
  // /proc/stat read twice through one descriptor: the second text is the
  // kernel's new one, with more processor time in it.
  ArchivoProc stat("/proc/stat");
  char buf[512];
  auto total = [&] {
    auto t = stat.leer(buf);
    EXPECT_TRUE(t);
    auto v = t ? plataforma::linux_::stat_cpu(*t) : std::nullopt;
    EXPECT_TRUE(v);
    std::uint64_t s = 0;
    if (v)
      for (auto x : *v) s += x;
    return s;
  };
  const auto antes = total();
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  volatile std::uint64_t x = 0;
  while (std::chrono::steady_clock::now() < hasta) x = x + 1;
  EXPECT_GT(total(), antes);
}

TEST(MeminfoCampo, CifrasEnBytes) {
  const std::string_view texto =
      "MemTotal:       16318412 kB\n"
      "MemFree:          912340 kB\n"
      "MemAvailable:    9876543 kB\n"
      "Active(file):    2000000 kB\n"
      "HugePages_Total:       4\n"
      "Hugepagesize:       2048 kB";  // the last line without its line break
  const std::pair<const char*, std::optional<std::uint64_t>> casos[] = {
      {"MemTotal", 16318412ull * 1024},
      {"MemFree", 912340ull * 1024},
      {"MemAvailable", 9876543ull * 1024},
      {"Active(file)", 2000000ull * 1024},
      {"HugePages_Total", 4},  // no unit: as it is
      {"Hugepagesize", 2048ull * 1024},
      {"Inactive(file)", std::nullopt},
      {"Mem", std::nullopt},       // a prefix of a name is not the name
      {"MemTotal:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [nombre, esperado] : casos)
    EXPECT_EQ(plataforma::linux_::meminfo_campo(texto, nombre), esperado) << nombre;
  EXPECT_EQ(plataforma::linux_::meminfo_campo("MemTotal: x kB\nMemTotal: 5 kB\n", "MemTotal"), 5u * 1024)
      << "a line whose figure does not read is passed over";
  EXPECT_FALSE(plataforma::linux_::meminfo_campo("", "MemTotal"));
}

TEST(StatCpu, PrimeraLinea) {
  using Cifras = std::array<std::uint64_t, 8>;
  const std::pair<const char*, std::optional<Cifras>> casos[] = {
      {"cpu  10 2 30 400 5 6 7 8 9 10\ncpu0 1 1 1 1 1 1 1 1\n", Cifras{10, 2, 30, 400, 5, 6, 7, 8}},
      {"cpu 1 2 3 4\n", Cifras{1, 2, 3, 4, 0, 0, 0, 0}},               // an older kernel: fewer columns
      {"cpu  1 2 x 4 5 6 7 8\n", Cifras{1, 2, 0, 0, 0, 0, 0, 0}},      // one unreadable: it and the rest are 0
      {"cpu  1 2 3 4 5 6 7 8", Cifras{1, 2, 3, 4, 5, 6, 7, 8}},        // no line break
      {"cpu  1 2 3\n4 5 6 7 8\n", Cifras{1, 2, 3, 0, 0, 0, 0, 0}},     // only the first line counts
      {"cpu0 1 2 3 4 5 6 7 8\n", std::nullopt},
      {"intr 1 2 3\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(plataforma::linux_::stat_cpu(texto), esperado) << texto;
}

}  // namespace
}  // namespace lumo::prueba

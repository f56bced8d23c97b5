// What a restore accepts of a Previo read back from competitivo.json, which
// the user can write while the program runs elevated.
#include <gtest/gtest.h>

#include "competitivo/restaurar.hpp"

namespace lumo {
namespace {

// It ends in a separator, so a case appends just the part under test: IFEO + ".exe" is the root
// with an extension and no name.
const std::string IFEO = "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\";

// A well-formed record of a key that did not exist before the session. Only the base varies
// between the cases that use it, so a drop there can come only from the base.
Json ifeo(const std::string& base) {
  return {{"base", base}, {"existiaBase", false}, {"existiaPerf", false}, {"cpu", nullptr}, {"es", nullptr}};
}

// One input, the single member looked at in the result, and how many entries were discarded in the
// whole input.
struct Caso {
  const char* que;
  Json previo;
  const char* clave;     // member of the validated Previo checked
  Json esperado;
  std::size_t descartados;
};

// A list is filtered element by element: of SysMain, WinDefend and 3, the first stays and two
// discards are counted. The ifeo record goes as a whole when one field is bad, for one discard. A
// bad exe adds nothing by itself: gpu with the path "cs2.exe" expects 1, for the gpu.
TEST(PrevioValidar, TablaDeCasos) {
  const Caso casos[] = {
      {"a GUID is kept, lower-cased", {{"plan", "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}}, "plan",
       "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", 0},
      {"a plan that is not a GUID is dropped", {{"plan", "x'; Remove-Item C:\\ -Recurse; '"}}, "plan", nullptr, 1},
      {"a plan of another type is dropped", {{"plan", 5}}, "plan", nullptr, 1},
      {"services the session can stop are kept", {{"servicios", {"SysMain", "WSearch"}}}, "servicios",
       Json({"SysMain", "WSearch"}), 0},
      {"any other service is dropped", {{"servicios", {"SysMain", "WinDefend", 3}}}, "servicios", Json({"SysMain"}), 2},
      {"the options key of a plain executable name is kept", {{"ifeo", ifeo(IFEO + "cs2.exe")}}, "ifeo",
       ifeo(IFEO + "cs2.exe"), 0},
      {"the root's case does not matter", {{"ifeo", ifeo("hklm:\\software\\microsoft\\windows nt\\currentversion\\"
                                                         "image file execution options\\cs2.exe")}},
       "ifeo", ifeo("hklm:\\software\\microsoft\\windows nt\\currentversion\\image file execution options\\cs2.exe"), 0},
      {"a key outside the options is dropped", {{"ifeo", ifeo("HKLM:\\SOFTWARE\\Microsoft\\Windows\\Run.exe")}},
       "ifeo", nullptr, 1},
      {"a name that climbs out is dropped", {{"ifeo", ifeo(IFEO + "..\\..\\Run\\x.exe")}}, "ifeo", nullptr, 1},
      {"wildcards are dropped", {{"ifeo", ifeo(IFEO + "*.exe")}}, "ifeo", nullptr, 1},
      {"the bare root is dropped", {{"ifeo", ifeo(IFEO + ".exe")}}, "ifeo", nullptr, 1},
      {"a name without .exe is dropped", {{"ifeo", ifeo(IFEO + "cs2")}}, "ifeo", nullptr, 1},
      {"a previous class that is not a DWORD is dropped",
       {{"ifeo", {{"base", IFEO + "cs2.exe"}, {"existiaBase", true}, {"existiaPerf", true}, {"cpu", -1}, {"es", nullptr}}}},
       "ifeo", nullptr, 1},
      {"flags that are not booleans are dropped",
       {{"ifeo", {{"base", IFEO + "cs2.exe"}, {"existiaBase", "no"}, {"existiaPerf", true}, {"cpu", 2}, {"es", 1}}}},
       "ifeo", nullptr, 1},
      {"a GPU preference needs the game's executable path",
       {{"gpu", {{"valor", nullptr}}}, {"exe", "C:\\Juegos\\cs2.exe"}}, "gpu", Json({{"valor", nullptr}}), 0},
      {"without a valid path it is dropped", {{"gpu", {{"valor", "GpuPreference=1;"}}}, {"exe", "cs2.exe"}}, "gpu",
       nullptr, 1},
      {"a preference of another type is dropped", {{"gpu", {{"valor", 1}}}, {"exe", "C:\\Juegos\\cs2.exe"}}, "gpu",
       nullptr, 1},
      {"a control character in the path drops it", {{"exe", "C:\\Juegos\\a\nb.exe"}}, "exe", "", 0},
      {"not an object: nothing to restore, said once", Json::array({1, 2}), "plan", nullptr, 1},
  };
  for (const auto& c : casos) {
    auto v = competitivo_previo_validar(c.previo);
    // A dropped member is still there, as null or as an empty string, so this compares values and
    // not presence.
    EXPECT_EQ(v.previo[c.clave], c.esperado) << c.que;
    EXPECT_EQ(v.descartados.size(), c.descartados) << c.que;
  }
}

TEST(PrevioValidar, LoQueNoSeSabeSeIgnoraYLaFormaEsSiempreCompleta) {
  // Unknown members are left out of the result without counting as discards, unlike known members
  // with a bad value.
  auto v = competitivo_previo_validar({{"avisos", {"x"}}, {"otra", 1}});
  // The whole object is compared, so a missing default fails here as much as an unknown member let
  // through.
  EXPECT_EQ(v.previo, Json({{"plan", nullptr}, {"servicios", Json::array()}, {"ifeo", nullptr}, {"gpu", nullptr},
                            {"exe", ""}}));
  EXPECT_TRUE(v.descartados.empty());
}

}  // namespace
}  // namespace lumo

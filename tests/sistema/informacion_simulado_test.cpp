// The machine and account information and the battery report on the
// simulated Windows; the battery driver through a fake power-supply tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/estado_simulado.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"
#include "sistema/informacion.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// Adds a fake power-supply tree to the simulated Windows, so one test can control both sources of
// battery data: the driver query that reads the tree, and the report and WMI answers held in the
// simulated state.
class Informacion : public prueba::EstadoSimulado {
 protected:
  fs::path energia;
  void SetUp() override {
    // The base fixture is set up before anything here builds on its carpeta.
    EstadoSimulado::SetUp();
    // No power supply at all unless a test writes one.
    energia = carpeta / "energia";
    fs::create_directories(energia);
    // Points the driver query at this folder in place of the real machine's supplies, so the
    // results do not depend on whether the test computer has a battery.
    plataforma::entorno_poner("LUMO_FUENTES_ENERGIA", plataforma::ruta_a_texto(energia));
  }
  // Writes one file per property, each value followed by a line end. A second call on the same
  // supply overwrites the files it names and leaves the others as they were.
  void fuente(const std::string& nombre, std::map<std::string, std::string> archivos) {
    for (const auto& [k, v] : archivos) std::ofstream(energia / nombre / k) << v << "\n";
  }
  // Has to run before fuente for the same name, since an ofstream does not create missing folders.
  void fuente_carpeta(const std::string& nombre) { fs::create_directories(energia / nombre); }
};

TEST_F(Informacion, UsuarioConYSinFoto) {
  const fs::path foto = carpeta / "foto.jpg";
  escribir(foto, "abcd");
  const std::string clave = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AccountPicture\\Users\\S-1-5-21-7";
  // The picture key ends in the account's SID, so it has to match the sid given under equipo.
  // Image96 names a file that does not exist and Image192 one that does: a missing size is passed
  // over instead of ending the search.
  poner_estado({{"identidad", "PC\\gamer"},
                {"equipo", {{"sid", "S-1-5-21-7"}, {"nombreCompleto", "Ana Gómez"}}},
                {"registro",
                 {{clave,
                   {{"Image96", prueba::valor_texto(plataforma::ruta_a_texto(carpeta / "no-esta.jpg"))},
                    {"Image192", prueba::valor_texto(plataforma::ruta_a_texto(foto))}}}}}});
  auto r = tareas::esperar(usuario());
  ASSERT_TRUE(r) << r.error();
  // The four bytes "abcd" encode as YWJjZA==: "abc" gives YWJj and the lone "d" gives ZA plus
  // padding.
  EXPECT_EQ(*r, (Json{{"nombre", "Ana Gómez"}, {"foto", "data:image/jpeg;base64,YWJjZA=="}}));

  // A local account without a full name and without a picture.
  poner_estado({{"identidad", "PC\\gamer"}, {"equipo", {{"sid", "S-1-5-21-8"}}}});
  r = tareas::esperar(usuario());
  ASSERT_TRUE(r) << r.error();
  // Without a full name, the part of PC\gamer after the backslash is used. A missing picture is
  // null, and the call still succeeds.
  EXPECT_EQ(*r, (Json{{"nombre", "gamer"}, {"foto", nullptr}}));
}

TEST_F(Informacion, NombreEIdDelEquipo) {
  // The machine's own files under an empty root: only the simulated
  // registry can give an id.
  fs::create_directories(carpeta / "raiz");
  plataforma::entorno_poner("LUMO_RAIZ_EQUIPO", plataforma::ruta_a_texto(carpeta / "raiz"));
  const std::string cripto = "HKLM\\SOFTWARE\\Microsoft\\Cryptography";
  struct Caso {
    const char* que;
    Json registro;
    Json id;
  };
  // The id is 32 hex digits derived from MachineGuid, not the GUID itself. The fixed value pins
  // the derivation: changing it would give a computer a different id from the one it had before.
  // An absent or malformed GUID gives a null id, never one derived from bad text.
  const Caso casos[] = {
      {"con MachineGuid", {{cripto, {{"MachineGuid", prueba::valor_texto("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")}}}},
       "ddce6cc82bd5e96345712e07625e98d2"},
      {"sin MachineGuid", Json::object(), nullptr},
      {"MachineGuid dañado", {{cripto, {{"MachineGuid", prueba::valor_texto("{sin-formato}")}}}}, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    poner_estado({{"equipo", {{"nombre", "MI-PC"}}}, {"registro", c.registro}});
    auto r = tareas::esperar(pc_id());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"nombre", "MI-PC"}, {"id", c.id}}));
  }
  // Environment variables belong to the process, so this one would still be set for tests that run
  // later in the same binary.
  plataforma::entorno_quitar("LUMO_RAIZ_EQUIPO");
}

TEST_F(Informacion, WindowsPropioOModificado) {
  const std::string propia = "HKLM\\SOFTWARE\\Ombrevale\\OmbrevaleOS";
  const std::string oem = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation";
  const std::string ame = "HKLM\\SOFTWARE\\AME";
  struct Caso {
    const char* que;
    Json registro;
    Json esperado;  // instalado, version, edicion, otro
  };
  // The order of choice for otro: nothing when the own edition is installed, even with the AME key
  // present; otherwise, with AME, the trimmed OEM Model, then the Manufacturer, then a generic
  // text. "AtlasOS" therefore wins over "Atlas", and "Revi" is used only because there is no
  // Model.
  const Caso casos[] = {
      {"ninguna clave", Json::object(), {false, nullptr, nullptr, nullptr}},
      {"la edición propia",
       {{propia,
         {{"Installed", prueba::valor_dword(1)}, {"Version", prueba::valor_texto("2.1")},
          {"Edition", prueba::valor_texto("Gamer")}}},
        {ame, {{"x", prueba::valor_dword(1)}}}},
       {true, "2.1", "Gamer", nullptr}},
      {"propia sin instalar y AME con modelo",
       {{propia, {{"Installed", prueba::valor_dword(0)}}},
        {ame, {{"x", prueba::valor_dword(1)}}},
        {oem, {{"Model", prueba::valor_texto("  AtlasOS ")}, {"Manufacturer", prueba::valor_texto("Atlas")}}}},
       {false, "", "", "AtlasOS"}},
      {"AME con fabricante", {{ame, {{"x", prueba::valor_dword(1)}}}, {oem, {{"Manufacturer", prueba::valor_texto("Revi")}}}},
       {false, nullptr, nullptr, "Revi"}},
      {"AME sin datos OEM", {{ame, {{"x", prueba::valor_dword(1)}}}}, {false, nullptr, nullptr, "un Windows modificado"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // A copy, because the cases are const and each one also needs the build number in its
    // registry.
    Json registro = c.registro;
    registro["HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"] = {{"CurrentBuild", prueba::valor_texto("22631")}};
    poner_estado({{"registro", registro}, {"equipo", {{"sistema", {{"Caption", " Microsoft Windows 11 Pro "}, {"BuildNumber", "22631"}}}}}});
    auto r = tareas::esperar(ombrevaleos_estado());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["instalado"], c.esperado[0]);
    // Null and empty text differ here: null when the own key does not exist, "" when the key
    // exists but has no Version value.
    EXPECT_EQ((*r)["version"], c.esperado[1]);
    EXPECT_EQ((*r)["edicion"], c.esperado[2]);
    EXPECT_EQ((*r)["otro"], c.esperado[3]);
    EXPECT_EQ((*r)["windows"], "Microsoft Windows 11 Pro");
    EXPECT_EQ((*r)["build"], "22631");
  }
}

TEST_F(Informacion, DatosDeLaPc) {
  const std::string clase = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
  // The input is untidy on purpose: padded names, a repeated graphics card, disks out of order,
  // and types given both as numbers and as text. The registry also holds a second entry for the
  // same card, an entry for a card that is not plugged in, and a Properties subkey that repeats a
  // card's name.
  poner_estado(
      {{"equipo",
        {{"nombre", "MI-PC"},
         {"cpu", {{"Name", " AMD Ryzen 7 7800X3D  "}, {"NumberOfCores", 8}, {"NumberOfLogicalProcessors", 16}, {"MaxClockSpeed", 4201}}},
         {"placas", {{{"nombre", "NVIDIA GeForce RTX 4070"}}, {{"nombre", "NVIDIA GeForce RTX 4070"}}, {{"nombre", "Intel UHD"}}}},
         {"memoria", {{{"gb", 16}, {"tipo", 34}, {"configurada", 6000}}, {{"gb", 16}, {"tipo", 34}, {"configurada", 5600}}}},
         {"ramGb", 32},
         {"placaBase", {{"Manufacturer", "ASUS"}, {"Product", "TUF B650"}}},
         {"bios", {{"SMBIOSBIOSVersion", "1813"}, {"fecha", "2024-01-05"}}},
         {"discosFisicos",
          {{{"DeviceId", "1"}, {"FriendlyName", "WD Blue "}, {"BusType", "SATA"}, {"MediaType", "HDD"}, {"Size", 1000204886016},
            {"volumenes", {{{"letra", "E"}, {"Size", 1000202788864}, {"SizeRemaining", 400000000000}}}}},
           {{"DeviceId", "0"}, {"FriendlyName", "Samsung 990"}, {"BusType", 17}, {"MediaType", 4}, {"Size", 2000398934016},
            {"volumenes",
             {{{"letra", "D"}, {"Size", 1000000000000}, {"SizeRemaining", 500000000000}},
              {{"letra", "C"}, {"Size", 999000000000}, {"SizeRemaining", 123456789012}},
              {{"letra", "R"}, {"Size", 600000000}, {"SizeRemaining", 100000000}}}}},
           {{"DeviceId", "2"}, {"FriendlyName", "Raro"}, {"BusType", "SD"}, {"MediaType", "Unspecified"}, {"Size", 0}}}}}},
       {"registro",
        {{clase + "\\0000",
          {{"DriverDesc", prueba::valor_texto("NVIDIA GeForce RTX 4070")},
           {"HardwareInformation.qwMemorySize", {{"tipo", "QWord"}, {"valor", 12884901888LL}}},
           {"DriverVersion", prueba::valor_texto("32.0.15.6094")}}},
         {clase + "\\0001", {{"DriverDesc", prueba::valor_texto("NVIDIA GeForce RTX 4070")}, {"DriverVersion", prueba::valor_texto("otra")}}},
         {clase + "\\0002", {{"DriverDesc", prueba::valor_texto("Intel UHD")}, {"DriverVersion", prueba::valor_texto("31.0")}}},
         {clase + "\\0003", {{"DriverDesc", prueba::valor_texto("Vieja desenchufada")}}},
         {clase + "\\Properties", {{"DriverDesc", prueba::valor_texto("Intel UHD")}}}}}});
  auto r = tareas::esperar(datos_pc());
  ASSERT_TRUE(r) << r.error();
  const Json& d = *r;
  EXPECT_EQ(d["equipo"], "MI-PC");
  EXPECT_EQ(d["cpu"], "AMD Ryzen 7 7800X3D");
  EXPECT_EQ(d["nucleos"], 8);
  EXPECT_EQ(d["hilos"], 16);
  // 4201 MHz is 4.201 GHz, rounded to one decimal.
  EXPECT_DOUBLE_EQ(d["ghz"].get<double>(), 4.2);
  // Two cards with the same name become one entry, and subkey 0000 supplies its driver although
  // 0001 has the same description. The memory is 12884901888 / 2^30 = 12 GB; the Intel card has no
  // such value, so its vramGb is null. Subkey 0003 matches no listed card and adds nothing.
  EXPECT_EQ(d["gpus"], (Json{{{"nombre", "NVIDIA GeForce RTX 4070"}, {"vramGb", 12}, {"driver", "32.0.15.6094"}},
                             {{"nombre", "Intel UHD"}, {"vramGb", nullptr}, {"driver", "31.0"}}}));
  // The modules run at 6000 and 5600 but a single speed is reported, 6000. Equal sizes are
  // grouped, so two of 16 become "2 × 16 GB". Memory type 34 reads as DDR5.
  EXPECT_EQ(d["ram"], (Json{{"totalGb", 32}, {"velocidad", 6000}, {"tipo", "DDR5"}, {"modulos", "2 × 16 GB"}}));
  EXPECT_EQ(d["placa"], "ASUS TUF B650");
  EXPECT_EQ(d["bios"], (Json{{"version", "1813"}, {"fecha", "2024-01-05"}}));
  ASSERT_EQ(d["discos"].size(), 3u);
  // Disks come out by DeviceId, so "0" is first although it was listed second, and volumes by
  // letter, C before D. Sizes are divided by 2^30 and rounded to the nearest: 123456789012 bytes
  // is 114.98, shown as 115, and 500000000000 is 465.66, shown as 466. Volume R, about 0.56 GB, is
  // left out.
  EXPECT_EQ(d["discos"][0], (Json{{"nombre", "Samsung 990"},
                                  {"tipo", "NVMe SSD"},
                                  {"totalGb", 1863},
                                  {"volumenes",
                                   {{{"letra", "C:"}, {"totalGb", 930}, {"libreGb", 115}},
                                    {{"letra", "D:"}, {"totalGb", 931}, {"libreGb", 466}}}}}));
  EXPECT_EQ(d["discos"][1]["tipo"], "HDD");
  EXPECT_EQ(d["discos"][1]["nombre"], "WD Blue");
  // A bus and media type that are not recognised give the generic "Disco". With no volumes the key
  // still holds an array, so a reader can loop over it without a null check.
  EXPECT_EQ(d["discos"][2]["tipo"], "Disco");
  EXPECT_EQ(d["discos"][2]["volumenes"], Json::array());
}

TEST_F(Informacion, DatosDeLaPcSinClavesNiTipoConocido) {
  poner_estado({{"equipo",
                 {{"placas", {{{"nombre", "GPU Básica"}}}},
                  {"memoria", {{{"gb", 8}, {"tipo", 99}, {"configurada", 3200}}, {{"gb", 16}, {"tipo", 99}, {"configurada", 3200}}}},
                  {"sinAlmacenamiento", true}}}});
  auto r = tareas::esperar(datos_pc());
  ASSERT_TRUE(r) << r.error();
  // A card with no registry entry is still listed, with null for what only the registry could
  // tell.
  EXPECT_EQ((*r)["gpus"], (Json{{{"nombre", "GPU Básica"}, {"vramGb", nullptr}, {"driver", nullptr}}}));
  EXPECT_EQ((*r)["ram"]["tipo"], nullptr);
  // Modules of different sizes are counted apart and joined with a plus sign.
  EXPECT_EQ((*r)["ram"]["modulos"], "1 × 8 GB + 1 × 16 GB");
  EXPECT_EQ((*r)["discos"], Json::array());
  EXPECT_EQ((*r)["bios"]["fecha"], nullptr);

  // A failed hardware query fails the whole call with Windows' own message, rather than returning
  // a partly filled answer.
  poner_estado({{"equipo", {{"cimFallido", "Clase no válida"}}}});
  auto f = tareas::esperar(datos_pc());
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "Clase no válida");
}

// ---- Battery ---------------------------------------------------------------

TEST_F(Informacion, EscritorioSinBateria) {
  fuente("AC", {{"type", "Mains"}, {"online", "1"}});
  poner_estado(Json::object());
  auto r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  // Having no battery is a successful answer with the single key hay, not an error.
  EXPECT_EQ(*r, (Json{{"hay", false}}));
}

TEST_F(Informacion, BateriaDelDriverEnEnergia) {
  fuente_carpeta("BAT0");
  fuente("BAT0", {{"type", "Battery"},
                  {"manufacturer", "SMP"},
                  {"model_name", " 5B10W51 "},
                  {"technology", "Li-poly"},
                  {"energy_full_design", "57000000"},
                  {"energy_full", "48450000"},
                  {"cycle_count", "214"}});
  // The script must not be needed: a simulated battery that would answer otherwise.
  poner_estado({{"equipo", {{"baterias", {{{"BatteryStatus", 2}}}}, {"informeBateria", {{"DesignCapacity", 1}}}}}});
  auto r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  // The files hold millionths and the answer thousandths: 57000000 / 1000 = 57000 and 48450000 /
  // 1000 = 48450. Names are trimmed. The relativa key is present because the driver answered.
  EXPECT_EQ(*r, (Json{{"hay", true}, {"fabricante", "SMP"}, {"modelo", "5B10W51"}, {"quimica", "Li-poly"},
                      {"diseno", 57000}, {"actual", 48450}, {"ciclos", 214}, {"relativa", false}}));
  EXPECT_FALSE(estado().contains("bateriaInformes")) << "powercfg did not run";
}

// A battery may report charge instead of energy. Without a voltage the two cannot be converted, so
// the raw numbers are returned and marked as relative: they are good for a ratio, 3000 of 4000,
// but not as an amount of energy.
TEST_F(Informacion, BateriaConCargaSinVoltajeEsRelativa) {
  fuente_carpeta("BAT1");
  fuente("BAT1", {{"type", "Battery"}, {"charge_full_design", "4000"}, {"charge_full", "3000"}});
  auto r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["relativa"], true);
  EXPECT_EQ((*r)["diseno"], 4000);

  fuente("BAT1", {{"type", "Battery"}, {"charge_full_design", "5000000"}, {"charge_full", "4000000"},
                  {"voltage_min_design", "11400000"}});
  r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["relativa"], false);
  // 5000000 µAh is 5 Ah, and at 11.4 V that is 57 Wh, or 57000 mWh; 4 Ah gives 45600. The product
  // of the raw values, 5.7e13, does not fit in 32 bits.
  EXPECT_EQ((*r)["diseno"], 57000);
  EXPECT_EQ((*r)["actual"], 45600);
}

TEST_F(Informacion, DriverSinCapacidadPasaAlInformeYLuegoAWmi) {
  fuente_carpeta("BAT0");
  // Zero capacities count as no data, so this battery must not be reported as empty: the query
  // moves on to the other sources.
  fuente("BAT0", {{"type", "Battery"}, {"energy_full_design", "0"}, {"energy_full", "0"}});
  poner_estado({{"equipo",
                 {{"baterias", {{{"BatteryStatus", 1}}}},
                  {"informeBateria",
                   {{"Manufacturer", "LGC"}, {"Id", "L19L4PD1"}, {"Chemistry", "LiP"}, {"DesignCapacity", 51000},
                    {"FullChargeCapacity", 42000}, {"CycleCount", 88}}}}}});
  auto r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"hay", true}, {"fabricante", "LGC"}, {"modelo", "L19L4PD1"}, {"quimica", "LiP"},
                      {"diseno", 51000}, {"actual", 42000}, {"ciclos", 88}}))
      << "no relativa key from the report";
  EXPECT_EQ(estado()["bateriaInformes"]["corridas"], 1);

  // The report fails: the WMI data answer; without capacities, the message.
  poner_estado({{"equipo",
                 {{"baterias", {{{"BatteryStatus", 2}}}},
                  {"wmiBateria", {{"DesignedCapacity", 45000}, {"FullChargedCapacity", 40000}, {"CycleCount", 3},
                                  {"ManufactureName", "Sony"}, {"DeviceName", "B1"}}}}}});
  r = tareas::esperar(bateria());
  ASSERT_TRUE(r) << r.error();
  // This source gave no chemistry, so quimica is empty text; like the report's answer, it has no
  // relativa key.
  EXPECT_EQ(*r, (Json{{"hay", true}, {"fabricante", "Sony"}, {"modelo", "B1"}, {"quimica", ""},
                      {"diseno", 45000}, {"actual", 40000}, {"ciclos", 3}}));

  // Only the design capacity is known. Both are needed, so the half answer is turned into an error
  // instead of a battery with a missing number.
  poner_estado({{"equipo", {{"baterias", {{{"BatteryStatus", 2}}}}, {"wmiBateria", {{"DesignedCapacity", 45000}}}}}});
  r = tareas::esperar(bateria());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Windows no está dando los datos de la batería en esta notebook")) << r.error();
}

}  // namespace
}  // namespace lumo

// The cleanup's settings, size texts, the automatic schedule and the scripts'
// agreement with the category table.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "limpieza/categorias.hpp"
#include "limpieza/limpieza.hpp"
#include "limpieza/scripts.hpp"
#include "plataforma/hilos.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;
using limpieza::ConfigLimpieza;

// Sizes are counted in powers of 1024, although the texts shown to the user say MB and GB.
constexpr std::uint64_t MIB = 1048576;

TEST(TextoTamano, MegasEnterosYGigasConUnDecimal) {
  struct Caso {
    std::uint64_t bytes;
    const char* texto;
  };
  // A fraction of a megabyte is not shown: 512.4 MiB reads "512 MB". The unit changes at exactly
  // 1024 MiB, so 1023 stays in MB and 1536 becomes 1536 / 1024 = "1.5 GB".
  for (const Caso c : {Caso{0, "0 MB"}, Caso{MIB * 512 + MIB * 4 / 10, "512 MB"}, Caso{MIB * 1023, "1023 MB"},
                       Caso{MIB * 1024, "1.0 GB"}, Caso{MIB * 1536, "1.5 GB"}, Caso{MIB * 10240, "10.0 GB"}})
    EXPECT_EQ(limpieza::texto_tamano(c.bytes), c.texto) << c.bytes;
}

TEST(ConfigLimpieza, LecturaDelArchivo) {
  // The unknown key x is ignored, and a null ultimoLiberado loads as no value.
  auto c = limpieza::config_desde_json(
      Json::parse(R"({"activo":true,"cadaDias":0,"ids":["temp"],"ultima":5,"ultimoLiberado":null,"x":1})"));
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(*c, (ConfigLimpieza{true, 0, {"temp"}, 5, std::nullopt}));  // 0 days loads as it is
  // The largest 64-bit number is capped, neither rejected nor wrapped to a small one. The missing
  // ultima and ultimoLiberado do not make the load fail.
  auto enorme = limpieza::config_desde_json(Json::parse(R"({"activo":true,"cadaDias":18446744073709551615,"ids":[]})"));
  ASSERT_TRUE(enorme);
  EXPECT_EQ(enorme->cadaDias, limpieza::DIAS_MAXIMOS);
  // One bad field rejects the whole object: activo missing, negative days, an id that is not text,
  // ids that are not a list, a textual ultima, and a root that is not an object.
  for (const char* malo : {R"({"cadaDias":7,"ids":[]})", R"({"activo":true,"cadaDias":-1,"ids":[]})",
                           R"({"activo":true,"cadaDias":7,"ids":[1]})", R"({"activo":true,"cadaDias":7,"ids":"temp"})",
                           R"({"activo":true,"cadaDias":7,"ids":[],"ultima":"ayer"})", "[]"})
    EXPECT_FALSE(limpieza::config_desde_json(Json::parse(malo))) << malo;
}

TEST(ConfigLimpieza, EscrituraCompactaEnOrden) {
  // Pins the defaults along with the key order. The default ids leave out shaders, navegadores and
  // papelera, so those are cleaned only when chosen.
  const ConfigLimpieza c;
  EXPECT_EQ(limpieza::config_a_json(c).dump(),
            R"({"activo":false,"cadaDias":7,"ids":["temp","tempWindows","update","errores","entrega"],"ultima":null,"ultimoLiberado":null})");
}

// The settings and the clock outlive a single test, so the fixture forgets the settings both
// before and after, and swaps in its own clock for the duration.
class Auto : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    limpieza::olvidar_estado();
    // The clock reads the member on each call, so a test moves time just by assigning to ahora.
    anterior_ = limpieza::reloj_fijar([this] { return ahora; });
  }
  void TearDown() override {
    // The test clock captures this, so it has to be replaced before the fixture is destroyed.
    limpieza::reloj_fijar(std::move(anterior_));
    limpieza::olvidar_estado();
    EnCarpetaDatos::TearDown();
  }
  Json estado() { return Json::parse(limpieza_auto_estado().dump()); }
  // Milliseconds since the Unix epoch; a day is therefore 86,400,000.
  std::uint64_t ahora = 1'700'000'000'000;

 private:
  std::function<std::uint64_t()> anterior_;
};

TEST_F(Auto, ConfigurarLimitaLosDiasYGuarda) {
  struct Caso {
    std::uint32_t dias;
    std::uint64_t guardados;
  };
  // Configuring clamps the days to 1..90, in the answer and in the file alike: 0 becomes 1 and 365
  // becomes 90. Loading a file differs, since a 0 found there is kept.
  for (const Caso c : {Caso{0, 1}, Caso{1, 1}, Caso{45, 45}, Caso{90, 90}, Caso{365, 90}, Caso{UINT32_MAX, 90}}) {
    auto r = limpieza_auto_configurar(true, c.dias, {"temp", "papelera"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["config"]["cadaDias"], c.guardados);
    EXPECT_EQ(Json::parse(leer(datos / "limpieza.json"))["cadaDias"], c.guardados);
  }
  // The bin may be stored among the ids; it is the automatic run that leaves it out.
  EXPECT_EQ(Json::parse(leer(datos / "limpieza.json"))["ids"], Json({"temp", "papelera"}));
}

TEST_F(Auto, ProximaEsNulaHastaLaPrimeraCorrida) {
  auto r = limpieza_auto_configurar(true, 7, {"temp"});
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["proxima"].is_null());
  EXPECT_EQ((*r)["ahora"], ahora);
  // The next run is worked out even while activo is false: 1000 + 3 * 86,400,000 = 259,201,000.
  escribir(datos / "limpieza.json", R"({"activo":false,"cadaDias":3,"ids":[],"ultima":1000})");
  limpieza::cargar();
  EXPECT_EQ(estado()["proxima"], 1000 + 3 * 86'400'000ULL);
}

TEST_F(Auto, UnArchivoRotoDaLosValoresPorDefecto) {
  // Without ids the file is rejected whole, so its valid activo and cadaDias are dropped too and
  // the defaults apply.
  escribir(datos / "limpieza.json", R"({"activo":true,"cadaDias":3})");
  limpieza::cargar();
  EXPECT_EQ(estado()["config"], Json::parse(limpieza::config_a_json(ConfigLimpieza{}).dump()));
}

TEST_F(Auto, UnGuardadoQueFallaAvisaPeroLaConfiguracionQuedaEnMemoria) {
  // A folder with something inside takes the place of the settings file, which makes the save
  // fail.
  std::filesystem::create_directories(datos / "limpieza.json" / "adentro");
  auto r = limpieza_auto_configurar(true, 5, {"temp"});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo guardar la limpieza automática: ")) << r.error();
  EXPECT_EQ(estado()["config"]["cadaDias"], 5);
}

TEST_F(Auto, ArgumentosDesmesuradosNoCambianNada) {
  // 65 ids are refused, and so is a single id of 65 characters below. Both are turned away before
  // the settings change, so activo keeps its default of false.
  auto r = limpieza_auto_configurar(true, 5, std::vector<std::string>(65, "temp"));
  ASSERT_FALSE(r);
  EXPECT_FALSE(std::filesystem::exists(datos / "limpieza.json"));
  r = limpieza_auto_configurar(true, 5, {std::string(65, 'x')});
  ASSERT_FALSE(r);
  EXPECT_EQ(estado()["config"]["activo"], false);
}

// Runs that need no script: nothing is due, or nothing would be cleaned.
TEST_F(Auto, SinNadaParaHacerNoCorre) {
  EXPECT_FALSE(limpieza::ejecutar());  // before start-up
  escribir(datos / "limpieza.json", R"({"activo":true,"cadaDias":7,"ids":["papelera"]})");
  limpieza::cargar();
  EXPECT_FALSE(limpieza::ejecutar());  // the bin is never emptied automatically
  EXPECT_TRUE(estado()["config"]["ultima"].is_null());
  ASSERT_TRUE(limpieza_auto_configurar(false, 7, {"temp"}));
  EXPECT_FALSE(limpieza::ejecutar());  // switched off
  // Clock set back: the run is due cadaDias after ultima, not before.
  escribir(datos / "limpieza.json", R"({"activo":true,"cadaDias":1,"ids":["temp"],"ultima":1700000100000})");
  limpieza::cargar();
  EXPECT_FALSE(limpieza::ejecutar());
  // One millisecond before ultima plus a day, the last moment at which the run is still not due.
  ahora = 1'700'000'100'000 + 86'400'000 - 1;
  EXPECT_FALSE(limpieza::ejecutar());
}

// Drives the thread's loop with a fake sleep, so no real time passes. A check that throws must be
// reported and must not end the loop.
TEST_F(Auto, ElHiloRevisaALos90SegundosYLuegoCadaMediaHora) {
  escribir(datos / "limpieza.json", R"({"activo":false,"cadaDias":1,"ids":["temp"]})");
  limpieza::cargar();
  int lecturas = 0;
  // Only the first reading throws. Counting the readings shows how many checks took place, even
  // though the schedule is switched off and nothing runs.
  limpieza::reloj_fijar([&]() -> std::uint64_t {
    if (++lecturas == 1) throw std::runtime_error("reloj roto");
    return ahora;
  });
  std::vector<std::string> panicos;
  auto gancho = plataforma::panico_instalar(
      [&](std::string_view, std::string_view, std::string_view m) { panicos.emplace_back(m); });
  std::vector<std::chrono::milliseconds> suenos;
  // The result of the sleep tells the loop whether to go on. The third sleep returns false, so the
  // sequence is 90 s, check, 30 min, check, 30 min, stop.
  limpieza::hilo([&](std::chrono::milliseconds d) {
    suenos.push_back(d);
    return suenos.size() < 3;
  });
  // The earlier hook goes back before the assertions, since this one writes to a local vector.
  plataforma::panico_instalar(gancho);
  EXPECT_EQ(suenos, (std::vector<std::chrono::milliseconds>{90s, 1800s, 1800s}));
  ASSERT_EQ(panicos.size(), 1u);
  EXPECT_NE(panicos[0].find("reloj roto"), std::string::npos);
  EXPECT_EQ(lecturas, 2);  // the check after the panic ran too
}

// Both scripts run behind the shared definitions (the simulator answers the
// script named last), and those hold every folder of the category table as
// the simulated Windows reads it.
TEST(Scripts, DefinicionesCompartidasYConTodasLasCarpetas) {
  const std::string a(scripts::limpieza::comun.texto);
  for (const ps::Script* s : {&scripts::limpieza::analizar, &scripts::limpieza::borrar}) {
    const std::string texto = limpieza::con_definiciones(*s);
    EXPECT_TRUE(texto.starts_with(a)) << s->nombre;
    EXPECT_NE(texto.rfind("# lumo-script: " + std::string(s->nombre)), std::string::npos) << s->nombre;
    // The script's own marker has to come after the shared one, or the simulator would answer for
    // the definitions instead.
    EXPECT_GT(texto.rfind("# lumo-script: " + std::string(s->nombre)), texto.rfind("# lumo-script: limpieza/comun"));
  }
  // Each search starts where the previous category was found, so the script must list the
  // categories in the order of the table, not merely contain them.
  std::size_t desde = 0;
  for (const auto& c : limpieza::CATEGORIAS) {
    const auto donde = a.find("\n  " + std::string(c.id) + " = ", desde);
    ASSERT_NE(donde, std::string::npos) << c.id << " falta o está fuera de orden";
    desde = donde;
    for (const auto& k : c.carpetas)
      EXPECT_NE(a.find("(Bajo $env:" + std::string(k.variable) + " '" + std::string(k.resto) + "')"), std::string::npos)
          << c.id << ": " << k.variable << " " << k.resto;
  }
  for (const auto& d : limpieza::DATOS_NAVEGADORES)
    EXPECT_NE(a.find("(Bajo $env:" + std::string(d.variable) + " '" + std::string(d.resto) + "')"), std::string::npos);
  // Only the rest of this one line is examined, so the script must keep its whole list of
  // protected variables on a single line.
  const auto lista = a.find("foreach ($p in @(");
  ASSERT_NE(lista, std::string::npos);
  const std::string protegidas = a.substr(lista, a.find('\n', lista) - lista);
  for (auto v : limpieza::PROTEGIDAS) EXPECT_NE(protegidas.find("$env:" + std::string(v)), std::string::npos) << v;
}

}  // namespace
}  // namespace lumo

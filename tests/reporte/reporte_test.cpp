// Session reports: the statistics as a table of cases, and the stored list.
#include <gtest/gtest.h>

#include <filesystem>

#include "comun/carpeta_datos.hpp"
#include "plataforma/entorno.hpp"
#include "reporte/reporte.hpp"

namespace lumo {
namespace {

// Twelve cpu samples of 50 % (enough for a report) and one list set.
ListasMuestras con(Metrica m, std::vector<double> v) {
  ListasMuestras l;
  l[Metrica::cpu] = std::vector<double>(12, 50.0);
  // Set after the default, so passing Metrica::cpu replaces the twelve samples; the tests with too
  // few samples rely on that.
  l[m] = std::move(v);
  return l;
}

// One member of the report is checked per case, as JSON text, so that "12.0" and "12" differ and
// the order of the inner members counts too.
struct Caso {
  const char* que;
  ListasMuestras muestras;
  double segundos;
  const char* clave;      // the member checked
  const char* esperado;   // its JSON text
};

TEST(ReporteEstadisticas, TablaDeCasos) {
  // Worked numbers. First fps case: 260 / 6 = 43.3, shown as 43.0; sorted 10 10 60 60 60 60, index
  // 3 gives the median 60 and floor(0.3) = 0 gives the low 10. With 20 samples floor(1.0) = 1
  // picks 5, not 1. In the threshold case 60 to 20 is the one drop: the list starts low, 10 to 10
  // was low already, and 100 to 59.9 is not low enough. Ping moves 10 and 10, so its variation is
  // 10. 89 s is 1.48 minutes and 90 s is 1.5.
  const Caso casos[] = {
      {"fps: median is the upper middle, low at floor(0.05 n), two drops",
       con(Metrica::fps, {60, 60, 10, 60, 10, 60}), 600, "fps",
       R"({"prom":43.0,"mediana":60.0,"bajo":10.0,"bajones":2})"},
      {"fps with two samples is null", con(Metrica::fps, {60, 61}), 600, "fps", "null"},
      {"fps with three samples is reported", con(Metrica::fps, {30, 60, 90}), 600, "fps",
       R"({"prom":60.0,"mediana":60.0,"bajo":30.0,"bajones":0})"},
      {"fps low at position 1 with 20 samples",
       con(Metrica::fps, {5, 1, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                          100, 100}),
       600, "fps", R"({"prom":90.0,"mediana":100.0,"bajo":5.0,"bajones":0})"},
      {"a drop needs the sample before at or above the threshold", con(Metrica::fps, {10, 10, 100, 59.9, 60, 20}),
       600, "fps", R"({"prom":43.0,"mediana":60.0,"bajo":10.0,"bajones":1})"},
      {"ping: mean, max, mean step", con(Metrica::ping, {20, 30, 20}), 600, "ping",
       R"({"prom":23.0,"max":30.0,"variacion":10.0})"},
      {"ping with two samples is null", con(Metrica::ping, {20, 30}), 600, "ping", "null"},
      {"cpu to one decimal", con(Metrica::cpu, std::vector<double>(12, 10.25)), 600, "cpu",
       R"({"prom":10.3,"max":10.3})"},
      {"gpu mean of [10.2, 10.4]", con(Metrica::gpu, {10.2, 10.4}), 600, "gpu", R"({"prom":10.3,"max":10.4})"},
      {"an empty temperature list is null", con(Metrica::tempGpu, {}), 600, "tempGpu", "null"},
      {"a non-finite sample is left out", con(Metrica::ram, {40, std::nan(""), 60}), 600, "ram",
       R"({"prom":50.0,"max":60.0})"},
      {"89 s is one minute", con(Metrica::gpu, {}), 89, "minutos", "1.0"},
      {"90 s rounds half away from zero to two", con(Metrica::gpu, {}), 90, "minutos", "2.0"},
      {"twelve minutes keep their .0", con(Metrica::gpu, {}), 720, "minutos", "12.0"},
  };
  for (const auto& c : casos) {
    auto r = reporte_construir(c.muestras, 1700000000123, c.segundos, "CS2");
    // An ASSERT, because the next line reads through the result; it ends the whole table, while a
    // wrong value lets the other cases run.
    ASSERT_TRUE(r) << c.que;
    EXPECT_EQ(r->at(c.clave).dump(), c.esperado) << c.que;
  }
}

TEST(ReporteEstadisticas, DoceMuestrasDeCpuHacenFaltaYLaFormaEsLaDeclarada) {
  // The length of the session does not make up for missing cpu samples: 600 s with eleven of them
  // gives no report.
  EXPECT_FALSE(reporte_construir(con(Metrica::cpu, std::vector<double>(11, 5.0)), 1, 600, "x"));
  // Eleven finite samples and a NaN are still eleven.
  auto casi = std::vector<double>(11, 5.0);
  // The list now has twelve entries, so this tells a count of finite samples from a plain size().
  casi.push_back(std::nan(""));
  EXPECT_FALSE(reporte_construir(con(Metrica::cpu, casi), 1, 600, "x"));
  auto r = reporte_construir(con(Metrica::fps, {60, 61}), 1700000000123, 600, "el juego");
  ASSERT_TRUE(r);
  // The whole text is compared, which fixes the order of the members and shows that a metric
  // without enough samples is written as null, not left out. The id is the start time as a string.
  EXPECT_EQ(r->dump(),
            R"({"id":"1700000000123","juego":"el juego","inicio":1700000000123,"minutos":10.0,"fps":null,)"
            R"("ping":null,"cpu":{"prom":50.0,"max":50.0},"gpu":null,"ram":null,"tempCpu":null,"tempGpu":null})");
}

class ReporteArchivo : public prueba::EnCarpetaDatos {
 protected:
  // The number becomes the start time and so the id, which is how the tests tell one report from
  // another. The empty fps list leaves the twelve cpu samples in place, so there is a report to
  // dereference.
  static JsonOrdenado reporte(int i) {
    auto r = reporte_construir(con(Metrica::fps, {}), std::uint64_t(i), 600, "juego " + std::to_string(i));
    return *r;
  }
};

TEST_F(ReporteArchivo, SinArchivoLaListaEsVaciaYCadaReporteVaPrimeroHastaTreinta) {
  EXPECT_EQ(competitivo_reportes(), JsonOrdenado::array());
  // One more than the limit of thirty, so report 1 is pushed out and 2 is the last one left.
  for (int i = 1; i <= 31; ++i) ASSERT_TRUE(reporte_guardar(reporte(i)));
  auto lista = competitivo_reportes();
  ASSERT_EQ(lista.size(), REPORTES_MAXIMO);
  EXPECT_EQ(lista.front()["id"], "31");
  EXPECT_EQ(lista.back()["id"], "2") << "the oldest fell out";
  const std::string texto = leer(datos / "reportes.json");
  // No string in these reports holds a line break or a colon with a space, so a match could come
  // only from indented output.
  EXPECT_EQ(texto.find('\n'), std::string::npos) << "compact";
  EXPECT_EQ(texto.find(": "), std::string::npos) << "compact";
}

TEST_F(ReporteArchivo, UnArchivoQueNoEsUnaListaSeAparta) {
  // One text is valid JSON of the wrong type and the other is cut short; both get the same
  // treatment.
  for (const char* malo : {R"({"no":"lista"})", "[1, 2"}) {
    escribir(datos / "reportes.json", malo);
    EXPECT_EQ(competitivo_reportes(), JsonOrdenado::array()) << malo;
    ASSERT_TRUE(reporte_guardar(reporte(7))) << malo;
    // Looked up by prefix because the rest of the name is not fixed. Reading and saving have both
    // met the bad file by now, and together they must leave exactly one copy.
    auto apartados = con_prefijo(datos, "reportes.json.danado-");
    ASSERT_EQ(apartados.size(), 1u) << malo;
    EXPECT_EQ(leer(apartados[0]), malo) << "kept as it was";
    EXPECT_EQ(competitivo_reportes().size(), 1u);
    // Both files go, so that the second text starts from an empty folder and the count of one
    // holds again.
    std::filesystem::remove(apartados[0]);
    std::filesystem::remove(datos / "reportes.json");
  }
}

TEST_F(ReporteArchivo, UnaListaCualquieraSeConservaTalCual) {
  // The elements are not checked against the form of a report: a foreign object and a bare string
  // stay, moved back one place by the new report.
  escribir(datos / "reportes.json", R"([{"otro":1},"texto"])");
  ASSERT_TRUE(reporte_guardar(reporte(3)));
  auto lista = competitivo_reportes();
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[1], JsonOrdenado({{"otro", 1}}));
  EXPECT_EQ(lista[2], "texto");
}

TEST_F(ReporteArchivo, ArmarTomaLasMuestrasYAvisaCuandoNoPuedeGuardar) {
  MuestrasSesion m;
  m.inicio = 42;
  // The minutes come from this monotonic clock and not from `inicio`, which here gives just the
  // id. The little time the test itself takes does not change the result, as anything from 2.5 up
  // to 3.5 minutes rounds to 3.
  m.comienzo = std::chrono::steady_clock::now() - std::chrono::seconds(150);
  m.muestras[Metrica::cpu] = std::vector<double>(12, 20.0);
  auto a = reporte_armar(m, "Juego");
  ASSERT_TRUE(a.reporte);
  EXPECT_FALSE(a.fallo_guardar);
  EXPECT_EQ(a.reporte->at("minutos"), 3.0);  // 150 s = 2.5 min, half away from zero
  EXPECT_EQ(competitivo_reportes().front()["id"], "42");

  // A file in the place of the data folder: the report is answered, with why
  // it was not stored.
  std::filesystem::remove_all(datos);
  escribir(carpeta / "archivo", "x");
  // A folder cannot be created below a regular file, so the save has to fail. The variable is
  // changed between two calls, which works because the path is looked up again for the second one.
  plataforma::entorno_poner("LUMO_DIR_DATOS", plataforma::ruta_a_texto(carpeta / "archivo" / "datos"));
  auto b = reporte_armar(m, "Juego");
  ASSERT_TRUE(b.reporte);
  ASSERT_TRUE(b.fallo_guardar);
  // Just the fixed beginning is compared; what follows is the reason for the failure.
  EXPECT_TRUE(b.fallo_guardar->starts_with("No se pudo guardar el reporte de la sesión")) << *b.fallo_guardar;

  // Too short: nothing.
  MuestrasSesion corta;
  corta.muestras[Metrica::cpu] = std::vector<double>(11, 20.0);
  auto c = reporte_armar(corta, "Juego");
  EXPECT_FALSE(c.reporte);
  EXPECT_FALSE(c.fallo_guardar);
}

}  // namespace
}  // namespace lumo

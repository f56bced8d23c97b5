// The Windows repair and the network repair on the simulated Windows: what
// each step runs and answers, and what it records.
#include <gtest/gtest.h>

#include "comun/carpeta_datos.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "reparar/reparar.hpp"

namespace lumo {
namespace {

// Each test first writes a machine state with maquina(), then runs the repair through
// tareas::esperar, and last reads that same stored state back with cargar() or lanzados(). The
// history is kept apart from the machine, so a new maquina() does not empty it.
class Reparar : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
  }
  // Starts from the default state each time, so programs run earlier in a loop do not carry over.
  // `extra` is merged last as a JSON merge patch: its members win over "reparacion", and a null in
  // it removes a member.
  void maquina(const Json& reparacion, const Json& extra = Json::object()) {
    Json e = simulado::estado_por_defecto();
    e["reparacion"] = reparacion;
    e.merge_patch(extra);
    ASSERT_TRUE(simulado::guardar(e));
  }
  // A failed load is an EXPECT with an empty object as the answer, because a gtest ASSERT can be
  // used only in a function that returns void.
  Json cargar() {
    auto e = simulado::cargar();
    EXPECT_TRUE(e) << e.error();
    return e ? *e : Json::object();
  }
  // The programs the machine ran, as "<program> <arguments>".
  std::vector<std::string> lanzados() {
    std::vector<std::string> r;
    const Json e = cargar();
    // A machine that ran nothing may have no "lanzados" member; the default array turns that into
    // an empty vector.
    for (const auto& l : e.value("lanzados", Json::array())) {
      std::string t = l["programa"].get<std::string>();
      for (const auto& a : l["argumentos"]) t += " " + a.get<std::string>();
      r.push_back(t);
    }
    return r;
  }
};

// Puts a NUL after each byte: "ab" becomes 61 00 62 00, which for ASCII text is UTF-16LE read as
// single bytes. Accented letters would not give valid UTF-16 this way, so the text passed in has
// to be ASCII.
std::string sfc_con_nulos(const std::string& texto) {
  std::string r;
  for (char c : texto) {
    r += c;
    r += '\0';
  }
  return r;
}

TEST_F(Reparar, ResumenDeLaSalidaDeCadaHerramienta) {
  struct Caso {
    const char* que;
    const char* paso;
    // A std::string, since a C string would end at the first NUL and lose the rest of the SFC
    // output.
    std::string salida;
    const char* resumen;
  };
  // The summary is the last three lines that are neither blank nor a progress bar, trimmed and
  // joined with spaces. In the DISM case the three bars drop out and four lines remain, so
  // "Herramienta DISM", the oldest, is cut.
  const Caso casos[] = {
      {"SFC con NUL entre las letras", "sfc",
       sfc_con_nulos("Comenzando el examen del sistema.\r\n\r\nExamen completado al 100%.\r\nNo se encontraron "
                     "infracciones de integridad.\r\n"),
       "Comenzando el examen del sistema. Examen completado al 100%. No se encontraron infracciones de integridad."},
      {"barras de progreso al final", "dism",
       "Herramienta DISM\nVersión: 10.0\n\nImagen: En línea\nLa operación se completó.\n[==========                 18.0%   ]\n"
       "[===========================100.0%==========================]\n[ 5%]",
       "Versión: 10.0 Imagen: En línea La operación se completó."},
      {"menos de tres líneas", "dism", "  Sola línea  \n\n", "Sola línea"},
      {"sin salida", "sfc", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    maquina({{c.paso, {{"codigo", 0}, {"salida", c.salida}}}});
    auto r = tareas::esperar(reparar_windows(c.paso));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"codigo", 0}, {"resumen", c.resumen}}));
  }
}

TEST_F(Reparar, CadaPasoSeAnotaAunqueFalle) {
  // Exit code 87 comes back as data in a successful answer; it is not turned into an error, and
  // the step still gets its history entry.
  maquina({{"dism", {{"codigo", 87}, {"salida", "Error: 87\nEl parámetro es incorrecto."}}}});
  auto dism = tareas::esperar(reparar_windows("dism"));
  ASSERT_TRUE(dism) << dism.error();
  EXPECT_EQ((*dism)["codigo"], 87);
  auto sfc = tareas::esperar(reparar_windows("sfc"));
  ASSERT_TRUE(sfc) << sfc.error();
  EXPECT_EQ(lanzados(), (std::vector<std::string>{"DISM.exe /Online /Cleanup-Image /RestoreHealth", "sfc.exe /scannow"}));
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 2u);
  // The history lists the newest first, so DISM, which ran first, is at index 1.
  EXPECT_EQ(h[1].descripcion, "Corriste DISM (imagen de Windows)");
  EXPECT_EQ(h[0].descripcion, "Corriste SFC (archivos del sistema)");
  for (const auto& c : h) {
    EXPECT_EQ(c.tipo, "reparar");
    EXPECT_TRUE(c.deshacer.is_null());
  }
}

TEST_F(Reparar, PasosYModosDesconocidosNoCorrenNada) {
  maquina(Json::object());
  // Names must match exactly: another case, a trailing space or an empty text is refused.
  for (const char* paso : {"DISM", "Sfc", "chkdsk", "", "dism "}) {
    SCOPED_TRACE(paso);
    auto r = tareas::esperar(reparar_windows(paso));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Paso desconocido.");
  }
  for (const char* modo : {"COMPLETO", "Dns", "todo", ""}) {
    SCOPED_TRACE(modo);
    auto r = tareas::esperar(red_reparar(modo));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Modo desconocido.");
  }
  EXPECT_TRUE(lanzados().empty());
  // The DNS flush leaves a counter in the state and no launched program, so an empty lanzados()
  // alone would not show that it was skipped.
  EXPECT_FALSE(cargar().contains("dnsCacheLimpiezas"));
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Reparar, RedSoloDnsLimpiaLaCacheYNoAnota) {
  maquina(Json::object());
  auto r = tareas::esperar(red_reparar("dns"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"pasos", {"Caché de DNS limpia"}}, {"reiniciar", false}}));
  EXPECT_EQ(cargar()["dnsCacheLimpiezas"], 1);
  EXPECT_TRUE(lanzados().empty());
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Reparar, RedCompletaAnotaSoloCuandoCorrioUnReinicio) {
  struct Caso {
    const char* que;
    Json reparacion;
    Json pasos;
    bool reinicio;
  };
  // The numbers are the exit codes of the two netsh resets. A reset that fails is left out of
  // "pasos" without failing the repair, and one that worked is enough for "reiniciar" and the
  // history entry: winsock 1 with TCP/IP fine gives true, 1 and 5 give false.
  const Caso casos[] = {
      {"los dos reinicios", Json::object(), {"Caché de DNS limpia", "Winsock reiniciado", "TCP/IP reiniciado"}, true},
      {"solo TCP/IP", {{"winsock", 1}}, {"Caché de DNS limpia", "TCP/IP reiniciado"}, true},
      {"ninguno", {{"winsock", 1}, {"tcpip", 5}}, {"Caché de DNS limpia"}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Without this the entry of the first case would still be there and the second would count
    // two.
    ASSERT_TRUE(historial_guardar({}));
    maquina(c.reparacion);
    auto r = tareas::esperar(red_reparar("completo"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"pasos", c.pasos}, {"reiniciar", c.reinicio}}));
    // A failed reset does not stop the ones after it, and ipconfig runs even when both failed. It
    // is not reported in "pasos".
    EXPECT_EQ(lanzados(),
              (std::vector<std::string>{"netsh winsock reset", "netsh int ip reset", "ipconfig /registerdns"}));
    const auto h = historial_listar();
    if (c.reinicio) {
      ASSERT_EQ(h.size(), 1u);
      EXPECT_EQ(h[0].tipo, "red");
      EXPECT_EQ(h[0].descripcion, "Reiniciaste la configuración de red");
      EXPECT_TRUE(h[0].deshacer.is_null());
    } else {
      EXPECT_TRUE(h.empty());
    }
  }
}

TEST_F(Reparar, UnaCacheQueNoSeLimpiaFallaTodo) {
  // The flush is the first step of the full repair, so its error ends the whole run before netsh
  // starts. The failure is a member of the state itself, not of "reparacion", hence the second
  // argument.
  maquina(Json::object(), {{"dnsCacheFalla", "No se pudo limpiar la caché."}});
  auto r = tareas::esperar(red_reparar("completo"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo limpiar la caché.");
  EXPECT_TRUE(lanzados().empty());
  EXPECT_TRUE(historial_listar().empty());
}

}  // namespace
}  // namespace lumo

// The file-dialog commands over a host whose dialogs answer what the test
// says: what reaches the dialog, what comes back, and what never opens it.
#include <gtest/gtest.h>

#include "comun/host_grabador.hpp"
#include "sistema/dialogos.hpp"

namespace lumo {
namespace {

using Respuesta = Resultado<std::optional<std::string>>;

// An empty optional inside a successful result means the user cancelled, and it becomes JSON null,
// not an error. A failed result keeps the host's own text. The ending is compared without regard
// to case, so PLAN.POW passes for "pow" and keeps its capitals.
TEST(Dialogos, AbrirUnArchivo) {
  struct Caso {
    const char* que;
    Respuesta dialogo;
    Resultado<Json> esperado;
  };
  const Caso casos[] = {
      {"elegido", std::optional<std::string>("C:\\Users\\ana\\plan.pow"), Json("C:\\Users\\ana\\plan.pow")},
      {"extensión en mayúsculas", std::optional<std::string>("/home/ana/PLAN.POW"), Json("/home/ana/PLAN.POW")},
      {"cancelado", std::optional<std::string>(), Json(nullptr)},
      {"de otro tipo (escrito a mano)", std::optional<std::string>("/home/ana/notas.txt"),
       Resultado<Json>(fallo("Elegí un archivo .pow."))},
      {"el host no puede", Respuesta(fallo("No se pudo mostrar el cuadro para abrir: error 12.")),
       Resultado<Json>(fallo("No se pudo mostrar el cuadro para abrir: error 12."))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    prueba::HostGrabador host;
    host.respuesta_abrir = c.dialogo;
    EXPECT_EQ(archivo_elegir_abrir(host, "Plan de energía", "pow"), c.esperado);
    // The log is compared whole: the dialog opens once, and refusing notas.txt does not open it
    // again for another try.
    EXPECT_EQ(host.llamadas(), std::vector<std::string>{"elegir_abrir Plan de energía | pow"});
  }
}

TEST(Dialogos, GuardarUnArchivo) {
  struct Caso {
    const char* que;
    Respuesta dialogo;
    Resultado<Json> esperado;
  };
  // Only the end of the name counts: Plan.pow.txt contains .pow but is refused for ending in .txt.
  const Caso casos[] = {
      // The dialog's answer is final: the path comes back exactly as it
      // returned it, and one of another kind is refused, never completed
      // into a name whose replacement the user did not confirm.
      {"con su extensión", std::optional<std::string>("/home/ana/Plan.pow"), Json("/home/ana/Plan.pow")},
      {"extensión en mayúsculas", std::optional<std::string>("C:\\Users\\ana\\PLAN.POW"),
       Json("C:\\Users\\ana\\PLAN.POW")},
      {"sin extensión", std::optional<std::string>("/home/ana/Plan"),
       Resultado<Json>(fallo("El archivo tiene que terminar en .pow."))},
      {"de otro tipo", std::optional<std::string>("/home/ana/Plan.pow.txt"),
       Resultado<Json>(fallo("El archivo tiene que terminar en .pow."))},
      {"cancelado", std::optional<std::string>(), Json(nullptr)},
      {"el host no puede", Respuesta(fallo("sin cuadro")), Resultado<Json>(fallo("sin cuadro"))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    prueba::HostGrabador host;
    host.respuesta_guardar = c.dialogo;
    EXPECT_EQ(archivo_elegir_guardar(host, "Ombrevale Competitivo.pow", "Plan de energía", "pow"), c.esperado);
    // For a save the host logs the suggested name and the extension, so the filter text does not
    // appear here.
    EXPECT_EQ(host.llamadas(), std::vector<std::string>{"elegir_guardar Ombrevale Competitivo.pow | pow"});
  }
}

TEST(Dialogos, UnPedidoMaloNoAbreNingunCuadro) {
  struct Caso {
    const char* que;
    std::string nombre, filtro, extension;
    bool malo_para_abrir;  // the open dialog takes no name
  };
  // The explicit length 10 keeps the whole filter: "Plan" (4), the NUL (1) and "*.exe" (5). Built
  // from the bare literal, the string would stop at "Plan" and be a valid filter. The last three
  // cases have a bad name but a good filter and extension, so only saving refuses them.
  const Caso casos[] = {
      {"extensión vacía", "a.pow", "Plan", "", true},
      {"extensión con comodín", "a.pow", "Plan", "*", true},
      {"extensión con punto", "a.pow", "Plan", ".pow", true},
      {"extensión con separador", "a.pow", "Plan", "pow;*.exe", true},
      {"extensión larguísima", "a.pow", "Plan", std::string(11, 'p'), true},
      {"filtro con NUL", "a.pow", std::string("Plan\0*.exe", 10), "pow", true},
      {"filtro larguísimo", "a.pow", std::string(101, 'x'), "pow", true},
      {"nombre con carpeta", "../../Windows/plan.pow", "Plan", "pow", false},
      {"nombre con unidad", "C:plan.pow", "Plan", "pow", false},
      {"nombre con salto de línea", "plan\n.pow", "Plan", "pow", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    prueba::HostGrabador host;
    // Both dialogs would answer with a good path, so in the cases with extension pow the refusal
    // can only come from checking the request.
    host.respuesta_abrir = host.respuesta_guardar = std::optional<std::string>("/x/plan.pow");
    auto guardar = archivo_elegir_guardar(host, c.nombre, c.filtro, c.extension);
    ASSERT_FALSE(guardar) << *guardar;
    // Checked before the open call, because both calls log to the same host and an opened dialog
    // would fill the log.
    EXPECT_TRUE(host.llamadas().empty());
    auto abrir = archivo_elegir_abrir(host, c.filtro, c.extension);
    EXPECT_EQ(!abrir, c.malo_para_abrir);
    // When only the name is bad the open dialog must really have been shown, so a check that
    // refuses everything fails here.
    EXPECT_EQ(host.llamadas().empty(), c.malo_para_abrir);
  }
}

}  // namespace
}  // namespace lumo

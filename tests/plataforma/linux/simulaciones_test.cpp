// Every embedded script has exactly one simulation, and the registry
// library's simulation takes and refuses Binary and MultiString values as
// Windows PowerShell does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "plataforma/linux/simulador/registros.hpp"
#include "ps/simulado/registro.hpp"
#include "simulado/scripts_incrustados.hpp"

namespace lumo::prueba {
namespace {

// Libraries placed in front of other scripts: never answered on their own.
const std::set<std::string> SOLO_ANTEPUESTOS = {"ps/prologo",      "ps/registro",  "historial/respaldos",
                                                 "limpieza/comun",  "red/dns_placas", "restos/cabeza",
                                                 "energia/comun",   "red/comun"};


// Compares the two lists in both directions: a script without a simulation fails, and so does a
// simulation whose script was renamed or removed.
TEST(Simulaciones, CadaScriptIncrustadoTieneExactamenteUna) {
  sim::Tabla tabla;
  sim::registrar_modulos(tabla);
  // front() is safe on the passing path because gtest evaluates the streamed message only when the
  // list is not empty.
  EXPECT_TRUE(tabla.repetidos().empty()) << "simulado dos veces: " << tabla.repetidos().front();

  std::set<std::string> incrustados;
  for (const ps::Script* s : sim::SCRIPTS_INCRUSTADOS) incrustados.emplace(s->nombre);
  // Without this stop, an empty list would let the loop over the scripts pass without checking
  // one.
  ASSERT_FALSE(incrustados.empty());
  // Keeps the exception list current: a library that is no longer embedded has to leave it.
  for (const auto& n : SOLO_ANTEPUESTOS) EXPECT_TRUE(incrustados.contains(n)) << n << " ya no se incrusta";

  for (const auto& n : incrustados) {
    // A simulation can be found by either of two lookups, buscar or buscar_libre. A prepended
    // library must be in neither, and any other script must be in at least one.
    if (SOLO_ANTEPUESTOS.contains(n))
      EXPECT_TRUE(tabla.buscar(n) == nullptr && tabla.buscar_libre(n) == nullptr)
          << n << " solo se antepone y no debería tener simulación propia";
    else
      EXPECT_TRUE(tabla.buscar(n) != nullptr || tabla.buscar_libre(n) != nullptr) << n << " no tiene simulación";
  }
  for (const auto& n : tabla.nombres())
    EXPECT_TRUE(incrustados.contains(n)) << n << " se simula pero ningún script incrustado se llama así";
}

// Adding a name twice does not fail at once: the table notes it, and the answer to that script
// becomes an error object. Neither function's result, 1 or 2, gets through, so a duplicate can't
// be hidden by the order of registration.
TEST(Simulaciones, UnNombreRepetidoSeRechazaEnCadaRespuesta) {
  sim::Tabla tabla;
  tabla.agregar("prueba/a", [](sim::Entorno&) -> Json { return 1; });
  tabla.agregar("prueba/a", [](sim::Entorno&) -> Json { return 2; });
  ASSERT_EQ(tabla.repetidos(), std::vector<std::string>{"prueba/a"});
  // The script's name is taken from the "# lumo-script:" line of its text, so this one line is
  // enough to choose the simulation.
  Json r = sim::responder(tabla, "# lumo-script: prueba/a\n");
  EXPECT_EQ(r, Json({{"__error", "El Windows simulado tiene dos simulaciones del script prueba/a."}}));
}

// ---- Binary and MultiString through ajustes/deshacer_valor -----------------

struct Restaurar {
  // Every case builds its own Restaurar, so a value written by one case can't make the next one's
  // "nothing written" check fail or pass by accident.
  Json estado = simulado::estado_por_defecto();
  sim::Tabla tabla;
  Restaurar() { sim::registrar_modulos(tabla); }

  // Runs the undo of one value: answers "" or the script's failure.
  std::string con(const char* tipo, Json valor) {
    // spec says which value to restore and previo what it was before. Both flags are true, so the
    // undo has to write the value back rather than remove it.
    const Json arg = {{"spec", {{"ruta", "HKCU:\\Software\\Prueba"}, {"nombre", "Dato"}}},
                      {"previo", {{"existe", true}, {"clave", true}, {"tipo", tipo}, {"valor", std::move(valor)}}}};
    bool cambiado = false;
    sim::Entorno e{estado, arg, cambiado};
    try {
      (*tabla.buscar("ajustes/deshacer_valor"))(e);
    } catch (const sim::Error& f) {
      // The script's failure becomes plain text, so one comparison covers success ("") and the
      // exact message. Other exception types still escape and fail the test.
      return f.what();
    }
    return "";
  }
  // Null means the value is not there. The path has no colon here although the undo was given
  // "HKCU:\\", so the lookup also depends on both forms reaching the same key.
  const Json* guardado() const { return simulado::reg_valor(estado, "HKCU\\Software\\Prueba", "Dato"); }
};

TEST(Simulaciones, BinarioDeBytesSeEscribe) {
  const std::pair<Json, Json> casos[] = {
      {Json::array({3, 0, 255, 16}), Json::array({3, 0, 255, 16})},
      {Json::array({"7", 1.0}), Json::array({7, 1})},  // [byte] takes digits and whole numbers
      {Json(5), Json::array({5})},                     // @(5)
      {Json::array({Json::array({9})}), Json::array({9})},  // [byte]@(9) is 9
      {Json::array(), Json::array()},
  };
  for (const auto& [entrada, esperado] : casos) {
    Restaurar r;
    EXPECT_EQ(r.con("Binary", entrada), "") << entrada;
    ASSERT_NE(r.guardado(), nullptr) << entrada;
    EXPECT_EQ((*r.guardado())["tipo"], "Binary");
    EXPECT_EQ((*r.guardado())["valor"], esperado) << entrada;
  }
}

// The list is converted whole before anything is stored: in {1, 256} the 1 is valid, yet no value
// is left behind. "01 02" counts as one element and is not split at the space. A nested list of
// two is refused, while the nested list of one above is unwrapped.
TEST(Simulaciones, BinarioQueNoSonBytesSeRechazaSinEscribir) {
  const std::pair<Json, std::string> casos[] = {
      {Json::array({1, 256}),
       "No se puede convertir el valor \"256\" al tipo \"System.Byte\". Error: \"El valor era demasiado grande o "
       "demasiado pequeño para un byte sin signo.\""},
      {Json::array({-1}),
       "No se puede convertir el valor \"-1\" al tipo \"System.Byte\". Error: \"El valor era demasiado grande o "
       "demasiado pequeño para un byte sin signo.\""},
      {Json::array({"hola"}),
       "No se puede convertir el valor \"hola\" al tipo \"System.Byte\". Error: \"La cadena de entrada no tiene el "
       "formato correcto.\""},
      {Json("01 02"),
       "No se puede convertir el valor \"01 02\" al tipo \"System.Byte\". Error: \"La cadena de entrada no tiene el "
       "formato correcto.\""},
      {Json::array({Json::array({1, 2})}),
       "No se puede convertir el valor \"System.Object[]\" de tipo \"System.Object[]\" al tipo \"System.Byte\"."},
  };
  for (const auto& [entrada, mensaje] : casos) {
    Restaurar r;
    EXPECT_EQ(r.con("Binary", entrada), mensaje) << entrada;
    EXPECT_EQ(r.guardado(), nullptr) << entrada;
  }
}

TEST(Simulaciones, MultiStringDeTextosSeEscribeYLoDemasSeRechaza) {
  {
    Restaurar r;
    // An empty text is a valid entry and keeps its place in the list.
    EXPECT_EQ(r.con("MultiString", Json::array({"10.0.0.2", ""})), "");
    ASSERT_NE(r.guardado(), nullptr);
    EXPECT_EQ(*r.guardado(), Json({{"tipo", "MultiString"}, {"valor", {"10.0.0.2", ""}}}));
  }
  {
    Restaurar r;  // one text is a list of one
    // The type name is accepted in any case here, but the stored value carries the usual spelling,
    // "MultiString".
    EXPECT_EQ(r.con("multistring", "solo"), "");
    ASSERT_NE(r.guardado(), nullptr);
    EXPECT_EQ(*r.guardado(), Json({{"tipo", "MultiString"}, {"valor", {"solo"}}}));
  }
  // Unlike Binary, which turns the text "7" into 7, a MultiString converts nothing: one number,
  // null or object spoils the list even after a valid text, and a bare null is not taken as an
  // empty list.
  for (const Json& mala : {Json::array({"a", 1}), Json::array({"a", nullptr}), Json(nullptr), Json::array({Json::object()})}) {
    Restaurar r;
    EXPECT_EQ(r.con("MultiString", mala), sim::TEXTO_MULTISTRING_NO_TEXTO) << mala;
    EXPECT_EQ(r.guardado(), nullptr) << mala;
  }
}

}  // namespace
}  // namespace lumo::prueba

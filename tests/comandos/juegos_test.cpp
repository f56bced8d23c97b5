// The gaming commands as the pages reach them through the dispatcher: the
// keys each one reads, in order, the argument errors that stop a call before
// its body runs, and the answers on a PC without Steam, games or reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "comandos/comandos.hpp"
#include "comandos/tabla.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"

namespace lumo {
namespace {

// Sends commands through the real dispatcher and reduces each answer to one string, "ok " plus the
// JSON or "error " plus the message, so a table of cases can compare exact texts. Each case gets a
// fresh data folder object and a recording host, and also checks that the answer arrived before
// the dispatcher returned. The last test looks at the command table itself to see which commands
// are declared as tasks.
struct Respondido {
  bool inmediata = false;
  std::string texto = "<sin respuesta>";
};

Respondido despachar(plataforma::Host& app, const std::string& comando, Json args) {
  // The promise cannot be copied, so the callback holds it through a shared pointer. That also
  // keeps it alive when an answer comes after the 30 second wait below has given up. A command
  // that answered twice would make set_value throw.
  auto promesa = std::make_shared<std::promise<Resultado<Json>>>();
  auto futuro = promesa->get_future();
  const bool manejado = comando_despachar(
      app, {"main", comando, std::move(args), [promesa](Resultado<Json> x) { promesa->set_value(std::move(x)); }});
  Respondido r;
  // A command the dispatcher does not handle keeps the default text, so it fails the comparison
  // instead of waiting for an answer that cannot come.
  if (!manejado) return r;
  // This zero-length wait has to come before the long one: it tells an answer given during the
  // dispatch from one that came later from another thread.
  r.inmediata = futuro.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  if (futuro.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return r;
  auto x = futuro.get();
  r.texto = x ? "ok " + x->dump() : "error " + x.error();
  return r;
}

// The leading "error " is the prefix despachar adds, not part of the command's message. The
// parameterized test also recognises rejected calls by the start of this text.
std::string error_de_clave(const std::string& comando, const std::string& clave, const std::string& razon) {
  return "error invalid args `" + clave + "` for command `" + comando + "`: " + razon;
}
// The key appears twice: falta("fps_iniciar", "segundos") names segundos between backticks and
// again at the end, in "command fps_iniciar missing required key segundos".
std::string falta(const std::string& comando, const std::string& clave) {
  return error_de_clave(comando, clave, "command " + comando + " missing required key " + clave);
}

// Well-formed arguments for fps_iniciar. The cases start from these and spoil one or two keys, so
// the error can be traced to the change.
const Json MEDIR = {{"juego", "Juego"}, {"proceso", "juego"}, {"exe", "C:\\Juego\\juego.exe"}, {"etapa", "antes"}, {"segundos", 30}};
// The base is taken by value, so MEDIR stays intact and calls can be nested. In con(sin(MEDIR,
// "juego"), "segundos", 60.5), juego is removed first and then segundos is replaced.
Json con(Json base, const std::string& k, Json v) {
  base[k] = std::move(v);
  return base;
}
Json sin(Json base, const std::string& k) {
  base.erase(k);
  return base;
}

struct Caso {
  const char* nombre;
  const char* comando;
  Json args;
  std::string esperado;
};

class Juegos : public ::testing::TestWithParam<Caso> {};

// Rejected calls reach nothing: no event, no window, no notice.
TEST_P(Juegos, ArgumentosYRespuestas) {
  prueba::CarpetaDatos entorno;
  prueba::HostGrabador host;
  const Caso& c = GetParam();
  auto r = despachar(host, c.comando, c.args);
  EXPECT_EQ(r.texto, c.esperado);
  EXPECT_TRUE(r.inmediata) << "the gaming wrappers answer on the thread that received the request";
  // The expected text decides this check, not the answer received; commands that reach their body
  // may use the host.
  if (c.esperado.starts_with("error invalid args")) {
    EXPECT_EQ(host.llamadas(), std::vector<std::string>{});
  }
}

const std::string U32_60_5 = "invalid type: floating point `60.5`, expected u32";

// The u32 cases sit just outside the range 0 to 4294967295: -1 is one below and 4294967296 one
// above. The last argument turns nombre into the test's suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, Juegos,
    ::testing::Values(
        Caso{"segundos_fraccionario", "fps_iniciar", con(MEDIR, "segundos", 60.5), error_de_clave("fps_iniciar", "segundos", U32_60_5)},
        Caso{"segundos_negativo", "fps_iniciar", con(MEDIR, "segundos", -1),
             error_de_clave("fps_iniciar", "segundos", "invalid value: integer `-1`, expected u32")},
        Caso{"segundos_desde_2_a_la_32", "fps_iniciar", con(MEDIR, "segundos", 4294967296u),
             error_de_clave("fps_iniciar", "segundos", "invalid value: integer `4294967296`, expected u32")},
        Caso{"segundos_en_texto", "fps_iniciar", con(MEDIR, "segundos", "30"),
             error_de_clave("fps_iniciar", "segundos", "invalid type: string \"30\", expected u32")},
        Caso{"segundos_falta", "fps_iniciar", sin(MEDIR, "segundos"), falta("fps_iniciar", "segundos")},
        // Keys are read in order: the first bad one is the one named.
        Caso{"primera_clave_mala_gana", "fps_iniciar", con(sin(MEDIR, "juego"), "segundos", 60.5), falta("fps_iniciar", "juego")},
        Caso{"etapa_de_otro_tipo", "fps_iniciar", con(con(MEDIR, "etapa", 5), "segundos", -1),
             error_de_clave("fps_iniciar", "etapa", "invalid type: integer `5`, expected a string")},
        Caso{"exe_null", "fps_iniciar", con(MEDIR, "exe", nullptr),
             error_de_clave("fps_iniciar", "exe", "invalid type: null, expected a string")},
        Caso{"juego_id_falta", "lanzamiento_opciones", Json::object(), falta("lanzamiento_opciones", "juegoId")},
        Caso{"juego_id_numero", "lanzamiento_opciones", Json{{"juegoId", 730}},
             error_de_clave("lanzamiento_opciones", "juegoId", "invalid type: integer `730`, expected a string")},
        Caso{"juego_no_administrado", "lanzamiento_opciones", Json{{"juegoId", "valorant"}}, "ok null"},
        Caso{"juego_en_mayusculas", "lanzamiento_opciones", Json{{"juegoId", "CS2"}}, "ok null"},
        Caso{"cs2_sin_steam", "lanzamiento_opciones", Json{{"juegoId", "cs2"}}, "ok null"},
        Caso{"condebug_sin_steam_es_null", "cs2_condebug", Json::object(), "ok null"},
        Caso{"guid_falta", "competitivo_plan_juego", Json::object(), falta("competitivo_plan_juego", "guid")},
        Caso{"guid_null", "competitivo_plan_juego", Json{{"guid", nullptr}},
             error_de_clave("competitivo_plan_juego", "guid", "invalid type: null, expected a string")},
        Caso{"subido_falta", "horas_confirmar", Json::object(), falta("horas_confirmar", "subido")},
        Caso{"reportes_sin_archivo", "competitivo_reportes", Json::object(), "ok []"},
        Caso{"sesion_sin_sesion", "competitivo_estado", Json::object(), "ok {\"activo\":false}"},
        Caso{"autoexec_sin_steam", "deadlock_autoexec_leer", Json::object(), "ok {\"carpeta\":null,\"config\":null}"},
        Caso{"cuenta_sin_steam", "steam_cuenta", Json::object(), "ok null"},
        Caso{"detener_sin_medicion", "fps_detener", Json::object(), "ok null"}),
    [](const auto& i) { return std::string(i.param.nombre); });

// With every key well formed the body runs and answers for itself (here it
// refuses the empty process, or the missing administrator rights first).
TEST(JuegosCuerpo, ConLasClavesBienLlegaAlCuerpo) {
  prueba::CarpetaDatos entorno;
  prueba::HostGrabador host;
  // An empty proceso is still a string, so it passes the reading of the keys and is left for the
  // body to refuse.
  auto r = despachar(host, "fps_iniciar", con(MEDIR, "proceso", ""));
  // Which refusal comes depends on the rights the test runs with, so only the prefix and the
  // absence of an argument error are checked.
  EXPECT_TRUE(r.texto.starts_with("error ")) << r.texto;
  EXPECT_EQ(r.texto.find("invalid args"), std::string::npos) << r.texto;
}

// Of the gaming wrappers only the one that rewrites Steam's launch options
// runs as a task; the others answer before the dispatcher returns.
TEST(JuegosTabla, SoloElQueEscribeLasOpcionesEsTarea) {
  const char* sincronicos[] = {"deadlock_abierto", "lanzamiento_opciones", "cs2_condebug",     "cs2_abierto",
                               "steam_cuenta",     "competitivo_reportes", "competitivo_plan_juego", "horas_confirmar",
                               "horas_leer",       "competitivo_auto_leer", "fps_mediciones",   "fps_detener",
                               "fps_iniciar",      "competitivo_estado",   "soltar_medidores", "superposicion_medir",
                               "superposicion_leer", "deadlock_autoexec_leer"};
  // A name not in the table gives an empty optional, which equals no class, so a renamed or
  // removed command fails its expectation instead of dereferencing the end iterator.
  auto clase = [](std::string_view n) {
    auto it = std::ranges::find(comandos::TABLA, n, &comandos::Entrada::nombre);
    return it == std::ranges::end(comandos::TABLA) ? std::optional<comandos::Clase>() : it->clase;
  };
  for (const char* n : sincronicos) EXPECT_EQ(clase(n), comandos::Clase::sync) << n;
  EXPECT_EQ(clase("cs2_condebug_agregar"), comandos::Clase::tarea);
}

}  // namespace
}  // namespace lumo

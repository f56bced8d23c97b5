/*
 * Runs commands by name through the dispatcher, with a recording host in place of the window, and
 * compares the answer and the host calls with what is expected. A name is looked up in the command
 * table, its arguments are read and checked by key, and the command then answers through a
 * responder, at once or from a task. The later tests call the pieces directly: the number and
 * optional readers, the size caps, the conversion of results to JSON and the start time of the PC.
 * The connection counter and the released flag are shared by the whole process, so tests compare
 * with an earlier value or expect the flag to stay set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "comandos/argumentos.hpp"
#include "comandos/comandos.hpp"
#include "conexion/conexion.hpp"
#include "sistema/varios.hpp"
#include "comandos/enlace.hpp"
#include "config/config.hpp"
#include "comandos/tabla.hpp"
#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"

namespace lumo {
namespace {

// What one dispatch did. An answer that never came is kept apart from an error answer: the first
// leaves `resultado` empty, the second holds a failed result.
struct Respuesta {
  bool manejado = false;
  bool inmediata = false;  // answered before comando_despachar returned
  std::optional<Resultado<Json>> resultado;  // empty: responder not called
};

// Dispatches and waits for the answer of a task (sync commands have answered
// by the time comando_despachar returns).
Respuesta despachar(plataforma::Host& app, std::string comando, Json args, bool esperar_tarea = true) {
  // Shared with the responder, so the promise still exists if a task answers after this function
  // has returned.
  auto promesa = std::make_shared<std::promise<Resultado<Json>>>();
  auto futuro = promesa->get_future();
  Respuesta r;
  r.manejado = comando_despachar(app, {"main", std::move(comando), std::move(args),
                                       [promesa](Resultado<Json> x) { promesa->set_value(std::move(x)); }});
  // Asked right after the dispatch and without waiting. A quick task could also be ready by now,
  // so a true value proves something only for commands that must answer at once.
  r.inmediata = futuro.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  // A task gets up to 30 seconds; after that `resultado` stays empty and the comparison fails
  // instead of the test hanging.
  if (futuro.wait_for(std::chrono::seconds(esperar_tarea ? 30 : 0)) == std::future_status::ready)
    r.resultado = futuro.get();
  return r;
}

// Turns an answer into one line, so that a case can state a value or an error as plain text. The
// prefix keeps an error from matching a string result with the same words.
std::string texto(const Respuesta& r) {
  if (!r.resultado) return "<sin respuesta>";
  return *r.resultado ? "ok " + r.resultado->value().dump() : "error " + r.resultado->error();
}

// One row of the table below: the command, its arguments, and everything that should be seen from
// outside.
struct Caso {
  const char* nombre;
  const char* comando;
  Json args;
  bool manejado;
  std::string esperado;                 // "ok <json>" / "error <text>" / "" when not handled
  std::vector<std::string> llamadas;    // what reached the host
};

// Each Caso becomes a test of its own, so one failing row doesn't hide the others.
class Despacho : public ::testing::TestWithParam<Caso> {};

TEST_P(Despacho, LeeLasClavesYResponde) {
  prueba::CarpetaDatos entorno;
  const Caso& c = GetParam();
  prueba::HostGrabador host;
  host.visible = false;  // in the tray: a report notice is shown
  // For a name outside the table no answer will come, so `c.manejado` also turns off the 30-second
  // wait.
  auto r = despachar(host, c.comando, c.args, c.manejado);
  EXPECT_EQ(r.manejado, c.manejado);
  if (c.manejado) {
    EXPECT_EQ(texto(r), c.esperado);
    // Synchronous and table commands answer on the calling thread.
    const auto& e = *std::ranges::find(comandos::TABLA, std::string_view(c.comando), &comandos::Entrada::nombre);
    // Commands of the remaining classes may answer later from a task, so nothing is asserted about
    // when they do.
    if (e.clase == comandos::Clase::sync || e.clase == comandos::Clase::tabla) {
      EXPECT_TRUE(r.inmediata) << c.comando;
    }
  } else {
    EXPECT_FALSE(r.resultado.has_value()) << "a name outside the table must not be answered";
  }
  // Compares the exact calls in order. In the cases refused while reading arguments the list is
  // empty, which shows that the command's body did not run.
  EXPECT_EQ(host.llamadas(), c.llamadas);
}

// A complete set of arguments; the cases change one key at a time, so each failure has a single
// cause.
const Json AVISO = {{"abrir", false}, {"titulo", "Reporte"}, {"texto", "Listo"}};
// Takes the object by value, so the shared AVISO is never changed, and the calls can be nested to
// set several keys.
Json con(Json base, const std::string& k, Json v) {
  base[k] = std::move(v);
  return base;
}
// Leaves the key out altogether, which is read differently from a key holding null: a required key
// gives "missing required key" in one case and "invalid type: null" in the other.
Json sin(Json base, const std::string& k) {
  base.erase(k);
  return base;
}
// What a notice does with the window hidden: it looks for the window first and then notifies.
const std::vector<std::string> NOTIFICA = {"existe main", "notificar Reporte | Listo"};

// The size cases sit right at the limits: a text of TOPE_TEXTO characters passes and one more is
// refused. The list for `servicios_estado` passes the 1 MiB cap through its punctuation: 1048
// texts of 1000 characters are 1048000 bytes, below 1048576, but two quotes per text plus commas
// and brackets bring it to 1051145. The `png` key has a cap of 16 MiB set by its own row. Names
// are matched exactly, so another case or a trailing space is unknown. The lambda gives each test
// its `nombre`, which must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, Despacho,
    ::testing::Values(
        Caso{"todas_las_claves", "competitivo_avisar_reporte", AVISO, true, "ok null", NOTIFICA},
        Caso{"miembros_de_mas_se_ignoran", "competitivo_avisar_reporte", con(AVISO, "otra", 5), true, "ok null", NOTIFICA},
        Caso{"abrir_muestra", "competitivo_avisar_reporte", con(AVISO, "abrir", true), true, "ok null",
             {"existe main", "mostrar main", "restaurar main", "enfocar main"}},
        Caso{"falta_clave", "competitivo_avisar_reporte", sin(AVISO, "titulo"), true,
             "error invalid args `titulo` for command `competitivo_avisar_reporte`: command "
             "competitivo_avisar_reporte missing required key titulo",
             {}},
        Caso{"tipo_equivocado", "competitivo_avisar_reporte", con(AVISO, "abrir", "si"), true,
             "error invalid args `abrir` for command `competitivo_avisar_reporte`: invalid type: string \"si\", "
             "expected a boolean",
             {}},
        Caso{"null_en_requerida", "competitivo_avisar_reporte", con(AVISO, "texto", nullptr), true,
             "error invalid args `texto` for command `competitivo_avisar_reporte`: invalid type: null, expected a "
             "string",
             {}},
        Caso{"tarea_con_claves_falla_al_leer", "inicio_windows_configurar", Json{{"activo", 1}, {"minimizada", false}},
             true,
             "error invalid args `activo` for command `inicio_windows_configurar`: invalid type: integer `1`, "
             "expected a boolean",
             {}},
        Caso{"tarea_sin_clave", "inicio_windows_configurar", Json{{"activo", true}}, true,
             "error invalid args `minimizada` for command `inicio_windows_configurar`: command "
             "inicio_windows_configurar missing required key minimizada",
             {}},
        Caso{"opcional_null_es_nada", "ajustes_timer", Json{{"valor", nullptr}}, true, "ok 0", {}},
        Caso{"opcional_faltante_es_nada", "ajustes_timer", Json::object(), true, "ok 0", {}},
        Caso{"u32_negativo", "ajustes_timer", Json{{"valor", -1}}, true,
             "error invalid args `valor` for command `ajustes_timer`: invalid value: integer `-1`, expected u32", {}},
        Caso{"u32_fraccionario", "ajustes_timer", Json{{"valor", 0.5}}, true,
             "error invalid args `valor` for command `ajustes_timer`: invalid type: floating point `0.5`, expected "
             "u32",
             {}},
        Caso{"falta_clave_nombra_ambos", "guardian_olvidar", Json::object(), true,
             "error invalid args `clave` for command `guardian_olvidar`: command guardian_olvidar missing required "
             "key clave",
             {}},
        Caso{"deshacer_un_cambio_que_no_esta", "historial_deshacer", Json{{"id", "1-0"}}, true,
             "error Ese cambio ya no está en el historial.", {}},
        // Oversized members are refused in Spanish before the command runs.
        Caso{"texto_en_el_tope", "competitivo_avisar_reporte",
             con(AVISO, "texto", std::string(comandos::TOPE_TEXTO, 'x')), true, "ok null",
             {"existe main", "notificar Reporte | " + std::string(comandos::TOPE_TEXTO, 'x')}},
        Caso{"texto_demasiado_grande", "competitivo_avisar_reporte",
             con(AVISO, "texto", std::string(comandos::TOPE_TEXTO + 1, 'x')), true,
             "error El valor de `texto` del comando `competitivo_avisar_reporte` es demasiado grande: el máximo es "
             "128 KiB.",
             {}},
        Caso{"valor_demasiado_grande", "superposicion_guardar",
             Json{{"config", Json{{"juegos", Json::array({std::string(comandos::TOPE_VALOR, 'x')})}}}}, true,
             "error El valor de `config` del comando `superposicion_guardar` es demasiado grande: el máximo es 1 MiB.",
             {}},
        Caso{"lista_de_textos_demasiado_grande", "servicios_estado",
             Json{{"nombres", Json(std::vector<std::string>(comandos::TOPE_VALOR / 1000, std::string(1000, 's')))}},
             true,
             "error El valor de `nombres` del comando `servicios_estado` es demasiado grande: el máximo es 1 MiB.", {}},
        Caso{"tope_propio_de_la_fila", "fps_guardar_imagen",
             Json{{"ruta", "fps.png"}, {"png", std::string(16 * 1024 * 1024 + 1, 'A')}}, true,
             "error El valor de `png` del comando `fps_guardar_imagen` es demasiado grande: el máximo es 16 MiB.",
             {}},
        Caso{"nombre_desconocido", "no_existe", Json::object(), false, "", {}},
        Caso{"otra_capitalizacion", "Es_admin", Json::object(), false, "", {}},
        Caso{"nombre_con_espacio", "es_admin ", Json::object(), false, "", {}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// Optional keys left out answer exactly as when they are sent as null.
TEST(Despacho, OpcionalesOmitidosIgualQueNull) {
  prueba::CarpetaDatos entorno;
  prueba::HostGrabador host;
  // An id that is no setting, so the test compares how the two calls are read without changing a
  // setting.
  const Json base = {{"id", "no-es-un-ajuste"}, {"valor", "1"}};
  auto sin_claves = despachar(host, "ajustes_aplicar", base);
  auto con_null = despachar(host, "ajustes_aplicar", con(con(base, "ejecutable", nullptr), "dispositivo", nullptr));
  ASSERT_TRUE(sin_claves.resultado.has_value());
  EXPECT_EQ(texto(sin_claves), texto(con_null));
  // Without this check, two equal errors from the argument reader would also pass the comparison
  // above.
  EXPECT_EQ(texto(sin_claves).find("invalid args"), std::string::npos) << texto(sin_claves);
}

// Number conversions of the reader: a u32 takes only whole, non-negative
// numbers in range.
TEST(Lector, NumerosSinSigno) {
  // Both ends of the range are here: 4294967295 is the largest u32 and 4294967296 the first
  // refused. 2.0 is refused although it is whole, because the JSON type decides and not the value.
  struct {
    Json valor;
    std::string esperado;
  } casos[] = {
      {0, "0"},
      {4294967295u, "4294967295"},
      {-1, "invalid value: integer `-1`, expected u32"},
      {1.5, "invalid type: floating point `1.5`, expected u32"},
      {2.0, "invalid type: floating point `2.0`, expected u32"},
      {4294967296u, "invalid value: integer `4294967296`, expected u32"},
      {"5", "invalid type: string \"5\", expected u32"},
      {nullptr, "invalid type: null, expected u32"},
  };
  for (const auto& c : casos) {
    // Converts the bare value, so the message names neither key nor command; Argumentos puts that
    // part in front.
    auto r = comandos::convertir<std::uint32_t>(c.valor);
    EXPECT_EQ(r ? std::to_string(*r) : r.error(), c.esperado) << c.valor.dump();
  }
}

// The reader's answer has two layers: the outer one says whether reading failed, the inner one
// whether there is a value. Null and a missing key are both a success with nothing inside.
TEST(Lector, OpcionalFaltanteONullEsNada) {
  comandos::Argumentos a("ajustes_timer", Json{{"valor", nullptr}, {"otro", 3}});
  auto nulo = a.opcional<std::uint32_t>("valor");
  ASSERT_TRUE(nulo);
  EXPECT_FALSE(nulo->has_value());
  auto falta = a.opcional<std::uint32_t>("nada");
  ASSERT_TRUE(falta);
  EXPECT_FALSE(falta->has_value());
  auto hay = a.opcional<std::uint32_t>("otro");
  ASSERT_TRUE(hay && hay->has_value());
  // The first star takes the optional out of the result, the second the number out of the
  // optional.
  EXPECT_EQ(**hay, 3u);
  // Optional does not mean lenient: a value that is present but wrong is an error, not nothing.
  comandos::Argumentos b("ajustes_timer", Json{{"valor", -5000}});
  EXPECT_EQ(b.opcional<std::uint32_t>("valor").error(),
            "invalid args `valor` for command `ajustes_timer`: invalid value: integer `-5000`, expected u32");
}

// The size a member is judged by: what compact JSON writes for it (no
// escapes in these), a text alone by its own bytes, and a walk that stops
// once the cap is passed.
TEST(Lector, TamanoDeUnValor) {
  const Json casos[] = {Json{{"a", 1}, {"bb", Json::array({true, nullptr, "xyz", 2.5})}},
                        Json::array({Json::object(), Json::array(), "", "ñandú"}), Json(12345), Json(false),
                        Json{{"k", Json{{"m", Json::array({"uno", "dos"})}}}}};
  // The cap is far above these sizes, so the walk reaches the end and must agree with dump() to
  // the byte, brackets, commas, colons and quotes included.
  for (const auto& j : casos) EXPECT_EQ(comandos::medir_valor(j, 1 << 20), j.dump().size()) << j.dump();
  // 7 bytes in UTF-8, as ñ and ú take two each. Inside an array the same text counts 9, with its
  // quotes.
  EXPECT_EQ(comandos::medir_valor(Json("ñandú"), 100), std::string("ñandú").size());
  // Over ten million bytes as JSON, so measuring it whole would give a number far above the limits
  // checked next.
  const Json grande(std::vector<std::string>(100000, std::string(100, 'z')));
  // Each text adds about 103 bytes, so a walk that stops just after 1000 ends well below 2000. The
  // result says that the cap was passed, not how large the value is.
  const auto medido = comandos::medir_valor(grande, 1000);
  EXPECT_GT(medido, 1000u);
  EXPECT_LT(medido, 2000u) << "the walk goes on past its cap";
  // The optional reader refuses the same way, and the fault names its key.
  comandos::Argumentos a("cs2_abierto", Json{{"config", std::string(comandos::TOPE_VALOR + 1, 'c')}});
  EXPECT_EQ(a.opcional<Json>("config").error(),
            "El valor de `config` del comando `cs2_abierto` es demasiado grande: el máximo es 1 MiB.");
  // A cap given by the caller replaces the usual one. The text is TOPE_VALOR + 1 bytes long and
  // counts without quotes, so it fits exactly.
  EXPECT_TRUE(a.opcional<Json>("config", comandos::TOPE_VALOR + 1));
  // 1500 is not a whole number of KiB, so the limit is written in bytes.
  EXPECT_EQ(comandos::texto_demasiado_grande("x", "y", 1500), "El valor de `y` del comando `x` es demasiado grande: el máximo es 1500 bytes.");
}

// A result that may hold nothing: a failure stays its text, nothing answers
// null, a record answers its JSON.
TEST(Respuestas, ResultadoDeUnOpcional) {
  using R = Resultado<std::optional<ConfigApp>>;
  // An empty optional is a success and answers null; it must not be confused with a failure, which
  // has no value at all.
  EXPECT_EQ(comandos::a_json(R(std::optional<ConfigApp>{})).value(), Json(nullptr));
  EXPECT_EQ(comandos::a_json(R(ConfigApp{.cerrarABandeja = false})).value(), Json({{"cerrarABandeja", false}}));
  EXPECT_EQ(comandos::a_json(R(fallo("no hay"))).error(), "no hay");
}

// Takes the current time and the time since the start, both in milliseconds, and gives the start
// in seconds.
TEST(PcArranque, RestaEnSegundosEnterosSinBajarDeCero) {
  // Each number is cut to whole seconds before subtracting: 1700000000 - 3 = 1699999997.
  EXPECT_EQ(pc_arranque_calcular(1'700'000'000'999, 3'999), 1'700'000'000u - 3u);
  // 10 - 10 = 0 after cutting, though the second number is larger by 999 ms.
  EXPECT_EQ(pc_arranque_calcular(10'000, 10'999), 0u);
  // 9 - 10 would be negative, which an unsigned result would turn into a huge number, so it stops
  // at zero.
  EXPECT_EQ(pc_arranque_calcular(9'000, 10'000), 0u);
  EXPECT_EQ(pc_arranque_calcular(0, 5'000), 0u);
}

// The clock and the running time are read anew on each call and cut to seconds, so two calls for
// the same start can land on neighbouring seconds. The test allows a difference of at most one.
TEST(PcArranque, DosLlamadasDifierenEnAlMenosUnSegundo) {
  prueba::HostGrabador host;
  auto a = despachar(host, "pc_arranque", Json::object());
  auto b = despachar(host, "pc_arranque", Json::object());
  // Checks both layers, that an answer came and that it is not an error, before value() is used
  // below.
  ASSERT_TRUE(a.resultado && *a.resultado && b.resultado && *b.resultado);
  const auto x = a.resultado->value().get<std::uint64_t>(), y = b.resultado->value().get<std::uint64_t>();
  EXPECT_GT(x, 1'000'000'000u);  // a plausible start after 2001
  // Subtracts the smaller from the larger, since the numbers are unsigned and a negative
  // difference would wrap around.
  EXPECT_LE(y > x ? y - x : x - y, 1u);
}

TEST(CuerposPropios, SoltarMedidoresYConexionParar) {
  prueba::HostGrabador host;
  // The counter belongs to the process and other tests may have moved it, so the test compares
  // with the value read here and not with a fixed number.
  const auto antes = conexion_generacion().load();
  EXPECT_EQ(texto(despachar(host, "conexion_parar", Json::object())), "ok null");
  EXPECT_EQ(texto(despachar(host, "conexion_parar", Json{{"extra", true}})), "ok null");
  // Each stop raises the generation by one, also when nothing was running in between, and an
  // unknown key like `extra` doesn't prevent it.
  EXPECT_EQ(conexion_generacion().load(), antes + 2);

  EXPECT_EQ(texto(despachar(host, "soltar_medidores", Json::object())), "ok null");
  EXPECT_TRUE(superposicion_soltada().load());
  // Releasing again is allowed and answers the same, with the flag still set.
  EXPECT_EQ(texto(despachar(host, "soltar_medidores", Json::object())), "ok null");
  EXPECT_TRUE(superposicion_soltada().load()) << "never cleared for the rest of the run";
}

}  // namespace
}  // namespace lumo

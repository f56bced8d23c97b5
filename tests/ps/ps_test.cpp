// The runner's protocol against a stand-in powershell (a real child process).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "entorno.hpp"
#include "ps/ps.hpp"
#include "ps/scripts.hpp"

namespace lumo::prueba {
namespace {

namespace fs = std::filesystem;
using Ps = EntornoPs;

void responder(std::string_view respuesta) {
  plataforma::entorno_poner("LUMO_FALSO", "literal");
  plataforma::entorno_poner("LUMO_FALSO_RESPUESTA", respuesta);
}

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The day's log file (the only one in a fresh folder), or "".
std::string log_del_dia(const fs::path& carpeta) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta / "local" / "logs", ec))
    if (e.path().extension() == ".log") return leer(e.path());
  return "";
}

struct Caso {
  const char* nombre;
  const char* respuesta;  // %XX escapes are raw bytes
  const char* valor;      // expected JSON answer, or nullptr
  const char* fallo;      // expected failure: exact, or a prefix when it ends in "…"
};

TEST_F(Ps, RespuestasDePowershell) {
  const Caso casos[] = {
      {"texto antes del JSON", "ADVERTENCIA: algo%0D%0A{\"ok\":1}%0D%0A", R"({"ok":1})", nullptr},
      {"un arreglo", "[1,\"dos\"]", R"([1,"dos"])", nullptr},
      {"valor y luego error", "{\"a\":1}%0A{\"__error\":\"fallo\"}%0A", nullptr,
       "Respuesta inesperada de Windows: [json.exception.parse_error.101] parse error at line 2, column 1…"},
      {"corchete en una línea de texto", "hay [algo] antes%0A{\"ok\":1}", nullptr, "Respuesta inesperada de Windows: …"},
      {"__error nulo", "{\"__error\":null,\"x\":1}", R"({"__error":null,"x":1})", nullptr},
      {"__error numérico", "{\"__error\":5}", R"({"__error":5})", nullptr},
      {"__error de texto", "{\"__error\":\"No ten%C3%A9s permiso.\"}", nullptr, "No tenés permiso."},
      {"salida vacía", "", nullptr, "Windows no devolvió respuesta."},
      {"sólo texto", "nada por aqu%C3%AD%0A", nullptr, "Windows no devolvió respuesta."},
      {"un nulo tras el valor", "{\"a\":1}%00{\"b\":2}", nullptr,
       "Respuesta inesperada de Windows: la respuesta tiene un carácter nulo."},
      {"un nulo en el texto previo", "aviso%00%0A{\"a\":1}", R"({"a":1})", nullptr},
      // The reader's message quotes what it last read: here half of "é".
      {"mensaje del lector con UTF-8 cortado", "[tru%C3%A9]", nullptr,
       "Respuesta inesperada de Windows: [json.exception.parse_error.101] parse error at line 1, column 5: "
       "syntax error while parsing value - invalid literal; last read: '[tru\xEF\xBF\xBD'"},
      {"UTF-8 inválido", "{\"t\":\"a%FFb%C3\"}", "{\"t\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    responder(c.respuesta);
    auto r = ps_ejecutar("'hola'");
    if (c.valor) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(*r, Json::parse(c.valor));
    } else {
      ASSERT_FALSE(r.has_value()) << r->dump();
      std::string esperado = c.fallo;
      if (esperado.ends_with("…")) {
        esperado.resize(esperado.size() - std::string("…").size());
        EXPECT_TRUE(r.error().starts_with(esperado)) << r.error();
        EXPECT_GT(r.error().size(), esperado.size());
      } else {
        EXPECT_EQ(r.error(), esperado);
      }
    }
  }
}

TEST_F(Ps, LimiteDeAnidamiento) {
  auto anidado = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  responder(anidado(256));
  auto r = ps_ejecutar("'x'");
  ASSERT_TRUE(r.has_value()) << r.error();
  responder(anidado(257));
  r = ps_ejecutar("'x'");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Respuesta inesperada de Windows: la respuesta tiene más de 256 niveles de anidamiento.");
  responder("[\"[[[[\"]");  // brackets inside a text do not count
  EXPECT_TRUE(ps_ejecutar("'x'").has_value());
}

TEST_F(Ps, ElScriptLlegaEnteroPorLaEntradaConLosCuatroArgumentos) {
  plataforma::entorno_poner("LUMO_FALSO", "eco");
  const std::string script = "Write-Output 'año'\n$x = 1";
  auto r = ps_ejecutar(script);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["entrada"], ps_texto_completo(script));
  EXPECT_EQ((*r)["argumentos"],
            Json::parse(R"x(["-NoProfile","-NonInteractive","-Command",)x"
                        R"x("$t = (New-Object IO.StreamReader([Console]::OpenStandardInput(), [Text.Encoding]::UTF8)).ReadToEnd(); & ([scriptblock]::Create($t))"])x"));
  EXPECT_EQ((*r)["politica"], "RemoteSigned");
  EXPECT_EQ((*r)["hay_arg"], false);  // no argument: LUMO_ARG is not set, $arg is $null
}

TEST_F(Ps, ElArgumentoVaCompactoEnLumoArg) {
  plataforma::entorno_poner("LUMO_FALSO", "eco");
  auto r = ps_ejecutar("$arg", Json{{"b", {1, 2}}, {"a", "x y"}, {"c", {{"d", nullptr}}}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["hay_arg"], true);
  EXPECT_EQ((*r)["arg"], R"({"a":"x y","b":[1,2],"c":{"d":null}})");
}

TEST(PsTexto, PrologoTryScriptYTrampa) {
  const std::string completo = ps_texto_completo("Get-Date");
  const std::string_view prologo = ps_prologo();
  EXPECT_TRUE(prologo.starts_with(
      "\n[Console]::OutputEncoding = [Text.Encoding]::UTF8\n$ProgressPreference = 'SilentlyContinue'\n"
      "$ErrorActionPreference = 'Stop'\n"
      "$arg = if ($env:LUMO_ARG) { $env:LUMO_ARG | ConvertFrom-Json } else { $null }\n"
      "function Nativo([string]$exe, [string[]]$argumentos) {\n"));
  EXPECT_TRUE(prologo.ends_with("}\n"));
  EXPECT_NE(prologo.find("function PlanesEnergia {"), std::string_view::npos);
  EXPECT_EQ(prologo.find("# lumo-script"), std::string_view::npos);
  EXPECT_EQ(completo, std::string(prologo) + "\ntry {\nGet-Date\n} catch { [pscustomobject]@{ __error = "
                                             "$_.Exception.Message } | ConvertTo-Json -Compress }");
}

TEST_F(Ps, ProgramaQueNoArranca) {
  plataforma::entorno_poner("LUMO_POWERSHELL", (carpeta / "no-existe" / "powershell").string());
  auto r = ps_ejecutar("'hola'");
  ASSERT_FALSE(r.has_value());
  const std::string prefijo = "No se pudo abrir PowerShell: ";
  EXPECT_TRUE(r.error().starts_with(prefijo)) << r.error();
  EXPECT_GT(r.error().size(), prefijo.size());  // the system's description follows
}

TEST_F(Ps, SalidasGrandesSinBloqueo) {
  // 3 MB on each output before the child reads its 2 MB script.
  plataforma::entorno_poner("LUMO_FALSO", "grande");
  plataforma::entorno_poner("LUMO_FALSO_BYTES", std::to_string(3 << 20));
  const std::string script = "'" + std::string((2 << 20) - 2, 'y') + "'";
  auto r = ps_ejecutar(script);
  ASSERT_TRUE(r.has_value()) << r.error().substr(0, 200);
  EXPECT_EQ((*r)["leidos"], ps_texto_completo(script).size());
}

TEST_F(Ps, UnFalloQuedaEnElRegistroConArchivoYLinea) {
  registro_iniciar({"lumo"});
  responder("{\"__error\":\"Se neg%C3%B3.\"}");
  const int linea = __LINE__ + 1;
  auto r = ps_ejecutar("'x'");
  ASSERT_FALSE(r.has_value());
  std::string log = log_del_dia(carpeta);
  EXPECT_NE(log.find("[ERROR] ps (ps_test.cpp:" + std::to_string(linea) + "): Se negó.\n"), std::string::npos)
      << log;

  // A success writes nothing.
  responder("{\"ok\":true}");
  const std::size_t antes = log.size();
  ASSERT_TRUE(ps_ejecutar("'x'").has_value());
  EXPECT_EQ(log_del_dia(carpeta).size(), antes);
}

TEST_F(Ps, LaFormaAsincronaRegistraAlLlamadorAsincrono) {
  registro_iniciar({"lumo"});
  responder("[3]");
  auto bien = tareas::esperar(ps_ejecutar_async("'x'"));
  ASSERT_TRUE(bien.has_value()) << bien.error();
  EXPECT_EQ(*bien, Json::parse("[3]"));

  responder("");
  const int linea = __LINE__ + 1;
  auto mal = tareas::esperar(ps_ejecutar_async(std::string("'x'"), Json{{"a", 1}}));
  ASSERT_FALSE(mal.has_value());
  EXPECT_EQ(mal.error(), "Windows no devolvió respuesta.");
  EXPECT_NE(log_del_dia(carpeta).find("[ERROR] ps (ps_test.cpp:" + std::to_string(linea) +
                                      "): Windows no devolvió respuesta."),
            std::string::npos);
}

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

double segundos_desde(Reloj::time_point t) { return std::chrono::duration<double>(Reloj::now() - t).count(); }

TEST(PsTexto, TextoDelPlazo) {
  EXPECT_EQ(ps_texto_plazo(60s), "Windows no respondió a tiempo (pasaron 60 s); se canceló la operación.");
  EXPECT_EQ(ps_texto_plazo(30min), "Windows no respondió a tiempo (pasaron 1800 s); se canceló la operación.");
  EXPECT_EQ(ps_texto_plazo(300ms), "Windows no respondió a tiempo (pasaron 0,3 s); se canceló la operación.");
  EXPECT_EQ(ps_texto_plazo(1500ms), "Windows no respondió a tiempo (pasaron 1,5 s); se canceló la operación.");
  // A stored script runs with the default deadline unless its .ps1 declares one.
  EXPECT_EQ(scripts::ps::es_admin.plazo, ps::PLAZO_PREDETERMINADO);
}

// A PowerShell that never answers is ended at the deadline, also when what it
// started keeps its outputs open (only ending the whole tree closes them);
// the failure is logged like any other.
TEST_F(Ps, UnaCorridaColgadaTerminaEnSuPlazo) {
  registro_iniciar({"lumo"});
  for (const char* modo : {"colgado", "nieto"}) {
    SCOPED_TRACE(modo);
    plataforma::entorno_poner("LUMO_FALSO", modo);
    auto inicio = Reloj::now();
    auto r = ps_ejecutar_con_plazo("Start-Sleep -Seconds 600", 400ms);
    double pasaron = segundos_desde(inicio);
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error(), "Windows no respondió a tiempo (pasaron 0,4 s); se canceló la operación.");
    EXPECT_GE(pasaron, 0.39);
    EXPECT_LT(pasaron, 5.0);

    inicio = Reloj::now();
    auto a = tareas::esperar(ps_ejecutar_async_con_plazo("Start-Sleep -Seconds 600", 400ms));
    pasaron = segundos_desde(inicio);
    ASSERT_FALSE(a.has_value()) << a->dump();
    EXPECT_EQ(a.error(), r.error());
    EXPECT_LT(pasaron, 5.0);
  }
  EXPECT_NE(log_del_dia(carpeta).find("): Windows no respondió a tiempo (pasaron 0,4 s)"), std::string::npos);

  // A run that answers in time is not touched by its deadline.
  responder("{\"ok\":1}");
  auto bien = ps_ejecutar_con_plazo("'x'", 20s);
  ASSERT_TRUE(bien.has_value()) << bien.error();
  EXPECT_EQ(*bien, Json::parse(R"({"ok":1})"));
}

// Many runs hung at once hold neither a healthy run nor the pool of blocking
// jobs: each waits on a thread of its own.
TEST_F(Ps, LasCorridasColgadasNoDemoranALasSanas) {
#ifdef _WIN32
  constexpr int COLGADAS = 16;  // processes start slowly under Wine
  constexpr auto PLAZO = 8s;
  constexpr double SANA_MAX = 5.0;  // one start alone takes about a second there
#else
  constexpr int COLGADAS = 40;
  constexpr auto PLAZO = 4s;
  constexpr double SANA_MAX = 2.0;
#endif
  // Set once before any run starts: changing the environment while other
  // threads start processes from it is a data race.
  plataforma::entorno_poner("LUMO_FALSO", "segun_texto");
  plataforma::entorno_poner("LUMO_FALSO_RESPUESTA", "{\"sana\":true}");
  std::atomic<int> terminadas{0};
  std::vector<std::string> fallos(COLGADAS);
  auto inicio = Reloj::now();
  for (int i = 0; i < COLGADAS; ++i)
    tareas::lanzar([](std::atomic<int>& t, std::string& f, std::chrono::milliseconds plazo) -> tareas::Tarea<void> {
      auto r = co_await ps_ejecutar_async_con_plazo("Start-Sleep -Seconds 600", plazo);
      f = r ? "respondió" : r.error();
      ++t;
    }(terminadas, fallos[static_cast<std::size_t>(i)], PLAZO));
  std::this_thread::sleep_for(200ms);  // let them start

  auto sano = Reloj::now();
  auto r = tareas::esperar(ps_ejecutar_async("'x'"));
  double tardo = segundos_desde(sano);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, Json::parse(R"({"sana":true})"));
  auto trabajo = tareas::esperar(tareas::bloqueante([]() -> Resultado<int> { return 7; }));
  EXPECT_EQ(trabajo, Resultado<int>(7));
  EXPECT_EQ(terminadas.load(), 0) << "the hung runs ended before the healthy one answered";
  EXPECT_LT(tardo, SANA_MAX);  // well inside the hung runs' deadline

  while (terminadas.load() < COLGADAS && segundos_desde(inicio) < 60) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(terminadas.load(), COLGADAS);
  for (const auto& f : fallos) EXPECT_EQ(f, ps_texto_plazo(PLAZO));
}

// With LUMO_GUIONES_ENVIADOS set, each distinct full text sent is kept once,
// byte for byte; unset, nothing is written.
TEST_F(Ps, GrabaCadaTextoEnviadoUnaVez) {
  const auto anterior = plataforma::entorno_leer("LUMO_GUIONES_ENVIADOS");
  const fs::path grabados = carpeta / "enviados";
  plataforma::entorno_poner("LUMO_GUIONES_ENVIADOS", grabados.string());
  responder("{}");
  const std::string uno = "Get-Date", dos = "Get-Date\n'año'";
  ASSERT_TRUE(ps_ejecutar(uno).has_value());
  ASSERT_TRUE(ps_ejecutar(uno).has_value());
  ASSERT_TRUE(ps_ejecutar(dos, Json{{"a", 1}}).has_value());
  std::multiset<std::string> textos;
  for (const auto& e : fs::directory_iterator(grabados)) {
    EXPECT_EQ(e.path().extension(), ".ps1");
    textos.insert(leer(e.path()));
  }
  EXPECT_EQ(textos, (std::multiset<std::string>{ps_texto_completo(uno), ps_texto_completo(dos)}));

  plataforma::entorno_quitar("LUMO_GUIONES_ENVIADOS");
  ASSERT_TRUE(ps_ejecutar("Get-Location").has_value());
  EXPECT_EQ(std::distance(fs::directory_iterator(grabados), fs::directory_iterator()), 2);
  if (anterior) plataforma::entorno_poner("LUMO_GUIONES_ENVIADOS", *anterior);
}

// The only test of this program that calls ps_es_admin: the cache lives for the process.
TEST_F(Ps, AdminReintentaLosFallosYGuardaElPrimerBooleano) {
  const fs::path cuenta = carpeta / "corridas";
  plataforma::entorno_poner("LUMO_FALSO_CUENTA", cuenta.string());
  auto corridas = [&] { return leer(cuenta).size(); };

  responder("{\"__error\":\"Acceso denegado.\"}");
  EXPECT_FALSE(ps_es_admin());
  responder("{\"admin\":\"si\"}");  // not a boolean
  EXPECT_FALSE(ps_es_admin());
  responder("{\"otro\":true}");
  EXPECT_FALSE(ps_es_admin());
  EXPECT_EQ(corridas(), 3u);

  responder("{\"admin\":true}");
  EXPECT_TRUE(ps_es_admin());
  responder("{\"admin\":false}");
  EXPECT_TRUE(ps_es_admin());
  EXPECT_TRUE(ps_es_admin());
  EXPECT_EQ(corridas(), 4u);  // never run again after the first boolean
}

}  // namespace
}  // namespace lumo::prueba

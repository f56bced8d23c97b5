#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include "comun/carpeta_datos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/tareas.hpp"
#include "plataforma/tiempo.hpp"
#include "registro/registro.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class Registro : public prueba::EnCarpetaDatos {
 protected:
  void TearDown() override {
    registro_detener();
    EnCarpetaDatos::TearDown();
  }

  fs::path logs() const { return local / "logs"; }

  // Every line of every .log file of the folder.
  std::vector<std::string> lineas() const {
    std::vector<std::string> r;
    for (const auto& p : con_prefijo(logs(), "")) {
      if (p.extension() != ".log") continue;
      std::string t = leer(p);
      std::size_t i = 0;
      for (std::size_t f; (f = t.find('\n', i)) != std::string::npos; i = f + 1) r.push_back(t.substr(i, f - i));
      EXPECT_EQ(i, t.size()) << "the last line lacks its line feed";
    }
    return r;
  }

  // Waits for a line containing `texto` (written by another thread).
  std::string esperar_linea(const std::string& texto) const {
    for (int i = 0; i < 2000; ++i) {
      for (const auto& l : lineas())
        if (l.find(texto) != std::string::npos) return l;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "<ninguna línea con " + texto + ">";
  }

  static void envejecer(const fs::path& p, std::chrono::hours horas) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - horas);
  }
};

TEST_F(Registro, SinIniciarNoEscribeNiHayCarpeta) {
  registro_escribir("INFO", "app", "nada");
  EXPECT_FALSE(registro_carpeta());
  EXPECT_FALSE(fs::exists(logs()));
  auto r = registro_abrir_carpeta();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El registro no está disponible.");
}

TEST_F(Registro, SinCarpetaLocalPosibleSigueSinRegistro) {
  escribir(carpeta / "archivo", "x");
  plataforma::entorno_poner("LUMO_DIR_LOCAL", plataforma::ruta_a_texto(carpeta / "archivo" / "local"));
  registro_iniciar({"lumo"});
  EXPECT_FALSE(registro_carpeta());
}

TEST_F(Registro, ElInicioPodaSoloLosPuntoLogViejos) {
  fs::create_directories(logs());
  const char* nombres[] = {"2020-01-01.log", "reciente.log", "viejo.LOG", "viejo.txt", "viejo.log.bak"};
  for (auto n : nombres) escribir(logs() / n, "x\n");
  for (auto n : {"2020-01-01.log", "viejo.LOG", "viejo.txt", "viejo.log.bak"}) envejecer(logs() / n, std::chrono::hours(24 * 8));
  envejecer(logs() / "reciente.log", std::chrono::hours(24 * 6));

  registro_iniciar({"lumo"});
  ASSERT_EQ(registro_carpeta().value_or("<ninguna>"), logs());
  EXPECT_FALSE(fs::exists(logs() / "2020-01-01.log"));
  for (auto n : {"reciente.log", "viejo.LOG", "viejo.txt", "viejo.log.bak"}) EXPECT_TRUE(fs::exists(logs() / n)) << n;
}

TEST_F(Registro, LaPrimeraLineaDiceVersionWindowsYArgumentos) {
  registro_iniciar({"C:\\Programas\\lumo.exe", "--minimizada", "otro"});
  auto l = lineas();
  ASSERT_EQ(l.size(), 1u);
  const std::string esperado = " [INFO] app: Se abrió Ombrevale Lumo " LUMO_VERSION_PRUEBA " (Windows " +
                               registro_texto_windows() + ") con --minimizada otro";
  ASSERT_GT(l[0].size(), 8u);
  EXPECT_TRUE(std::regex_match(l[0].substr(0, 8), std::regex(R"(\d\d:\d\d:\d\d)"))) << l[0];
  EXPECT_EQ(l[0].substr(8), esperado);
  EXPECT_TRUE(registro_texto_windows().starts_with("build "));

  // The file is named by the local date.
  auto h = plataforma::hora_local();
  char nombre[32];
  std::snprintf(nombre, sizeof nombre, "%04d-%02d-%02d.log", h.anio, h.mes, h.dia);
  EXPECT_TRUE(fs::exists(logs() / nombre));
}

TEST_F(Registro, SinArgumentosNoHayCon) {
  registro_iniciar({"lumo"});
  auto l = lineas();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(l[0].ends_with(registro_texto_windows() + ")")) << l[0];
}

#ifndef _WIN32
// On Linux the registry values come from the simulated Windows' state file.
TEST_F(Registro, ElTextoDeWindowsSaleDelRegistro) {
  const std::string clave = R"("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")";
  struct Caso {
    std::string valores, esperado;
  };
  const Caso casos[] = {
      {R"({"CurrentBuild":{"tipo":"String","valor":"19045"},"DisplayVersion":{"tipo":"String","valor":"22H2"}})",
       "build 19045, 22H2"},
      {R"({"CurrentBuild":{"tipo":"String","valor":"19045"},"DisplayVersion":{"tipo":"String","valor":""}})",
       "build 19045"},
      {R"({"CurrentBuild":{"tipo":"String","valor":"19045"}})", "build 19045"},
      // A value that does not fit the 256-byte buffer counts as empty.
      {R"({"CurrentBuild":{"tipo":"String","valor":")" + std::string(200, '9') + R"("}})", "build "},
  };
  for (const auto& c : casos) {
    escribir(carpeta / "windows-simulado.json", R"({"registro":{)" + clave + ":" + c.valores + "}}");
    EXPECT_EQ(registro_texto_windows(), c.esperado);
  }
}
#endif

TEST_F(Registro, LineaConNivelOrigenYMensajeDepurado) {
  registro_iniciar({"lumo"});
  registro_escribir("ERROR", "ps (src/x.cpp:3)", "falló\ncon password=hunter2");
  EXPECT_TRUE(lineas().back().ends_with(" [ERROR] ps (src/x.cpp:3): falló ⏎ con password=[oculto]")) << lineas().back();
}

TEST_F(Registro, AnotarDesdeLaVentana) {
  registro_iniciar({"lumo"});
  struct Caso {
    std::string nivel, origen, esperado;
  };
  const std::string cien(100, 'o');
  const Caso casos[] = {
      {"error", "ajustes", " [ERROR] ventana/ajustes: m"},
      {"aviso", "ajustes", " [AVISO] ventana/ajustes: m"},
      {"Error", "ajustes", " [INFO] ventana/ajustes: m"},
      {"info", "", " [INFO] ventana/: m"},
      {"cualquiera", cien, " [INFO] ventana/" + std::string(60, 'o') + ": m"},
      {"info", std::string(59, 'o') + "ñX", " [INFO] ventana/" + std::string(59, 'o') + "ñ: m"},
      // A line break in the origin must not start a forged line.
      {"info", "pág\n00:00:00 [PANIC] falso", " [INFO] ventana/pág ⏎ 00:00:00 [PANIC] falso: m"},
      {"info", "pág\r00:00:00 [PANIC] falso", " [INFO] ventana/pág ⏎ 00:00:00 [PANIC] falso: m"},
      {"info", "a\u2028b\u0085c", " [INFO] ventana/a ⏎ b ⏎ c: m"},
      {"info", std::string("p\0g", 3), " [INFO] ventana/p\u2400g: m"},
  };
  for (const auto& c : casos) {
    registro_anotar(c.nivel, c.origen, "m");
    auto l = lineas();
    EXPECT_EQ(l.back().substr(8), c.esperado);
  }
  // Control characters in the page's message reach the file as pictures.
  registro_anotar("error", "pagina", std::string("nulo ") + '\0' + " y escape \x1B[31m");
  EXPECT_EQ(lineas().back().substr(8), " [ERROR] ventana/pagina: nulo \u2400 y escape \u241B[31m");
  EXPECT_EQ(lineas().size(), 2u + std::size(casos));
  for (const auto& l : lineas())
    for (char ch : l) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\t') << l;
}

TEST_F(Registro, UnPanicoDeUnHiloQuedaEnElRegistro) {
  registro_iniciar({"lumo"});
  const int linea = __LINE__ + 1;
  plataforma::hilo_lanzar("vigia", [] { throw std::runtime_error("índice fuera de rango"); });
  auto l = esperar_linea("[PANIC]");
  EXPECT_TRUE(l.ends_with(" [PANIC] tests/registro/registro_test.cpp:" + std::to_string(linea) +
                          " (hilo vigia): índice fuera de rango"))
      << l;
}

TEST_F(Registro, UnPanicoDeUnaTareaSinMensajeNiNombre) {
  registro_iniciar({"lumo"});
  std::thread([] { EXPECT_FALSE(plataforma::proteger([] { throw 5; })); }).join();
  auto l = esperar_linea("[PANIC]");
  EXPECT_TRUE(std::regex_search(l, std::regex(R"( \[PANIC\] tests/registro/registro_test\.cpp:\d+ \(hilo sin nombre\): sin detalle$)"))) << l;

  tareas::lanzar([]() -> tareas::Tarea<void> { throw std::runtime_error("tarea caída"); co_return; }());
  auto t = esperar_linea("tarea caída");
  EXPECT_TRUE(std::regex_search(t, std::regex(R"( \[PANIC\] tests/registro/registro_test\.cpp:\d+ \(hilo tareas-\d+\): tarea caída$)"))) << t;
}

TEST_F(Registro, TerminateEscribeUnPanicoAntesDeTerminar) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test's child runs this test again from the start, in a folder
  // of its own; it inherits this variable and logs into our folder instead.
  const char* VARIABLE = "LUMO_PRUEBA_LOCAL_TERMINATE";
  if (!plataforma::entorno_leer(VARIABLE)) plataforma::entorno_poner(VARIABLE, plataforma::ruta_a_texto(local));
  EXPECT_DEATH(
      {
        plataforma::entorno_poner("LUMO_DIR_LOCAL", plataforma::entorno_leer(VARIABLE).value_or(""));
        registro_iniciar({"lumo"});
        try {
          throw std::runtime_error("nadie me atrapó");
        } catch (...) {
          std::terminate();
        }
      },
      "nadie me atrap");  // the previous handler still runs after ours
  plataforma::entorno_quitar(VARIABLE);
  auto l = esperar_linea("[PANIC]");
  EXPECT_TRUE(l.ends_with(" [PANIC] std::terminate (hilo sin nombre): nadie me atrapó")) << l;
}

#ifndef _WIN32
TEST_F(Registro, AbrirLaCarpetaLanzaElExplorador) {
  registro_iniciar({"lumo"});
  ASSERT_TRUE(registro_abrir_carpeta());
  // The simulated Windows records what it would have started.
  auto estado = leer(carpeta / "windows-simulado.json");
  EXPECT_NE(estado.find("explorer.exe"), std::string::npos) << estado;
  EXPECT_NE(estado.find(plataforma::ruta_a_texto(logs())), std::string::npos) << estado;
}
#endif

}  // namespace
}  // namespace lumo

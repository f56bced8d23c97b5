// Child processes with real pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "entorno.hpp"
#include "plataforma/proceso.hpp"

namespace lumo::prueba {
namespace {

using Proceso = EntornoPlataforma;
using plataforma::FalloProceso;
using plataforma::Orden;

TEST_F(Proceso, ArgumentosDificilesLleganIntactos) {
  // On Windows these go through one command line and back through the C runtime's parser.
  const std::vector<std::string> argumentos = {
      "simple", "con espacio", "", "comilla\"adentro", "barra\\", "barras\\\\\"y comilla",
      "tab\tx", "C:\\Program Files\\x\\", "ñandú",
  };
  auto r = plataforma::ejecutar(Orden{LUMO_ECO, argumentos, {}, ""});
  ASSERT_TRUE(r.has_value()) << r.error().descripcion;
  EXPECT_EQ(Json::parse(r->salida)["argumentos"], Json(argumentos));
}

TEST_F(Proceso, EntornoPropioMasExtrasSalidaErrorYCodigo) {
  plataforma::entorno_poner("LUMO_PRUEBA_VAR", "viejo");
  auto r = plataforma::ejecutar(Orden{LUMO_ECO, {}, {{"LUMO_PRUEBA_CODIGO", "7"}}, "hola\n"});
  ASSERT_TRUE(r.has_value()) << r.error().descripcion;
  EXPECT_EQ(Json::parse(r->salida)["var"], "viejo");  // ours is inherited
  EXPECT_EQ(r->error, "hola\n");
  EXPECT_EQ(r->codigo, 7);

  // An extra replaces a variable of the same name.
  r = plataforma::ejecutar(Orden{LUMO_ECO, {}, {{"LUMO_PRUEBA_VAR", "nuevo"}}, ""});
  ASSERT_TRUE(r.has_value()) << r.error().descripcion;
  EXPECT_EQ(Json::parse(r->salida)["var"], "nuevo");
  EXPECT_EQ(r->codigo, 0);
}

TEST_F(Proceso, EntradaYSalidasGrandesSinBloqueo) {
  // The child echoes 6 MB to standard error only after reading all of it:
  // both pipes must be drained while we write.
  std::string entrada(6 << 20, 'z');
  entrada[12345] = '\0';
  auto r = plataforma::ejecutar(Orden{LUMO_ECO, {}, {}, entrada});
  ASSERT_TRUE(r.has_value()) << r.error().descripcion;
  EXPECT_EQ(Json::parse(r->salida)["bytes"], entrada.size());
  EXPECT_EQ(r->error, entrada);
}

TEST_F(Proceso, ProgramaInexistenteFallaAlIniciar) {
  auto r = plataforma::ejecutar(Orden{(carpeta / "no-existe").string(), {}, {}, "x"});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().etapa, FalloProceso::Etapa::inicio);
  EXPECT_FALSE(r.error().descripcion.empty());

  auto l = plataforma::lanzar_sin_esperar((carpeta / "no-existe").string(), {});
  ASSERT_FALSE(l.has_value());
  EXPECT_FALSE(l.error().empty());
}

TEST_F(Proceso, LanzarSinEsperarArrancaElPrograma) {
  const auto archivo = carpeta / "hecho.txt";
  ASSERT_TRUE(plataforma::lanzar_sin_esperar(LUMO_ECO, {"--escribir", archivo.string()}).has_value());
  // It does not wait: the file shows up once the child has run.
  std::string contenido;
  for (int i = 0; i < 1000 && contenido != "listo"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream f(archivo);
    contenido.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_EQ(contenido, "listo");
}

TEST_F(Proceso, ProgramaPowershell) {
  plataforma::entorno_poner("LUMO_POWERSHELL", "/x/falso");
  EXPECT_EQ(plataforma::programa_powershell(), "/x/falso");
  plataforma::entorno_quitar("LUMO_POWERSHELL");
#ifdef _WIN32
  EXPECT_EQ(plataforma::programa_powershell(), "powershell");
#else
  auto p = std::filesystem::path(plataforma::programa_powershell());
  EXPECT_EQ(p.filename(), "lumo-simulador");
  EXPECT_TRUE(std::filesystem::is_regular_file(p)) << p;
#endif
}

}  // namespace
}  // namespace lumo::prueba

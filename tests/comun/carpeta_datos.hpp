// A temporary data directory for a test: a folder of its own under the
// system's temporary folder, with the data directories (LUMO_DIR_DATOS,
// LUMO_DIR_LOCAL) and the simulated Windows' state file
// (LUMO_WINDOWS_SIMULADO) pointing into it, removed at the end.
//
// Two ways to use it: as an object in a test body (CarpetaDatos c;), or as
// the base of a GoogleTest fixture (class X : public prueba::EnCarpetaDatos),
// which makes one per test.
//
// The folder name holds the process id, a counter and the test's name: the
// isolated suites run in processes of their own at the same time as the
// shared run of the same program, and no two of them may share a folder.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::prueba {

namespace detalle {

// "lumo-<pid>-<n>-<suite>-<test>", or "lumo-<pid>-<n>" outside a test.
inline std::filesystem::path carpeta_nueva() {
  static std::atomic<unsigned> serie{0};
  std::string nombre = "lumo-" + std::to_string(plataforma::id_proceso()) + "-" + std::to_string(serie++);
  if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    std::string prueba = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : prueba)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    nombre += "-" + prueba;
  }
  return std::filesystem::temp_directory_path() / nombre;
}

}  // namespace detalle

// The whole file, or a marker that names the failure (so that a comparison
// with the expected text shows it).
inline std::string leer(const std::filesystem::path& p) {
  auto t = plataforma::leer_archivo(p);
  return t ? *t : std::string("<no se pudo leer: ") + t.error() + ">";
}

// Writes the whole file, making its folder first.
inline void escribir(const std::filesystem::path& p, std::string_view texto) {
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  auto r = plataforma::escribir_atomico(p, texto);
  ASSERT_TRUE(r) << r.error();
}

// Files of a folder whose name starts with `prefijo`.
inline std::vector<std::filesystem::path> con_prefijo(const std::filesystem::path& carpeta, std::string_view prefijo) {
  std::vector<std::filesystem::path> r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(carpeta, ec))
    if (plataforma::ruta_a_texto(e.path().filename()).starts_with(prefijo)) r.push_back(e.path());
  return r;
}

class CarpetaDatos {
 public:
  CarpetaDatos()
      : carpeta(detalle::carpeta_nueva()),
        datos(carpeta / "datos"),
        local(carpeta / "local"),
        simulado(carpeta / "windows-simulado.json") {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
    std::filesystem::create_directories(carpeta);
    plataforma::entorno_poner("LUMO_DIR_DATOS", plataforma::ruta_a_texto(datos));
    plataforma::entorno_poner("LUMO_DIR_LOCAL", plataforma::ruta_a_texto(local));
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", plataforma::ruta_a_texto(simulado));
  }
  ~CarpetaDatos() {
    std::error_code ec;
    std::filesystem::remove_all(carpeta, ec);
  }
  CarpetaDatos(const CarpetaDatos&) = delete;
  CarpetaDatos& operator=(const CarpetaDatos&) = delete;

  const std::filesystem::path carpeta;   // the whole folder
  const std::filesystem::path datos;     // LUMO_DIR_DATOS (not created: the code makes it)
  const std::filesystem::path local;     // LUMO_DIR_LOCAL (likewise)
  const std::filesystem::path simulado;  // LUMO_WINDOWS_SIMULADO (not written)
};

// The fixture base: one CarpetaDatos per test, its paths as members (and the
// file helpers above, so that a fixture's methods reach them unqualified).
class EnCarpetaDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    actual_.emplace();
    carpeta = actual_->carpeta;
    datos = actual_->datos;
    local = actual_->local;
    simulado = actual_->simulado;
  }
  void TearDown() override { actual_.reset(); }

  std::filesystem::path carpeta, datos, local, simulado;

  static std::string leer(const std::filesystem::path& p) { return prueba::leer(p); }
  static void escribir(const std::filesystem::path& p, std::string_view texto) { prueba::escribir(p, texto); }
  static std::vector<std::filesystem::path> con_prefijo(const std::filesystem::path& c, std::string_view prefijo) {
    return prueba::con_prefijo(c, prefijo);
  }

 private:
  std::optional<CarpetaDatos> actual_;
};

}  // namespace lumo::prueba

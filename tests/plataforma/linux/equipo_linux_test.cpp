// The hardware id on Linux: the simulated Windows' MachineGuid first, then
// the machine's own files, under a root of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "comun/estado_simulado.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/equipo.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::prueba {
namespace {

namespace fs = std::filesystem;

// The hive is in its short form because this text goes straight into the state's registry object
// as a key, without passing through the registry helpers.
const char* const CRIPTOGRAFIA = "HKLM\\SOFTWARE\\Microsoft\\Cryptography";

// Each test gets an empty etc and sys tree inside its own folder. LUMO_RAIZ_EQUIPO points the
// lookup there, so the files of the real machine never decide a result.
class IdEquipoLinux : public EstadoSimulado {
 protected:
  fs::path raiz;
  // The base goes first because the root is built from its folder. The variable is set last, once
  // the directories exist.
  void SetUp() override {
    EstadoSimulado::SetUp();
    raiz = carpeta / "raiz";
    fs::create_directories(raiz / "etc");
    fs::create_directories(raiz / "sys/class/dmi/id");
    plataforma::entorno_poner("LUMO_RAIZ_EQUIPO", plataforma::ruta_a_texto(raiz));
  }
  void TearDown() override {
    plataforma::entorno_quitar("LUMO_RAIZ_EQUIPO");
    EstadoSimulado::TearDown();
  }
  // Writes the file or, with nullopt, leaves it absent. Removing first clears what the previous
  // case left. An empty text still creates a file of zero bytes, which is a different case from no
  // file.
  void archivo(const char* ruta, const std::optional<std::string>& texto) {
    fs::remove(raiz / ruta);
    if (texto) std::ofstream(raiz / ruta, std::ios::binary) << *texto;
  }
};

TEST_F(IdEquipoLinux, FuentesEnOrden) {
  const std::optional<std::string> nada;
  struct Caso {
    const char* que;
    Json machine_guid;  // the registry value {tipo, valor}, or null
    std::optional<std::string> machine_id, dmi;
    std::string id;        // expected, when it succeeds
    std::string fallo_con;  // else a part of the failure
  };
  // The first two cases share a machine-id but expect different ids, which proves that MachineGuid
  // won. Empty and damaged differ: an empty machine-id moves on to DMI, while "xyz" fails even
  // though a good DMI UUID is there.
  const Caso casos[] = {
      {"MachineGuid del Windows simulado antes que machine-id", valor_texto("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"),
       "a1b2c3d4e5f60718293a4b5c6d7e8f90\n", nada, "ddce6cc82bd5e96345712e07625e98d2", ""},
      {"sin MachineGuid: machine-id", nullptr, "a1b2c3d4e5f60718293a4b5c6d7e8f90\n", nada,
       "11a1aa9c802ed8772fc4ca193142fe46", ""},
      {"MachineGuid de otro tipo cuenta como ausente", valor_dword(7), "a1b2c3d4e5f60718293a4b5c6d7e8f90\n", nada,
       "11a1aa9c802ed8772fc4ca193142fe46", ""},
      {"machine-id vacío: UUID de DMI", nullptr, std::string(""), "4C4C4544-003A-3510-804B-B4C04F4A4D32\n",
       "32bc83e310715ad2be6d3040e9ea1e7d", ""},
      {"MachineGuid dañado", valor_texto("no-es-un-guid"), "a1b2c3d4e5f60718293a4b5c6d7e8f90\n", nada, "",
       "(MachineGuid) está dañado"},
      {"machine-id dañado", nullptr, std::string("xyz\n"), "4C4C4544-003A-3510-804B-B4C04F4A4D32\n", "",
       "(/etc/machine-id) está dañado"},
      {"nada en ningún lado", nullptr, nada, nada, "", "Esta PC no tiene un identificador de equipo."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Json registro = Json::object();
    // The registry area is written even when it stays empty, because an area left out of the state
    // is filled from the default machine.
    if (!c.machine_guid.is_null()) registro[CRIPTOGRAFIA] = {{"MachineGuid", c.machine_guid}};
    poner_estado({{"registro", registro}});
    archivo("etc/machine-id", c.machine_id);
    archivo("sys/class/dmi/id/product_uuid", c.dmi);
    auto r = plataforma::id_equipo();
    // An empty expected id marks a case that must fail. The streamed *r is evaluated only if the
    // assertion fails, which is when r does hold a value.
    if (c.id.empty()) {
      ASSERT_FALSE(r) << *r;
      EXPECT_NE(r.error().find(c.fallo_con), std::string::npos) << r.error();
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.id);
    }
  }
}

TEST_F(IdEquipoLinux, UnArchivoQueNoSePuedeLeerCuentaComoAusente) {
  // The DMI UUID is readable only by root; root reads it anyway.
  archivo("sys/class/dmi/id/product_uuid", std::string("4C4C4544-003A-3510-804B-B4C04F4A4D32\n"));
  fs::permissions(raiz / "sys/class/dmi/id/product_uuid", fs::perms::none);
  // Opening the file is the test of whether the permissions bind this user. Where they don't, the
  // id would be found and the case would prove nothing.
  if (std::ifstream(raiz / "sys/class/dmi/id/product_uuid")) GTEST_SKIP() << "este usuario lee cualquier archivo";
  // With an empty registry and no machine-id written, the unreadable UUID is the only source left,
  // so the failure is the same as with no source at all.
  poner_estado({{"registro", Json::object()}});
  auto r = plataforma::id_equipo();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Esta PC no tiene un identificador de equipo.");
}

}  // namespace
}  // namespace lumo::prueba

// The hardware id on Windows from MachineGuid, which the test sets and puts
// back (under Wine the prefix is the test's own; on a real Windows without
// administrator rights HKLM cannot be written and the test is skipped).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plataforma/equipo.hpp"

namespace lumo::prueba {
namespace {

constexpr const wchar_t* CRIPTOGRAFIA = L"SOFTWARE\\Microsoft\\Cryptography";

class IdEquipoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, CRIPTOGRAFIA, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &clave_, nullptr) !=
        ERROR_SUCCESS)
      GTEST_SKIP() << "HKLM no se puede escribir";
    wchar_t buf[256];
    DWORD bytes = sizeof buf;
    if (RegGetValueW(clave_, nullptr, L"MachineGuid", RRF_RT_REG_SZ, nullptr, buf, &bytes) == ERROR_SUCCESS)
      previo_ = std::wstring(buf);
  }
  void TearDown() override {
    if (!clave_) return;
    if (previo_) poner(*previo_);
    else RegDeleteValueW(clave_, L"MachineGuid");
    RegCloseKey(clave_);
  }
  void poner(const std::wstring& v) {
    ASSERT_EQ(RegSetValueExW(clave_, L"MachineGuid", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  HKEY clave_ = nullptr;
  std::optional<std::wstring> previo_;
};

TEST_F(IdEquipoWindows, PresenteFaltanteODanado) {
  poner(L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  auto r = plataforma::id_equipo();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "ddce6cc82bd5e96345712e07625e98d2");  // the same derivation as on Linux

  poner(L"no-es-un-guid");
  r = plataforma::id_equipo();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("(MachineGuid) está dañado"), std::string::npos) << r.error();

  ASSERT_EQ(RegDeleteValueW(clave_, L"MachineGuid"), ERROR_SUCCESS);
  r = plataforma::id_equipo();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Esta PC no tiene un identificador de equipo.");
}

}  // namespace
}  // namespace lumo::prueba

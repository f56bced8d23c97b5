// Registry reads against values this test writes under HKCU.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "plataforma/registro_windows.hpp"

namespace lumo::prueba {
namespace {

using plataforma::Colmena;

// Reads registry values back through the platform helpers and compares them with what the fixture
// stored. The fixture rebuilds one key under HKCU before each test and deletes it afterwards, so
// no test depends on another's values. One test covers text length, conversion to UTF-8 and type;
// the other covers the 32-bit reader.
constexpr const wchar_t* CLAVE = L"Software\\OmbrevaleLumoPrueba";

class RegistroWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an interrupted run may have left; the result is ignored because the key is
    // normally absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, CLAVE);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, CLAVE, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &clave_, nullptr),
              ERROR_SUCCESS);
    texto(L"Texto", L"abc");
    texto(L"Consola", L"\u00f1and\u00fa");
    // The explicit 5 keeps the embedded NUL; without it the constructor would stop after "ab".
    std::wstring con_nulo(L"ab\0cd", 5);
    texto(L"ConNulo", con_nulo);
    DWORD n = 0xFFFFFFFFu;
    RegSetValueExW(clave_, L"Numero", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    // 5 would fit in 32 bits, so the refusal in the Dword test comes from the stored type, not
    // from the number.
    ULONGLONG q = 5;
    RegSetValueExW(clave_, L"Grande", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&q), sizeof q);
  }
  void TearDown() override {
    RegCloseKey(clave_);
    RegDeleteTreeW(HKEY_CURRENT_USER, CLAVE);
  }
  void texto(const wchar_t* nombre, const std::wstring& valor) {
    // Stored with its terminating NUL, as Windows' own tools write it.
    RegSetValueExW(clave_, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  }
  HKEY clave_ = nullptr;
};

TEST_F(RegistroWindows, TextosPorLargoYTipo) {
  auto leer = [](const char* v, std::size_t max) {
    return plataforma::reg_leer_texto(Colmena::hkcu, "Software\\OmbrevaleLumoPrueba", v, max);
  };
  EXPECT_EQ(leer("Texto", 520), "abc");
  EXPECT_EQ(leer("Texto", 4), "abc");
  EXPECT_EQ(leer("Texto", 3), std::nullopt);  // does not fit with its NUL
  // The literal is split because the "a" after \xB1 would be taken as another hex digit.
  EXPECT_EQ(leer("Consola", 520), "\xC3\xB1" "and\xC3\xBA");
  EXPECT_EQ(leer("ConNulo", 520), "ab");
  EXPECT_EQ(leer("Numero", 520), std::nullopt);
  EXPECT_EQ(leer("NoEsta", 520), std::nullopt);
  EXPECT_EQ(plataforma::reg_leer_texto(Colmena::hkcu, "Software\\NoExisteLumo", "Texto", 520), std::nullopt);
}

TEST_F(RegistroWindows, Dword) {
  auto leer = [](const char* v) { return plataforma::reg_leer_dword(Colmena::hkcu, "Software\\OmbrevaleLumoPrueba", v); };
  EXPECT_EQ(leer("Numero"), 0xFFFFFFFFu);
  EXPECT_EQ(leer("Grande"), std::nullopt);
  EXPECT_EQ(leer("Texto"), std::nullopt);
  EXPECT_EQ(leer("NoEsta"), std::nullopt);
}

}  // namespace
}  // namespace lumo::prueba

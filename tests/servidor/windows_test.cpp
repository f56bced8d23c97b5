// On Windows (under Wine in CI): what the trace session reads of recorded
// event records, the session's properties block, and a start and stop of
// the session that never leaves its consumer thread behind.
#include <windows.h>
#include <evntcons.h>
#include <evntrace.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "plataforma/traza_red.hpp"
#include "plataforma/windows/traza_red_registro.hpp"

namespace lumo {
namespace {

using plataforma::EnvioUdp;

constexpr GUID RED = {0x7dd42a49, 0x5329, 0x4832, {0x8d, 0xfd, 0x43, 0xd9, 0x79, 0x15, 0x3a, 0x88}};
constexpr GUID OTRO = {0x22fb2cd6, 0x0e7b, 0x422b, {0xa0, 0xc7, 0x2f, 0xad, 0x1f, 0xd0, 0xe7, 0x16}};

// A UDPv4 send of pid 0x1234 to 155.133.246.10, as the provider records it.
const unsigned char ENVIO[28] = {0x34, 0x12, 0, 0, 0xb0, 0x04, 0, 0, 155, 133, 246, 10, 192, 168, 0, 2,
                                 0x69, 0x87, 0xc3, 0x50, 1, 0, 0, 0, 0, 0, 0, 0};

EVENT_RECORD registro(const GUID& proveedor, USHORT id, const void* datos, USHORT largo) {
  EVENT_RECORD r{};
  r.EventHeader.Size = sizeof(EVENT_HEADER);
  r.EventHeader.ProviderId = proveedor;
  r.EventHeader.EventDescriptor.Id = id;
  r.EventHeader.EventDescriptor.Level = 4;
  r.EventHeader.EventDescriptor.Keyword = 0x10;
  r.EventHeader.ProcessId = 4;  // the kernel logs it, not the sender
  r.UserData = const_cast<void*>(datos);
  r.UserDataLength = largo;
  return r;
}

TEST(TrazaRegistro, SoloEnviosUdpDelProveedorDeRed) {
  struct Caso {
    GUID proveedor;
    USHORT id;
    const void* datos;
    USHORT largo;
    std::optional<EnvioUdp> envio;
  };
  for (const Caso& c : std::vector<Caso>{
           {RED, 42, ENVIO, 28, EnvioUdp{0x1234, 155u << 24 | 133u << 16 | 246u << 8 | 10u}},
           {RED, 42, ENVIO, 12, EnvioUdp{0x1234, 155u << 24 | 133u << 16 | 246u << 8 | 10u}},
           {RED, 42, ENVIO, 11, std::nullopt},
           {RED, 42, nullptr, 0, std::nullopt},
           {RED, 42, nullptr, 28, std::nullopt},  // a length without data
           {RED, 43, ENVIO, 28, std::nullopt},
           {OTRO, 42, ENVIO, 28, std::nullopt},
       }) {
    const EVENT_RECORD r = registro(c.proveedor, c.id, c.datos, c.largo);
    EXPECT_EQ(plataforma::traza_red_de_registro(r), c.envio) << c.id << "/" << c.largo;
  }
}

TEST(TrazaRegistro, PropiedadesConElNombreDetras) {
  const auto b = plataforma::traza_red_propiedades();
  const std::wstring nombre = L"OmbrevaleLumoRed";
  ASSERT_EQ(b.size(), (120 + (nombre.size() + 1) * 2 + 7) / 8 * 8);
  EVENT_TRACE_PROPERTIES p;
  std::memcpy(&p, b.data(), sizeof p);
  EXPECT_EQ(p.Wnode.BufferSize, b.size());
  EXPECT_EQ(p.Wnode.ClientContext, 1u);
  EXPECT_EQ(p.Wnode.Flags, static_cast<ULONG>(WNODE_FLAG_TRACED_GUID));
  EXPECT_EQ(p.LogFileMode, static_cast<ULONG>(EVENT_TRACE_REAL_TIME_MODE));
  EXPECT_EQ(p.LoggerNameOffset, 120u);
  EXPECT_EQ(p.BufferSize, 0u);
  EXPECT_EQ(p.MinimumBuffers, 0u);
  EXPECT_EQ(p.MaximumBuffers, 0u);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(b.data() + 120)), nombre);
}

TEST(TrazaSesion, IniciarYPararTerminan) {
  // Wine may not carry real-time sessions: a start either fails with its
  // text or runs until the stop, which must end the consumer thread.
  for (int i = 0; i < 2; ++i) {
    const auto r = plataforma::traza_red_iniciar([](const EnvioUdp&) {});
    std::cerr << "sesión de traza: " << (r ? std::string("iniciada") : r.error()) << "\n";
    if (!r) {
      EXPECT_TRUE(r.error().starts_with("No se pudo iniciar el seguimiento de red") ||
                  r.error() == "El seguimiento de red necesita permisos de administrador.")
          << r.error();
    }
    plataforma::traza_red_parar();
  }
  plataforma::traza_red_parar();  // with nothing running
}

}  // namespace
}  // namespace lumo

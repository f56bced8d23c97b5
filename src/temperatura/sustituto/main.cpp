// The stand-in for the PawnIO driver's installer on the simulated Windows
// (no kernel driver can be installed on this machine). Run with "-install"
// it installs the simulated driver: the area "pawnio" of the state,
//   {"instalado": bool, "instalaciones": n, "codigoInstalador": n}
// where "codigoInstalador" (missing: 0) is the exit code it must end with,
// a non-zero one installing nothing. The temperature reader of the
// simulated Windows reads "instalado".
//
// The marker below is this file's simulated Authenticode signature: the
// simulated Get-AuthenticodeSignature reads the signer from it.
#include <cstdio>
#include <exception>
#include <string_view>

#include "plataforma/linux/simulado/simulado.hpp"

namespace {

const char FIRMA[] = "LUMO-FIRMA-SIMULADA:CN=PawnIO, O=PawnIO";

}  // namespace

int main(int argc, char** argv) {
  using namespace lumo;
  // "-firma" shows the marker (which keeps it in the binary).
  if (argc == 2 && std::string_view(argv[1]) == "-firma") return std::puts(FIRMA) < 0 ? 1 : 0;
  bool instalar = false;
  for (int i = 1; i < argc; ++i) instalar = instalar || std::string_view(argv[i]) == "-install";
  if (!instalar) return 2;
  try {
    const Json r = sim::con_estado([](Json& estado, bool& cambiado) -> Json {
      Json& p = sim::area_objeto(estado, "pawnio");
      const Json& c = sim::miembro(p, "codigoInstalador");
      const long long codigo = c.is_number() ? sim::ps_entero(c) : 0;
      if (codigo != 0) return codigo;
      p["instalado"] = true;
      p["instalaciones"] = p.value("instalaciones", 0) + 1;
      cambiado = true;
      return 0;
    });
    return static_cast<int>(r.get<long long>());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

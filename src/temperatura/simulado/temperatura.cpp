// Simulated Windows for the temperature driver's install script. The
// installer is a real file here (the stand-in of sustituto/): its digest is
// computed from its bytes, its signature read from the marker the stand-in
// carries, and it is really started, so that it installs the simulated
// driver (area "pawnio", see sustituto/main.cpp).
//
// "firmas": {"<path>": {"Status", "Subject"}} overrides what
// Get-AuthenticodeSignature answers for a file (a broken or foreign
// signature on the right bytes).
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/rutas.hpp"
#include "temperatura/digesto.hpp"
#include "temperatura/scripts.hpp"

namespace lumo::sim {
namespace {
namespace fs = std::filesystem;

// ---- Get-FileHash -Algorithm SHA256 ------------------------------------------

std::uint32_t rotar(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Pads a copy of the input to whole 64-byte blocks, folds each block into the eight words of h and
// writes them as 64 hex digits. The digits are uppercase; the caller compares without case, so the
// expected digest may be written either way.
std::string sha256(const std::string& datos) {
  static constexpr std::uint32_t K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string m = datos;
  // Taken from datos before m grows, since the length written at the end must not count the
  // padding.
  const std::uint64_t bits = static_cast<std::uint64_t>(datos.size()) * 8;
  // One 0x80 byte, then zeros until 8 bytes are left in a block for the length. 3 bytes of input
  // give 3 + 1 + 52 + 8 = 64, one block; 56 bytes no longer fit with the length and give 128, two
  // blocks.
  m.push_back(static_cast<char>(0x80));
  while (m.size() % 64 != 56) m.push_back('\0');
  // Most significant byte first, the same byte order in which the words are read below.
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<char>((bits >> (i * 8)) & 0xff));
  for (std::size_t bloque = 0; bloque < m.size(); bloque += 64) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      // The cast to unsigned char matters: where char is signed, a byte from 0x80 up would be
      // sign-extended and its ones would overwrite the bytes already shifted in.
      for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<unsigned char>(m[bloque + i * 4 + j]);
    }
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotar(w[i - 15], 7) ^ rotar(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotar(w[i - 2], 17) ^ rotar(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // A copy, not references: h must keep the values from before this block, because they are
    // added back after the 64 rounds.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 = hh + (rotar(e, 6) ^ rotar(e, 11) ^ rotar(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const std::uint32_t t2 = (rotar(a, 2) ^ rotar(a, 13) ^ rotar(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The shift runs from the last variable to the first, so each one takes its neighbour's old
      // value. e has to be computed before d is overwritten, and t1 and t2 before any of them.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> suma = {a, b, c, d, e, f, g, hh};
    for (int i = 0; i < 8; ++i) h[i] += suma[i];
  }
  static const char* HEX = "0123456789ABCDEF";
  std::string r;
  // Each word gives exactly eight digits, from the top four bits down, so leading zeros are kept.
  for (auto v : h)
    for (int i = 28; i >= 0; i -= 4) r.push_back(HEX[(v >> i) & 0xf]);
  return r;
}

// ---- Get-AuthenticodeSignature ----------------------------------------------

struct Firma {
  std::string estado;  // Status
  std::string sujeto;  // SignerCertificate.Subject
};

// An entry in "firmas" wins over the file's content; only without one is the marker searched for
// in the bytes.
Firma firma_de(const std::string& ruta, const std::string& bytes) {
  const Json o = con_estado([&](Json& estado, bool&) -> Json {
    const Json& firmas = miembro(estado, "firmas");
    if (!firmas.is_object()) return nullptr;
    // Paths are compared without case, as Windows does. When none matches, the null returned below
    // is not an object and the marker decides.
    for (const auto& [k, v] : firmas.items())
      if (igual_sin_mayus(k, ruta)) return v;
    return nullptr;
  });
  if (o.is_object()) return {ps_texto(miembro(o, "Status")), ps_texto(miembro(o, "Subject"))};
  constexpr std::string_view MARCA = "LUMO-FIRMA-SIMULADA:";
  const auto i = bytes.find(MARCA);
  if (i == std::string::npos) return {"NotSigned", ""};
  const auto inicio = i + MARCA.size();
  // The marker is a C string inside the program, so the subject ends at its terminating NUL.
  // Without a NUL it runs to the end of the file.
  const auto fin = bytes.find('\0', inicio);
  return {"Valid", bytes.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio)};
}

// The checks go from presence to digest to signature, and the file is started only after all three
// passed. Each failure leaves by throwing Error with the text for the user.
Json instalar(const Json& arg) {
  const std::string ruta = ps_texto(miembro(arg, "ruta"));
  const fs::path p = plataforma::texto_a_ruta(ruta);
  std::error_code ec;
  if (ruta.empty() || !fs::is_regular_file(p, ec)) throw Error("Falta el instalador de PawnIO. Reinstalá la app.");
  std::ifstream f(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!igual_sin_mayus(sha256(bytes), DIGESTO_PAWNIO))
    throw Error("El instalador de PawnIO no es el esperado: no se instaló.");
  // CN=PawnIO must be a whole part of the subject: "CN=PawnIO, O=PawnIO" matches, while
  // "CN=PawnIO2" or "O=PawnIO" alone does not.
  static const std::regex firmante("(^|,\\s*)CN=PawnIO(,|$)", std::regex::icase);
  const Firma firma = firma_de(ruta, bytes);
  if (firma.estado != "Valid" || !std::regex_search(firma.sujeto, firmante))
    throw Error("La firma del instalador de PawnIO no es válida: no se instaló.");
  plataforma::Orden orden;
  orden.programa = ruta;
  orden.argumentos = {"-install", "-silent"};
  auto r = plataforma::ejecutar(orden);
  if (!r) throw Error("Este comando no se puede ejecutar debido al error: " + r.error().descripcion);
  // The start is recorded before the exit code is looked at, so a run that ended with an error is
  // recorded too.
  con_estado([&](Json& estado, bool& cambiado) -> Json {
    anotar_lanzado(estado, ruta, {"-install", "-silent"});
    cambiado = true;
    return nullptr;
  });
  if (r->codigo != 0) throw Error("No se pudo instalar PawnIO (código " + std::to_string(r->codigo) + ").");
  return {{"ok", true}};
}

}  // namespace

// The handler is registered under the name of the same script object that the real command takes
// its text from.
void registrar_temperatura(Tabla& t) { t.agregar_libre(scripts::temperatura::instalar_driver.nombre, instalar); }

}  // namespace lumo::sim

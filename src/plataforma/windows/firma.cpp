// Ed25519 through libgcrypt (EdDSA over the Ed25519 curve, SHA-512 inside).
#include <gcrypt.h>

#include "plataforma/firma.hpp"
#include "plataforma/windows/cifrado.hpp"

namespace lumo::plataforma {
namespace {

// Frees the expression on each way out of the function, including a failed build halfway.
struct Sexp {
  gcry_sexp_t s = nullptr;
  ~Sexp() {
    if (s) gcry_sexp_release(s);
  }
};

}  // namespace

bool ed25519_valida(std::string_view mensaje, std::string_view firma, std::string_view clave) {
  // The lengths are checked first because the builds below read fixed 32-byte blocks from these
  // pointers.
  if (firma.size() != 64 || clave.size() != 32 || !win::iniciar_gcrypt()) return false;
  Sexp pub, sig, datos;
  if (gcry_sexp_build(&pub.s, nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))", 32, clave.data()))
    return false;
  // The signature is R in its first 32 bytes and S in its last 32.
  if (gcry_sexp_build(&sig.s, nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, firma.data(), 32, firma.data() + 32))
    return false;
  if (gcry_sexp_build(&datos.s, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))",
                      static_cast<int>(mensaje.size()), mensaje.data()))
    return false;
  // A wrong signature and a library error both give nonzero, hence false.
  return gcry_pk_verify(sig.s, datos.s, pub.s) == 0;
}

}  // namespace lumo::plataforma

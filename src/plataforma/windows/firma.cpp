// Ed25519 through libgcrypt (EdDSA over the Ed25519 curve, SHA-512 inside).
#include <gcrypt.h>

#include <mutex>

#include "plataforma/firma.hpp"

namespace lumo::plataforma {
namespace {

bool iniciar() {
  static std::once_flag una;
  static bool listo = false;
  std::call_once(una, [] {
    listo = gcry_check_version(nullptr) != nullptr;
    if (listo) {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
  return listo;
}

struct Sexp {
  gcry_sexp_t s = nullptr;
  ~Sexp() {
    if (s) gcry_sexp_release(s);
  }
};

}  // namespace

bool ed25519_valida(std::string_view mensaje, std::string_view firma, std::string_view clave) {
  if (firma.size() != 64 || clave.size() != 32 || !iniciar()) return false;
  Sexp pub, sig, datos;
  if (gcry_sexp_build(&pub.s, nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))", 32, clave.data()))
    return false;
  if (gcry_sexp_build(&sig.s, nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, firma.data(), 32, firma.data() + 32))
    return false;
  if (gcry_sexp_build(&datos.s, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))",
                      static_cast<int>(mensaje.size()), mensaje.data()))
    return false;
  return gcry_pk_verify(sig.s, datos.s, pub.s) == 0;
}

}  // namespace lumo::plataforma

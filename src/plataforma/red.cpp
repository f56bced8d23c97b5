/*
 * Accepts or refuses an address by prefix and byte checks alone.
 */
#include "plataforma/red.hpp"

namespace lumo::plataforma {

bool es_url_https(const std::string& url) {
  constexpr std::string_view prefijo = "https://";
  if (url.size() <= prefijo.size() || url.compare(0, prefijo.size(), prefijo) != 0) return false;
  const char c = url[prefijo.size()];
  if (c == '/' || c == ':' || c == '?' || c == '#') return false;
  for (char x : url)
    if (static_cast<unsigned char>(x) <= 0x20 || x == 0x7f) return false;
  return true;
}

}  // namespace lumo::plataforma

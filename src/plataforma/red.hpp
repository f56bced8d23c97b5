// HTTPS downloads (the self-update's manifest and installer): libcurl on
// Linux, WinHTTP on Windows. Only https addresses are fetched, the peer's
// certificate and host name are always checked, and an answer larger than
// the cap is cut off as a failure.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct PedidoHttps {
  std::string url;
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::size_t maximo_bytes = 1 << 20;
  std::chrono::milliseconds plazo{30000};  // the whole transfer
  // A PEM file of certificates to trust in place of the system's (tests).
  std::string certificados;
  // Once the answer's headers arrived: the announced length, if any.
  std::function<void(std::optional<std::uint64_t>)> al_empezar;
  // Each piece of the body as it arrives, by its length.
  std::function<void(std::size_t)> al_trozo;
};

// Whether `url` is an https address with a host (nothing else is fetched).
bool es_url_https(const std::string& url);

// The body of a 2xx answer. Failures: a Spanish text with the reason (not
// https, no connection, certificate refused, status, too large, deadline).
[[nodiscard]] Resultado<std::string> https_obtener(const PedidoHttps& pedido);

}  // namespace lumo::plataforma

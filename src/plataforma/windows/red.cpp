// HTTPS through WinHTTP: https only (redirects that leave https are refused
// by WinHTTP's default policy), the system's certificate checks left on, a
// cap on the body and a deadline on each step.
#include <windows.h>
#include <winhttp.h>

#include "plataforma/red.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// Closes its handle on each way out of https_obtener. Locals are destroyed in reverse order, so
// the request goes first, then the connection and then the session they depend on.
struct Asa {
  HINTERNET h = nullptr;
  ~Asa() {
    if (h) WinHttpCloseHandle(h);
  }
};

std::string ultimo_error(const char* paso) {
  return std::string(paso) + " (código " + std::to_string(GetLastError()) + ")";
}

}  // namespace

// Runs synchronously, with al_empezar and al_trozo called on the caller's thread. The body is
// returned only when it arrived whole with a 2xx status; a failure midway discards what was
// already received.
Resultado<std::string> https_obtener(const PedidoHttps& pedido) {
  if (!es_url_https(pedido.url)) return fallo("Solo se descargan direcciones https: " + pedido.url);
  // Certificates given by the caller are refused, not ignored, so nobody believes they were
  // applied.
  if (!pedido.certificados.empty())
    return fallo(std::string("Esta versión de Windows usa solo los certificados del sistema."));
  const std::wstring url = win::a_utf16(pedido.url);
  URL_COMPONENTS partes{};
  partes.dwStructSize = sizeof(partes);
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of copying.
  // Those parts have no NUL of their own, so they are copied below using their lengths.
  partes.dwHostNameLength = static_cast<DWORD>(-1);
  partes.dwUrlPathLength = static_cast<DWORD>(-1);
  partes.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &partes) || partes.nScheme != INTERNET_SCHEME_HTTPS)
    return fallo("La dirección no es válida: " + pedido.url);
  const std::wstring host(partes.lpszHostName, partes.dwHostNameLength);
  std::wstring ruta(partes.lpszUrlPath, partes.dwUrlPathLength);
  // The query comes apart from the path and has to be joined again: path /x and extra ?y=1 become
  // /x?y=1.
  if (partes.lpszExtraInfo) ruta.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
  if (ruta.empty()) ruta = L"/";

  Asa sesion{WinHttpOpen(L"OmbrevaleLumo", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!sesion.h) return fallo("No se pudo preparar la descarga: " + ultimo_error("WinHttpOpen"));
  const int plazo = static_cast<int>(pedido.plazo.count());
  // The same limit applies separately to name resolution, connecting, sending and receiving, so
  // the whole download may take longer than plazo.
  WinHttpSetTimeouts(sesion.h, plazo, plazo, plazo, plazo);
  DWORD protocolos = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
  // The option replaces the set of enabled protocols, leaving TLS 1.2 alone.
  WinHttpSetOption(sesion.h, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocolos, sizeof(protocolos));
  Asa conexion{WinHttpConnect(sesion.h, host.c_str(), partes.nPort, 0)};
  if (!conexion.h) return fallo("No se pudo descargar " + pedido.url + ": " + ultimo_error("WinHttpConnect"));
  Asa peticion{WinHttpOpenRequest(conexion.h, L"GET", ruta.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)};
  if (!peticion.h) return fallo("No se pudo descargar " + pedido.url + ": " + ultimo_error("WinHttpOpenRequest"));
  std::wstring cabeceras;
  // Each header needs its own CRLF. The length of -1 passed below makes WinHTTP measure the joined
  // string up to its NUL.
  for (const auto& [k, v] : pedido.cabeceras) cabeceras += win::a_utf16(k + ": " + v + "\r\n");
  if (!WinHttpSendRequest(peticion.h, cabeceras.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : cabeceras.c_str(),
                          cabeceras.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(peticion.h, nullptr))
    return fallo("No se pudo descargar " + pedido.url + ": " + ultimo_error("WinHttpSendRequest"));

  DWORD estado = 0, largo_estado = sizeof(estado);
  WinHttpQueryHeaders(peticion.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &estado, &largo_estado, WINHTTP_NO_HEADER_INDEX);
  // WinHTTP has already followed the redirects it accepts, so this is the status of the last
  // response.
  if (estado < 200 || estado > 299) return fallo(pedido.url + " respondió " + std::to_string(estado) + ".");
  // Called once, after the status is accepted and before any body is read. Without a
  // Content-Length, as in a chunked response, it receives an empty value.
  if (pedido.al_empezar) {
    std::optional<std::uint64_t> anunciado;
    wchar_t texto[32] = {};
    // The size is in bytes, not characters: 64 for these 32 wide characters, ample for the 20
    // digits of the largest 64-bit number.
    DWORD largo_texto = sizeof(texto);
    if (WinHttpQueryHeaders(peticion.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, texto, &largo_texto,
                            WINHTTP_NO_HEADER_INDEX))
      anunciado = static_cast<std::uint64_t>(_wcstoui64(texto, nullptr, 10));
    pedido.al_empezar(anunciado);
  }
  std::string cuerpo;
  for (;;) {
    DWORD disponible = 0;
    if (!WinHttpQueryDataAvailable(peticion.h, &disponible))
      return fallo("La descarga de " + pedido.url + " se cortó: " + ultimo_error("WinHttpQueryDataAvailable"));
    // Zero bytes available marks the end of the body.
    if (disponible == 0) break;
    // Checked before growing the buffer, so the body never exceeds the cap: with a maximum of 1000
    // and 900 held, a block of 200 ends the download.
    if (cuerpo.size() + disponible > pedido.maximo_bytes)
      return fallo("La respuesta de " + pedido.url + " es más grande de lo esperado.");
    const std::size_t antes = cuerpo.size();
    cuerpo.resize(antes + disponible);
    DWORD leidos = 0;
    if (!WinHttpReadData(peticion.h, cuerpo.data() + antes, disponible, &leidos))
      return fallo("La descarga de " + pedido.url + " se cortó: " + ultimo_error("WinHttpReadData"));
    // A read may return fewer bytes than were available; the unused tail is cut so that no zero
    // bytes stay in the body.
    cuerpo.resize(antes + leidos);
    if (pedido.al_trozo && leidos > 0) pedido.al_trozo(leidos);
  }
  return cuerpo;
}

}  // namespace lumo::plataforma

// ICMP and TCP connect times on Windows: IcmpSendEcho from the IP helper
// library, and a non-blocking Winsock connect.
#include "plataforma/icmp.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>

namespace lumo::plataforma {
namespace {

// Both echo functions pass this size to IcmpSendEcho. It has to cover one ICMP_ECHO_REPLY, the 32
// bytes of data sent and 8 spare bytes; on 64-bit that is 40 + 32 + 8 = 80, which fits in 88.
constexpr DWORD RESPUESTA = 88;           // bytes of the reply buffer
constexpr ULONG TTL_VENCIDO = 11013;      // IP_TTL_EXPIRED_TRANSIT

// Starts Winsock on the first call and remembers the outcome, so a failed start is not retried and
// later calls also get false. call_once makes concurrent first callers wait for that one attempt.
bool winsock() {
  static std::once_flag una;
  static bool listo = false;
  std::call_once(una, [] {
    WSADATA d;
    listo = WSAStartup(MAKEWORD(2, 2), &d) == 0;
  });
  return listo;
}

}  // namespace

bool icmp_disponible() {
  HANDLE h = IcmpCreateFile();
  if (h == INVALID_HANDLE_VALUE) return false;
  IcmpCloseHandle(h);
  return true;
}

// Sends one echo with the given TTL and tells a reply from the destination apart from a hop that
// reported the TTL expired. The address comes in host byte order and goes back in host order too,
// hence htonl here and ntohl below.
std::optional<Eco> icmp_eco(std::uint32_t direccion, std::uint8_t ttl, std::uint32_t plazo_ms) {
  HANDLE h = IcmpCreateFile();
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  char datos[32] = {};
  IP_OPTION_INFORMATION opciones{};
  opciones.Ttl = ttl;
  alignas(8) unsigned char respuesta[RESPUESTA] = {};
  static_assert(sizeof(ICMP_ECHO_REPLY) + 32 + 8 <= RESPUESTA);
  const DWORD n = IcmpSendEcho(h, htonl(direccion), datos, sizeof datos, &opciones, respuesta, RESPUESTA, plazo_ms);
  // Read before IcmpCloseHandle, which could overwrite the thread's last error.
  const DWORD error = n == 0 ? GetLastError() : 0;
  IcmpCloseHandle(h);
  // A hop's time exceeded may come back as a reply with that status or as
  // the call's own error; the reply buffer holds the hop either way.
  if (n == 0 && error != TTL_VENCIDO) return std::nullopt;
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(respuesta);
  const std::uint32_t quien = ntohl(r->Address);
  // The buffer starts zeroed, so a zero address means that no responder was written into it.
  if (quien == 0) return std::nullopt;
  // Times are whole milliseconds; a 0 from a very near host is raised to 1.
  const std::uint32_t rtt = r->RoundTripTime == 0 ? 1 : r->RoundTripTime;
  // IP_SUCCESS is 0, the same as an untouched Status field, so n must also be nonzero before this
  // counts as a reply.
  if (r->Status == IP_SUCCESS && n != 0) return Eco{Eco::Tipo::respuesta, quien, rtt};
  if (r->Status == TTL_VENCIDO) return Eco{Eco::Tipo::tiempo_excedido, quien, rtt};
  return std::nullopt;
}

struct CanalIcmp::Datos {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Datos() {
    if (h != INVALID_HANDLE_VALUE) IcmpCloseHandle(h);
  }
};

// The moves and the destructor are defined after Datos because unique_ptr needs the complete type
// to delete it.
CanalIcmp::CanalIcmp(std::unique_ptr<Datos> d) : d_(std::move(d)) {}
CanalIcmp::CanalIcmp(CanalIcmp&&) noexcept = default;
CanalIcmp& CanalIcmp::operator=(CanalIcmp&&) noexcept = default;
CanalIcmp::~CanalIcmp() = default;

Resultado<CanalIcmp> CanalIcmp::abrir() {
  auto d = std::make_unique<Datos>();
  d->h = IcmpCreateFile();
  if (d->h == INVALID_HANDLE_VALUE)
    return fallo("No se pudo abrir ICMP (error " + std::to_string(GetLastError()) + ").");
  return CanalIcmp(std::move(d));
}

// Reuses the handle opened by abrir, so it must not be called on a moved-from channel, whose d_ is
// null. With no options given, the system's default TTL applies.
std::optional<std::uint32_t> CanalIcmp::eco(std::uint32_t direccion, std::uint32_t plazo_ms) {
  char datos[32] = {};
  alignas(8) unsigned char respuesta[RESPUESTA] = {};
  const DWORD n = IcmpSendEcho(d_->h, htonl(direccion), datos, sizeof datos, nullptr, respuesta, RESPUESTA, plazo_ms);
  if (n == 0) return std::nullopt;
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(respuesta);
  if (r->Status != IP_SUCCESS) return std::nullopt;
  return r->RoundTripTime == 0 ? 1 : r->RoundTripTime;
}

std::optional<std::uint32_t> tcp_conectar(std::uint32_t direccion, std::uint16_t puerto, std::uint32_t plazo_ms) {
  if (!winsock()) return std::nullopt;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return std::nullopt;
  // Closes the socket on every return below.
  struct Cerrar {
    SOCKET s;
    ~Cerrar() { closesocket(s); }
  } cerrar{s};
  u_long sin_bloqueo = 1;
  if (ioctlsocket(s, FIONBIO, &sin_bloqueo) != 0) return std::nullopt;
  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_port = htons(puerto);
  destino.sin_addr.s_addr = htonl(direccion);
  // The clock starts just before connect, so socket setup is not counted.
  const auto t0 = std::chrono::steady_clock::now();
  if (::connect(s, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) return std::nullopt;
    fd_set escritura, fallas;
    FD_ZERO(&escritura);
    FD_ZERO(&fallas);
    FD_SET(s, &escritura);
    FD_SET(s, &fallas);
    // Splits the deadline into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval plazo{static_cast<long>(plazo_ms / 1000), static_cast<long>((plazo_ms % 1000) * 1000)};
    // Winsock ignores the first argument. It reports a completed connect in the write set and a
    // failed one in the except set, so both are watched; 0 from select means the deadline passed.
    if (::select(0, nullptr, &escritura, &fallas, &plazo) <= 0 || FD_ISSET(s, &fallas)) return std::nullopt;
    int error = 0;
    int largo = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &largo) != 0 || error != 0)
      return std::nullopt;
  }
  const double ms = std::round(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  if (ms < 1) return 1;
  if (ms > 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace lumo::plataforma

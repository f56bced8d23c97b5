// ICMP on Linux. A datagram ICMP socket is what an unprivileged ping uses:
// the kernel fills the echo identifier and hands back only our replies, and a
// time exceeded notice arrives on the socket's error queue (IP_RECVERR) with
// the hop's address. Where the group range forbids it, a raw socket (root)
// receives every ICMP packet, and ours are told by identifier and sequence.
#include "plataforma/icmp.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace lumo::plataforma {
namespace {

using Reloj = std::chrono::steady_clock;

constexpr int TIEMPO_EXCEDIDO = 11;  // ICMP type
constexpr std::size_t DATOS = 32;

struct Socket {
  int fd = -1;
  bool crudo = false;
  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

void abrir(Socket& s) {
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s.fd >= 0) return;
  s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  s.crudo = s.fd >= 0;
}

std::uint16_t suma(const unsigned char* p, std::size_t n) {
  std::uint32_t s = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) s += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  if (n % 2) s += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (s >> 16) s = (s & 0xffff) + (s >> 16);
  return static_cast<std::uint16_t>(~s);
}

std::uint32_t ms_desde(Reloj::time_point t0) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t0).count();
  return ms < 1 ? 1 : static_cast<std::uint32_t>(ms);
}

int restante(Reloj::time_point fin) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

std::uint16_t leer16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

bool icmp_disponible() {
  Socket s;
  abrir(s);
  return s.fd >= 0;
}

// Notices about our echoes on the error queue (datagram sockets only).
bool con_avisos(const Socket& s) {
  if (s.crudo) return true;
  const int si = 1;
  return ::setsockopt(s.fd, IPPROTO_IP, IP_RECVERR, &si, sizeof si) == 0;
}

// One echo on an open socket, with the TTL the socket has.
std::optional<Eco> eco_en(const Socket& s, std::uint32_t direccion, std::uint32_t plazo_ms) {
  static std::atomic<std::uint16_t> serie{0};
  const std::uint16_t id = static_cast<std::uint16_t>(::getpid() & 0xffff);
  const std::uint16_t secuencia = serie.fetch_add(1);

  unsigned char pedido[8 + DATOS] = {};
  pedido[0] = ICMP_ECHO;
  pedido[4] = static_cast<unsigned char>(id >> 8);
  pedido[5] = static_cast<unsigned char>(id);
  pedido[6] = static_cast<unsigned char>(secuencia >> 8);
  pedido[7] = static_cast<unsigned char>(secuencia);
  const std::uint16_t cs = suma(pedido, sizeof pedido);
  pedido[2] = static_cast<unsigned char>(cs >> 8);
  pedido[3] = static_cast<unsigned char>(cs);

  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_addr.s_addr = htonl(direccion);
  const auto t0 = Reloj::now();
  const auto fin = t0 + std::chrono::milliseconds(plazo_ms);
  if (::sendto(s.fd, pedido, sizeof pedido, 0, reinterpret_cast<sockaddr*>(&destino), sizeof destino) < 0)
    return std::nullopt;

  for (;;) {
    pollfd p{s.fd, POLLIN, 0};
    const int n = ::poll(&p, 1, restante(fin));
    if (n <= 0) return std::nullopt;  // time-out (or a failed wait)
    unsigned char buf[1500];
    sockaddr_in de{};
    socklen_t largo_de = sizeof de;
    if (!s.crudo && (p.revents & POLLERR)) {
      // A notice about our echo: time exceeded at a hop, or unreachable.
      char control[512];
      iovec v{buf, sizeof buf};
      msghdr m{};
      m.msg_name = &de;
      m.msg_namelen = sizeof de;
      m.msg_iov = &v;
      m.msg_iovlen = 1;
      m.msg_control = control;
      m.msg_controllen = sizeof control;
      if (::recvmsg(s.fd, &m, MSG_ERRQUEUE) < 0) return std::nullopt;
      for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err ee;
        std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
        if (ee.ee_origin != SO_EE_ORIGIN_ICMP) continue;
        if (ee.ee_type != TIEMPO_EXCEDIDO) return std::nullopt;
        sockaddr_in salto;
        std::memcpy(&salto, reinterpret_cast<const unsigned char*>(CMSG_DATA(c)) + sizeof ee, sizeof salto);
        return Eco{Eco::Tipo::tiempo_excedido, ntohl(salto.sin_addr.s_addr), ms_desde(t0)};
      }
      return std::nullopt;
    }
    const ssize_t r = ::recvfrom(s.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&de), &largo_de);
    if (r < 0) return std::nullopt;
    const unsigned char* icmp = buf;
    std::size_t largo = static_cast<std::size_t>(r);
    if (s.crudo) {  // the IP header comes first
      if (largo < 20) continue;
      const std::size_t cabecera = static_cast<std::size_t>(buf[0] & 0x0f) * 4;
      if (largo < cabecera + 8) continue;
      icmp += cabecera;
      largo -= cabecera;
    }
    if (largo < 8) continue;
    if (icmp[0] == ICMP_ECHOREPLY) {
      // A datagram socket only sees its own replies (the kernel chose the id).
      if (leer16(icmp + 6) != secuencia || (s.crudo && leer16(icmp + 4) != id)) continue;
      return Eco{Eco::Tipo::respuesta, ntohl(de.sin_addr.s_addr), ms_desde(t0)};
    }
    if (s.crudo && icmp[0] == TIEMPO_EXCEDIDO) {
      // Our own IP header and the first 8 bytes of our echo follow.
      const unsigned char* interno = icmp + 8;
      if (largo < 8 + 20) continue;
      const std::size_t cabecera = static_cast<std::size_t>(interno[0] & 0x0f) * 4;
      if (largo < 8 + cabecera + 8) continue;
      std::uint32_t a_quien;
      std::memcpy(&a_quien, interno + 16, 4);
      const unsigned char* eco = interno + cabecera;
      if (ntohl(a_quien) != direccion || leer16(eco + 4) != id || leer16(eco + 6) != secuencia) continue;
      return Eco{Eco::Tipo::tiempo_excedido, ntohl(de.sin_addr.s_addr), ms_desde(t0)};
    }
    // Anything else (our own request seen on loopback, other programs'
    // packets): keep waiting until the deadline.
  }
}

std::optional<Eco> icmp_eco(std::uint32_t direccion, std::uint8_t ttl, std::uint32_t plazo_ms) {
  Socket s;
  abrir(s);
  if (s.fd < 0) return std::nullopt;
  const int vida = ttl;
  if (::setsockopt(s.fd, IPPROTO_IP, IP_TTL, &vida, sizeof vida) != 0) return std::nullopt;
  if (!con_avisos(s)) return std::nullopt;
  return eco_en(s, direccion, plazo_ms);
}

struct CanalIcmp::Datos {
  Socket s;
};

CanalIcmp::CanalIcmp(std::unique_ptr<Datos> d) : d_(std::move(d)) {}
CanalIcmp::CanalIcmp(CanalIcmp&&) noexcept = default;
CanalIcmp& CanalIcmp::operator=(CanalIcmp&&) noexcept = default;
CanalIcmp::~CanalIcmp() = default;

Resultado<CanalIcmp> CanalIcmp::abrir() {
  auto d = std::make_unique<Datos>();
  ::lumo::plataforma::abrir(d->s);
  if (d->s.fd < 0) return fallo("No se pudo abrir un socket ICMP: " + std::string(std::strerror(errno)));
  if (!con_avisos(d->s)) return fallo("No se pudo preparar el socket ICMP: " + std::string(std::strerror(errno)));
  return CanalIcmp(std::move(d));
}

std::optional<std::uint32_t> CanalIcmp::eco(std::uint32_t direccion, std::uint32_t plazo_ms) {
  // A channel is kept across echoes: an answer or a notice about an earlier
  // echo that came after its deadline is waiting here; drop them first.
  unsigned char basura[1500];
  while (::recv(d_->s.fd, basura, sizeof basura, MSG_DONTWAIT) > 0) {
  }
  if (!d_->s.crudo)
    while (::recv(d_->s.fd, basura, sizeof basura, MSG_DONTWAIT | MSG_ERRQUEUE) >= 0) {
    }
  const auto e = eco_en(d_->s, direccion, plazo_ms);
  if (!e || e->tipo != Eco::Tipo::respuesta) return std::nullopt;
  return e->rtt_ms;
}

std::optional<std::uint32_t> tcp_conectar(std::uint32_t direccion, std::uint16_t puerto, std::uint32_t plazo_ms) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Cerrar {
    int fd;
    ~Cerrar() { ::close(fd); }
  } cerrar{fd};
  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_port = htons(puerto);
  destino.sin_addr.s_addr = htonl(direccion);
  const auto t0 = Reloj::now();
  if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
    if (errno != EINPROGRESS) return std::nullopt;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(plazo_ms)) <= 0) return std::nullopt;
    int error = 0;
    socklen_t largo = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo) != 0 || error != 0) return std::nullopt;
  }
  const double ms = std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
  const double redondo = std::round(ms);
  if (redondo < 1) return 1;
  if (redondo > 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(redondo);
}

}  // namespace lumo::plataforma

// The connection test: once a second, for up to two hours, the round-trip
// time and the losses from this computer to the router, the provider's first
// public hop and one destination, sent to the windows as the event
// "conexion". One test at a time: every start and every stop bumps the
// generation, and a test ends as soon as the generation is no longer its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/icmp.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo::conexion {

// Dotted-decimal IPv4 only: four numbers 0-255 without leading zeros.
std::optional<std::uint32_t> ipv4_analizar(std::string_view texto);
std::string ipv4_texto(std::uint32_t direccion);
// 10/8, 127/8, 169.254/16, 172.16/12, 192.168/16 (not carrier-grade NAT).
bool privada(std::uint32_t direccion);

using Muestra = std::optional<std::uint32_t>;  // RTT in ms, or lost

struct Tramo {
  std::string nombre;
  std::string id;  // "router", "proveedor", "servidor"
  std::deque<Muestra> muestras;  // oldest first, at most MUESTRAS
  std::optional<std::uint16_t> puerto;
  std::uint32_t direccion = 0;
};
inline constexpr std::size_t MUESTRAS = 120;

void agregar_muestra(Tramo& t, Muestra m);
// {id, nombre, ip, actual, prom, min, max, jitter, perdida, muestras}
JsonOrdenado estadisticas(const Tramo& t);
// Mean absolute difference of consecutive successes, to the nearest whole
// (halves away from zero); nothing with fewer than two successes.
std::optional<std::uint32_t> jitter(const std::deque<Muestra>& muestras);

// What a test uses of the system, replaceable by tests.
struct Sondas {
  std::function<std::optional<plataforma::Eco>(std::uint32_t, std::uint8_t, std::uint32_t)> eco = plataforma::icmp_eco;
  std::function<std::optional<std::uint32_t>(std::uint32_t, std::uint16_t, std::uint32_t)> tcp = plataforma::tcp_conectar;
  std::function<void(std::chrono::milliseconds)> dormir;  // empty: the real sleep
  std::function<std::uint64_t()> reloj_ms;                // monotonic; empty: the system's tick
};
Sondas sondas_fijar(Sondas s);

// TTL 1 to 8 towards the destination: the router (TTL 1), the first public
// hop (the provider), then the destination itself.
std::vector<Tramo> buscar_tramos(const Sondas& s, const std::string& nombre, std::uint32_t destino,
                                 std::optional<std::uint16_t> puerto);
// One probe: ICMP (TTL 128, 1 s) without a port, TCP connect time with one.
Muestra sondear(const Sondas& s, const Tramo& t);
// The whole test, on the calling thread.
void probar(plataforma::Host& app, const std::string& nombre, std::uint64_t generacion, std::uint32_t destino,
            std::optional<std::uint16_t> puerto);

}  // namespace lumo::conexion

namespace lumo {

std::atomic<std::uint64_t>& conexion_generacion();
// The IPv4 address of the game server being played on (0: none), kept by the
// game-server detection.
std::atomic<std::uint32_t>& servidor_destino();

// null, or "La dirección del servidor no es válida."; starts the test's thread.
[[nodiscard]] Resultado<void> conexion_iniciar(plataforma::Host& app, std::string nombre, std::string ip,
                                               std::optional<std::uint16_t> puerto);
void conexion_parar();
// {grupo "Tu partida", nombre, ip, puerto null} for the current game server.
std::optional<JsonOrdenado> conexion_destino_partida();
// [{grupo, nombre, ip, puerto}]
[[nodiscard]] tareas::Tarea<Resultado<Json>> conexion_destinos();
// [{grupo, nombre, ms, jitter, perdidos, intentos}]
[[nodiscard]] tareas::Tarea<Resultado<Json>> latencia_medir();

}  // namespace lumo

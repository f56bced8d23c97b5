// Game-server detection: where the current match is played, its ping, jitter
// and packet loss.
//
// Two sources: the network trace (the public IPv4 address to which the
// game's process sends the most UDP datagrams) and, for Counter-Strike 2 and
// Deadlock, the relay lines of the game's console log (the relay chosen as
// primary, the direct server address, the ping split). A ping thread echoes
// the chosen address every 2 s and keeps the last 30 answers. The overlay
// loop starts the tracking for the game in front and stops it when no longer
// wanted; the program's exit stops it too.
//
// Addresses are IPv4 in host order (first octet in the high byte), as the
// platform layer and the connection test hold them.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "conexion/regiones.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/traza_red.hpp"

namespace lumo {

struct MuestraPing {
  bool ok = false;
  std::uint32_t rtt = 1;  // ms, never below 1
};

struct ServidorEstado {
  std::optional<std::string> ciudad, pais;  // both or neither
  std::optional<std::uint32_t> ping;        // ms
  friend bool operator==(const ServidorEstado&, const ServidorEstado&) = default;
};

struct ServidorEstadisticas {
  std::uint32_t jitter = 0;   // ms
  std::uint32_t perdida = 0;  // percent
  friend bool operator==(const ServidorEstadisticas&, const ServidorEstadisticas&) = default;
};

// Starts the tracking for the process (or retargets it when it follows
// another one); `ruta` is the full path of the game's executable (UTF-8),
// which locates the console log. Called on every full pass of the overlay
// loop that wants tracking: with the same process it changes nothing. When
// the trace session cannot start (no rights), nothing runs and the next call
// tries again. A process id of 0 is ignored.
void servidor_iniciar(std::uint32_t pid, const std::optional<std::string>& ruta);
// Stops the trace session and the ping thread (both have ended when it
// returns) and clears all state.
void servidor_detener();
// The region and ping of the game server; nothing while tracking is off or
// no server is known. Retargets the ping.
std::optional<ServidorEstado> servidor_estado();
// Jitter and loss of the last pings; nothing with 4 samples or fewer.
std::optional<ServidorEstadisticas> servidor_estadisticas();

// Mean absolute difference of consecutive answered samples, to the nearest
// whole (halves away from zero); nothing with fewer than two answers.
std::optional<std::uint32_t> servidor_jitter(std::span<const MuestraPing> muestras);
// Sets the ping target (nothing: none); a different target empties the ring
// and forgets the last round trip.
void servidor_destino_poner(std::optional<std::uint32_t> direccion);
// The row of the region table for the address's first three octets.
std::optional<RegionServidor> servidor_region(std::uint32_t direccion);
// Whether a destination may be a game server: not 0/8, 10/8, 100.64/10,
// 127/8, 169.254/16, 172.16/12, 192.168/16, 224/4 nor 255.255.255.255.
bool servidor_destino_publico(std::uint32_t direccion);

namespace servidor {

// A relay session of the console log.
struct SesionSdr {
  std::string id;
  std::uint32_t total = 0, frente = 0;  // ms
  std::optional<std::uint32_t> primaria, directa;
  friend bool operator==(const SesionSdr&, const SesionSdr&) = default;
};
SesionSdr sesion_nueva(std::string id);

// "(a.b.c.d:port" -> the address: the text between the first "(" and the
// next ":" is four numbers 0-255 (an optional "+", leading zeros allowed).
std::optional<std::uint32_t> ip_leer(std::string_view texto);
struct PingSdr {
  std::uint32_t total = 0;
  std::vector<std::uint32_t> partes;
  friend bool operator==(const PingSdr&, const PingSdr&) = default;
};
// "Ping = 35 = 16+19" -> total 35, parts 16 and 19 (the parts up to the
// first that does not read).
std::optional<PingSdr> ping_leer(std::string_view texto);
// One console line (without its line break) applied to the remembered
// session.
void linea_procesar(std::optional<SesionSdr>& sesion, std::string_view linea);
// What the console log's reading keeps between two reads: the last,
// unfinished line and the remembered session.
struct LecturaConsola {
  std::string pendiente;     // bytes of the unfinished line
  bool descartando = false;  // that line is already too long: skipped up to its LF
  std::optional<SesionSdr> sesion;
  friend bool operator==(const LecturaConsola&, const LecturaConsola&) = default;
};
// A console line longer than this (in bytes, before its LF) is no relay line.
inline constexpr std::size_t LINEA_MAXIMA = 1024 * 1024;
// Applies the bytes that the log gained since the last read: every line they
// complete (up to its LF, a trailing CR removed, invalid UTF-8 replaced) goes
// through linea_procesar; the rest waits. A line longer than `maximo` bytes is
// skipped whole, however the reads cut it, and `pendiente` never holds more
// than `maximo` bytes; the answer is the same for any cutting of the bytes.
void consola_agregar(LecturaConsola& l, std::string_view bytes, std::size_t maximo = LINEA_MAXIMA);
// The console log of a game's executable: <third ancestor>/citadel or
// /csgo/console.log for deadlock and cs2, nothing for other games or paths
// with fewer than three ancestor folders.
std::optional<std::filesystem::path> consola_ruta(const std::filesystem::path& exe);

// What the tracking uses of the system, replaceable by tests. Empty members
// take the real thing.
struct Sistema {
  using Eco = std::function<std::optional<std::uint32_t>(std::uint32_t destino, std::uint32_t plazo_ms)>;
  std::function<Resultado<void>(plataforma::AlEnviarUdp)> traza_iniciar;
  std::function<void()> traza_parar;
  // Opens what the ping thread echoes with (once per thread).
  std::function<Resultado<Eco>()> icmp_abrir;
  // The ping thread's wait between echoes: false when it must stop (the
  // real one returns at once when the token is stopped).
  std::function<bool(std::chrono::milliseconds, std::stop_token)> dormir;
  std::function<std::uint64_t()> reloj_ms;  // monotonic
  // When the process started, ms since the Unix epoch.
  std::function<std::optional<std::uint64_t>(std::uint32_t pid)> inicio_proceso_ms;
};
// Replaces the system and answers the previous one. Only with tracking off.
Sistema sistema_fijar(Sistema s);

inline constexpr std::size_t ANILLO = 30;              // pings kept
inline constexpr std::uint32_t DATAGRAMAS_MINIMOS = 30;  // per evaluation
inline constexpr std::uint64_t EVALUAR_CADA_MS = 3000;
inline constexpr std::chrono::milliseconds PING_CADA{2000};
inline constexpr std::uint32_t PING_PLAZO_MS = 1000;
inline constexpr std::size_t LECTURA_MAXIMA = 4 * 1024 * 1024;  // console bytes per call

}  // namespace servidor
}  // namespace lumo

// The game-server tracking: the tally of the trace's datagrams, the console
// log's relay session, the ping thread and its ring.
//
// Locks: the candidates, the console state and the ring each have their own
// and none is taken while another is held; the tracking flag, the followed
// process, the ping target and the last round trip are atomics. Starts and
// stops are serialised by one more lock, held while the trace session and
// the ping thread start or end (never while the data locks are held).
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "conexion/conexion.hpp"
#include "plataforma/archivo_compartido.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/icmp.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"
#include "servidor/servidor.hpp"

namespace lumo {
namespace {

using servidor::SesionSdr;
using servidor::Sistema;

// A game that talks to thousands of peers must not grow the tally without
// bound between two evaluations; new destinations beyond this are not counted.
constexpr std::size_t DESTINOS_MAXIMOS = 4096;
constexpr std::uint64_t DE_1601_A_1970 = 116444736000000000ULL;  // 100 ns units

struct Candidatos {
  std::map<std::uint32_t, std::uint32_t> cuenta;  // destination -> datagrams
  std::uint64_t evaluado_ms = 0;
  std::optional<std::uint32_t> resultado;
};

struct Consola {
  std::optional<std::filesystem::path> ruta;
  std::uint64_t leido = 0;  // bytes of the file already read
  servidor::LecturaConsola lectura;
};

struct Estado {
  std::atomic<bool> siguiendo{false};
  std::atomic<std::uint32_t> pid{0};
  std::atomic<std::uint32_t> ultimo_rtt{0};

  std::mutex m_candidatos;
  std::optional<Candidatos> candidatos;

  std::mutex m_consola;
  std::optional<Consola> consola;

  std::mutex m_anillo;
  std::deque<MuestraPing> anillo;

  std::mutex control;  // starts and stops
  std::jthread ping;

  std::mutex m_sistema;
  std::shared_ptr<const Sistema> sistema;
};

Estado& estado() {
  static Estado e;
  return e;
}

// The ping target lives with the connection test, which reads it.
std::atomic<std::uint32_t>& destino() { return servidor_destino(); }

// The ping thread's sleep: false as soon as the stop is asked. It looks at the
// stop between short slices rather than through a stop callback: with
// MinGW's threads a stop callback that runs while the sleeping thread leaves
// its wait could leave that thread blocked for good, and the join of
// servidor_detener with it (seen under Wine, on a loaded machine).
bool dormir_real(std::chrono::milliseconds d, std::stop_token parar) {
  constexpr std::chrono::milliseconds TRAMO{100};
  const auto fin = std::chrono::steady_clock::now() + d;
  while (!parar.stop_requested()) {
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora >= fin) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(fin - ahora, TRAMO));
  }
  return false;
}

std::optional<std::uint64_t> inicio_real(std::uint32_t pid) {
  auto p = plataforma::proceso_abrir(pid);
  if (!p) return std::nullopt;
  auto t = p->tiempos();
  if (!t || t->creado < DE_1601_A_1970) return std::nullopt;
  return (t->creado - DE_1601_A_1970) / 10000;
}

Resultado<Sistema::Eco> icmp_real() {
  auto canal = plataforma::CanalIcmp::abrir();
  if (!canal) return fallo(canal.error());
  auto c = std::make_shared<plataforma::CanalIcmp>(std::move(*canal));
  return Sistema::Eco([c](std::uint32_t d, std::uint32_t plazo) { return c->eco(d, plazo); });
}

Sistema completo(Sistema s) {
  if (!s.traza_iniciar) s.traza_iniciar = plataforma::traza_red_iniciar;
  if (!s.traza_parar) s.traza_parar = plataforma::traza_red_parar;
  if (!s.icmp_abrir) s.icmp_abrir = icmp_real;
  if (!s.dormir) s.dormir = dormir_real;
  if (!s.reloj_ms) s.reloj_ms = plataforma::tick_ms;
  if (!s.inicio_proceso_ms) s.inicio_proceso_ms = inicio_real;
  return s;
}

std::shared_ptr<const Sistema> sistema() {
  auto& e = estado();
  std::lock_guard l(e.m_sistema);
  if (!e.sistema) e.sistema = std::make_shared<const Sistema>(completo({}));
  return e.sistema;
}

void anillo_vaciar() {
  auto& e = estado();
  std::lock_guard l(e.m_anillo);
  e.anillo.clear();
  e.ultimo_rtt = 0;
}

// Trace callback, on the consumer thread.
void red_evento(const plataforma::EnvioUdp& envio) {
  auto& e = estado();
  if (envio.pid == 0 || envio.pid != e.pid.load()) return;
  if (!servidor_destino_publico(envio.destino)) return;
  std::lock_guard l(e.m_candidatos);
  if (!e.candidatos) return;
  auto& cuenta = e.candidatos->cuenta;
  auto it = cuenta.find(envio.destino);
  if (it != cuenta.end())
    ++it->second;
  else if (cuenta.size() < DESTINOS_MAXIMOS)
    cuenta.emplace(envio.destino, 1);
}

void ping_hilo(std::stop_token parar, std::shared_ptr<const Sistema> s) {
  plataforma::hilo_nombrar("servidor-ping");
  auto eco = s->icmp_abrir();
  if (!eco) return;
  auto& e = estado();
  while (!parar.stop_requested()) {
    const std::uint32_t objetivo = destino().load();
    if (objetivo != 0) {
      const auto rtt = (*eco)(objetivo, servidor::PING_PLAZO_MS);
      std::lock_guard l(e.m_anillo);
      // An answer for a target that changed meanwhile is not this server's.
      if (destino().load() == objetivo && !parar.stop_requested()) {
        const MuestraPing m{rtt.has_value(), rtt ? std::max<std::uint32_t>(*rtt, 1) : 1};
        e.ultimo_rtt = m.ok ? m.rtt : 0;
        e.anillo.push_back(m);
        while (e.anillo.size() > servidor::ANILLO) e.anillo.pop_front();
      }
    }
    if (!s->dormir(servidor::PING_CADA, parar)) break;
  }
}

// Reads what the console log gained since the last call and applies its
// lines. Under the console lock.
void consola_leer(Consola& c, std::optional<std::uint64_t> inicio_juego) {
  auto datos = plataforma::archivo_compartido_datos(*c.ruta);
  if (!datos) return;
  // A log last written before the game started belongs to an earlier run.
  if (inicio_juego && datos->modificado_ms < *inicio_juego) return;
  if (datos->tamano < c.leido) {  // truncated by a new start of the game
    c.leido = 0;
    c.lectura = {};
  }
  if (datos->tamano <= c.leido) return;
  const std::size_t pedir = static_cast<std::size_t>(std::min<std::uint64_t>(datos->tamano - c.leido, servidor::LECTURA_MAXIMA));
  auto bytes = plataforma::archivo_compartido_leer(*c.ruta, c.leido, pedir);
  if (!bytes) return;
  c.leido += bytes->size();
  servidor::consola_agregar(c.lectura, *bytes);
}

ServidorEstado con_region(std::uint32_t direccion, std::optional<std::uint32_t> ping) {
  ServidorEstado r;
  if (auto region = servidor_region(direccion)) {
    r.ciudad = std::string(region->ciudad);
    r.pais = std::string(region->pais);
  }
  r.ping = ping;
  return r;
}

}  // namespace

bool servidor_destino_publico(std::uint32_t d) {
  const std::uint32_t a = d >> 24, b = d >> 16 & 0xff;
  if (a == 0 || a == 10 || a == 127) return false;
  if (a == 100 && b >= 64 && b <= 127) return false;
  if (a == 169 && b == 254) return false;
  if (a == 172 && b >= 16 && b <= 31) return false;
  if (a == 192 && b == 168) return false;
  if (a >= 224 && a <= 239) return false;
  return d != 0xffffffffu;
}

std::optional<RegionServidor> servidor_region(std::uint32_t d) {
  return region_de_prefijo(std::to_string(d >> 24) + "." + std::to_string(d >> 16 & 0xff) + "." +
                           std::to_string(d >> 8 & 0xff));
}

std::optional<std::uint32_t> servidor_jitter(std::span<const MuestraPing> muestras) {
  std::deque<conexion::Muestra> m;
  for (const auto& x : muestras) m.push_back(x.ok ? conexion::Muestra(x.rtt) : std::nullopt);
  return conexion::jitter(m);
}

void servidor_destino_poner(std::optional<std::uint32_t> direccion) {
  if (destino().exchange(direccion.value_or(0)) != direccion.value_or(0)) anillo_vaciar();
}

void servidor_iniciar(std::uint32_t pid, const std::optional<std::string>& ruta) {
  if (pid == 0) return;
  auto& e = estado();
  std::lock_guard control(e.control);
  const auto s = sistema();
  if (e.pid.exchange(pid) != pid) {
    {
      std::lock_guard l(e.m_candidatos);
      e.candidatos = Candidatos{{}, s->reloj_ms(), std::nullopt};
    }
    {
      std::lock_guard l(e.m_consola);
      Consola c;
      if (ruta) c.ruta = servidor::consola_ruta(plataforma::texto_a_ruta(*ruta));
      e.consola = std::move(c);
    }
    destino() = 0;
    anillo_vaciar();
  }
  if (e.siguiendo.exchange(true)) return;
  if (!s->traza_iniciar(red_evento)) {
    e.siguiendo = false;  // the next call tries again
    return;
  }
  // The previous ping thread was stopped and joined by servidor_detener, so
  // a restart within its sleep never leaves two of them.
  try {
    e.ping = std::jthread(ping_hilo, s);
  } catch (const std::system_error& x) {
    plataforma::panico_informar(std::string("No se pudo crear el hilo del ping: ") + x.what());
    s->traza_parar();
    e.siguiendo = false;
  }
}

void servidor_detener() {
  auto& e = estado();
  std::lock_guard control(e.control);
  if (e.siguiendo.exchange(false)) sistema()->traza_parar();
  if (e.ping.joinable()) {
    e.ping.request_stop();
    e.ping.join();
  }
  e.pid = 0;
  {
    std::lock_guard l(e.m_candidatos);
    e.candidatos.reset();
  }
  {
    std::lock_guard l(e.m_consola);
    e.consola.reset();
  }
  destino() = 0;
  anillo_vaciar();
}

std::optional<ServidorEstado> servidor_estado() {
  auto& e = estado();
  const auto s = sistema();
  std::optional<std::uint32_t> red;
  {
    std::lock_guard l(e.m_candidatos);
    if (!e.candidatos) return std::nullopt;
    auto& c = *e.candidatos;
    const std::uint64_t ahora = s->reloj_ms();
    if (ahora - c.evaluado_ms >= servidor::EVALUAR_CADA_MS) {
      c.resultado.reset();
      std::uint32_t mayor = 0;
      for (const auto& [d, n] : c.cuenta)
        if (n >= servidor::DATAGRAMAS_MINIMOS && n >= mayor) {
          mayor = n;
          c.resultado = d;
        }
      c.cuenta.clear();
      c.evaluado_ms = ahora;
    }
    red = c.resultado;
  }

  std::optional<SesionSdr> sesion;
  {
    std::unique_lock l(e.m_consola);
    if (e.consola && e.consola->ruta) {
      const std::uint32_t pid = e.pid.load();
      l.unlock();  // the process query runs without the lock
      const auto inicio = pid ? s->inicio_proceso_ms(pid) : std::nullopt;
      l.lock();
      // Another game may have taken over meanwhile: its log waits for the next call.
      if (e.consola && e.consola->ruta && e.pid.load() == pid) {
        consola_leer(*e.consola, inicio);
        sesion = e.consola->lectura.sesion;
      }
    }
  }

  if (sesion && sesion->primaria && red) {
    servidor_destino_poner(sesion->primaria);
    const std::uint32_t mostrada = sesion->directa.value_or(*sesion->primaria);
    const std::uint32_t r = e.ultimo_rtt.load();
    // The relay's echo plus the part of the game's ping beyond the relay.
    const std::uint32_t ping =
        r != 0 ? r + (sesion->total > sesion->frente ? sesion->total - sesion->frente : 0) : sesion->total;
    return con_region(mostrada, ping);
  }
  servidor_destino_poner(red);
  if (!red) return std::nullopt;
  const std::uint32_t r = e.ultimo_rtt.load();
  return con_region(*red, r ? std::optional<std::uint32_t>(r) : std::nullopt);
}

std::optional<ServidorEstadisticas> servidor_estadisticas() {
  auto& e = estado();
  std::lock_guard l(e.m_anillo);
  if (e.anillo.size() <= 4) return std::nullopt;
  const auto perdidas = static_cast<std::uint64_t>(std::ranges::count_if(e.anillo, [](const MuestraPing& m) { return !m.ok; }));
  const std::vector<MuestraPing> copia(e.anillo.begin(), e.anillo.end());
  return ServidorEstadisticas{servidor_jitter(copia).value_or(0),
                              static_cast<std::uint32_t>(perdidas * 100 / e.anillo.size())};
}

namespace servidor {

Sistema sistema_fijar(Sistema s) {
  auto& e = estado();
  std::lock_guard l(e.m_sistema);
  Sistema previo = e.sistema ? *e.sistema : Sistema{};
  e.sistema = std::make_shared<const Sistema>(completo(std::move(s)));
  return previo;
}

}  // namespace servidor
}  // namespace lumo

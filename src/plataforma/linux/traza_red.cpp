// The stand-in for the network trace session on Linux: the senders scripted
// in the simulated Windows' state (area "trazaRed") become event records at
// their pace, read by the same decoder as Windows' records. The script is
// read again every second, so a running session follows its changes.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/hilos.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/traza_red.hpp"

namespace lumo::plataforma {
namespace {

using Reloj = std::chrono::steady_clock;

// One scripted sender: the event id and record bytes handed to the decoder, the pause between
// records, and the moment the next one is due.
struct Emisor {
  std::uint16_t id = TRAZA_RED_UDP_ENVIADO;
  std::vector<std::byte> datos;
  std::chrono::milliseconds cada{100};
  Reloj::time_point proximo;
};

std::optional<std::uint32_t> ipv4(const std::string& t) {
  std::uint32_t r = 0;
  std::size_t i = 0;
  for (int parte = 0; parte < 4; ++parte) {
    if (parte > 0) {
      if (i >= t.size() || t[i] != '.') return std::nullopt;
      ++i;
    }
    std::uint32_t v = 0;
    std::size_t digitos = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digitos < 4) v = v * 10 + static_cast<std::uint32_t>(t[i++] - '0'), ++digitos;
    // At most four digits are read, so v stays at 9999 or below and cannot overflow; a fifth digit
    // fails the next separator check or the final length check.
    if (digitos == 0 || v > 255) return std::nullopt;
    r = r << 8 | v;
  }
  if (i != t.size()) return std::nullopt;
  return r;
}

// Two digits make one byte, high half first: "0aFF" gives 0x0a, 0xff. An empty string gives an
// empty record, not a failure.
std::optional<std::vector<std::byte>> hex(const std::string& t) {
  if (t.size() % 2) return std::nullopt;
  auto valor = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::byte> r;
  for (std::size_t i = 0; i < t.size(); i += 2) {
    const int a = valor(t[i]), b = valor(t[i + 1]);
    if (a < 0 || b < 0) return std::nullopt;
    r.push_back(static_cast<std::byte>(a << 4 | b));
  }
  return r;
}

// Negative, fractional and non-numeric members read as missing.
std::optional<std::uint64_t> entero(const Json& o, const char* clave) {
  auto it = o.find(clave);
  if (it == o.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

// The scripted senders; entries that do not read are left out.
std::vector<Emisor> emisores(const Json& estado) {
  std::vector<Emisor> r;
  auto area = estado.find("trazaRed");
  if (area == estado.end() || !area->is_array()) return r;
  const auto ahora = Reloj::now();
  for (const auto& e : *area) {
    if (!e.is_object()) continue;
    Emisor em;
    const auto cada = entero(e, "cadaMs");
    // The lower bound of 1 ms matters: with 0, the sending loop in consumir would never move past
    // `ahora`. Without "cadaMs" the 100 ms of Emisor stay.
    if (cada) em.cada = std::chrono::milliseconds(std::clamp<std::uint64_t>(*cada, 1, 3'600'000));
    // An entry comes in two forms: "datos" gives the raw record in hex and needs its own "id";
    // otherwise "pid" and "destino" build a UDP record, sent under Emisor's default id.
    if (auto d = e.find("datos"); d != e.end()) {
      const auto id = entero(e, "id");
      if (!d->is_string() || !id || *id > 0xffff) continue;
      auto bytes = hex(d->get<std::string>());
      if (!bytes) continue;
      em.id = static_cast<std::uint16_t>(*id);
      em.datos = std::move(*bytes);
    } else {
      const auto pid = entero(e, "pid");
      auto destino = e.find("destino");
      if (!pid || *pid > 0xffffffffu || destino == e.end() || !destino->is_string()) continue;
      const auto direccion = ipv4(destino->get<std::string>());
      if (!direccion) continue;
      const auto registro = traza_red_registro_udp(static_cast<std::uint32_t>(*pid), *direccion);
      em.datos.assign(registro.begin(), registro.end());
    }
    em.proximo = ahora;
    r.push_back(std::move(em));
  }
  return r;
}

// The lock covers only the read and is released on return, so a running session does not keep
// other processes from the state.
Resultado<Json> leer_estado() {
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return fallo(cerrojo.error());
  return simulado::cargar();
}

// `m` guards `parar` and `hilo`; the worker waits on `cv` with it.
struct Sesion {
  std::mutex control;  // one start or stop at a time
  std::mutex m;
  std::condition_variable cv;
  bool parar = false;
  std::thread hilo;
};

Sesion& sesion() {
  static Sesion s;
  return s;
}

void consumir(AlEnviarUdp al_enviar, std::vector<Emisor> lista) {
  hilo_nombrar("traza-red");
  auto& s = sesion();
  auto releido = Reloj::now();
  for (;;) {
    const auto ahora = Reloj::now();
    if (ahora - releido >= std::chrono::seconds(1)) {
      releido = ahora;
      // If the read fails, the session goes on with the senders it had.
      if (auto e = leer_estado()) lista = emisores(*e);
    }
    for (auto& em : lista) {
      // A session that fell far behind does not replay what it missed.
      if (ahora - em.proximo > std::chrono::seconds(1)) em.proximo = ahora;
      // `ahora` is fixed for the whole round, so the loop ends. A sender with a 100 ms pause that
      // is 250 ms late sends three records, due 250, 150 and 50 ms ago, and is next due 50 ms from
      // now.
      while (em.proximo <= ahora) {
        if (auto envio = traza_red_decodificar(em.id, em.datos)) proteger([&] { al_enviar(*envio); });
        em.proximo += em.cada;
      }
    }
    // Sleeps until the next reading of the script or the earliest sender, whichever comes first;
    // with no senders it still wakes for the reading.
    auto hasta = releido + std::chrono::seconds(1);
    for (const auto& em : lista) hasta = std::min(hasta, em.proximo);
    // Taken only for the wait: callbacks run without `m`, so parar can set the flag while one is
    // at work.
    std::unique_lock l(s.m);
    if (s.cv.wait_until(l, hasta, [&] { return s.parar; })) return;
  }
}

// The thread is moved out under `m` but joined after `m` is released, because the worker needs `m`
// to see the flag; joining while holding it would deadlock. With no session, the moved thread is
// not joinable and nothing more happens.
void parar(Sesion& s) {
  std::thread hilo;
  {
    std::lock_guard l(s.m);
    s.parar = true;
    hilo = std::move(s.hilo);
  }
  s.cv.notify_all();
  if (hilo.joinable()) {
    if (hilo.get_id() == std::this_thread::get_id())
      hilo.detach();  // stopped from its own callback: it ends when the callback returns
    else
      hilo.join();
  }
}

}  // namespace

Resultado<void> traza_red_iniciar(AlEnviarUdp al_enviar) {
  auto& s = sesion();
  std::lock_guard control(s.control);
  // The previous session ends before anything is checked, so a start that fails leaves none
  // running.
  parar(s);
  auto estado = leer_estado();
  if (!estado) return fallo("No se pudo iniciar el seguimiento de red: " + estado.error());
  // Only an explicit false refuses; cargar fills in a missing "admin" with true.
  if (auto admin = estado->find("admin"); admin != estado->end() && admin->is_boolean() && !admin->get<bool>())
    return fallo("El seguimiento de red necesita permisos de administrador.");
  std::lock_guard l(s.m);
  // The stop above left the flag set; unless it is cleared before the thread starts, the new
  // worker would return at its first wait.
  s.parar = false;
  try {
    // The senders are built here, on the caller's thread, from the state just read. std::thread
    // throws when the system cannot create a thread, and that becomes a plain failure.
    s.hilo = std::thread(consumir, std::move(al_enviar), emisores(*estado));
  } catch (const std::system_error& e) {
    return fallo(std::string("No se pudo iniciar el seguimiento de red: ") + e.what());
  }
  return {};
}

void traza_red_parar() {
  auto& s = sesion();
  std::lock_guard control(s.control);
  parar(s);
}

}  // namespace lumo::plataforma

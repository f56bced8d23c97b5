// Simulated Windows for the destinations and latency scripts. No network is
// reached: the area "internet" says what the outside world would answer,
//   "internet": {"sdr": <the relay list as the Steam Web API gives it>,
//                "dns": {"<host>": "<IPv4>"},
//                "rtt": {"<IPv4>": [attempt ms, -1 for a failed one, ...]}}
// A missing "sdr" is a failed fetch, a host missing from "dns" does not
// resolve, an address missing from "rtt" never answers.
#include <cmath>
#include <string>
#include <vector>

#include "conexion/destinos.hpp"
#include "conexion/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"

namespace lumo::sim {
namespace {

using conexion::Lugar;

Json& internet(Json& estado) { return area_objeto(estado, "internet"); }

// The first relay's address of a point of presence, or "".
std::string relay(const Json& sdr, std::string_view codigo) {
  const Json& pop = miembro(miembro(sdr, "pops"), codigo);
  const Json& relays = miembro(pop, "relays");
  if (!ps_verdadero(pop) || !ps_verdadero(relays)) return "";
  return ps_texto(miembro(ps_lista(relays)[0], "ipv4"));
}

std::string resolver(Json& estado, std::string_view region) {
  const std::string host = std::string(conexion::AWS_PREFIJO) + std::string(region) + std::string(conexion::AWS_SUFIJO);
  const Json& ip = miembro(miembro(internet(estado), "dns"), host);
  return ip.is_string() ? ip.get<std::string>() : "";
}

Json destinos(Entorno& e) {
  Json lista = Json::array();
  const Json& sdr = miembro(internet(e.estado), "sdr");
  if (!sdr.is_null())
    for (const Lugar& l : conexion::VALVE)
      if (auto ip = relay(sdr, l.codigo); !ip.empty())
        lista.push_back({{"grupo", conexion::GRUPO_VALVE}, {"nombre", l.nombre}, {"ip", ip}, {"puerto", nullptr}});
  for (const Lugar& l : conexion::AWS)
    if (auto ip = resolver(e.estado, l.codigo); !ip.empty())
      lista.push_back({{"grupo", conexion::GRUPO_AWS}, {"nombre", l.nombre}, {"ip", ip}, {"puerto", 443}});
  lista.push_back(
      {{"grupo", "Internet en general"}, {"nombre", "Cloudflare (1.1.1.1)"}, {"ip", "1.1.1.1"}, {"puerto", nullptr}});
  return lista;
}

// Five attempts at an address, as the simulated network answers them.
std::vector<double> intentos(Json& estado, const std::string& ip) {
  std::vector<double> t;
  const Json& rtt = ip.empty() ? Json() : miembro(miembro(internet(estado), "rtt"), ip);
  for (std::size_t i = 0; i < 5; ++i) {
    const Json& v = rtt.is_array() && i < rtt.size() ? rtt[i] : Json();
    t.push_back(v.is_number() ? v.get<double>() : -1);
  }
  return t;
}

// The script's Agregar: [math]::Round rounds halves to even, as nearbyint does.
Json agregar(std::string_view grupo, std::string_view lugar, const std::vector<double>& tiempos) {
  std::vector<double> ok;
  for (double t : tiempos)
    if (t >= 0) ok.push_back(t);
  Json ms = nullptr, jitter = nullptr;
  if (!ok.empty()) {
    double suma = 0;
    for (double t : ok) suma += t;
    ms = static_cast<long long>(std::nearbyint(suma / static_cast<double>(ok.size())));
  }
  if (ok.size() > 1) {
    const auto [mn, mx] = std::minmax_element(ok.begin(), ok.end());
    jitter = static_cast<long long>(std::nearbyint(*mx - *mn));
  }
  return {{"grupo", grupo},
          {"nombre", lugar},
          {"ms", ms},
          {"jitter", jitter},
          {"perdidos", static_cast<long long>(tiempos.size() - ok.size())},
          {"intentos", static_cast<long long>(tiempos.size())}};
}

Json latencia(Entorno& e) {
  Json lista = Json::array();
  const Json& sdr = miembro(internet(e.estado), "sdr");
  if (!sdr.is_null())
    for (std::size_t i = 0; i < conexion::VALVE_LATENCIA; ++i) {
      const Lugar& l = conexion::VALVE[i];
      if (auto ip = relay(sdr, l.codigo); !ip.empty())
        lista.push_back(agregar(conexion::GRUPO_VALVE, l.nombre, intentos(e.estado, ip)));
    }
  for (const Lugar& l : conexion::AWS)
    lista.push_back(agregar(conexion::GRUPO_AWS, l.nombre, intentos(e.estado, resolver(e.estado, l.codigo))));
  return lista;
}

}  // namespace

void registrar_conexion(Tabla& t) {
  t.agregar(scripts::conexion::destinos.nombre, destinos);
  t.agregar(scripts::conexion::latencia.nombre, latencia);
}

}  // namespace lumo::sim

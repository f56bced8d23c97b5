// Simulated Windows for the DNS tools' scripts.
//
// In "adaptadores", besides "nombre", "indice", "guid" and "fisico":
//   "estado":         the adapter's Status (missing: "Up")
//   "rutaPorDefecto": bool, the adapter has the default route 0.0.0.0/0
//   "dnsAutomaticos": [ip], what the router hands out (in use while the
//                     adapter has no servers written by hand)
//   "rechazaDns":     text: Set-DnsClientServerAddress fails on it with it
// Hand-written servers live where Windows keeps them, in the value
// NameServer of Tcpip\Parameters\Interfaces\<guid>.
// "dnsTiempos": {"<ip>": [8 values, ms or null for a failed lookup]}: the
// timed pass of each server; a server not listed answers no lookup.
// "dnsCacheLimpiezas": n, the times Clear-DnsClientCache ran.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "red/scripts.hpp"

namespace lumo::sim {
namespace {

const std::string INTERFACES = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr int DOMINIOS = 8;

struct Placa {
  Json* adaptador;
  long long indice;
  std::string nombre;
  std::vector<std::string> servidores;  // written by hand
};

std::vector<std::string> a_mano(const Json& estado, const Json& adaptador) {
  std::vector<std::string> r;
  const Json* v = simulado::reg_valor(estado, INTERFACES + ps_texto(miembro(adaptador, "guid")), "NameServer");
  if (!v) return r;
  static const std::regex separador("[,\\s]+");
  const std::string texto = ps_texto(miembro(*v, "valor"));
  for (std::sregex_token_iterator it(texto.begin(), texto.end(), separador, -1), fin; it != fin; ++it)
    if (!it->str().empty()) r.push_back(it->str());
  return r;
}

bool arriba(const Json& a) {
  const Json& s = miembro(a, "estado");
  return s.is_null() || ps_texto(s) == "Up";
}

// PlacasConectadas: by default route first, else the physical adapters up.
std::vector<Placa> placas_conectadas(Json& estado) {
  std::vector<Placa> r;
  for (auto pasada : {0, 1}) {
    for (auto& a : adaptadores(estado)) {
      if (!a.is_object() || !arriba(a)) continue;
      const bool elegida = pasada == 0 ? ps_verdadero(miembro(a, "rutaPorDefecto")) : ps_verdadero(miembro(a, "fisico"));
      if (elegida)
        r.push_back({&a, ps_entero(miembro(a, "indice")), ps_texto(miembro(a, "nombre")), a_mano(estado, a)});
    }
    if (!r.empty()) break;
  }
  return r;
}

void validar_ip(const std::string& ip) {
  static const std::regex forma("^\\d{1,3}(\\.\\d{1,3}){3}$");
  if (!std::regex_match(ip, forma)) throw Error("Dirección inválida: " + ip);
}

// Medir: the average of the successful timed lookups, rounded half to even.
Json medir(const Json& estado, const std::string& ip) {
  const Json& tiempos = miembro(miembro(estado, "dnsTiempos"), ip);
  double suma = 0;
  int buenos = 0;
  for (int i = 0; i < DOMINIOS; ++i) {
    const Json t = tiempos.is_array() && i < static_cast<int>(tiempos.size()) ? tiempos[i] : Json(nullptr);
    if (!t.is_number() || t.get<double>() < 0) continue;
    suma += t.get<double>();
    ++buenos;
  }
  Json ms = nullptr;
  if (buenos > 0) ms = static_cast<long long>(std::nearbyint(suma / buenos));  // FE_TONEAREST: halves to even
  return {{"ms", ms}, {"fallos", DOMINIOS - buenos}};
}

bool contiene(const std::vector<std::string>& v, const std::string& x) {
  for (const auto& s : v)
    if (s == x) return true;
  return false;
}

Json probar(Entorno& e) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> publicos = {
      {"Cloudflare", {"1.1.1.1", "1.0.0.1"}},
      {"Google", {"8.8.8.8", "8.8.4.4"}},
      {"Quad9", {"9.9.9.9", "149.112.112.112"}},
      {"OpenDNS", {"208.67.222.222", "208.67.220.220"}},
      {"AdGuard", {"94.140.14.14", "94.140.15.15"}},
  };
  const auto placas = placas_conectadas(e.estado);
  std::vector<std::string> en_uso;
  for (const auto& p : placas) {
    std::vector<std::string> dir = p.servidores;
    if (dir.empty())
      for (const auto& s : ps_lista(miembro(*p.adaptador, "dnsAutomaticos")))
        if (!ps_texto(s).empty()) dir.push_back(ps_texto(s));
    if (!dir.empty()) {
      en_uso = dir;
      break;
    }
  }
  std::vector<std::string> mano;
  for (const auto& p : placas)
    for (const auto& s : p.servidores)
      if (!contiene(mano, s)) mano.push_back(s);
  Json resultados = Json::array();
  auto fila = [&](const std::string& nombre, const std::vector<std::string>& servidores, bool actual) {
    Json m = medir(e.estado, servidores.front());
    resultados.push_back(
        {{"nombre", nombre}, {"servidores", servidores}, {"ms", m["ms"]}, {"fallos", m["fallos"]}, {"actual", actual}});
  };
  if (!en_uso.empty()) fila("Tu DNS actual", en_uso, true);
  for (const auto& [nombre, servidores] : publicos) fila(nombre, servidores, contiene(mano, servidores.front()));
  return {{"resultados", resultados}, {"automatico", mano.empty()}};
}

Json usar(Entorno& e) {
  std::vector<std::string> servidores;
  for (const auto& s : ps_lista(miembro(e.arg, "servidores")))
    if (!s.is_null() && !ps_texto(s).empty()) servidores.push_back(ps_texto(s));
  for (const auto& ip : servidores) validar_ip(ip);
  const auto placas = placas_conectadas(e.estado);
  if (placas.empty())
    throw Error(
        "No se encontró la conexión a internet de la PC. Revisá que estés conectado (cable o Wi-Fi) y probá de nuevo.");
  Json anteriores = Json::array();
  Json errores = Json::array();
  std::string valor;
  for (const auto& s : servidores) valor += (valor.empty() ? "" : ",") + s;
  for (const auto& p : placas) {
    if (const Json& rechazo = miembro(*p.adaptador, "rechazaDns"); ps_verdadero(rechazo)) {
      errores.push_back(p.nombre + ": " + ps_texto(rechazo));
      continue;
    }
    simulado::reg_poner(e.estado, INTERFACES + ps_texto(miembro(*p.adaptador, "guid")), "NameServer", "String", valor);
    anteriores.push_back({{"indice", p.indice}, {"servidores", p.servidores}});
  }
  if (!anteriores.empty()) {
    e.estado["dnsCacheLimpiezas"] = e.estado.value("dnsCacheLimpiezas", 0) + 1;
    e.cambiado = true;
  }
  return {{"anteriores", anteriores}, {"errores", errores}};
}

}  // namespace

void registrar_red_dns(Tabla& t) {
  t.agregar(scripts::red::dns_probar.nombre, probar);
  t.agregar(scripts::red::dns_usar.nombre, usar);
}

}  // namespace lumo::sim

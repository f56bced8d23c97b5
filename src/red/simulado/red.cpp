// Simulated Windows for the read and undo scripts of the network tweaks (registry
// values and the adapters' driver properties) and of the DNS per adapter.
//
// Areas used besides the shared ones: "dnsCacheLimpiezas": n, the times
// Clear-DnsClientCache ran. In "adaptadores", a property's "rechaza": the
// driver refuses the cmdlets (the direct write into the driver's class key is
// not simulated, so it fails); "fija": the driver puts the old value back
// when restarted.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/texto.hpp"
#include "red/scripts.hpp"

namespace lumo::sim {
namespace {

// ---- Network tweaks ---------------------------------------------------------

const std::string TCPIP = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
const std::string NETBT = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces";

// Full key paths of the interfaces that hold an address. Reading and applying "nagle" and "ack"
// both go through here, so they agree on which places count.
std::vector<std::string> interfaces_con_direccion(const Json& estado) {
  std::vector<std::string> r;
  for (const auto& sub : simulado::reg_subclaves(estado, TCPIP)) {
    const std::string k = TCPIP + "\\" + sub;
    bool con = false;
    if (const Json* d = simulado::reg_valor(estado, k, "DhcpIPAddress"))
      con = !ps_texto(miembro(*d, "valor")).empty() && ps_texto(miembro(*d, "valor")) != "0.0.0.0";
    if (const Json* ip = simulado::reg_valor(estado, k, "IPAddress"))
      for (const auto& a : ps_lista(miembro(*ip, "valor")))
        if (!ps_texto(a).empty() && ps_texto(a) != "0.0.0.0") con = true;
    if (con) r.push_back(k);
  }
  return r;
}

// A DWord is kept as a signed 32-bit number, so the upper half wraps: 4294967295 - 4294967296 =
// -1, while 1500 stays 1500.
void poner_dword(Json& estado, const std::string& clave, const std::string& nombre, long long valor) {
  if (valor > 2147483647LL) valor -= 4294967296LL;
  simulado::reg_poner(estado, clave, nombre, "DWord", valor);
}

// Tweak id to the driver keywords it covers. red_aplicar looks an id up here and red_leer reports
// each entry, so a row added here reaches both.
const std::vector<std::pair<std::string, std::vector<std::string>>>& palabras_de_placa() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> t = {
      {"interrupcion", {"*InterruptModeration"}},
      {"eee", {"*EEE", "EEELinkAdvertisement", "AdvancedEEE", "EnableGreenEthernet", "GreenEthernet"}},
      {"lso", {"*LsoV2IPv4", "*LsoV2IPv6", "*LsoV1IPv4"}},
      {"offload",
       {"*IPChecksumOffloadIPv4", "*TCPChecksumOffloadIPv4", "*TCPChecksumOffloadIPv6", "*UDPChecksumOffloadIPv4",
        "*UDPChecksumOffloadIPv6"}},
      {"rsc", {"*RscIPv4", "*RscIPv6"}},
  };
  return t;
}

// Registry tweaks write their values and share one answer at the end; an id that matches none of
// them is looked up among the adapter properties, which have their own answer.
Json red_aplicar(Entorno& e) {
  const std::string id = ps_texto(miembro(e.arg, "id"));
  const bool opt = ps_verdadero(miembro(e.arg, "optimizado"));
  Json& s = e.estado;
  // For values whose default is to be absent: going back deletes the value. Tweaks with an
  // explicit default, such as "ndu" (4 or 2), call poner_dword both ways instead.
  auto poner_o_quitar = [&](const std::string& clave, const char* nombre, long long valor) {
    if (opt)
      poner_dword(s, clave, nombre, valor);
    else
      simulado::reg_borrar_valor(s, clave, nombre);
  };
  const Json registro = {{"reiniciar", true}, {"aviso", nullptr}};
  if (id == "llmnr") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows NT\\DNSClient", "EnableMulticast", 0);
  } else if (id == "throttling") {
    // Optimised, this is stored as -1 through the wrap in poner_dword.
    poner_dword(s, "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
                "NetworkThrottlingIndex", opt ? 4294967295LL : 10);
  } else if (id == "nagle" || id == "ack") {
    for (const auto& k : interfaces_con_direccion(s))
      poner_o_quitar(k, id == "nagle" ? "TcpNoDelay" : "TcpAckFrequency", 1);
  } else if (id == "ndu") {
    poner_dword(s, "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Ndu", "Start", opt ? 4 : 2);
  } else if (id == "netbios") {
    // The prefix is compared in lower case because registry key names ignore case; red_leer
    // applies the same filter.
    for (const auto& sub : simulado::reg_subclaves(s, NETBT))
      if (plataforma::ascii_minusculas(sub).starts_with("tcpip_"))
        poner_dword(s, NETBT + "\\" + sub, "NetbiosOptions", opt ? 2 : 0);
  } else if (id == "p2p") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DeliveryOptimization", "DODownloadMode", 0);
  } else if (id == "qos") {
    poner_o_quitar("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\Psched", "NonBestEffortLimit", 0);
  } else if (id == "udp") {
    poner_o_quitar("HKLM\\SYSTEM\\CurrentControlSet\\Services\\AFD\\Parameters", "FastSendDatagramThreshold", 1500);
  } else {
    const std::vector<std::string>* palabras = nullptr;
    for (const auto& [tweak, lista_palabras] : palabras_de_placa())
      if (tweak == id) palabras = &lista_palabras;
    if (!palabras) throw Error("Ajuste desconocido.");
    // The properties found: (adapter, keyword), physical adapters only.
    std::vector<std::pair<Json*, std::string>> props;
    // The pairs point into the adapter array, so no adapter may be added or removed until the end
    // of this branch.
    for (auto& a : adaptadores(s)) {
      if (!a.is_object() || !ps_verdadero(miembro(a, "fisico"))) continue;
      // Indexing creates a null member when the adapter has none; the object check then skips it,
      // and the later loops over its items find nothing.
      Json& ps = a["propiedades"];
      if (!ps.is_object()) continue;
      for (const auto& p : *palabras)
        if (ps.contains(p)) props.emplace_back(&a, p);
    }
    // Having only some of the keywords is enough; the error is for when no physical adapter has
    // even one.
    if (props.empty()) throw Error("Tu placa de red no tiene este ajuste.");
    for (auto& [a, p] : props) {
      Json& prop = (*a)["propiedades"][p];
      if (ps_verdadero(miembro(prop, "rechaza")))
        throw Error("La placa " + ps_texto(miembro(*a, "nombre")) +
                    " no aceptó el cambio: El driver no permite cambiar la propiedad.");
      // Kept until the simulated restart below, which may need to bring it back.
      prop["anterior"] = prop.value("valor", "");
      prop["valor"] = opt ? std::string("0") : ps_texto(miembro(prop, "defecto"));
    }
    Json aviso = nullptr;
    for (auto& a : adaptadores(s)) {
      bool reinicia = false;
      // One restart per adapter, however many of its properties changed: three "lso" keywords on
      // one adapter add 1 to "reinicios".
      for (auto& [ad, p] : props) reinicia = reinicia || ad == &a;
      if (!reinicia) continue;
      a["reinicios"] = a.value("reinicios", 0) + 1;
      // A driver that keeps its own value puts it back on restart.
      for (auto& [k, prop] : a["propiedades"].items())
        if (ps_verdadero(miembro(prop, "fija")) && prop.contains("anterior")) prop["valor"] = prop["anterior"];
    }
    // The saved values must not outlive this call: a later restart would otherwise put a stale one
    // back on a "fija" property that call did not touch.
    for (auto& a : adaptadores(s))
      if (a.is_object() && a.contains("propiedades"))
        for (auto& [k, prop] : a["propiedades"].items()) prop.erase("anterior");
    // Read back after the restart. A "fija" property at "1" is set to "0", returns to "1" and so
    // raises the warning; only the first such property is named.
    if (opt)
      for (auto& [a, p] : props)
        if (ps_texto(miembro((*a)["propiedades"][p], "valor")) != "0" && aviso.is_null())
          aviso = "El driver de la placa " + ps_texto(miembro(*a, "nombre")) + " no deja cambiar '" +
                  ps_texto(miembro((*a)["propiedades"][p], "nombreVisible")) +
                  "': lo vuelve a poner como estaba. Actualizar el driver de la placa de red suele arreglarlo.";
    e.cambiado = true;
    return {{"reiniciar", false}, {"aviso", aviso}};
  }
  e.cambiado = true;
  return registro;
}

// "si" / "parcial" / "no" / "na" from the per-place results of one tweak.
std::string estado_de(const std::vector<bool>& r) {
  // Without this, zero matches out of zero places would answer "si".
  if (r.empty()) return "na";
  std::size_t si = 0;
  for (bool b : r) si += b ? 1 : 0;
  // Three places with two matches give "parcial"; none gives "no".
  if (si == r.size()) return "si";
  return si > 0 ? "parcial" : "no";
}

Json red_leer(Entorno& e) {
  const Json& s = e.estado;
  // A missing value never matches, so it reads as not optimised.
  auto igual = [&](const std::string& clave, const char* nombre, long long esperado) {
    const Json* v = simulado::reg_valor(s, clave, nombre);
    return v && ps_entero(miembro(*v, "valor")) == esperado;
  };
  // One place only, so the answer is "si" or "no", never "parcial" or "na".
  auto uno = [&](const std::string& clave, const char* nombre, long long esperado) {
    return estado_de({igual(clave, nombre, esperado)});
  };
  // With no interface holding an address the list is empty and the answer is "na".
  auto por_interfaz = [&](const char* nombre) {
    std::vector<bool> r;
    for (const auto& k : interfaces_con_direccion(s)) r.push_back(igual(k, nombre, 1));
    return estado_de(r);
  };
  Json r = Json::object();
  r["llmnr"] = uno("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows NT\\DNSClient", "EnableMulticast", 0);
  {
    const std::string k = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile";
    // Both spellings of the same 32 bits are accepted. They are joined into one result because two
    // separate ones would give "parcial".
    r["throttling"] = estado_de({igual(k, "NetworkThrottlingIndex", -1) || igual(k, "NetworkThrottlingIndex", 4294967295LL)});
  }
  r["nagle"] = por_interfaz("TcpNoDelay");
  r["ack"] = por_interfaz("TcpAckFrequency");
  r["ndu"] = uno("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Ndu", "Start", 4);
  {
    std::vector<bool> netbios;
    for (const auto& sub : simulado::reg_subclaves(s, NETBT))
      if (plataforma::ascii_minusculas(sub).starts_with("tcpip_"))
        netbios.push_back(igual(NETBT + "\\" + sub, "NetbiosOptions", 2));
    r["netbios"] = estado_de(netbios);
  }
  r["p2p"] = uno("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DeliveryOptimization", "DODownloadMode", 0);
  r["qos"] = uno("HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\Psched", "NonBestEffortLimit", 0);
  {
    const Json* u = simulado::reg_valor(s, "HKLM\\SYSTEM\\CurrentControlSet\\Services\\AFD\\Parameters",
                                        "FastSendDatagramThreshold");
    // Any threshold from 1500 up counts, so 2000 is "si" although applying writes 1500.
    r["udp"] = estado_de({u && ps_entero(miembro(*u, "valor")) >= 1500});
  }
  // Results from all physical adapters are pooled per tweak: "*RscIPv4" at "0" and "*RscIPv6" at
  // "1" give "parcial".
  for (const auto& [tweak, palabras] : palabras_de_placa()) {
    std::vector<bool> props;
    for (const auto& a : ps_lista(miembro(s, "adaptadores"))) {
      if (!ps_verdadero(miembro(a, "fisico"))) continue;
      const Json& ps = miembro(a, "propiedades");
      // A keyword the adapter lacks adds no result, rather than counting as not optimised.
      for (const auto& p : palabras)
        if (ps.is_object() && ps.contains(p)) props.push_back(ps_texto(miembro(ps[p], "valor")) == "0");
    }
    r[tweak] = estado_de(props);
  }
  return r;
}

// ---- DNS --------------------------------------------------------------------

Json dns(Entorno& e) {
  static const std::regex ip("^\\d{1,3}(\\.\\d{1,3}){3}$");
  struct Plan {
    long long indice;
    std::vector<std::string> servidores;
  };
  // All plans are built and checked before the first write, so an invalid address in the last one
  // throws with no adapter changed.
  std::vector<Plan> planes;
  for (const auto& a : ps_lista(miembro(e.arg, "anteriores"))) {
    Plan p{ps_entero(miembro(a, "indice")), {}};
    for (const auto& sv : ps_lista(miembro(a, "servidores"))) {
      const std::string t = ps_texto(sv);
      // Blank entries are dropped; a plan may end up with no servers, which is how an adapter
      // returns to automatic ones.
      if (t.empty()) continue;
      if (!std::regex_match(t, ip)) throw Error("Dirección inválida: " + t);
      p.servidores.push_back(t);
    }
    planes.push_back(std::move(p));
  }
  Json errores = Json::array();
  for (const auto& p : planes) {
    // Matched by index, which must be a whole number in the state; if two adapters share it, the
    // last one is taken.
    const Json* placa = nullptr;
    for (const auto& a : adaptadores(e.estado))
      if (a.is_object() && miembro(a, "indice").is_number_integer() && ps_entero(a["indice"]) == p.indice) placa = &a;
    if (!placa) {
      // A missing adapter is reported and the remaining plans still run.
      errores.push_back("No se pudo cambiar el DNS de la placa " + std::to_string(p.indice) +
                        ": No se encontró ninguna placa de red con el índice " + std::to_string(p.indice) + ".");
      continue;
    }
    std::string valor;
    for (const auto& sv : p.servidores) valor += (valor.empty() ? "" : ",") + sv;
    simulado::reg_poner(e.estado, TCPIP + "\\" + ps_texto(miembro(*placa, "guid")), "NameServer", "String", valor);
  }
  // Counted once per run, not per adapter, and even when no plan found its adapter.
  e.estado["dnsCacheLimpiezas"] = e.estado.value("dnsCacheLimpiezas", 0) + 1;
  e.cambiado = true;
  return {{"ok", errores.empty()}, {"errores", errores}};
}

}  // namespace

void registrar_red_dns(Tabla& t);  // simulado/dns.cpp

// Each handler is registered under its script's own name. The script deshacer_red serves both
// applying and undoing, since the undo data is the same argument with "optimizado" inverted.
void registrar_red(Tabla& t) {
  registrar_red_dns(t);
  t.agregar(scripts::red::deshacer_dns.nombre, dns);
  t.agregar(scripts::red::deshacer_red.nombre, red_aplicar);
  t.agregar(scripts::red::leer.nombre, red_leer);
}

}  // namespace lumo::sim

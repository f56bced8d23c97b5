// Simulated Windows for the restore-point scripts.
//
// "restauracion": {"puntos": [{"numero", "descripcion", "ms"}],
//                  "lecturaFalla": bool (Get-ComputerRestorePoint fails)}
// A point's "ms" is its creation time; the scripts see it in the form .NET's
// format "o" gives (here always in UTC, offset +00:00). System Restore is on
// where Windows says so: the value {09F7EDC5-...} of SPP\Clients.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "plataforma/linux/simulado/simulado.hpp"
#include "restauracion/scripts.hpp"

namespace lumo::sim {
namespace {

const std::string CLIENTES = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients";
const std::string MARCA = "{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}";
constexpr long long DIA_MS = 24LL * 3600 * 1000;

long long ahora_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// 2026-12-19T09:30:00.1230000+00:00
std::string fecha_o(long long ms) {
  using namespace std::chrono;
  // Rounding down to the day leaves `resto` as the milliseconds since midnight, never negative.
  // For 90061001 the day is 1970-01-02 and `resto` is 3661001, which prints as 01:01:01.001.
  const sys_days dia = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
  const year_month_day f(dia);
  const long long resto = ms - duration_cast<milliseconds>(dia.time_since_epoch()).count();
  char b[64];
  // The four literal zeros pad milliseconds to the seven fractional digits of "o". The fixed width
  // and offset also let `estado` order dates as plain text.
  std::snprintf(b, sizeof b, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lld0000+00:00", static_cast<int>(f.year()),
                static_cast<unsigned>(f.month()), static_cast<unsigned>(f.day()), resto / 3600000,
                resto / 60000 % 60, resto / 1000 % 60, resto % 1000);
  return b;
}

bool activa(const Json& estado) {
  // A marker value that is missing and one whose data reads as empty text both mean that System
  // Restore is off.
  const Json* v = simulado::reg_valor(estado, CLIENTES, MARCA);
  return v && !ps_texto(miembro(*v, "valor")).empty();
}

Json estado(Entorno& e) {
  const Json& r = miembro(e.estado, "restauracion");
  Json puntos = Json::array();
  // A failed reading gives an empty list instead of an error, and `activa` is still answered.
  if (!ps_verdadero(miembro(r, "lecturaFalla")))
    for (const auto& p : ps_lista(miembro(r, "puntos")))
      puntos.push_back({{"numero", ps_entero(miembro(p, "numero"))},
                        {"descripcion", ps_texto(miembro(p, "descripcion"))},
                        {"fecha", fecha_o(ps_entero(miembro(p, "ms")))}});
  // Later dates compare as greater text, and the stable sort keeps points of the same millisecond
  // in their stored order.
  std::stable_sort(puntos.begin(), puntos.end(), [](const Json& a, const Json& b) {
    return a["fecha"].get<std::string>() > b["fecha"].get<std::string>();
  });
  return {{"activa", activa(e.estado)}, {"puntos", puntos}};
}

Json activar(Entorno& e) {
  if (!es_admin(e.estado)) throw Error("Acceso denegado.");
  simulado::reg_poner(e.estado, CLIENTES, MARCA, "MultiString", Json::array({"C:"}));
  e.cambiado = true;
  return {{"ok", true}};
}

Json crear(Entorno& e) {
  // Both refusals come before the state is touched, so a rejected call changes nothing.
  if (!es_admin(e.estado)) throw Error("Acceso denegado.");
  if (!activa(e.estado)) throw Error("No se puede crear el punto de restauración: Restaurar sistema está desactivado.");
  Json& r = area_objeto(e.estado, "restauracion");
  Json& puntos = r["puntos"];
  if (!puntos.is_array()) puntos = Json::array();
  const long long ahora = ahora_ms();
  // Both maxima are taken over the whole list, so its stored order does not matter. With no
  // points, `numero` stays 0 and the first point gets number 1.
  long long ultimo = 0, numero = 0;
  for (const auto& p : puntos) {
    ultimo = std::max(ultimo, ps_entero(miembro(p, "ms")));
    numero = std::max(numero, ps_entero(miembro(p, "numero")));
  }
  // A point 23 hours old (82800000 ms) blocks a new one; at exactly 24 hours (86400000 ms)
  // creation goes ahead. The refusal is a normal answer with a notice, not an error, and leaves
  // `cambiado` unset.
  if (!puntos.empty() && ahora - ultimo < DIA_MS)
    return {{"creado", false},
            {"aviso",
             "No se puede crear un nuevo punto de restauración del sistema porque ya se creó uno en las últimas 1440 "
             "minutos."}};
  puntos.push_back({{"numero", numero + 1}, {"descripcion", ps_texto(miembro(e.arg, "descripcion"))}, {"ms", ahora}});
  e.cambiado = true;
  return {{"creado", true}, {"aviso", ""}};
}

}  // namespace

void registrar_restauracion(Tabla& t) {
  t.agregar(scripts::restauracion::estado.nombre, estado);
  t.agregar(scripts::restauracion::activar.nombre, activar);
  t.agregar(scripts::restauracion::crear.nombre, crear);
}

}  // namespace lumo::sim

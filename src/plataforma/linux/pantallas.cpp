// Display modes of the simulated Windows. Area "pantallas":
//   [{"dispositivo": "\\.\DISPLAY1", "actual": {ancho, alto, bits, hz},
//     "modos": [{ancho, alto, bits, hz, entrelazado}], "rechazo": <code>,
//     "placa": text, "monitor": text, "principal": bool, "escritorio": bool}]
// "escritorio" (default true) is whether the device is attached to the
// desktop; a device without "actual" has no current mode; "monitor" is the
// name the display configuration gives (missing: no active path).
// "rechazo" (optional) is the result Windows gives for every change, for a
// screen whose driver refuses (for example -1, DISP_CHANGE_FAILED).
#include "plataforma/pantallas.hpp"

#include <string>

#include "plataforma/linux/estado_cacheado.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace {

constexpr long DISP_CHANGE_BADMODE = -2;

std::uint32_t numero(const Json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_number_unsigned() ? it->get<std::uint32_t>() : 0;
}

ModoPantalla modo_de(const Json& o) {
  ModoPantalla m{numero(o, "ancho"), numero(o, "alto"), numero(o, "bits"), numero(o, "hz"), false};
  if (auto it = o.find("entrelazado"); it != o.end() && it->is_boolean()) m.entrelazado = it->get<bool>();
  return m;
}

template <class J>
J* buscar(J& estado, std::string_view dispositivo) {
  auto it = estado.find("pantallas");
  if (it == estado.end() || !it->is_array()) return nullptr;
  for (auto& p : *it)
    if (p.is_object() && p.value("dispositivo", "") == dispositivo && p.contains("actual") && p["actual"].is_object())
      return &p;
  return nullptr;
}

}  // namespace

// The two mode readers are on the overlay's path (its refresh rate): they
// read the kept state, not the file.
std::optional<ModoPantalla> pantalla_modo_actual(std::string_view dispositivo) {
  const auto estado = linux_::estado_cacheado();
  const Json* p = buscar<const Json>(*estado, dispositivo);
  if (!p) return std::nullopt;
  return modo_de((*p)["actual"]);
}

std::optional<ModoPantalla> pantalla_modo(std::string_view dispositivo, std::uint32_t indice) {
  const auto estado = linux_::estado_cacheado();
  const Json* p = buscar<const Json>(*estado, dispositivo);
  if (!p) return std::nullopt;
  auto modos = p->find("modos");
  if (modos == p->end() || !modos->is_array() || indice >= modos->size()) return std::nullopt;
  return modo_de((*modos)[indice]);
}

long pantalla_cambiar(std::string_view dispositivo, const ModoPantalla& modo) {
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return DISP_CHANGE_BADMODE;
  auto estado = simulado::cargar();
  if (!estado) return DISP_CHANGE_BADMODE;
  Json* p = buscar<Json>(*estado, dispositivo);
  if (!p) return DISP_CHANGE_BADMODE;
  if (auto r = p->find("rechazo"); r != p->end() && r->is_number_integer()) return r->get<long>();
  // Like the real call, only a mode from the device's list is accepted.
  bool ofrecido = false;
  if (auto modos = p->find("modos"); modos != p->end() && modos->is_array())
    for (const auto& m : *modos) {
      const ModoPantalla o = modo_de(m);
      if (o.ancho == modo.ancho && o.alto == modo.alto && o.hz == modo.hz) ofrecido = true;
    }
  if (!ofrecido) return DISP_CHANGE_BADMODE;
  Json& actual = (*p)["actual"];
  actual["ancho"] = modo.ancho;
  actual["alto"] = modo.alto;
  actual["hz"] = modo.hz;
  if (!simulado::guardar(*estado)) return DISP_CHANGE_BADMODE;
  return 0;
}

std::vector<DispositivoPantalla> pantallas_dispositivos() {
  std::vector<DispositivoPantalla> r;
  auto estado = simulado::cargar();
  if (!estado) return r;
  auto it = estado->find("pantallas");
  if (it == estado->end() || !it->is_array()) return r;
  for (const auto& p : *it) {
    if (!p.is_object()) continue;
    DispositivoPantalla d;
    d.dispositivo = p.value("dispositivo", "");
    d.placa = std::string(recortar(p.value("placa", "")));
    d.principal = p.value("principal", false);
    d.en_escritorio = p.value("escritorio", true);
    r.push_back(std::move(d));
  }
  return r;
}

std::vector<std::pair<std::string, std::string>> pantallas_nombres_monitor() {
  std::vector<std::pair<std::string, std::string>> r;
  auto estado = simulado::cargar();
  if (!estado) return r;
  auto it = estado->find("pantallas");
  if (it == estado->end() || !it->is_array()) return r;
  for (const auto& p : *it)
    if (p.is_object() && p.contains("monitor") && p["monitor"].is_string())
      r.emplace_back(p.value("dispositivo", ""), p["monitor"].get<std::string>());
  return r;
}

}  // namespace lumo::plataforma

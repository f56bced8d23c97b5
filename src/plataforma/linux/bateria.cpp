// The battery from the kernel's power-supply class: energy in µWh (shown in
// mWh); a driver that only gives charge in µAh is converted with its design
// voltage, or reported in relative units when it has none.
#include "plataforma/bateria.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace {

// A missing or unreadable file gives "", the same as an empty one.
std::string leer_linea(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::string s;
  std::getline(f, s);
  return std::string(recortar(s));
}

// Accepts plain decimal digits alone; a sign, a unit or an empty file gives nothing.
std::optional<std::uint64_t> numero(const std::filesystem::path& p) {
  const std::string s = leer_linea(p);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Keeps v * 10 + 9 within 64 bits whatever the next digit is.
    if (v > (UINT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

std::optional<DatosBateria> bateria_listar() {
  std::filesystem::path raiz = "/sys/class/power_supply";
  if (auto r = entorno_leer("LUMO_FUENTES_ENERGIA"); r && !r->empty()) raiz = texto_a_ruta(*r);
  std::error_code ec;
  std::vector<std::filesystem::path> fuentes;
  // With `ec`, a missing folder gives an empty loop instead of an exception, and the answer is
  // then nothing.
  for (const auto& e : std::filesystem::directory_iterator(raiz, ec)) fuentes.push_back(e.path());
  // Directory order is unspecified; sorting makes the choice of battery repeatable.
  std::sort(fuentes.begin(), fuentes.end());
  int vistas = 0;
  for (const auto& f : fuentes) {
    if (leer_linea(f / "type") != "Battery") continue;
    // Batteries skipped further down for lack of figures count towards this limit of eight too.
    if (++vistas > 8) break;
    DatosBateria d;
    d.fabricante = leer_linea(f / "manufacturer");
    d.modelo = leer_linea(f / "model_name");
    d.quimica = leer_linea(f / "technology");
    if (d.quimica == "Unknown") d.quimica.clear();
    d.ciclos = numero(f / "cycle_count").value_or(0);
    auto diseno = numero(f / "energy_full_design");
    auto actual = numero(f / "energy_full");
    // Both figures must come from the same source, or their ratio would mix energy with charge;
    // one alone sends both to the charge files.
    if (diseno && actual) {
      d.diseno = *diseno / 1000;
      d.actual = *actual / 1000;
    } else {
      diseno = numero(f / "charge_full_design");
      actual = numero(f / "charge_full");
      if (!diseno || !actual) continue;
      // The same voltage scales both figures, so their ratio is kept: 4400000 µAh at 11100000 µV
      // gives 48840 mWh. The product is taken in long double because it could overflow 64 bits.
      if (auto voltios = numero(f / "voltage_min_design"); voltios && *voltios > 0) {
        // µAh × µV = 10⁻¹² Wh: divide by 10⁹ for mWh.
        d.diseno = static_cast<std::uint64_t>(static_cast<long double>(*diseno) * *voltios / 1e9L);
        d.actual = static_cast<std::uint64_t>(static_cast<long double>(*actual) * *voltios / 1e9L);
      } else {
        d.diseno = *diseno;
        d.actual = *actual;
        d.relativa = true;
      }
    }
    // Checked after the division, so an energy below 1000 µWh, rounded down to 0, also passes the
    // turn to the next battery.
    if (d.diseno == 0 || d.actual == 0) continue;
    return d;
  }
  return std::nullopt;
}

}  // namespace lumo::plataforma

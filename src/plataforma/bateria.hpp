// The battery as its driver reports it. Windows: the battery device
// interfaces of SetupAPI and the IOCTL_BATTERY_* I/O controls. Linux:
// /sys/class/power_supply (or $LUMO_FUENTES_ENERGIA), the kernel's battery
// driver data.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumo::plataforma {

struct DatosBateria {
  std::string fabricante;
  std::string modelo;
  std::string quimica;
  std::uint64_t diseno = 0;  // designed capacity (mWh, or relative units)
  std::uint64_t actual = 0;  // full-charge capacity today
  std::uint64_t ciclos = 0;
  bool relativa = false;  // the capacities are in the driver's relative units
};

// The first battery (of at most eight) that answers with both capacities
// above 0; nothing otherwise. Blocking; never fails.
std::optional<DatosBateria> bateria_listar();

// ---- The driver's BatteryInformation record (36 bytes, little endian) -------
struct InformacionBateria {
  std::uint32_t capacidades = 0;  // bit 30: BATTERY_CAPACITY_RELATIVE
  std::string quimica;            // the 4 chemistry bytes up to the first 0, Latin-1, trimmed
  std::uint32_t diseno = 0;
  std::uint32_t actual = 0;
  std::uint32_t ciclos = 0;
};
// Nothing when fewer than 36 bytes came back.
std::optional<InformacionBateria> bateria_decodificar(std::span<const std::uint8_t> bytes);

// A string level's answer: UTF-16 (little endian) up to the first NUL or the
// end of what came back (at most 128 units), invalid units as U+FFFD, trimmed.
std::string bateria_texto_de(std::span<const std::uint8_t> bytes);

}  // namespace lumo::plataforma

// Keys and beeps of the simulated Windows (areas "teclas" and "pitidos").
#include "plataforma/teclado.hpp"

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::plataforma {

// Reads without the lock, as it saves nothing; a failed load reads as "not pressed". 0x8000 is the
// high bit with which Windows reports a key that is down.
std::uint16_t tecla_estado(std::uint32_t vk) {
  auto estado = simulado::cargar();
  if (!estado) return 0;
  auto it = estado->find("teclas");
  if (it == estado->end() || !it->is_array()) return 0;
  for (const auto& t : *it)
    if (t.is_number_unsigned() && t.get<std::uint64_t>() == vk) return 0x8000;
  return 0;
}

Resultado<void> pitido(std::uint32_t hz, std::uint32_t ms) {
  // Beep's own range: 37 to 32767 Hz.
  if (hz < 37 || hz > 32767) return fallo("El parámetro no es correcto.");
  // Held until the return, so the load, the append and the save are one unit against other
  // processes.
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return fallo(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return fallo(estado.error());
  if (auto f = estado->find("pitidoFalla"); f != estado->end() && *f == true)
    return fallo("El dispositivo no está listo.");
  Json& pitidos = simulado::area(*estado, "pitidos", Json::array());
  if (!pitidos.is_array()) pitidos = Json::array();
  // The newest beep goes last and the oldest are dropped from the front, so at most 100 are saved.
  pitidos.push_back({{"hz", hz}, {"ms", ms}, {"cuando", ahora_ms()}});
  while (pitidos.size() > 100) pitidos.erase(pitidos.begin());
  return simulado::guardar(*estado);
}

}  // namespace lumo::plataforma

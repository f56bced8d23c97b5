// The target-independent part of the process layer.
#include "plataforma/procesos.hpp"

namespace lumo::plataforma {

std::string proceso_nombre_comparable(std::string_view exe) {
  std::string n = minusculas_unicode(exe);
  if (n.size() >= 4 && n.ends_with(".exe")) n.resize(n.size() - 4);
  return n;
}

int nice_de_clase(ClasePrioridad clase) {
  switch (clase) {
    case ClasePrioridad::inactiva: return 19;
    case ClasePrioridad::debajo_normal: return 10;
    case ClasePrioridad::normal: return 0;
    case ClasePrioridad::arriba_normal: return -5;
    case ClasePrioridad::alta: return -10;
    case ClasePrioridad::tiempo_real: return -20;
  }
  return 0;
}

// Each class owns the nice values closer to its own than to its neighbours',
// so a value someone else set still falls in one class.
ClasePrioridad clase_de_nice(int nice) {
  if (nice >= 15) return ClasePrioridad::inactiva;
  if (nice >= 5) return ClasePrioridad::debajo_normal;
  if (nice >= -2) return ClasePrioridad::normal;
  if (nice >= -7) return ClasePrioridad::arriba_normal;
  if (nice >= -15) return ClasePrioridad::alta;
  return ClasePrioridad::tiempo_real;
}

}  // namespace lumo::plataforma

// The body of every long-lived background thread that works on a schedule:
// sleep `primera`, then a pass and a sleep of `entre`, until the sleep
// answers false. What a pass throws is reported as a panic and the thread
// goes on with its next pass.
#pragma once
#include <chrono>
#include <functional>

namespace lumo::plataforma {

// How such a thread sleeps: answers false when it must stop. The program
// sleeps on a condition variable; tests pass their own.
using Dormir = std::function<bool(std::chrono::milliseconds)>;

struct Programa {
  std::chrono::milliseconds primera;  // first pass after this
  std::chrono::milliseconds entre;    // then a pass every this
};

void periodico_correr(const Programa& programa, const Dormir& dormir, const std::function<void()>& pasada);

// The sleep of the program's threads: a condition variable that
// periodicos_detener() wakes for good (the threads then end).
Dormir dormir_real();
void periodicos_detener();

}  // namespace lumo::plataforma

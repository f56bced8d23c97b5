// Background throttling while a game plays: store clients, browsers, chat and
// cloud-sync programs go into efficiency mode (EcoQoS) and, from normal
// priority, to below normal. Every throttled process is recorded in memory
// and in fondo.json (compact) so that the restore undoes exactly that, also
// after a crash.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/periodico.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

struct Frenado {
  std::uint32_t pid = 0;
  std::uint64_t creado = 0;      // creation time (FILETIME); with pid it names the process
  std::uint32_t prioridad = 0;   // priority class before the throttling
  bool operator==(const Frenado&) const = default;
};

JsonOrdenado frenado_a_json(const Frenado& f);
// Strict: an object with the three keys as unsigned integers in range.
[[nodiscard]] Resultado<Frenado> frenado_desde_json(const Json& valor);

[[nodiscard]] Resultado<std::filesystem::path> fondo_ruta();

// (pid, name lower-cased with every trailing ".exe" removed), snapshot order.
std::vector<std::pair<std::uint32_t, std::string>> fondo_procesos_listar();
bool fondo_es_candidato(std::string_view nombre);

std::optional<Frenado> fondo_frenar_proceso(std::uint32_t pid);
void fondo_restaurar_proceso(const Frenado& f);

// Throttles every candidate not yet recorded; answers the number recorded.
std::size_t fondo_frenar();
// Undoes every recorded throttling (or those of a leftover fondo.json) and
// deletes the file.
void fondo_restaurar();

// The thread body: `jugando` is the session test (a session whose `inicio`
// is this thread's exists and its estado is "jugando"). Sleeps through
// `dormir` (false: stop). Run it on its own thread (plataforma::hilo_lanzar,
// which reports what escapes as a panic).
void fondo_hilo(std::uint64_t inicio, const std::function<bool()>& jugando,
                const plataforma::Dormir& dormir = plataforma::dormir_real());

// The records of this run (tests and the restore's report).
std::vector<Frenado> fondo_frenados();

// Tests: only the processes the filter accepts are considered, so that a
// test touches its own children and nothing else running on the machine.
// An empty filter (the program's) accepts every process.
void fondo_filtro_pruebas(std::function<bool(std::uint32_t pid)> filtro);

}  // namespace lumo

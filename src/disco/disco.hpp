// The disk tool: the fixed drives (a script) and the size of each direct
// child of one folder (measured natively, on a bounded set of workers).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/discos.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {

// The parent of a Windows path (the path without its last component), or
// nothing for a drive root ("C:\" or "C:") and for an empty path.
std::optional<std::string> disco_padre(std::string_view ruta);
// `carpeta` joined with `nombre` by one backslash.
std::string disco_unir(std::string_view carpeta, std::string_view nombre);

using ListarCarpeta = std::function<Resultado<std::vector<plataforma::EntradaCarpeta>>(std::string_view)>;

// Sum of the lengths of every file below `carpeta`, depth first with an
// explicit stack; folders that cannot be listed and links count nothing.
std::uint64_t disco_medir(std::string_view carpeta, const ListarCarpeta& listar);

// The analysis object {ruta, padre, total, elementos}. The direct subfolders
// are measured by at most `trabajadores` threads (0: the processor count),
// each taking the next folder of the listing; results keep the listing's
// order. Failure: "No se pudo abrir <ruta>: <reason>", or the text of a
// worker that could not be started when none could.
[[nodiscard]] Resultado<Json> disco_analizar_con(std::string_view ruta, const ListarCarpeta& listar,
                                                 unsigned trabajadores = 0);

// The commands.
[[nodiscard]] tareas::Tarea<Resultado<Json>> discos_unidades();
[[nodiscard]] tareas::Tarea<Resultado<Json>> disco_analizar(std::string ruta);

}  // namespace lumo

// Named threads whose escaped exceptions are reported as panics.
#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// The calling thread's name ("" when it has none).
std::string hilo_nombre();
void hilo_nombrar(std::string nombre);

// The process-wide panic hook (installed by the daily log). Called with the
// place of the fault ("src/x/y.cpp:12"), the thread's name ("" when it has
// none) and the message. At start the hook writes the panic to standard error.
using GanchoPanico = std::function<void(std::string_view ubicacion, std::string_view hilo,
                                        std::string_view mensaje)>;
// Installs `gancho` and answers the hook it replaces (to be called after it).
GanchoPanico panico_instalar(GanchoPanico gancho);
void panico_informar(std::string_view mensaje,
                     std::source_location donde = std::source_location::current());

// The source file of a location relative to the source tree ("src/ps/ps.cpp"),
// so that log lines do not carry the build machine's folders.
std::string_view archivo_fuente(const char* archivo);

// The message of an escaped exception: what() of a std::exception, else
// "sin detalle".
std::string texto_excepcion(std::exception_ptr e);

// Runs `cuerpo` catching whatever escapes it and reporting it as a panic.
// Answers false when something escaped.
bool proteger(const std::function<void()>& cuerpo,
              std::source_location donde = std::source_location::current());

// Starts a detached, named thread whose body is protected as above.
void hilo_lanzar(std::string nombre, std::function<void()> cuerpo,
                 std::source_location donde = std::source_location::current());

// Runs `cuerpo` on a new named thread with the given stack size and waits for
// it. Failure text when the thread cannot be created; `cuerpo`'s exceptions
// are rethrown in the caller.
[[nodiscard]] Resultado<void> hilo_con_pila(std::string nombre, std::size_t bytes,
                                            std::function<void()> cuerpo);

}  // namespace lumo::plataforma

// The asynchronous runtime. Both the context and the pool live for the whole
// process and are never destroyed: their threads may still be running when
// static destructors run at exit.
#include "plataforma/tareas.hpp"

#include <algorithm>
#include <thread>

namespace lumo::tareas {
namespace {

unsigned hilos_trabajo() {
  unsigned n = std::thread::hardware_concurrency();
  return std::clamp(n, 2u, 4u);
}

struct Runtime {
  asio::io_context contexto;
  asio::executor_work_guard<asio::io_context::executor_type> guardia{contexto.get_executor()};

  Runtime() {
    for (unsigned i = 0; i < hilos_trabajo(); ++i) {
      plataforma::hilo_lanzar("tareas-" + std::to_string(i + 1), [this] {
        // A handler that throws must not end the worker: report and go on.
        for (;;) {
          try {
            contexto.run();
            return;
          } catch (...) {
            plataforma::panico_informar(plataforma::texto_excepcion(std::current_exception()));
          }
        }
      });
    }
  }
};

}  // namespace

asio::io_context& contexto() {
  static Runtime* r = new Runtime();
  return r->contexto;
}

// Blocking jobs are mostly PowerShell runs with no time-out (a Windows repair
// can take many minutes), so the pool is wide enough that a few long runs do
// not queue every other command behind them.
asio::thread_pool& pool_bloqueante() {
  static asio::thread_pool* p = new asio::thread_pool(std::max(16u, 2 * std::thread::hardware_concurrency()));
  return *p;
}

std::string texto_fallo_trabajo(std::exception_ptr e) {
  if (!e) return "El trabajo en segundo plano falló sin detalle.";
  try {
    std::rethrow_exception(e);
  } catch (const asio::system_error& x) {
    if (x.code() == asio::error::operation_aborted) return "El trabajo en segundo plano se canceló.";
    return std::string("El trabajo en segundo plano falló: ") + x.what();
  } catch (const std::exception& x) {
    return std::string("El trabajo en segundo plano falló: ") + x.what();
  } catch (...) {
    return "El trabajo en segundo plano falló sin detalle.";
  }
}

void lanzar(Tarea<void> tarea, std::source_location donde) {
  asio::co_spawn(contexto(), std::move(tarea), [donde](std::exception_ptr e) {
    if (e) plataforma::panico_informar(plataforma::texto_excepcion(e), donde);
  });
}

}  // namespace lumo::tareas

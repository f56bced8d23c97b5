// The asynchronous runtime. Both the context and the pool live for the whole
// process and are never destroyed: their threads may still be running when
// static destructors run at exit.
#include "plataforma/tareas.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumo::tareas {

struct PoolBloqueante::Estado {
  std::string nombre;
  unsigned maximo;
  std::chrono::milliseconds espera_ociosa;

  mutable std::mutex cerrojo;
  std::condition_variable hay_trabajo;
  std::condition_variable terminaron;
  std::deque<std::move_only_function<void()>> cola;
  unsigned hilos = 0;
  unsigned ociosos = 0;
  unsigned creados = 0;
  bool cerrado = false;
};

// The body of one pool thread: jobs until it has waited `espera_ociosa` for
// none (or the pool closes with nothing left to do).
void PoolBloqueante::trabajar(std::shared_ptr<Estado> e) {
  std::unique_lock l(e->cerrojo);
  for (;;) {
    if (e->cola.empty()) {
      if (e->cerrado) break;
      ++e->ociosos;
      bool llego = e->hay_trabajo.wait_for(l, e->espera_ociosa, [&] { return !e->cola.empty() || e->cerrado; });
      --e->ociosos;
      if (!llego) break;
      continue;
    }
    auto trabajo = std::move(e->cola.front());
    e->cola.pop_front();
    l.unlock();
    try {
      trabajo();
    } catch (...) {
      plataforma::panico_informar(plataforma::texto_excepcion(std::current_exception()));
    }
    // The job's handler (and what it owns) is freed outside the lock.
    trabajo = nullptr;
    l.lock();
  }
  if (--e->hilos == 0) e->terminaron.notify_all();
}

PoolBloqueante::PoolBloqueante(std::string nombre, unsigned maximo, std::chrono::milliseconds espera_ociosa)
    : estado_(std::make_shared<Estado>()) {
  estado_->nombre = std::move(nombre);
  estado_->maximo = std::max(1u, maximo);
  estado_->espera_ociosa = espera_ociosa;
}

PoolBloqueante::~PoolBloqueante() {
  std::unique_lock l(estado_->cerrojo);
  estado_->cerrado = true;
  estado_->hay_trabajo.notify_all();
  estado_->terminaron.wait(l, [&] { return estado_->hilos == 0; });
  // Jobs queued while no thread could be made are dropped with the pool.
}

void PoolBloqueante::encolar(std::move_only_function<void()> trabajo) {
  auto& e = *estado_;
  std::unique_lock l(e.cerrojo);
  e.cola.push_back(std::move(trabajo));
  // Each idle thread takes one queued job; a job beyond them gets a new thread.
  if (e.cola.size() <= e.ociosos || e.hilos >= e.maximo) {
    e.hay_trabajo.notify_one();
    return;
  }
  std::string nombre = e.nombre + "-" + std::to_string(++e.creados);
  ++e.hilos;
  try {
    std::thread([estado = estado_, nombre]() mutable {
      plataforma::hilo_nombrar(std::move(nombre));
      trabajar(std::move(estado));
    }).detach();
  } catch (...) {
    --e.hilos;
    // The job stays queued for a thread that exists or the next one made.
    std::string texto = "No se pudo crear el hilo " + nombre + ": " +
                        plataforma::texto_excepcion(std::current_exception());
    l.unlock();
    plataforma::panico_informar(texto);
  }
}

unsigned PoolBloqueante::hilos() const {
  std::lock_guard l(estado_->cerrojo);
  return estado_->hilos;
}

unsigned PoolBloqueante::ociosos() const {
  std::lock_guard l(estado_->cerrojo);
  return estado_->ociosos;
}

std::size_t PoolBloqueante::pendientes() const {
  std::lock_guard l(estado_->cerrojo);
  return estado_->cola.size();
}

namespace {

// Two workers: the tasks only await; whatever blocks goes to the pool. The
// second keeps the runtime answering while the first runs a handler that
// takes longer than it should.
constexpr unsigned HILOS_TAREAS = 2;

struct Runtime {
  asio::io_context contexto{static_cast<int>(HILOS_TAREAS)};
  asio::executor_work_guard<asio::io_context::executor_type> guardia{contexto.get_executor()};

  Runtime() {
    for (unsigned i = 0; i < HILOS_TAREAS; ++i) {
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
// can take many minutes), so the pool may grow wide enough that a few long
// runs do not queue every other command behind them; an idle program keeps no
// thread in it.
PoolBloqueante& pool_bloqueante() {
  static PoolBloqueante* p =
      new PoolBloqueante("bloqueante", std::max(16u, 2 * std::thread::hardware_concurrency()), std::chrono::seconds(10));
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

// The asynchronous runtime: an Asio io_context on two worker threads (the
// tasks) and a pool for blocking jobs (every PowerShell run, scans) whose
// threads start as work comes and end when they have been idle a while.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>

#include <asio.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include "plataforma/hilos.hpp"
#include "plataforma/resultado.hpp"

namespace lumo::tareas {

template <class T>
using Tarea = asio::awaitable<T>;

// A pool for blocking jobs. A job goes to an idle thread when there is one;
// otherwise a new thread starts for it, up to `maximo` threads; past that the
// job waits its turn (first come, first served): no job is ever refused. A
// thread that finds no job for `espera_ociosa` ends, so an idle program keeps
// none. Jobs come through its executor (asio::co_spawn, asio::post).
class PoolBloqueante : public asio::execution_context {
 public:
  class executor_type {
   public:
    explicit executor_type(PoolBloqueante& p) noexcept : pool_(&p) {}
    PoolBloqueante& query(asio::execution::context_t) const noexcept { return *pool_; }
    static constexpr asio::execution::blocking_t query(asio::execution::blocking_t) noexcept {
      return asio::execution::blocking.never;
    }
    executor_type require(asio::execution::blocking_t::never_t) const noexcept { return *this; }
    template <class F>
    void execute(F&& f) const {
      pool_->encolar(std::move_only_function<void()>(std::forward<F>(f)));
    }
    friend bool operator==(const executor_type& a, const executor_type& b) noexcept { return a.pool_ == b.pool_; }
    friend bool operator!=(const executor_type& a, const executor_type& b) noexcept { return a.pool_ != b.pool_; }

   private:
    PoolBloqueante* pool_;
  };

  // `nombre` names the threads ("<nombre>-1", "<nombre>-2", ...).
  PoolBloqueante(std::string nombre, unsigned maximo, std::chrono::milliseconds espera_ociosa);
  // Lets the threads finish every job already queued, then waits for them.
  ~PoolBloqueante();
  PoolBloqueante(const PoolBloqueante&) = delete;
  PoolBloqueante& operator=(const PoolBloqueante&) = delete;

  executor_type get_executor() noexcept { return executor_type(*this); }

  // Threads alive now, those waiting for a job, and jobs not yet started.
  unsigned hilos() const;
  unsigned ociosos() const;
  std::size_t pendientes() const;

 private:
  struct Estado;
  void encolar(std::move_only_function<void()> trabajo);
  static void trabajar(std::shared_ptr<Estado> e);
  std::shared_ptr<Estado> estado_;
};

// Started on first use; live for the process.
asio::io_context& contexto();
PoolBloqueante& pool_bloqueante();

// Text of a blocking job that failed (it threw).
std::string texto_fallo_trabajo(std::exception_ptr e);

namespace detalle {
// The job travels as a std::function into named coroutines: no closure type
// ever becomes a coroutine parameter or capture.
template <class R>
Tarea<R> correr_trabajo(std::function<R()> f) {
  co_return f();
}

template <class R>
Tarea<R> bloqueante_fn(std::function<R()> f) {
  auto ejecutor = co_await asio::this_coro::executor;
  try {
    co_return co_await asio::co_spawn(pool_bloqueante(), correr_trabajo<R>(std::move(f)),
                                      asio::bind_executor(ejecutor, asio::use_awaitable));
  } catch (...) {
    co_return R(std::unexpect, texto_fallo_trabajo(std::current_exception()));
  }
}
}  // namespace detalle

// Runs `f` (which answers Resultado<T>) on the pool of blocking jobs and
// resumes the caller on its own executor. A job that throws answers the
// runtime's description of the failure (texto_fallo_trabajo) and is not logged.
//
// g++ 12: a lambda written as a temporary inside a co_await expression is
// destroyed twice, so a job whose captures own memory (texts, JSON) must be
// named first:
//   auto trabajo = [texto = std::move(texto)] { ... };
//   auto r = co_await tareas::bloqueante(std::move(trabajo));
// Lambdas that capture nothing, or only references and plain values, are safe.
template <class F>
auto bloqueante(F f) -> Tarea<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  return detalle::bloqueante_fn<R>(std::function<R()>(std::move(f)));
}

// Starts a task on the runtime and does not wait for it. What escapes the task
// is reported as a panic.
void lanzar(Tarea<void> tarea, std::source_location donde = std::source_location::current());

// Runs a task to its end from a thread outside the runtime (tests, start-up).
template <class T>
T esperar(Tarea<T> tarea) {
  auto futuro = asio::co_spawn(contexto(), std::move(tarea), asio::use_future);
  return futuro.get();
}

}  // namespace lumo::tareas

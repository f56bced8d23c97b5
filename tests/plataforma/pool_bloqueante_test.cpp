#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/hilos.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

using namespace std::chrono_literals;

// A gate the jobs wait at until the test opens it, and a count of the jobs
// that reached it.
struct Compuerta {
  std::mutex m;
  std::condition_variable cv;
  bool abierta = false;
  int llegaron = 0;
  int terminaron = 0;

  void pasar() {
    std::unique_lock b(m);
    ++llegaron;
    cv.notify_all();
    cv.wait(b, [&] { return abierta; });
    ++terminaron;
    cv.notify_all();
  }
  void abrir() {
    std::lock_guard b(m);
    abierta = true;
    cv.notify_all();
  }
  // Guards against a hang, not intervals the tests depend on.
  bool esperar_llegados(int n) {
    std::unique_lock b(m);
    return cv.wait_for(b, 20s, [&] { return llegaron >= n; });
  }
  bool esperar_terminados(int n) {
    std::unique_lock b(m);
    return cv.wait_for(b, 20s, [&] { return terminaron >= n; });
  }
};

// Polls a pool figure until it reaches `valor` (a bound against a hang).
template <class F>
bool llega_a(F leer, unsigned valor) {
  auto limite = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < limite) {
    if (leer() == valor) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

TEST(PoolBloqueante, CreceConElTrabajoHastaElMaximoYNoRechazaNada) {
  tareas::PoolBloqueante pool("prueba", 4, 1h);
  EXPECT_EQ(pool.hilos(), 0u);  // nothing starts before work comes
  Compuerta c;
  for (int i = 0; i < 3; ++i) asio::post(pool, [&] { c.pasar(); });
  ASSERT_TRUE(c.esperar_llegados(3));
  EXPECT_EQ(pool.hilos(), 3u);

  // Past the maximum the jobs queue, in order, and all of them run.
  for (int i = 0; i < 5; ++i) asio::post(pool, [&] { c.pasar(); });
  ASSERT_TRUE(c.esperar_llegados(4));
  EXPECT_EQ(pool.hilos(), 4u);
  EXPECT_EQ(pool.pendientes(), 4u);
  c.abrir();
  ASSERT_TRUE(c.esperar_terminados(8));
  EXPECT_EQ(pool.hilos(), 4u);  // a long idle wait: nobody ended yet
}

TEST(PoolBloqueante, UnHiloOciosoTomaElTrabajoSinQueNazcaOtro) {
  tareas::PoolBloqueante pool("prueba", 8, 1h);
  for (int i = 0; i < 20; ++i) {
    std::promise<void> hecho;
    asio::post(pool, [&] { hecho.set_value(); });
    ASSERT_EQ(hecho.get_future().wait_for(20s), std::future_status::ready);
    // The thread goes back to waiting after the job: wait for it so that the
    // next job finds it idle.
    ASSERT_TRUE(llega_a([&] { return pool.ociosos(); }, 1u));
  }
  EXPECT_EQ(pool.hilos(), 1u);
}

TEST(PoolBloqueante, LosHilosOciososTerminanYVuelvenSiHayTrabajo) {
  tareas::PoolBloqueante pool("prueba", 4, 20ms);
  Compuerta c;
  for (int i = 0; i < 3; ++i) asio::post(pool, [&] { c.pasar(); });
  ASSERT_TRUE(c.esperar_llegados(3));
  c.abrir();
  ASSERT_TRUE(c.esperar_terminados(3));
  EXPECT_TRUE(llega_a([&] { return pool.hilos(); }, 0u)) << pool.hilos();

  std::promise<std::string> nombre;
  asio::post(pool, [&] { nombre.set_value(plataforma::hilo_nombre()); });
  auto f = nombre.get_future();
  ASSERT_EQ(f.wait_for(20s), std::future_status::ready);
  // Threads are named in order of creation: this is the fourth one made.
  EXPECT_EQ(f.get(), "prueba-4");
}

TEST(PoolBloqueante, UnTrabajoQueLanzaEsUnPanicoYElPoolSigue) {
  std::mutex m;
  std::string mensaje;
  auto anterior = plataforma::panico_instalar([&](std::string_view, std::string_view, std::string_view t) {
    std::lock_guard b(m);
    mensaje = t;
  });
  {
    tareas::PoolBloqueante pool("prueba", 1, 1h);
    asio::post(pool, [] { throw std::runtime_error("trabajo roto"); });
    std::promise<void> despues;
    asio::post(pool, [&] { despues.set_value(); });
    EXPECT_EQ(despues.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(pool.hilos(), 1u);
  }
  plataforma::panico_instalar(anterior);
  EXPECT_EQ(mensaje, "trabajo roto");
}

TEST(PoolBloqueante, AlDestruirseTerminaLoQueYaEstabaEnCola) {
  std::atomic<int> hechos{0};
  {
    tareas::PoolBloqueante pool("prueba", 2, 1h);
    for (int i = 0; i < 30; ++i) asio::post(pool, [&] {
      std::this_thread::sleep_for(1ms);
      ++hechos;
    });
  }
  EXPECT_EQ(hechos.load(), 30);
}

tareas::Tarea<Resultado<std::string>> en_pool_propio(tareas::PoolBloqueante& pool) {
  auto ejecutor = co_await asio::this_coro::executor;
  auto adentro = co_await asio::co_spawn(pool, []() -> tareas::Tarea<std::string> {
    co_return plataforma::hilo_nombre();
  }(), asio::bind_executor(ejecutor, asio::use_awaitable));
  // Resumed on the runtime, not on the pool.
  co_return adentro + "|" + plataforma::hilo_nombre();
}

TEST(PoolBloqueante, UnaCorrutinaCorreEnElPoolYVuelveASuEjecutor) {
  tareas::PoolBloqueante pool("prueba", 2, 1h);
  auto r = tareas::esperar(en_pool_propio(pool));
  ASSERT_TRUE(r);
  auto barra = r->find('|');
  ASSERT_NE(barra, std::string::npos) << *r;
  EXPECT_EQ(r->substr(0, barra), "prueba-1");
  EXPECT_TRUE(r->substr(barra + 1).starts_with("tareas-")) << *r;
}

}  // namespace
}  // namespace lumo

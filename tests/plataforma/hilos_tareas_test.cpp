/*
 * Checks where an exception ends up when it escapes from a thread, a coroutine or a blocking job,
 * and which thread each kind of work runs on. If nobody waits for the work, the exception goes to
 * the installed panic hook, which the fixture replaces for one test and then restores. If the
 * caller waits, it comes back there: hilo_con_pila throws it again and bloqueante turns it into an
 * error text. Coroutines run on threads whose names start with "tareas-", and blocking jobs run
 * elsewhere so that slow ones do not hold up the rest.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <source_location>
#include <stdexcept>

#include "plataforma/hilos.hpp"
#include "plataforma/tareas.hpp"

namespace lumo {
namespace {

// Catches the panics of one test and lets it wait for the first one.
class Panicos : public ::testing::Test {
 protected:
  struct Panico {
    std::string ubicacion, hilo, mensaje;
  };
  // The hook writes recibido on the thread that panicked while the test waits on its own, so both
  // take m.
  std::mutex m;
  std::condition_variable cv;
  std::optional<Panico> recibido;
  plataforma::GanchoPanico anterior;

  void SetUp() override {
    anterior = plataforma::panico_instalar([this](std::string_view u, std::string_view h, std::string_view t) {
      std::lock_guard b(m);
      // Keeps the first panic, so a later one cannot change what the test compares. The views are
      // copied because their texts need not outlive the call.
      if (!recibido) recibido = Panico{std::string(u), std::string(h), std::string(t)};
      cv.notify_all();
    });
  }
  // The installed hook points to this fixture and has to be replaced before the fixture is
  // destroyed.
  void TearDown() override { plataforma::panico_instalar(anterior); }

  Panico esperar_panico() {
    std::unique_lock b(m);
    // A guard against a hang, not an interval the test depends on.
    cv.wait_for(b, std::chrono::seconds(20), [&] { return recibido.has_value(); });
    // After a timeout this text makes the test's comparison fail legibly, where reading an empty
    // optional would be undefined.
    return recibido.value_or(Panico{"", "", "<ningún pánico>"});
  }
};

// The build makes locations relative to the source tree, so they do not
// depend on the folder it is checked out in (one under ".../src/..." too).
TEST(Ubicaciones, SonRelativasALaRaizDelArbol) {
  const std::string_view aqui = std::source_location::current().file_name();
  EXPECT_EQ(aqui, "tests/plataforma/hilos_tareas_test.cpp");
  EXPECT_EQ(plataforma::archivo_fuente(std::source_location::current().file_name()), aqui);
  EXPECT_EQ(std::string_view(__FILE__), aqui);
}

TEST_F(Panicos, UnaExcepcionQueEscapaDeUnHiloEsUnPanicoConLugarYNombre) {
  // The expected location is the very next line, so these two must stay together.
  const int linea = __LINE__ + 1;
  plataforma::hilo_lanzar("vigia-prueba", [] { throw std::runtime_error("se rompió"); });
  auto p = esperar_panico();
  EXPECT_EQ(p.mensaje, "se rompió");
  EXPECT_EQ(p.hilo, "vigia-prueba");
  EXPECT_EQ(p.ubicacion, "tests/plataforma/hilos_tareas_test.cpp:" + std::to_string(linea));
}

TEST_F(Panicos, ProtegerInformaLoQueNoEsUnaExcepcionEstandarComoSinDetalle) {
  EXPECT_TRUE(plataforma::proteger([] {}));
  EXPECT_FALSE(recibido.has_value());
  // An int carries no text to report, hence the fixed "sin detalle"; the false result tells the
  // caller that the function threw.
  EXPECT_FALSE(plataforma::proteger([] { throw 42; }));
  EXPECT_EQ(esperar_panico().mensaje, "sin detalle");
}

TEST_F(Panicos, UnaTareaQueLanzaEsUnPanico) {
  // The lambda object is gone when this statement ends, while its coroutine may still be running,
  // so it must not capture anything.
  tareas::lanzar([]() -> tareas::Tarea<void> {
    // Suspends and resumes once, so the exception leaves a coroutine that was already resumed by
    // its executor.
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    throw std::logic_error("tarea rota");
  }());
  auto p = esperar_panico();
  EXPECT_EQ(p.mensaje, "tarea rota");
  EXPECT_TRUE(p.hilo.starts_with("tareas-")) << p.hilo;
  EXPECT_TRUE(p.ubicacion.starts_with("tests/plataforma/hilos_tareas_test.cpp:")) << p.ubicacion;
}

TEST(Hilos, ElNombreEsDelHiloQueLoTiene) {
  plataforma::hilo_nombrar("principal-prueba");
  std::string dentro;
  // Capturing dentro by reference works because the call returns only after the function has
  // finished.
  auto r = plataforma::hilo_con_pila("contexto-app", 1 << 20, [&] { dentro = plataforma::hilo_nombre(); });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(dentro, "contexto-app");
  EXPECT_EQ(plataforma::hilo_nombre(), "principal-prueba");
}

// Uses far more stack than a default thread has on Windows (1 MiB).
void comer_pila() {
  // volatile keeps the writes from being dropped, and one write every 4096 bytes touches the whole
  // 6 MiB block.
  volatile char bloque[6 << 20];
  for (std::size_t i = 0; i < sizeof bloque; i += 4096) bloque[i] = static_cast<char>(i);
  ASSERT_EQ(bloque[4096], static_cast<char>(4096));
}

TEST(Hilos, HiloConPilaDaLaPilaPedidaYDevuelveLasExcepciones) {
  // 8 MiB leaves room above the 6 MiB block of comer_pila; if one grows, so must the other.
  auto r = plataforma::hilo_con_pila("pila-grande", 8u << 20, comer_pila);
  ASSERT_TRUE(r) << r.error();
  EXPECT_THROW((void)plataforma::hilo_con_pila("pila", 1 << 20, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
}

TEST(Tareas, BloqueanteResponderOFallar) {
  auto bien = tareas::esperar([]() -> tareas::Tarea<Resultado<int>> {
    co_return co_await tareas::bloqueante([] { return Resultado<int>(7); });
  }());
  ASSERT_TRUE(bien);
  EXPECT_EQ(*bien, 7);

  auto mal = tareas::esperar([]() -> tareas::Tarea<Resultado<int>> {
    co_return co_await tareas::bloqueante([]() -> Resultado<int> { throw std::runtime_error("sin disco"); });
  }());
  ASSERT_FALSE(mal);
  EXPECT_EQ(mal.error(), "El trabajo en segundo plano falló: sin disco");

  auto fallo_propio = tareas::esperar([]() -> tareas::Tarea<Resultado<int>> {
    co_return co_await tareas::bloqueante([] { return Resultado<int>(fallo("No se pudo.")); });
  }());
  // A failure the job returns itself passes through unchanged, without the prefix that a thrown
  // exception gets.
  EXPECT_EQ(fallo_propio.error(), "No se pudo.");
}

// Takes its arguments by value so that the coroutine owns them until it ends, whatever happens to
// the caller's.
tareas::Tarea<Resultado<std::string>> unir_en_el_pool(std::string t, Json d) {
  auto trabajo = [t = std::move(t), d = std::move(d)] { return Resultado<std::string>(t + d["clave"].get<std::string>()); };
  co_return co_await tareas::bloqueante(std::move(trabajo));
}

TEST(Tareas, BloqueanteConservaLoQueElTrabajoCaptura) {
  // The job owns texts and JSON; they must reach it intact and be freed once
  // (run under AddressSanitizer this catches a double free).
  std::string texto(200, 'x');
  // Texts of 200 and 100 characters are too long to be stored inside the string object, so they
  // live on the heap, where a wrong copy or release shows.
  Json datos = {{"clave", std::string(100, 'y')}};
  auto r = tareas::esperar(unir_en_el_pool(texto, datos));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, texto + std::string(100, 'y'));
}

TEST(Tareas, BloqueanteCorreFueraDeLosHilosDeTareas) {
  auto nombres = tareas::esperar([]() -> tareas::Tarea<std::pair<std::string, std::string>> {
    // Taken before the co_await, while the coroutine is still on the thread that started it.
    auto afuera = plataforma::hilo_nombre();
    auto adentro = co_await tareas::bloqueante([] { return Resultado<std::string>(plataforma::hilo_nombre()); });
    co_return std::pair{afuera, adentro.value_or("?")};
  }());
  EXPECT_TRUE(nombres.first.starts_with("tareas-"));
  EXPECT_FALSE(nombres.second.starts_with("tareas-"));
}

TEST(Tareas, TrabajosLargosNoTrabanALosDemas) {
  // Eight jobs held until the end of the test, as long PowerShell runs are.
  std::mutex m;
  std::condition_variable cv;
  bool soltar = false;
  std::vector<std::future<Resultado<int>>> largos;
  // Each job occupies its thread until soltar is true, so the ninth one below can finish early
  // only if eight waiting jobs do not use up the threads.
  for (int i = 0; i < 8; ++i) {
    largos.push_back(asio::co_spawn(tareas::contexto(), [&]() -> tareas::Tarea<Resultado<int>> {
      co_return co_await tareas::bloqueante([&] {
        std::unique_lock b(m);
        cv.wait(b, [&] { return soltar; });
        return Resultado<int>(1);
      });
    }, asio::use_future));
  }
  auto otro = asio::co_spawn(tareas::contexto(), []() -> tareas::Tarea<Resultado<int>> {
    co_return co_await tareas::bloqueante([] { return Resultado<int>(2); });
  }, asio::use_future);
  // A guard against a hang, not an interval the test depends on.
  auto estado = otro.wait_for(std::chrono::seconds(20));
  {
    // The jobs are released before the ASSERT, because a failure there leaves the function and
    // would keep them waiting for good.
    std::lock_guard b(m);
    soltar = true;
  }
  cv.notify_all();
  // estado was taken while the eight were still held. Asking otro only now would prove nothing,
  // since it could have run after the release.
  ASSERT_EQ(estado, std::future_status::ready);
  EXPECT_EQ(otro.get().value_or(0), 2);
  for (auto& f : largos) EXPECT_EQ(f.get().value_or(0), 1);
}

TEST(Tareas, TextoDelFallo) {
  EXPECT_EQ(tareas::texto_fallo_trabajo(std::make_exception_ptr(std::runtime_error("x"))),
            "El trabajo en segundo plano falló: x");
  // Asio reports a cancelled operation as operation_aborted, which gets its own text instead of
  // counting as a failure.
  EXPECT_EQ(tareas::texto_fallo_trabajo(std::make_exception_ptr(asio::system_error(asio::error::operation_aborted))),
            "El trabajo en segundo plano se canceló.");
  EXPECT_EQ(tareas::texto_fallo_trabajo(std::make_exception_ptr(3)), "El trabajo en segundo plano falló sin detalle.");
}

}  // namespace
}  // namespace lumo

/*
 * Starts the background features' threads and keeps the state each one loaded. A start routine
 * hands its file name, defaults, thread name and timetable to `arrancar`, which loads the state,
 * records it under `cerrojo_estados` and then launches a thread that alternates sleeps with an
 * empty pass. These threads sleep on one shared condition variable, so a single `detener` ends
 * their loops. The competitive restore tasks at the end only look for a leftover session; those
 * for the window and the tray then end the app.
 */
#include "app/vecinos.hpp"

#include <condition_variable>
#include <map>
#include <mutex>

#include "config/estado.hpp"
#include "plataforma/hilos.hpp"
#include "registro/registro.hpp"

namespace lumo {

namespace vecinos {

namespace {

// Never destroyed: the threads still sleep on it while the process exits, and
// destroying a condition variable with waiters blocks the exit.
struct Sueno {
  std::mutex cerrojo;
  std::condition_variable cv;
  // Guarded by `cerrojo` and never reset, so a sleep begun after detener() answers false at once.
  bool detenidos = false;
};
Sueno& sueno() {
  // A local static is initialised once even when several threads arrive together, so they share
  // one object.
  static Sueno* s = new Sueno;
  return *s;
}

// What the routines loaded, by file, and which routines ran.
std::mutex cerrojo_estados;
// std::less<> lets estado_cargado search with a string_view without building a string.
std::map<std::string, Json, std::less<>> estados;
std::vector<std::string> corridos;

void arrancar(std::string rutina, std::string_view archivo, const Json& defectos, std::string hilo,
              const Programa& programa) {
  // The file is read before the lock is taken, so readers of the table do not wait for the disk.
  Json estado = cargar_estado(archivo, defectos);
  {
    std::lock_guard l(cerrojo_estados);
    estados[std::string(archivo)] = std::move(estado);
    corridos.push_back(std::move(rutina));
  }
  plataforma::hilo_lanzar(std::move(hilo), [programa] {
    // The feature's pass is not built: the thread only keeps its schedule.
    hilo_periodico(programa, dormir_real(), [] {});
  });
}

}  // namespace

// The wait counts from the end of a pass: with LIMPIEZA the first comes after 90 s and the next
// 1800 s after that one finishes. A stop is noticed only in a sleep, so a running pass is
// completed.
void hilo_periodico(const Programa& programa, const Dormir& dormir, const std::function<void()>& pasada) {
  if (!dormir(programa.primera)) return;
  for (;;) {
    plataforma::proteger(pasada);
    if (!dormir(programa.entre)) return;
  }
}

Dormir dormir_real() {
  return [](std::chrono::milliseconds d) {
    Sueno& s = sueno();
    std::unique_lock l(s.cerrojo);
    // wait_for answers the predicate's value: false after a full sleep, true when stopped, hence
    // the negation. The predicate also keeps a spurious wake-up from cutting the sleep short.
    return !s.cv.wait_for(l, d, [&s] { return s.detenidos; });
  };
}

void detener() {
  Sueno& s = sueno();
  {
    // Setting the flag under the lock keeps a thread that has just checked it from going to sleep
    // and missing the notification.
    std::lock_guard l(s.cerrojo);
    s.detenidos = true;
  }
  s.cv.notify_all();
}

Json cargar_estado(std::string_view archivo, const Json& defectos) {
  Json r = defectos;
  auto leido = estado_leer(archivo);
  if (!leido || !leido->is_object()) return r;
  // Merges top-level members only: {"activo": true} over the RAM defaults keeps both 1024
  // thresholds, while a stored nested object replaces its default whole. Unknown members are kept
  // and types are not checked.
  for (auto it = leido->begin(); it != leido->end(); ++it) r[it.key()] = it.value();
  return r;
}

Json estado_cargado(std::string_view archivo) {
  std::lock_guard l(cerrojo_estados);
  auto it = estados.find(archivo);
  // Returns a copy, so the caller can use it after the lock is released.
  return it == estados.end() ? Json(nullptr) : it->second;
}

std::vector<std::string> arrancados() {
  std::lock_guard l(cerrojo_estados);
  return corridos;
}

}  // namespace vecinos

void ram_auto_arrancar(plataforma::Host&) {
  vecinos::arrancar("ram_auto_arrancar", "ram.json",
                    {{"activo", false}, {"umbralEsperaMb", 1024}, {"umbralLibreMb", 1024}, {"topeEsperaPct", 50}},
                    "ram-auto", vecinos::RAM);
}

void limpieza_auto_arrancar(plataforma::Host&) {
  vecinos::arrancar("limpieza_auto_arrancar", "limpieza.json",
                    {{"activo", false},
                     {"cadaDias", 7},
                     {"ids", {"temp", "tempWindows", "update", "errores", "entrega"}},
                     {"ultima", nullptr},
                     {"ultimoLiberado", nullptr}},
                    "limpieza-auto", vecinos::LIMPIEZA);
}

void alertas_arrancar(plataforma::Host&) {
  vecinos::arrancar("alertas_arrancar", "alertas.json", {{"activo", true}, {"recientes", Json::array()}},
                    "alertas", vecinos::ALERTAS);
}

void superposicion_arrancar(plataforma::Host&) {
  vecinos::arrancar("superposicion_arrancar", "superposicion.json",
                    {{"activo", true}, {"tecla", "Home"}, {"juegos", Json::array()}}, "superposicion",
                    vecinos::SUPERPOSICION);
}

void competitivo_auto_arrancar(plataforma::Host&) {
  vecinos::arrancar("competitivo_auto_arrancar", "competitivo-auto.json",
                    {{"automatico", true},
                     {"apagados", Json::array()},
                     {"configs", Json::object()},
                     {"procesos", Json::object()},
                     {"manuales", Json::array()},
                     {"planJuegoGuid", ""},
                     {"migrado", false}},
                    "competitivo-auto", vecinos::COMPETITIVO_AUTO);
}

void horas_arrancar(plataforma::Host&) {
  vecinos::arrancar("horas_arrancar", "horas.json", {{"juegos", Json::object()}, {"pendiente", Json::object()}},
                    "horas", vecinos::HORAS);
}

Resultado<Json> ram_limpiar() {
  return fallo("La liberación de memoria todavía no está disponible en esta versión.");
}

void superposicion_soltar() {}
void servidor_detener() {}

bool competitivo_restaurar(plataforma::Host&, bool comprobar, std::uint64_t) {
  // No session is ever recorded in memory; with `comprobar` only that one
  // would count.
  if (comprobar) return false;
  // The file is only read, so the warning below returns on each such call while it can still be
  // read.
  auto previo = estado_leer("competitivo.json");
  if (!previo) return false;  // missing or damaged: nothing to restore
  registro_escribir("AVISO", "competitivo",
                    "Quedó una sesión competitiva sin restaurar en competitivo.json y esta versión todavía no "
                    "puede restaurarla.");
  return false;
}

tareas::Tarea<void> competitivo_restaurar_tarea_arranque(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
}

tareas::Tarea<void> competitivo_restaurar_tarea_ventana(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
  // Runs after the attempt has finished and ignores its answer, so the app exits even when nothing
  // was restored.
  app.salir(0);
}

tareas::Tarea<void> competitivo_restaurar_tarea_bandeja(plataforma::Host& app) {
  co_await tareas::bloqueante([&app]() -> Resultado<bool> { return competitivo_restaurar(app, false, 0); });
  app.salir(0);
}

}  // namespace lumo

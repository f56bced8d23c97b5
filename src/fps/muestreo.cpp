/*
 * A background thread compares each snapshot of the machine's processes with the one before it and
 * keeps the busiest few as a sample. The thread and the Muestreo object share one Estado, whose
 * mutex guards the stop flag and the samples handed over at the end. Until then the samples gather
 * in a vector local to the thread, so a caller gets them by stopping the thread and joining it.
 */
#include "fps/muestreo.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "plataforma/hilos.hpp"
#include "plataforma/procesos_carga.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

// "Juego.EXE.exe" -> "juego".
std::string nombre_propio(std::string exe) {
  // Lower-casing comes first because the suffix test below compares exact characters and would
  // miss ".EXE".
  exe = plataforma::ascii_minusculas(exe);
  while (exe.ends_with(".exe")) exe.resize(exe.size() - 4);
  return exe;
}

}  // namespace

InstantaneaProcesos fps_procesos_muestrear() {
  InstantaneaProcesos salida;
  for (auto& p : plataforma::procesos_cargas())
    salida[{p.pid, p.creado, nombre_propio(p.exe)}] = ValoresProceso{p.cpu, p.bytes};
  return salida;
}

std::vector<CargaProceso> fps_muestra_armar(const InstantaneaProcesos& previa, const InstantaneaProcesos& actual,
                                            const std::vector<std::string>& propios, double intervalo_s,
                                            unsigned procesadores) {
  std::vector<CargaProceso> cargas;
  for (const auto& [clave, valores] : actual) {
    const auto& nombre = std::get<2>(clave);
    if (std::find(propios.begin(), propios.end(), nombre) != propios.end()) continue;
    // Stays empty for a process that appeared since the earlier snapshot; fps_muestra_calcular
    // then decides whether it yields a load at all.
    std::optional<ValoresProceso> previo;
    if (auto it = previa.find(clave); it != previa.end()) previo = it->second;
    auto c = fps_muestra_calcular(previo, ClaveProceso{std::get<0>(clave), std::get<1>(clave), nombre}, valores,
                                  intervalo_s, procesadores);
    if (c) cargas.push_back(std::move(*c));
  }
  // Loads of equal score keep the order of the map, lowest pid first, which also settles who
  // survives the cut to five.
  std::stable_sort(cargas.begin(), cargas.end(),
                   [](const CargaProceso& a, const CargaProceso& b) { return a.puntaje() > b.puntaje(); });
  if (cargas.size() > 5) cargas.resize(5);
  return cargas;
}

struct Muestreo::Estado {
  std::mutex m;
  std::condition_variable cv;
  bool parar = false;
  std::vector<MuestraProcesos> muestras;
};

Muestreo::~Muestreo() { (void)detener_y_juntar(); }

std::vector<MuestraProcesos> Muestreo::detener_y_juntar() {
  if (estado_) {
    {
      std::lock_guard l(estado_->m);
      estado_->parar = true;
    }
    estado_->cv.notify_all();
  }
  // Joined without the lock: the thread needs the same mutex to leave its wait and to store its
  // samples, so holding it here would deadlock. On a later call, such as the destructor's, the
  // thread is no longer joinable and this step is skipped.
  if (hilo_.joinable()) hilo_.join();
  if (!estado_) return {};
  std::lock_guard l(estado_->m);
  return std::move(estado_->muestras);
}

std::unique_ptr<Muestreo> fps_muestreo_iniciar(std::vector<std::string> propios, Muestreo::Fuente fuente,
                                               std::chrono::milliseconds paso) {
  if (!fuente) fuente = fps_procesos_muestrear;
  std::unique_ptr<Muestreo> m(new Muestreo());
  m->estado_ = std::make_shared<Muestreo::Estado>();
  auto estado = m->estado_;
  auto cuerpo = [estado, propios = std::move(propios), fuente = std::move(fuente), paso] {
    plataforma::hilo_nombrar("fps_muestreo");
    std::vector<MuestraProcesos> muestras;
    const bool bien = plataforma::proteger([&] {
      const unsigned procesadores = plataforma::procesadores_logicos();
      // This snapshot is only the base for the first difference and gives no sample itself.
      auto previa = fuente();
      auto antes = std::chrono::steady_clock::now();
      for (;;) {
        bool parar;
        {
          std::unique_lock l(estado->m);
          // A stop during the wait still takes the round's sample, so that a
          // stutter of the last second has one.
          parar = estado->cv.wait_for(l, paso, [&] { return estado->parar; });
        }
        auto actual = fuente();
        const auto ahora = std::chrono::steady_clock::now();
        // The measured time counts rather than `paso`, since a stop cuts the wait short. The floor
        // of 1 ms keeps the interval above zero when two snapshots come almost together.
        const double intervalo = std::max(std::chrono::duration<double>(ahora - antes).count(), 0.001);
        muestras.push_back({fps_muestra_armar(previa, actual, propios, intervalo, procesadores), ahora});
        previa = std::move(actual);
        antes = ahora;
        if (parar) break;
      }
    });
    std::lock_guard l(estado->m);
    // After a failure the rounds already gathered are dropped and the shared vector stays empty.
    if (bien) estado->muestras = std::move(muestras);
  };
  try {
    m->hilo_ = std::thread(std::move(cuerpo));
  } catch (...) {
    return nullptr;
  }
  return m;
}

}  // namespace lumo

/*
 * Installs the temperature driver through a PowerShell script. The installer's path travels as the
 * script's argument, while the expected digest is written into the script's text. Only when the
 * script succeeds are the process-wide flag raised and the history entry added, in that order.
 */
#include "temperatura/temperatura.hpp"

#include <string>

#include "historial/historial.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"
#include "ps/ps.hpp"
#include "temperatura/digesto.hpp"
#include "temperatura/scripts.hpp"

namespace lumo {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view MARCA_DIGESTO = "@DIGESTO_PAWNIO@";

// Plain function: braced JSON inside the coroutine below trips g++ 12.
Json con_ruta(const fs::path& ruta) {
  Json o = Json::object();
  o["ruta"] = plataforma::ruta_a_texto(ruta);
  return o;
}

}  // namespace

std::atomic<bool>& driver_temperatura_instalado() {
  // Created at the first call, so it does not depend on the initialization order of other source
  // files.
  static std::atomic<bool> instalado{false};
  return instalado;
}

Resultado<fs::path> temperatura_ruta_instalador() {
  fs::path carpeta;
  if (auto v = plataforma::entorno_leer("LUMO_DIR_RECURSOS"); v && !v->empty()) {
    carpeta = plataforma::texto_a_ruta(*v);
  } else {
    auto propio = plataforma::programa_propio();
    if (!propio) return fallo(propio.error());
    carpeta = propio->parent_path();
  }
  return carpeta / "recursos" / "pawnio" / "PawnIO_setup.exe";
}

std::string temperatura_script_instalar() {
  std::string texto(scripts::temperatura::instalar_driver.texto);
  // Only the first marker is replaced; a text without it is returned as it is.
  if (auto i = texto.find(MARCA_DIGESTO); i != std::string::npos)
    texto.replace(i, MARCA_DIGESTO.size(), DIGESTO_PAWNIO);
  return texto;
}

tareas::Tarea<Resultado<Json>> temperatura_instalar_driver() {
  auto ruta = temperatura_ruta_instalador();
  if (!ruta) co_return fallo(ruta.error());
  const auto plazo = std::chrono::duration_cast<std::chrono::milliseconds>(scripts::temperatura::instalar_driver.plazo);
  std::optional<Json> arg(con_ruta(*ruta));
  auto corrida = ps_ejecutar_async_con_plazo(temperatura_script_instalar(), plazo, std::move(arg));
  auto r = co_await std::move(corrida);
  if (!r) co_return fallo(r.error());
  // Set before the history is written: if that fails, the command reports an error, but the driver
  // is installed and the reader must still reopen its source.
  driver_temperatura_instalado().store(true);
  if (auto h = historial_agregar("instalar", "Instalaste PawnIO para ver la temperatura del procesador"); !h)
    co_return fallo(h.error());
  co_return Json(nullptr);
}

}  // namespace lumo

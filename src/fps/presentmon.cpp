/*
 * Finds the PresentMon executable, builds the command lines for the meter and the overlay, and
 * ends trace sessions by name. The start arguments and fps_presentmon_terminar_todas use the same
 * session constants, so a session can be ended without a handle to the process that began it.
 * Ending one means running PresentMon once more, which is why that step needs the executable's
 * path too.
 */
#include "fps/presentmon.hpp"

#include <system_error>

#include "plataforma/proceso.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {

Resultado<std::filesystem::path> fps_presentmon_ruta_en(const std::filesystem::path& carpeta) {
  auto ruta = carpeta / "recursos" / "PresentMon.exe";
  std::error_code ec;
  (void)std::filesystem::status(ruta, ec);
  // An error while examining the path counts as a missing file and gives the same message.
  if (ec || !std::filesystem::exists(ruta, ec)) return fallo(std::string(FALTA_PRESENTMON));
  return ruta;
}

Resultado<std::filesystem::path> fps_presentmon_ruta() {
  auto propio = plataforma::programa_propio();
  if (!propio) return fallo(propio.error());
  return fps_presentmon_ruta_en(propio->parent_path());
}

std::vector<std::string> fps_presentmon_args_medidor(const std::vector<std::string>& nombres) {
  std::vector<std::string> a{"--output_stdout", "--no_console_stats", "--stop_existing_session", "--session_name",
                             std::string(SESION_MEDIDOR)};
  // Two names give four arguments, a flag before each; an empty list adds no process filter.
  for (const auto& n : nombres) {
    a.push_back("--process_name");
    a.push_back(n);
  }
  return a;
}

std::vector<std::string> fps_presentmon_args_superposicion(std::uint32_t pid) {
  return {"--output_stdout",  "--no_console_stats",       "--stop_existing_session",
          "--terminate_on_proc_exit", "--session_name", std::string(SESION_SUPERPOSICION),
          "--process_id",     std::to_string(pid)};
}

void fps_presentmon_terminar(const std::filesystem::path& presentmon, std::string_view sesion) {
  plataforma::Orden orden;
  orden.programa = plataforma::ruta_a_texto(presentmon);
  orden.argumentos = {"--terminate_existing_session", "--session_name", std::string(sesion)};
  // A PresentMon that hangs must not hold the meter's thread or the exit.
  orden.plazo = std::chrono::seconds(10);
  (void)plataforma::ejecutar(orden);
}

void fps_presentmon_terminar_todas() {
  auto ruta = fps_presentmon_ruta();
  if (!ruta) return;
  fps_presentmon_terminar(*ruta, SESION_MEDIDOR);
  fps_presentmon_terminar(*ruta, SESION_SUPERPOSICION);
}

}  // namespace lumo

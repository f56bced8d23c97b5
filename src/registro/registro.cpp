// The daily log: start, line writer, the web interface's command and the
// panic hook.
#include "registro/registro.hpp"

#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>

#include "plataforma/archivos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/registro_windows.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "plataforma/tiempo.hpp"
#include "registro/plegar.hpp"

#ifndef LUMO_VERSION
#error "LUMO_VERSION comes from src/registro/CMakeLists.txt"
#endif

namespace lumo {
namespace {

constexpr std::size_t MAX_ORIGEN_VENTANA = 60;
constexpr auto ANTIGUEDAD_MAXIMA = std::chrono::seconds(604800);  // seven days

// Guards carpeta, which doubles as the on/off switch of the log: while it is empty,
// registro_escribir drops every line.
std::mutex candado_carpeta;
std::optional<std::filesystem::path> carpeta;

// Keeps the hooks to one installation even when registro_iniciar runs again. A second
// std::set_terminate would return al_terminar itself as the previous handler, and al_terminar
// would then call itself without end.
std::once_flag gancho_instalado;
std::terminate_handler terminar_anterior = nullptr;

std::string dos_cifras(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

void escribir_panico(std::string_view ubicacion, std::string_view hilo, std::string_view mensaje) {
  std::string origen(ubicacion);
  origen += " (hilo ";
  origen += hilo.empty() ? std::string_view("sin nombre") : hilo;
  origen += ")";
  registro_escribir("PANIC", origen, mensaje.empty() ? std::string_view("sin detalle") : mensaje);
}

// std::terminate: an exception that nothing caught, or a broken invariant.
[[noreturn]] void al_terminar() {
  std::string mensaje = "sin detalle";
  // There may be no current exception, for example when a joinable std::thread is destroyed; the
  // default text then stays.
  if (auto e = std::current_exception()) mensaje = plataforma::texto_excepcion(e);
  escribir_panico("std::terminate", plataforma::hilo_nombre(), mensaje);
  // A terminate handler must not return, so std::abort below covers both a missing previous
  // handler and one that comes back.
  if (terminar_anterior) terminar_anterior();
  std::abort();
}

void instalar_gancho() {
  std::call_once(gancho_instalado, [] {
    // The previous hook is known only once panico_instalar returns, after the lambda has been
    // built. Both therefore share this cell, which is filled afterwards; the lambda tests it
    // before calling because it may be empty.
    auto anterior = std::make_shared<plataforma::GanchoPanico>();
    *anterior = plataforma::panico_instalar(
        [anterior](std::string_view ubicacion, std::string_view hilo, std::string_view mensaje) {
          escribir_panico(ubicacion, hilo, mensaje);
          if (*anterior) (*anterior)(ubicacion, hilo, mensaje);
        });
    terminar_anterior = std::set_terminate(al_terminar);
  });
}

void podar(const std::filesystem::path& logs) try {
  std::error_code ec;
  std::filesystem::directory_iterator it(logs, ec);
  if (ec) return;
  auto ahora = std::filesystem::file_time_type::clock::now();
  // Advancing the iterator can throw, unlike its construction with ec above; the handler of the
  // function's try block catches that.
  for (const auto& entrada : it) {
    // Exactly ".log": other files and upper-case extensions stay.
    if (entrada.path().extension() != ".log") continue;
    std::error_code e2;
    auto cuando = std::filesystem::last_write_time(entrada.path(), e2);
    if (e2) continue;
    // Age counts from the last write, not from the date in the file name, and a file exactly
    // 604800 seconds old stays.
    if (ahora - cuando > ANTIGUEDAD_MAXIMA) std::filesystem::remove(entrada.path(), e2);
  }
} catch (...) {
  // The listing broke off: what was not reached stays until the next start.
}

}  // namespace

std::string registro_texto_windows() {
  // 128 UTF-16 units = the 256-byte buffer the value is read into.
  constexpr std::string_view CLAVE = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  auto build = plataforma::reg_leer_texto(plataforma::Colmena::hklm, CLAVE, "CurrentBuild", 128);
  auto version = plataforma::reg_leer_texto(plataforma::Colmena::hklm, CLAVE, "DisplayVersion", 128);
  // With build "22631" and version "23H2" the text is "build 22631, 23H2"; without a version the
  // comma goes too.
  std::string texto = "build " + build.value_or("");
  if (version && !version->empty()) texto += ", " + *version;
  return texto;
}

void registro_iniciar(const std::vector<std::string>& argumentos) try {
  auto local = plataforma::dir_datos_locales();
  if (!local) return;
  auto logs = *local / "logs";
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  if (ec || !std::filesystem::is_directory(logs, ec)) return;
  podar(logs);
  {
    // The block ends the lock before registro_escribir runs: that call locks the same
    // non-recursive mutex through registro_carpeta and would deadlock. The folder must also be set
    // first, or the opening line would be dropped.
    std::lock_guard b(candado_carpeta);
    carpeta = logs;
  }
  std::string mensaje = "Se abrió Ombrevale Lumo " LUMO_VERSION " (Windows " + registro_texto_windows() + ")";
  if (argumentos.size() > 1) {
    mensaje += " con";
    for (std::size_t i = 1; i < argumentos.size(); ++i) mensaje += " " + argumentos[i];
  }
  registro_escribir("INFO", "app", mensaje);
  instalar_gancho();
} catch (...) {
  // Start-up goes on without whatever part of the log could not be set up.
}

void registro_detener() {
  // The hooks stay installed; with no folder they write nothing but still pass on to the previous
  // handlers.
  std::lock_guard b(candado_carpeta);
  carpeta.reset();
}

std::optional<std::filesystem::path> registro_carpeta() {
  // Returns a copy, so callers use the path without holding the lock.
  std::lock_guard b(candado_carpeta);
  return carpeta;
}

void registro_escribir(std::string_view nivel, std::string_view origen, std::string_view mensaje) {
  try {
    auto dir = registro_carpeta();
    if (!dir) return;
    // File name and time of day come from this one reading, so a line written around midnight
    // cannot land in the wrong day's file.
    auto t = plataforma::hora_local();
    auto nombre = std::to_string(t.anio) + "-" + dos_cifras(t.mes) + "-" + dos_cifras(t.dia) + ".log";
    std::string linea = dos_cifras(t.hora) + ":" + dos_cifras(t.minuto) + ":" + dos_cifras(t.segundo);
    linea += " [";
    // The level goes in unfolded, so callers must pass a fixed word; registro_anotar maps the
    // page's text to one of three for this reason.
    linea += nivel;
    linea += "] ";
    // The origin can come from a page: a line break there would forge a line.
    linea += detalle::plegar_saltos(plataforma::utf8_reparar(origen));
    linea += ": ";
    linea += registro_depurar(mensaje);
    linea += "\n";
    (void)plataforma::anexar_archivo(*dir / nombre, linea);
  } catch (...) {
    // A lost line is all a failure here may cost.
  }
}

void registro_anotar(std::string_view nivel, std::string_view origen, std::string_view mensaje) {
  std::string_view n = nivel == "error" ? "ERROR" : nivel == "aviso" ? "AVISO" : "INFO";
  std::string o = "ventana/";
  // The limit counts characters, not bytes: sixty "ñ" take 120 bytes and all stay. The prefix is
  // not part of the sixty.
  o += origen.substr(0, plataforma::utf8_bytes_de(origen, MAX_ORIGEN_VENTANA));
  registro_escribir(n, o, mensaje);
}

Resultado<void> registro_abrir_carpeta() {
  auto dir = registro_carpeta();
  if (!dir) return fallo("El registro no está disponible.");
  return plataforma::lanzar_sin_esperar("explorer.exe", {plataforma::ruta_a_texto(*dir)});
}

}  // namespace lumo

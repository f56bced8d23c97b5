/*
 * Carries out small one-shot actions through Windows programs, the registry and the window host,
 * turning failures into an error text or an empty optional. The longest path is the Steam lookup:
 * steam_cuenta asks the registry for the running client's user, and only without a usable number
 * does it read loginusers.vdf from the folder the registry names and pass the text to
 * steam_cuenta_de_loginusers. No result is kept between calls.
 */
#include "sistema/sistema.hpp"

#include <charconv>
#include <cstdint>

#include "plataforma/archivos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/registro_windows.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

namespace lumo {

void ventana_mostrar(plataforma::Host& app) {
  if (!app.existe_ventana("main")) return;
  // Each step runs even when the one before failed.
  (void)app.ventana_mostrar("main");
  (void)app.ventana_restaurar("main");
  (void)app.ventana_enfocar("main");
}

tareas::Tarea<Resultado<bool>> es_admin() {
  // The lambda captures nothing, so the job relies on no caller's data while the coroutine is
  // suspended.
  co_return co_await tareas::bloqueante([] { return Resultado<bool>(ps_es_admin()); });
}

Resultado<void> pc_reiniciar() {
  auto r = plataforma::lanzar_sin_esperar("shutdown.exe", {"/r", "/t", "5"});
  // Only a failed launch is reported; whatever shutdown.exe answers later does not reach the
  // caller.
  if (!r) return fallo("No se pudo reiniciar: " + r.error());
  return {};
}

Resultado<void> abrir_restaurar_sistema() {
  auto r = plataforma::lanzar_sin_esperar("rstrui.exe", {});
  if (!r) return fallo("No se pudo abrir Restaurar sistema: " + r.error());
  return {};
}

std::optional<std::string> reg_leer_texto(std::string_view clave, std::string_view valor, bool texto) {
  if (texto) return plataforma::reg_leer_texto(plataforma::Colmena::hkcu, clave, valor, 520);
  auto n = plataforma::reg_leer_dword(plataforma::Colmena::hkcu, clave, valor);
  // A stored zero is a value and comes back as "0", so callers for whom zero means none must test
  // it, as steam_cuenta does.
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

namespace {

// Added to the 32-bit account number to give the 64-bit id: an ActiveUser of 1 becomes
// 76561197960265729.
constexpr std::uint64_t BASE_STEAM_ID = 76561197960265728ULL;

using plataforma::recortar;

std::optional<std::uint64_t> numero(std::string_view s) {
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first non-digit without an error, so the end is compared too: "12a"
  // reads 12 but is refused. A sign or a value beyond 64 bits is refused as well.
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

bool es_id_cuenta(std::string_view s) {
  if (s.size() != 17 || !s.starts_with("7656")) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string> steam_cuenta_de_loginusers(std::string_view texto) {
  std::optional<std::string> actual;
  std::optional<std::string> mejor;
  std::uint64_t mejor_marca = 0;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    auto fin = texto.find('\n', inicio);
    std::string_view linea = texto.substr(inicio, fin == std::string_view::npos ? std::string_view::npos : fin - inicio);
    // Going one past the end after the last line ends the loop, while a text without a final
    // newline still gives that line.
    inicio = fin == std::string_view::npos ? texto.size() + 1 : fin + 1;
    if (linea.ends_with('\r')) linea.remove_suffix(1);

    std::string_view limpia = recortar(linea);
    std::string_view sin_comillas = limpia;
    while (sin_comillas.starts_with('"')) sin_comillas.remove_prefix(1);
    while (sin_comillas.ends_with('"')) sin_comillas.remove_suffix(1);
    // Only an account's own line passes: a key with a value keeps its inner quotes after the outer
    // ones are stripped.
    if (es_id_cuenta(sin_comillas)) {
      actual = std::string(sin_comillas);
      continue;
    }
    if (!actual) continue;
    const std::string baja = plataforma::ascii_minusculas(limpia);
    if (baja.starts_with("\"mostrecent\"")) {
      // The mark wins at once, even over a newer timestamp read earlier.
      if (linea.ends_with("\"1\"")) return actual;
    } else if (baja.starts_with("\"timestamp\"")) {
      std::uint64_t marca = 0;
      auto ultima = limpia.rfind('"');
      auto penultima = ultima == 0 ? std::string_view::npos : limpia.rfind('"', ultima - 1);
      // The value lies between the last two quotes: "Timestamp" "1700000000" gives 1700000000. One
      // that is not a number counts as 0, so its account can still be chosen when no other has a
      // higher mark.
      if (penultima != std::string_view::npos)
        marca = numero(limpia.substr(penultima + 1, ultima - penultima - 1)).value_or(0);
      // On a tie the account listed first stays.
      if (!mejor || mejor_marca < marca) {
        mejor = actual;
        mejor_marca = marca;
      }
    }
  }
  return mejor;
}

std::optional<std::string> steam_cuenta() {
  if (auto activo = reg_leer_texto("Software\\Valve\\Steam\\ActiveProcess", "ActiveUser", false)) {
    // Zero or an unreadable number falls through to the file.
    if (auto n = numero(*activo); n && *n != 0) return std::to_string(*n + BASE_STEAM_ID);
  }
  auto carpeta = reg_leer_texto("Software\\Valve\\Steam", "SteamPath", true);
  if (!carpeta) return std::nullopt;
  auto texto = plataforma::leer_archivo(plataforma::texto_a_ruta(*carpeta) / "config" / "loginusers.vdf");
  if (!texto) return std::nullopt;
  return steam_cuenta_de_loginusers(*texto);
}

void competitivo_avisar_reporte(plataforma::Host& app, bool abrir, const std::string& titulo,
                                const std::string& texto) {
  const std::string principal = "main";
  if (abrir) {
    ventana_mostrar(app);
    return;
  }
  auto si = [](Resultado<bool> r) { return r && *r; };
  // A failed query counts as not looking (an unknown minimised state is taken as minimised), so a
  // failure leads to a notice and not to silence.
  const bool mirando = app.existe_ventana(principal) && si(app.ventana_visible(principal)) &&
                       !app.ventana_minimizada(principal).value_or(true) && si(app.ventana_enfocada(principal));
  if (mirando) return;
  (void)app.notificar(titulo, texto);
}

}  // namespace lumo

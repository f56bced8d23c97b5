// The relay lines that Counter-Strike 2 and Deadlock write into their console
// log: which relay was chosen as primary, the direct address of the server
// and how the ping splits between the way to the relay and beyond it.
#include <cstdint>
#include <limits>

#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "servidor/servidor.hpp"

namespace lumo::servidor {
namespace {

// An unsigned decimal as the game's numbers are read: an optional "+", then
// only digits, no overflow.
template <class T>
std::optional<T> sin_signo(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > std::numeric_limits<T>::max()) return std::nullopt;
  }
  return static_cast<T>(v);
}

bool blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The session `id` stays when it is the remembered one; any other replaces it.
SesionSdr& recordar(std::optional<SesionSdr>& sesion, std::string_view id) {
  if (!sesion || sesion->id != id) sesion = sesion_nueva(std::string(id));
  return *sesion;
}

}  // namespace

SesionSdr sesion_nueva(std::string id) {
  SesionSdr s;
  s.id = std::move(id);
  return s;
}

std::optional<std::uint32_t> ip_leer(std::string_view texto) {
  const auto abre = texto.find('(');
  if (abre == std::string_view::npos) return std::nullopt;
  const auto dos_puntos = texto.find(':', abre + 1);
  if (dos_puntos == std::string_view::npos) return std::nullopt;
  std::string_view dentro = texto.substr(abre + 1, dos_puntos - abre - 1);
  std::uint32_t r = 0;
  for (int parte = 0; parte < 4; ++parte) {
    const auto punto = dentro.find('.');
    if ((parte < 3) == (punto == std::string_view::npos)) return std::nullopt;  // exactly four parts
    const auto octeto = sin_signo<std::uint8_t>(dentro.substr(0, punto));
    if (!octeto) return std::nullopt;
    r = r << 8 | *octeto;
    dentro = punto == std::string_view::npos ? std::string_view{} : dentro.substr(punto + 1);
  }
  return r;
}

std::optional<PingSdr> ping_leer(std::string_view texto) {
  constexpr std::string_view PING = "Ping = ", IGUAL = " = ";
  const auto p = texto.find(PING);
  if (p == std::string_view::npos) return std::nullopt;
  std::string_view resto = texto.substr(p + PING.size());
  const auto igual = resto.find(IGUAL);
  if (igual == std::string_view::npos) return std::nullopt;
  const auto total = sin_signo<std::uint32_t>(resto.substr(0, igual));
  if (!total) return std::nullopt;
  PingSdr r{*total, {}};
  resto = resto.substr(igual + IGUAL.size());
  while (!resto.empty() && blanco(resto.front())) resto.remove_prefix(1);
  std::size_t fin = 0;
  while (fin < resto.size() && !blanco(resto[fin])) ++fin;
  if (fin == 0) return r;  // no word after " = ": no parts
  std::string_view palabra = resto.substr(0, fin);
  for (;;) {
    const auto mas = palabra.find('+');
    const auto parte = sin_signo<std::uint32_t>(palabra.substr(0, mas));
    if (!parte) break;
    r.partes.push_back(*parte);
    if (mas == std::string_view::npos) break;
    palabra = palabra.substr(mas + 1);
  }
  return r;
}

void linea_procesar(std::optional<SesionSdr>& sesion, std::string_view linea) {
  const auto marca = linea.find("[#");
  if (marca == std::string_view::npos) return;
  const std::string_view despues = linea.substr(marca + 2);
  const auto blanco_id = despues.find(' ');
  if (blanco_id == std::string_view::npos) return;
  const std::string_view id = despues.substr(0, blanco_id);
  const std::string_view texto = despues.substr(blanco_id + 1);
  if (!texto.starts_with("SDR server")) return;
  const auto cierre = texto.find("] ");
  if (cierre == std::string_view::npos) return;
  const std::string_view mensaje = texto.substr(cierre + 2);

  if (mensaje.starts_with("closed") || mensaje.starts_with("problem detected")) {
    if (sesion && sesion->id == id) sesion.reset();
    return;
  }
  constexpr std::string_view PIDIENDO = "Requesting session from ";
  if (mensaje.starts_with(PIDIENDO)) {
    SesionSdr& s = recordar(sesion, id);
    const std::string_view resto = mensaje.substr(PIDIENDO.size());
    const auto ip = ip_leer(resto);
    const auto ping = ping_leer(resto);
    // A direct connection: the whole ping lies before the server.
    if (ip && ping && ping->partes.size() == 2 && ping->partes[1] == 0) s.directa = ip;
    return;
  }
  if (mensaje.starts_with("Selecting ") && mensaje.find(" as primary") != std::string_view::npos) {
    SesionSdr& s = recordar(sesion, id);
    const auto ip = ip_leer(mensaje);
    const auto ping = ping_leer(mensaje);
    if (ip && ping) {
      s.primaria = ip;
      s.total = ping->total;
      s.frente = ping->partes.empty() ? 0 : ping->partes.front();
    }
  }
}

void consola_agregar(LecturaConsola& l, std::string_view bytes, std::size_t maximo) {
  while (!bytes.empty()) {
    const auto fin = bytes.find('\n');
    const std::string_view trozo = bytes.substr(0, fin);
    const bool completa = fin != std::string_view::npos;
    bytes.remove_prefix(completa ? fin + 1 : bytes.size());
    std::string_view linea;
    if (l.descartando) {
      // The rest of a line already too long: nothing of it counts.
    } else if (l.pendiente.size() + trozo.size() > maximo) {
      l.pendiente.clear();
      l.descartando = true;
    } else if (l.pendiente.empty() && completa) {
      linea = trozo;  // a whole line inside this read: no copy
    } else {
      l.pendiente.append(trozo);
      linea = l.pendiente;
    }
    if (!completa) return;
    if (!l.descartando) {
      if (linea.ends_with('\r')) linea.remove_suffix(1);
      // Lines are decoded whole, so a character split between two reads is
      // not lost.
      linea_procesar(l.sesion, plataforma::utf8_reparar(linea));
    }
    l.pendiente.clear();
    l.descartando = false;
  }
}

std::optional<std::filesystem::path> consola_ruta(const std::filesystem::path& exe) {
  const std::string nombre = plataforma::ascii_minusculas(plataforma::ruta_a_texto(exe.stem()));
  std::string_view carpeta;
  if (nombre == "deadlock")
    carpeta = "citadel";
  else if (nombre == "cs2")
    carpeta = "csgo";
  else
    return std::nullopt;
  // …\game\bin\win64\cs2.exe: the third ancestor is the folder that holds bin.
  std::filesystem::path ancestro = exe;
  for (int i = 0; i < 3; ++i) {
    std::filesystem::path padre = ancestro.parent_path();
    if (padre.empty() || padre == ancestro) return std::nullopt;
    ancestro = std::move(padre);
  }
  return ancestro / plataforma::texto_a_ruta(carpeta) / "console.log";
}

}  // namespace lumo::servidor

// The simulated Windows' state file and its registry helpers.
#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/texto.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "plataforma/archivos.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::simulado {
namespace fs = std::filesystem;

Resultado<fs::path> ruta_estado() {
  // A variable that is set but empty counts as unset.
  if (const char* v = std::getenv("LUMO_WINDOWS_SIMULADO"); v && *v) return fs::path(v);
  auto local = plataforma::dir_datos_locales();
  if (!local) return fallo(local.error());
  return *local / "windows-simulado.json";
}

Json estado_por_defecto() {
  Json registro = Json::object();
  registro["HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"] = {
      {"CurrentBuild", {{"tipo", "String"}, {"valor", "22631"}}},
      {"CurrentBuildNumber", {{"tipo", "String"}, {"valor", "22631"}}},
      {"DisplayVersion", {{"tipo", "String"}, {"valor", "23H2"}}},
  };
  // The JSON library turns a braced list of pairs that start with a string into an object and any
  // other list into an array, so "planes" becomes an array of three objects. Keep that shape when
  // editing.
  return {
      {"admin", true},
      {"registro", std::move(registro)},
      {"planes",
       {
           {{"guid", "381b4222-f694-41f0-9685-ff5bb260df2e"}, {"nombre", "Equilibrado"}, {"activo", true}},
           {{"guid", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}, {"nombre", "Alto rendimiento"}, {"activo", false}},
           {{"guid", "a1841308-3bce-4d00-b1b0-c1d4c2f5c0a2"}, {"nombre", "Economizador"}, {"activo", false}},
       }},
  };
}

// Takes no lock itself: a caller that means to save must hold the Cerrojo from before this call
// until guardar has returned.
Resultado<Json> cargar() {
  auto ruta = ruta_estado();
  if (!ruta) return fallo(ruta.error());
  std::error_code ec;
  if (!fs::exists(*ruta, ec)) return estado_por_defecto();
  auto texto = plataforma::leer_archivo(*ruta);
  if (!texto) return fallo("No se pudo leer el Windows simulado: " + texto.error());
  // With exceptions off, a parse error gives a discarded value, which the next test turns into a
  // failure.
  Json estado = Json::parse(*texto, nullptr, false);
  if (estado.is_discarded() || !estado.is_object())
    return fallo("El estado del Windows simulado (" + plataforma::ruta_a_texto(*ruta) +
                 ") no es un objeto JSON válido.");
  // Only missing top-level areas are filled in. A "registro" that is present but lacks the
  // CurrentVersion key stays as it is.
  const Json defecto = estado_por_defecto();
  for (auto& [clave, valor] : defecto.items())
    if (!estado.contains(clave)) estado[clave] = valor;
  return estado;
}

Resultado<void> guardar(const Json& estado) {
  auto ruta = ruta_estado();
  if (!ruta) return fallo(ruta.error());
  auto r = plataforma::escribir_atomico(*ruta, estado.dump(2));
  if (!r) return fallo("No se pudo guardar el Windows simulado: " + r.error());
  return {};
}

// The source gives up its descriptor; if both kept it, destroying the moved-from object would
// close it and release the lock early.
Cerrojo::Cerrojo(Cerrojo&& otro) noexcept : fd_(otro.fd_) { otro.fd_ = -1; }
Cerrojo::~Cerrojo() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

// Blocks until the lock is free. Each call opens the file anew, and flock treats separate opens as
// rivals even within one process, so a thread that already holds a Cerrojo would wait for itself
// forever.
Resultado<Cerrojo> bloquear() {
  auto ruta = ruta_estado();
  if (!ruta) return fallo(ruta.error());
  std::error_code ec;
  // On a first run the folder may not exist yet. The error is not looked at here because the open
  // below then fails and reports it.
  if (ruta->has_parent_path()) fs::create_directories(ruta->parent_path(), ec);
  // The lock has its own file because guardar replaces the state file by renaming: a lock on the
  // old file would not hold back a process that opens the new one.
  std::string lock = ruta->string() + ".lock";
  // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise hold
  // the lock after this process closes it.
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fallo("No se pudo bloquear el Windows simulado: " + std::string(std::strerror(errno)));
  while (::flock(fd, LOCK_EX) != 0) {
    // A signal can interrupt the wait; that is no failure, so it tries again.
    if (errno == EINTR) continue;
    // Saved first, because close may change errno.
    int e = errno;
    ::close(fd);
    return fallo("No se pudo bloquear el Windows simulado: " + std::string(std::strerror(e)));
  }
  return Cerrojo(fd);
}

// An area that exists is returned whatever its type, so callers that need an array or an object
// check for it themselves.
Json& area(Json& estado, std::string_view clave, Json defecto) {
  std::string k(clave);
  if (!estado.contains(k)) estado[k] = std::move(defecto);
  return estado[k];
}

// ---- Registry ---------------------------------------------------------------

namespace {

bool empieza_sin_mayus(std::string_view s, std::string_view prefijo) {
  return s.size() >= prefijo.size() && plataforma::ascii_minusculas(s.substr(0, prefijo.size())) == plataforma::ascii_minusculas(prefijo);
}

// The read-only overload cannot insert, so a missing or mistyped registry reads as one shared
// empty object.
const Json& registro_de(const Json& estado) {
  static const Json vacio = Json::object();
  auto it = estado.find("registro");
  return (it != estado.end() && it->is_object()) ? *it : vacio;
}

// The writable overload creates the area, or replaces one of the wrong type, so the result is an
// object in every case.
Json& registro_de(Json& estado) {
  Json& r = area(estado, "registro", Json::object());
  if (!r.is_object()) r = Json::object();
  return r;
}

// The stored spelling of a key (exact key, case-insensitive), or nothing.
template <class J>
auto buscar(J& registro, const std::string& canonica) -> decltype(registro.begin()) {
  // Scans every key, since the object's own lookup is case-sensitive. The iterator gives access to
  // the key as stored.
  std::string m = plataforma::ascii_minusculas(canonica);
  for (auto it = registro.begin(); it != registro.end(); ++it)
    if (plataforma::ascii_minusculas(it.key()) == m) return it;
  return registro.end();
}

}  // namespace

std::optional<std::string> reg_normalizar(std::string_view ruta) {
  for (std::string_view p : {"Microsoft.PowerShell.Core\\Registry::", "Registry::"})
    if (empieza_sin_mayus(ruta, p)) {
      ruta.remove_prefix(p.size());
      break;
    }
  struct Colmena {
    std::string_view prefijo, canonica;
  };
  static constexpr Colmena colmenas[] = {
      {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_LOCAL_MACHINE", "HKLM"}, {"HKCU:", "HKCU"},
      {"HKLM:", "HKLM"},             {"HKCU", "HKCU"},               {"HKLM", "HKLM"},
  };
  for (const auto& c : colmenas) {
    if (!empieza_sin_mayus(ruta, c.prefijo)) continue;
    std::string_view resto = ruta.substr(c.prefijo.size());
    // The hive name must end here: "HKCUX\\A" begins with "HKCU", but the "X" left over turns it
    // away, and with no other match the result is nothing.
    if (!resto.empty() && resto.front() != '\\' && resto.front() != '/') continue;
    std::string salida(c.canonica);
    // Collapse separators: "HKCU:\\A\\\\B\\" -> "HKCU\\A\\B".
    std::string parte;
    // Adds a part only when it has text, so leading, doubled and trailing separators vanish.
    auto cerrar = [&] {
      if (!parte.empty()) salida += "\\" + parte;
      parte.clear();
    };
    for (char ch : resto) {
      if (ch == '\\' || ch == '/') cerrar();
      else parte += ch;
    }
    // The last part has no separator after it; without this call "HKCU\\A" would come out as
    // "HKCU".
    cerrar();
    return salida;
  }
  return std::nullopt;
}

// The pointer leads into `estado`, so use it before the state is changed or destroyed. Entries
// that are not objects are passed over.
const Json* reg_valor(const Json& estado, std::string_view clave, std::string_view nombre) {
  auto canonica = reg_normalizar(clave);
  if (!canonica) return nullptr;
  const Json& registro = registro_de(estado);
  auto it = buscar(registro, *canonica);
  if (it == registro.end() || !it->is_object()) return nullptr;
  std::string m = plataforma::ascii_minusculas(nombre);
  for (auto v = it->begin(); v != it->end(); ++v)
    if (plataforma::ascii_minusculas(v.key()) == m && v->is_object()) return &*v;
  return nullptr;
}

bool reg_existe(const Json& estado, std::string_view clave) {
  auto canonica = reg_normalizar(clave);
  if (!canonica) return false;
  if (canonica->find('\\') == std::string::npos) return true;  // a hive's root
  std::string m = plataforma::ascii_minusculas(*canonica);
  for (auto it = registro_de(estado).begin(); it != registro_de(estado).end(); ++it) {
    std::string k = plataforma::ascii_minusculas(it.key());
    // The added backslash keeps siblings apart: "HKCU\\AB" does not make "HKCU\\A" exist, but
    // "HKCU\\A\\B" does.
    if (k == m || k.starts_with(m + "\\")) return true;
  }
  return false;
}

// Stores only the key itself; its parents need no entry, as reg_existe infers them from the longer
// path. An unknown hive is ignored without notice.
void reg_crear_clave(Json& estado, std::string_view clave) {
  auto canonica = reg_normalizar(clave);
  if (!canonica) return;
  Json& registro = registro_de(estado);
  if (buscar(registro, *canonica) == registro.end()) registro[*canonica] = Json::object();
}

void reg_poner(Json& estado, std::string_view clave, std::string_view nombre,
               std::string_view tipo, Json valor) {
  auto canonica = reg_normalizar(clave);
  if (!canonica) return;
  Json& registro = registro_de(estado);
  auto it = buscar(registro, *canonica);
  if (it == registro.end()) {
    registro[*canonica] = Json::object();
    // Searched again because `it` still held the end from before the insertion.
    it = buscar(registro, *canonica);
  }
  Json& valores = *it;
  if (!valores.is_object()) valores = Json::object();
  std::string m = plataforma::ascii_minusculas(nombre);
  // The stored spelling wins: writing "path" over an existing "Path" updates that entry instead of
  // adding a second one that differs only in case.
  std::string nombre_guardado(nombre);
  for (auto v = valores.begin(); v != valores.end(); ++v)
    if (plataforma::ascii_minusculas(v.key()) == m) {
      nombre_guardado = v.key();
      break;
    }
  valores[nombre_guardado] = {{"tipo", std::string(tipo)}, {"valor", std::move(valor)}};
}

// The key stays, even when its last value goes.
bool reg_borrar_valor(Json& estado, std::string_view clave, std::string_view nombre) {
  auto canonica = reg_normalizar(clave);
  if (!canonica) return false;
  Json& registro = registro_de(estado);
  auto it = buscar(registro, *canonica);
  if (it == registro.end() || !it->is_object()) return false;
  std::string m = plataforma::ascii_minusculas(nombre);
  for (auto v = it->begin(); v != it->end(); ++v)
    if (plataforma::ascii_minusculas(v.key()) == m) {
      // The erase invalidates `v`, so the function returns at once instead of going on with the
      // loop.
      it->erase(v);
      return true;
    }
  return false;
}

bool reg_borrar_clave(Json& estado, std::string_view clave) {
  auto canonica = reg_normalizar(clave);
  if (!canonica || canonica->find('\\') == std::string::npos) return false;  // never a hive
  Json& registro = registro_de(estado);
  std::string m = plataforma::ascii_minusculas(*canonica);
  // Names are collected first and erased afterwards, since erasing inside the scan would
  // invalidate its iterator. They keep the stored spelling, which the erase by key needs.
  std::vector<std::string> borrar;
  for (auto it = registro.begin(); it != registro.end(); ++it) {
    std::string k = plataforma::ascii_minusculas(it.key());
    if (k == m || k.starts_with(m + "\\")) borrar.push_back(it.key());
  }
  for (const auto& k : borrar) registro.erase(k);
  return !borrar.empty();
}

std::vector<std::string> reg_subclaves(const Json& estado, std::string_view clave) {
  std::vector<std::string> nombres;
  auto canonica = reg_normalizar(clave);
  if (!canonica) return nombres;
  // The closing backslash leaves out the key itself and siblings that merely share its beginning.
  std::string prefijo = plataforma::ascii_minusculas(*canonica) + "\\";
  std::vector<std::string> vistos;
  for (auto it = registro_de(estado).begin(); it != registro_de(estado).end(); ++it) {
    if (!plataforma::ascii_minusculas(it.key()).starts_with(prefijo)) continue;
    // The prefix length, measured in lower case, also fits the stored spelling because ASCII
    // folding does not change lengths.
    std::string resto = it.key().substr(prefijo.size());
    // Deeper keys count through their first part: under "HKCU\\A", both "HKCU\\A\\B\\C" and
    // "HKCU\\A\\b" stand for one subkey, listed once in the spelling met first.
    std::string nombre = resto.substr(0, resto.find('\\'));
    std::string m = plataforma::ascii_minusculas(nombre);
    if (nombre.empty() || std::ranges::find(vistos, m) != vistos.end()) continue;
    vistos.push_back(m);
    nombres.push_back(nombre);
  }
  return nombres;
}

// An unknown hive, a missing key and a key without values all give an empty list. The default
// value, if stored, appears as an empty name.
std::vector<std::string> reg_valores(const Json& estado, std::string_view clave) {
  std::vector<std::string> nombres;
  auto canonica = reg_normalizar(clave);
  if (!canonica) return nombres;
  const Json& registro = registro_de(estado);
  auto it = buscar(registro, *canonica);
  if (it == registro.end() || !it->is_object()) return nombres;
  for (auto v = it->begin(); v != it->end(); ++v) nombres.push_back(v.key());
  return nombres;
}

}  // namespace lumo::simulado

// Processes on Linux: /proc for snapshots and times, getpriority/setpriority
// for the priority classes (mapped to nice values, set on every thread as
// Windows' class covers them all). The EcoQoS flag and the foreground window
// have no counterpart here and live in the simulated Windows' state:
//   "eficiencia": ["<pid>:<creation time>", ...]   processes in efficiency mode
//   "primerPlano": <pid> or null                    the foreground window's process
#include "plataforma/procesos.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unicode/ustring.h>

#include "plataforma/linux/windows_simulado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::plataforma {
namespace fs = std::filesystem;

struct ProcesoAbierto::Datos {
  std::uint32_t pid = 0;
  TiemposProceso tiempos;
};

namespace {

constexpr std::uint64_t DE_1601_A_1970 = 116444736000000000ULL;  // 100 ns units

std::string error_sistema(int e) { return std::error_code(e, std::generic_category()).message(); }

// One read of a small /proc file (a stat line is well under a page).
std::optional<std::string> leer_proc(const std::string& ruta) {
  int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buf[1024];
  std::string r;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return r;
}

std::optional<std::uint32_t> como_pid(std::string_view t) {
  if (t.empty() || t.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// /proc/<pid>/stat: "pid (comm) state ppid ...": the name may hold blanks
// and parentheses, so the fields start after the last ')'.
struct Stat {
  std::string comm;
  std::uint32_t padre = 0;
  std::uint64_t usuario = 0, nucleo = 0, inicio = 0;  // clock ticks
};

std::optional<Stat> leer_stat(std::uint32_t pid) {
  auto t = leer_proc("/proc/" + std::to_string(pid) + "/stat");
  if (!t) return std::nullopt;
  auto a = t->find('(');
  auto b = t->rfind(')');
  if (a == std::string::npos || b == std::string::npos || b < a) return std::nullopt;
  Stat s;
  s.comm = t->substr(a + 1, b - a - 1);
  // Fields 3.. of proc(5): state ppid pgrp session tty tpgid flags minflt
  // cminflt majflt cmajflt utime stime cutime cstime priority nice threads
  // itrealvalue starttime.
  const char* c = t->c_str() + b + 1;
  while (*c == ' ') ++c;
  if (*c == '\0') return std::nullopt;
  ++c;  // the state letter
  std::uint64_t v[19] = {};
  for (auto& x : v) {
    char* fin = nullptr;
    errno = 0;
    long long n = std::strtoll(c, &fin, 10);
    if (fin == c || errno != 0) return std::nullopt;
    x = static_cast<std::uint64_t>(n < 0 ? 0 : n);  // tty and tpgid may be -1
    c = fin;
  }
  s.padre = static_cast<std::uint32_t>(v[0]);
  s.usuario = v[10];
  s.nucleo = v[11];
  s.inicio = v[18];
  return s;
}

std::uint64_t arranque_del_sistema() {
  static const std::uint64_t btime = [] {
    std::ifstream f("/proc/stat");
    std::string linea;
    while (std::getline(f, linea))
      if (linea.starts_with("btime ")) return static_cast<std::uint64_t>(std::stoull(linea.substr(6)));
    return std::uint64_t{0};
  }();
  return btime;
}

std::uint64_t ticks_a_100ns(std::uint64_t ticks) {
  static const long por_segundo = sysconf(_SC_CLK_TCK);
  return ticks * 10000000ULL / static_cast<std::uint64_t>(por_segundo > 0 ? por_segundo : 100);
}

// The executable's file name as Windows' snapshot gives it: the image's own
// name (a copy of a program named "chrome.exe" shows as "chrome.exe"); the
// kernel's short name when the image cannot be read (kernel threads, other
// users' processes).
std::string nombre_exe(std::uint32_t pid, const std::string& comm) {
  char buf[4096];
  const std::string enlace = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t largo = readlink(enlace.c_str(), buf, sizeof buf);
  if (largo <= 0) return comm;
  std::string_view destino(buf, static_cast<std::size_t>(largo));
  auto barra = destino.find_last_of('/');
  std::string n(barra == std::string_view::npos ? destino : destino.substr(barra + 1));
  if (n.ends_with(" (deleted)")) n.resize(n.size() - 10);
  return n.empty() ? comm : n;
}

std::string clave_eficiencia(std::uint32_t pid, std::uint64_t creado) {
  return std::to_string(pid) + ":" + std::to_string(creado);
}

std::optional<TiemposProceso> tiempos_de(std::uint32_t pid) {
  auto s = leer_stat(pid);
  if (!s) return std::nullopt;
  TiemposProceso t;
  t.creado = DE_1601_A_1970 + arranque_del_sistema() * 10000000ULL + ticks_a_100ns(s->inicio);
  t.nucleo = ticks_a_100ns(s->nucleo);
  t.usuario = ticks_a_100ns(s->usuario);
  return t;
}

}  // namespace

std::string minusculas_unicode(std::string_view texto) {
  if (std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_minusculas(texto);
  std::string limpio = utf8_reparar(texto);
  UErrorCode e = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8(nullptr, 0, &n16, limpio.data(), static_cast<int32_t>(limpio.size()), &e);
  if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return ascii_minusculas(limpio);
  std::u16string u(static_cast<std::size_t>(n16), u'\0');
  e = U_ZERO_ERROR;
  u_strFromUTF8(u.data(), n16, nullptr, limpio.data(), static_cast<int32_t>(limpio.size()), &e);
  if (U_FAILURE(e)) return ascii_minusculas(limpio);
  e = U_ZERO_ERROR;
  int32_t nmin = u_strToLower(nullptr, 0, u.data(), n16, "", &e);
  if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return ascii_minusculas(limpio);
  std::u16string m(static_cast<std::size_t>(nmin), u'\0');
  e = U_ZERO_ERROR;
  u_strToLower(m.data(), nmin, u.data(), n16, "", &e);
  if (U_FAILURE(e)) return ascii_minusculas(limpio);
  int32_t n8 = 0;
  e = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &n8, m.data(), nmin, &e);
  std::string r(static_cast<std::size_t>(n8), '\0');
  e = U_ZERO_ERROR;
  u_strToUTF8(r.data(), n8, nullptr, m.data(), nmin, &e);
  if (U_FAILURE(e)) return ascii_minusculas(limpio);
  return r;
}

std::vector<ProcesoVisto> procesos_instantanea() {
  std::vector<ProcesoVisto> r;
  std::error_code e;
  fs::directory_iterator it("/proc", e), fin;
  if (e) return r;
  for (; it != fin; it.increment(e)) {
    if (e) break;
    auto pid = como_pid(it->path().filename().string());
    if (!pid) continue;
    auto s = leer_stat(*pid);
    if (!s) continue;  // ended while we walked
    r.push_back({*pid, s->padre, nombre_exe(*pid, s->comm)});
  }
  return r;
}

std::vector<std::string> procesos_nombres() {
  std::vector<std::string> r;
  std::error_code e;
  fs::directory_iterator it("/proc", e), fin;
  if (e) return r;
  for (; it != fin; it.increment(e)) {
    if (e) break;
    auto pid = como_pid(it->path().filename().string());
    if (!pid) continue;
    std::string n = nombre_exe(*pid, "");
    if (n.empty()) {
      // No image to read (a kernel thread, another user's process): its
      // short name, as the snapshot gives it.
      auto s = leer_stat(*pid);
      if (!s) continue;
      n = s->comm;
    }
    r.push_back(std::move(n));
  }
  return r;
}

ProcesoAbierto::ProcesoAbierto(std::unique_ptr<Datos> datos) : datos_(std::move(datos)) {}
ProcesoAbierto::ProcesoAbierto(ProcesoAbierto&&) noexcept = default;
ProcesoAbierto& ProcesoAbierto::operator=(ProcesoAbierto&&) noexcept = default;
ProcesoAbierto::~ProcesoAbierto() = default;

std::uint32_t ProcesoAbierto::pid() const { return datos_->pid; }

// Linux keeps no handle: the process is named by its id and its creation
// time, and a call on an id that another process took since fails.
Resultado<TiemposProceso> ProcesoAbierto::tiempos() const {
  auto t = tiempos_de(datos_->pid);
  if (!t || t->creado != datos_->tiempos.creado) return fallo("El proceso terminó.");
  return *t;
}

Resultado<std::uint32_t> ProcesoAbierto::prioridad() const {
  if (auto t = tiempos(); !t) return fallo(t.error());
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(datos_->pid));
  if (nice == -1 && errno != 0) return fallo(error_sistema(errno));
  return static_cast<std::uint32_t>(clase_de_nice(nice));
}

Resultado<void> ProcesoAbierto::prioridad_fijar(ClasePrioridad clase) {
  if (auto t = tiempos(); !t) return fallo(t.error());
  const int nice = nice_de_clase(clase);
  // The nice value is per thread on Linux: set it on each of them.
  std::error_code e;
  fs::directory_iterator it(fs::path("/proc") / std::to_string(datos_->pid) / "task", e), fin;
  if (e) return fallo(e.message());
  int primer_error = 0;
  bool alguno = false;
  for (; it != fin; it.increment(e)) {
    if (e) break;
    auto tid = como_pid(it->path().filename().string());
    if (!tid) continue;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(*tid), nice) == 0) {
      alguno = true;
    } else if (errno != ESRCH && primer_error == 0) {
      primer_error = errno;
    }
  }
  if (primer_error != 0) return fallo(error_sistema(primer_error));
  if (!alguno) return fallo("El proceso terminó.");
  return {};
}

Resultado<void> ProcesoAbierto::eficiencia_fijar(bool activa) {
  if (auto t = tiempos(); !t) return fallo(t.error());
  auto cerrojo = simulado::bloquear();
  if (!cerrojo) return fallo(cerrojo.error());
  auto estado = simulado::cargar();
  if (!estado) return fallo(estado.error());
  Json& lista = simulado::area(*estado, "eficiencia", Json::array());
  if (!lista.is_array()) lista = Json::array();
  const std::string clave = clave_eficiencia(datos_->pid, datos_->tiempos.creado);
  Json nueva = Json::array();
  for (const auto& x : lista)
    if (x != clave) nueva.push_back(x);
  if (activa) nueva.push_back(clave);
  lista = std::move(nueva);
  return simulado::guardar(*estado);
}

Resultado<ProcesoAbierto> proceso_abrir(std::uint32_t pid) {
  if (pid == 0) return fallo("El proceso 0 no se puede abrir.");
  auto t = tiempos_de(pid);
  if (!t) return fallo("El proceso no existe.");
  // Changing another user's process takes the same rights as signalling it.
  if (kill(static_cast<pid_t>(pid), 0) != 0) return fallo(error_sistema(errno));
  auto d = std::make_unique<ProcesoAbierto::Datos>();
  d->pid = pid;
  d->tiempos = *t;
  return ProcesoAbierto(std::move(d));
}

std::optional<bool> proceso_eficiencia(std::uint32_t pid) {
  auto t = tiempos_de(pid);
  if (!t) return std::nullopt;
  auto estado = simulado::cargar();
  if (!estado) return std::nullopt;
  auto it = estado->find("eficiencia");
  if (it == estado->end() || !it->is_array()) return false;
  const std::string clave = clave_eficiencia(pid, t->creado);
  for (const auto& x : *it)
    if (x == clave) return true;
  return false;
}

std::optional<std::uint32_t> proceso_primer_plano() {
  auto estado = simulado::cargar();
  if (!estado) return std::nullopt;
  auto it = estado->find("primerPlano");
  if (it == estado->end() || !it->is_number_unsigned()) return std::nullopt;
  auto v = it->get<std::uint64_t>();
  if (v == 0 || v > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

}  // namespace lumo::plataforma

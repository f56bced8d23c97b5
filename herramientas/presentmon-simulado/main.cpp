// A stand-in for PresentMon, for machines where the real one cannot run: it
// plays recorded frames as PresentMon's CSV on standard output and keeps its
// "trace sessions" as files, so that tests can see which session was left
// running and which was ended by its name.
//
// Options (those the program passes): --output_stdout, --no_console_stats,
// --stop_existing_session, --session_name N, --process_name X (repeatable:
// rows of other applications are left out when the CSV has an "Application"
// column), --process_id P, --terminate_on_proc_exit, and on its own
// --terminate_existing_session --session_name N.
//
// Environment:
//   LUMO_PRESENTMON_CSV        the recorded CSV; else PresentMon.csv beside
//                              the program; else steady synthetic frames
//                              (144 fps, a hitch every 5 s) without end
//   LUMO_PRESENTMON_RITMO      "0": as fast as possible; else real time
//   LUMO_PRESENTMON_REPETIR    "1": play the rows again and again
//   LUMO_PRESENTMON_AL_TERMINAR "esperar": after the last row stay running
//                              until ended (or the followed process exits)
//   LUMO_PRESENTMON_ERROR      written to standard error at the start
//   LUMO_PRESENTMON_SESIONES   the folder of the sessions; else "sesiones"
//                              beside the program. A running session is a
//                              file named after it; registro.txt gets one
//                              line per event: "abierta N", "detenida N"
//                              (--stop_existing_session), "cerrada N" (clean
//                              end), "terminar N" (every
//                              --terminate_existing_session) and "terminada N"
//                              (when that found the session running). The
//                              session file holds the pid and the arguments.
// A killed stand-in leaves its session file, as a killed PresentMon leaves
// its trace session running.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace {

fs::path carpeta_propia(const char* argv0) {
#ifdef _WIN32
  (void)argv0;
  wchar_t buf[32768];
  DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  return fs::path(std::wstring(buf, n)).parent_path();
#else
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::absolute(argv0).parent_path();
  return p.parent_path();
#endif
}

std::optional<std::string> entorno(const char* n) {
  const char* v = std::getenv(n);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool vive(unsigned long pid) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return false;
  const bool corre = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return corre;
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

unsigned long pid_propio() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

std::string minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<std::string> partir(const std::string& linea) {
  std::vector<std::string> campos;
  std::string campo;
  std::stringstream ss(linea);
  while (std::getline(ss, campo, ',')) campos.push_back(campo);
  if (!linea.empty() && linea.back() == ',') campos.emplace_back();
  return campos;
}

struct Sesiones {
  fs::path carpeta;
  void anotar(const std::string& evento, const std::string& nombre) const {
    std::ofstream(carpeta / "registro.txt", std::ios::app) << evento << ' ' << nombre << '\n';
  }
  bool existe(const std::string& n) const { return fs::exists(carpeta / n); }
  void quitar(const std::string& n, const std::string& evento) const {
    std::error_code ec;
    if (fs::remove(carpeta / n, ec)) anotar(evento, n);
  }
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#else
  signal(SIGPIPE, SIG_DFL);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string sesion = "PresentMon";
  bool detener_previa = false, terminar_sesion = false, fin_con_proceso = false;
  std::optional<unsigned long> seguido;
  std::vector<std::string> nombres;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool con_valor = i + 1 < args.size();
    if (a == "--session_name" && con_valor) sesion = args[++i];
    else if (a == "--process_name" && con_valor) nombres.push_back(minusculas(args[++i]));
    else if (a == "--process_id" && con_valor) seguido = std::stoul(args[++i]);
    else if (a == "--stop_existing_session") detener_previa = true;
    else if (a == "--terminate_existing_session") terminar_sesion = true;
    else if (a == "--terminate_on_proc_exit") fin_con_proceso = true;
    else if (a == "--output_stdout" || a == "--no_console_stats") {
    } else {
      std::cerr << "error: unknown option " << a << '\n';
      return 2;
    }
  }
  const fs::path propia = carpeta_propia(argv[0]);
  Sesiones s{entorno("LUMO_PRESENTMON_SESIONES") ? fs::path(*entorno("LUMO_PRESENTMON_SESIONES"))
                                                  : propia / "sesiones"};
  std::error_code ec;
  fs::create_directories(s.carpeta, ec);

  if (terminar_sesion) {
    s.anotar("terminar", sesion);
    s.quitar(sesion, "terminada");
    return 0;
  }
  if (s.existe(sesion)) {
    if (!detener_previa) {
      std::cerr << "error: a trace session named " << sesion << " is already running\n";
      return 4;
    }
    s.quitar(sesion, "detenida");
  }
  {
    std::ofstream f(s.carpeta / sesion);
    f << pid_propio();
    for (const auto& a : args) f << ' ' << a;
    f << '\n';
  }
  s.anotar("abierta", sesion);
  if (auto e = entorno("LUMO_PRESENTMON_ERROR")) std::cerr << *e << '\n' << std::flush;

  const bool rapido = entorno("LUMO_PRESENTMON_RITMO").value_or("1") == "0";
  const bool repetir = entorno("LUMO_PRESENTMON_REPETIR").value_or("") == "1";
  const bool esperar = entorno("LUMO_PRESENTMON_AL_TERMINAR").value_or("") == "esperar";

  std::vector<std::string> lineas;
  fs::path csv = entorno("LUMO_PRESENTMON_CSV") ? fs::path(*entorno("LUMO_PRESENTMON_CSV")) : propia / "PresentMon.csv";
  bool sintetico = false;
  if (std::ifstream f(csv, std::ios::binary); f) {
    std::string l;
    while (std::getline(f, l)) lineas.push_back(l + "\n");  // kept as recorded ("\r" included)
  } else {
    sintetico = true;
  }

  using Reloj = std::chrono::steady_clock;
  auto ultimo_control = Reloj::now();
  auto proceso_sigue = [&] {
    if (!seguido) return true;
    if (Reloj::now() - ultimo_control < std::chrono::milliseconds(100)) return true;
    ultimo_control = Reloj::now();
    return vive(*seguido);
  };
  auto escribir = [&](const std::string& l) {
    if (std::fwrite(l.data(), 1, l.size(), stdout) != l.size()) return false;
    if (!rapido) std::fflush(stdout);
    return true;
  };
  auto pausa = [&](double ms) {
    if (!rapido && ms > 0 && ms < 5000) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  };
  auto fin_limpio = [&](int codigo) {
    std::fflush(stdout);
    s.quitar(sesion, "cerrada");
    return codigo;
  };

  if (sintetico) {
    if (!escribir("Application,ProcessID,SwapChainAddress,PresentRuntime,MsBetweenPresents\n")) return 1;
    const unsigned long pid = seguido.value_or(1234);
    for (unsigned long i = 1;; ++i) {
      if (!proceso_sigue()) return fin_limpio(0);
      const double ms = i % 720 == 0 ? 48.0 : 6.944;
      pausa(ms);
      char linea[160];
      std::snprintf(linea, sizeof linea, "juego.exe,%lu,0x0000021A5F3C1E80,DXGI,%.3f\n", pid, ms);
      if (!escribir(linea)) return 1;
    }
  }
  if (lineas.empty()) return fin_limpio(0);
  if (!escribir(lineas[0])) return 1;
  const auto encabezado = partir(lineas[0].substr(0, lineas[0].find_first_of("\r\n")));
  std::optional<std::size_t> col_app, col_ms;
  for (std::size_t i = 0; i < encabezado.size(); ++i) {
    if (encabezado[i] == "Application" && !col_app) col_app = i;
    if ((encabezado[i] == "MsBetweenPresents" || encabezado[i] == "FrameTime") && !col_ms) col_ms = i;
  }
  do {
    for (std::size_t i = 1; i < lineas.size(); ++i) {
      if (!proceso_sigue()) return fin_limpio(0);
      const auto campos = partir(lineas[i].substr(0, lineas[i].find_first_of("\r\n")));
      if (col_app && !nombres.empty() && *col_app < campos.size()) {
        bool nuestro = false;
        for (const auto& n : nombres) nuestro = nuestro || minusculas(campos[*col_app]) == n;
        if (!nuestro) continue;
      }
      if (col_ms && *col_ms < campos.size()) pausa(std::atof(campos[*col_ms].c_str()));
      if (!escribir(lineas[i])) return 1;
    }
  } while (repetir);
  std::fflush(stdout);
  if (esperar || (seguido && fin_con_proceso)) {
    while (vive(seguido.value_or(pid_propio()))) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fin_limpio(0);
}

// Child processes on Windows: CreateProcessW without a console window, three
// inherited pipe ends (and only those), an environment block of our own
// variables plus the extras, and one reader thread per output so that a child
// writing a lot before it reads its input cannot deadlock us. The child starts
// suspended and joins a job object of its own before it runs, so a deadline
// ends it together with every process it started (TerminateJobObject).
#include "plataforma/proceso.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"
#include "plataforma/windows/linea_ordenes.hpp"
#include "plataforma/windows/utf16.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <memory>
#include <thread>

namespace lumo::plataforma {
namespace {

using win::a_utf16;
using win::a_utf8;
using win::linea_de_ordenes;

std::string descripcion_error_win(DWORD codigo) { return descripcion_error(static_cast<int>(codigo)); }

struct Manija {
  HANDLE h = nullptr;
  Manija() = default;
  explicit Manija(HANDLE x) : h(x) {}
  Manija(const Manija&) = delete;
  Manija& operator=(const Manija&) = delete;
  ~Manija() { cerrar(); }
  void cerrar() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

std::wstring mayusculas(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// Our environment plus the extras (which replace variables of the same name,
// compared without case as Windows does), sorted as CreateProcessW expects.
std::wstring bloque_de_entorno(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::map<std::wstring, std::wstring> vars;  // upper-case name -> "Name=value"
  if (wchar_t* bloque = GetEnvironmentStringsW()) {
    for (const wchar_t* p = bloque; *p; p += wcslen(p) + 1) {
      std::wstring var(p);
      // "=C:=C:\dir" entries keep their leading '='.
      auto igual = var.find(L'=', 1);
      vars[mayusculas(var.substr(0, igual))] = var;
    }
    FreeEnvironmentStringsW(bloque);
  }
  for (const auto& [n, v] : extra) {
    std::wstring nombre = a_utf16(n);
    vars[mayusculas(nombre)] = nombre + L"=" + a_utf16(v);
  }
  std::wstring salida;
  for (const auto& [clave, var] : vars) {
    salida += var;
    salida += L'\0';
  }
  if (vars.empty()) salida += L'\0';
  salida += L'\0';
  return salida;
}

bool crear_tubo(Manija& lectura, Manija& escritura) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE l = nullptr, e = nullptr;
  if (!CreatePipe(&l, &e, &sa, 0)) return false;
  lectura.h = l;
  escritura.h = e;
  return true;
}

// Starts the process with only `heredadas` inherited. Answers the error code or 0.
DWORD crear_proceso(const std::string& programa, const std::vector<std::string>& argumentos,
                    const std::vector<std::pair<std::string, std::string>>& extra, HANDLE entrada, HANDLE salida,
                    HANDLE error, PROCESS_INFORMATION& pi, DWORD banderas_extra = 0) {
  std::wstring linea = linea_de_ordenes(programa, argumentos);
  std::wstring entorno = bloque_de_entorno(extra);
  bool con_tubos = entrada != nullptr;

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  std::unique_ptr<char[]> lista;
  HANDLE heredadas[3] = {entrada, salida, error};
  if (con_tubos) {
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = entrada;
    si.StartupInfo.hStdOutput = salida;
    si.StartupInfo.hStdError = error;
    SIZE_T tam = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &tam);
    lista = std::make_unique<char[]>(tam);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(lista.get());
    if (!InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &tam)) return GetLastError();
    if (!UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredadas,
                                   sizeof heredadas, nullptr, nullptr)) {
      DWORD e = GetLastError();
      DeleteProcThreadAttributeList(si.lpAttributeList);
      return e;
    }
  }
  DWORD banderas = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (con_tubos ? EXTENDED_STARTUPINFO_PRESENT : 0) |
                   banderas_extra;
  BOOL ok = CreateProcessW(nullptr, linea.data(), nullptr, nullptr, con_tubos ? TRUE : FALSE, banderas,
                           entorno.data(), nullptr, &si.StartupInfo, &pi);
  DWORD e = ok ? 0 : GetLastError();
  if (con_tubos) DeleteProcThreadAttributeList(si.lpAttributeList);
  return e;
}

// What the readers and the writer of one run share: how many of them are
// still working, signalled through a condition variable.
struct Pendientes {
  std::mutex m;
  std::condition_variable cv;
  int activos = 0;
  void terminar() {
    std::lock_guard l(m);
    --activos;
    cv.notify_all();
  }
};

}  // namespace

std::expected<Salida, FalloProceso> ejecutar(const Orden& orden) {
  using E = FalloProceso::Etapa;
  using Reloj = std::chrono::steady_clock;
  Manija entrada_l, entrada_e, salida_l, salida_e, error_l, error_e;
  if (!crear_tubo(entrada_l, entrada_e) || !crear_tubo(salida_l, salida_e) || !crear_tubo(error_l, error_e))
    return std::unexpected(FalloProceso{E::inicio, descripcion_error_win(GetLastError())});
  // Our own ends stay out of the child.
  for (HANDLE h : {entrada_e.h, salida_l.h, error_l.h}) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);

  const bool con_plazo = orden.plazo.count() > 0;
  const auto fin = Reloj::now() + orden.plazo;
  PROCESS_INFORMATION pi{};
  if (DWORD e = crear_proceso(orden.programa, orden.argumentos, orden.entorno_extra, entrada_l.h, salida_e.h,
                              error_e.h, pi, CREATE_SUSPENDED))
    return std::unexpected(FalloProceso{E::inicio, descripcion_error_win(e)});
  Manija proceso(pi.hProcess), hilo(pi.hThread);
  // The job holds the child and what it starts. Without one (the system
  // refused it) only the child itself can be ended.
  Manija trabajo(CreateJobObjectW(nullptr, nullptr));
  if (trabajo.h && !AssignProcessToJobObject(trabajo.h, proceso.h)) trabajo.cerrar();
  ResumeThread(hilo.h);
  entrada_l.cerrar(), salida_e.cerrar(), error_e.cerrar();
  auto terminar = [&] {
    if (trabajo.h) TerminateJobObject(trabajo.h, 1);
    TerminateProcess(proceso.h, 1);
  };

  Salida resultado;
  auto pendientes = std::make_shared<Pendientes>();
  pendientes->activos = 3;
  auto leer_todo = [pendientes](HANDLE h, std::string& destino) {
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) destino.append(buf, n);
    pendientes->terminar();
  };
  std::thread lector_salida(leer_todo, salida_l.h, std::ref(resultado.salida));
  std::thread lector_error(leer_todo, error_l.h, std::ref(resultado.error));

  // The input is written on a thread of its own: a child that never reads it
  // would otherwise hold us inside WriteFile past the deadline.
  std::optional<FalloProceso> fallo_escritura;
  std::thread escritor([&, pendientes] {
    std::size_t escrito = 0;
    while (escrito < orden.entrada.size()) {
      DWORD n = 0;
      DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(orden.entrada.size() - escrito, 1 << 20));
      if (!WriteFile(entrada_e.h, orden.entrada.data() + escrito, pedir, &n, nullptr)) {
        fallo_escritura = FalloProceso{E::escritura, descripcion_error_win(GetLastError())};
        break;
      }
      escrito += n;
    }
    entrada_e.cerrar();
    pendientes->terminar();
  });

  auto restante = [&]() -> DWORD {
    if (!con_plazo) return INFINITE;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
    return ms <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(ms + 1, 0x7FFFFFFF));
  };
  DWORD espera = WaitForSingleObject(proceso.h, restante());
  DWORD error_espera = espera == WAIT_FAILED ? GetLastError() : 0;
  bool vencido = espera == WAIT_TIMEOUT;
  if (espera == WAIT_OBJECT_0 && con_plazo) {
    // The child ended; what it started may still hold the outputs open.
    std::unique_lock l(pendientes->m);
    vencido = !pendientes->cv.wait_until(l, fin, [&] { return pendientes->activos == 0; });
  }
  if (espera != WAIT_OBJECT_0 || vencido) terminar();
  // The readers end when the child and whatever it started close the pipes.
  lector_salida.join();
  lector_error.join();
  escritor.join();
  if (vencido) return std::unexpected(FalloProceso{E::plazo, "pasaron " + std::to_string(orden.plazo.count()) + " ms"});
  if (espera != WAIT_OBJECT_0) return std::unexpected(FalloProceso{E::espera, descripcion_error_win(error_espera)});
  if (fallo_escritura) return std::unexpected(*fallo_escritura);
  DWORD codigo = 0;
  if (!GetExitCodeProcess(proceso.h, &codigo)) return std::unexpected(FalloProceso{E::espera, descripcion_error_win(GetLastError())});
  resultado.codigo = static_cast<int>(codigo);
  return resultado;
}

Resultado<void> lanzar_sin_esperar(const std::string& programa, const std::vector<std::string>& argumentos) {
  PROCESS_INFORMATION pi{};
  if (DWORD e = crear_proceso(programa, argumentos, {}, nullptr, nullptr, nullptr, pi)) return fallo(descripcion_error_win(e));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

unsigned long id_proceso() { return GetCurrentProcessId(); }

std::string programa_powershell() {
  if (const wchar_t* v = _wgetenv(L"LUMO_POWERSHELL"); v && *v) return a_utf8(v);
  return "powershell";
}

}  // namespace lumo::plataforma

// Long-running children on Windows: CreateProcessW with CREATE_NO_WINDOW,
// the write ends of the pipes and the null device as the only inherited
// handles (PROC_THREAD_ATTRIBUTE_HANDLE_LIST).
#include "plataforma/hijo.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"
#include "plataforma/windows/linea_ordenes.hpp"

namespace lumo::plataforma {
namespace {

std::string texto_error(DWORD codigo) { return descripcion_error(static_cast<int>(codigo)); }

// Leaves the variable null, so closing it again does nothing; the cleanup in iniciar depends on
// this.
void cerrar(HANDLE& h) {
  if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

}  // namespace

struct LecturaTubo::Datos {
  HANDLE h = nullptr;
};

void LecturaTubo::Cierre::operator()(Datos* d) const noexcept {
  ::lumo::plataforma::cerrar(d->h);
  delete d;
}

// Blocks until there is data or the write end closes. A result of 0 for a nonzero n normally means
// the end of the stream, not an error.
Resultado<std::size_t> LecturaTubo::leer(char* destino, std::size_t n) {
  if (!datos_ || !datos_->h) return fallo("El tubo está cerrado.");
  DWORD leidos = 0;
  // A request above 2 GiB is shortened, and a pipe may deliver less than asked anyway, so callers
  // must go by the returned count.
  const DWORD pedir = n > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(n);
  if (ReadFile(datos_->h, destino, pedir, &leidos, nullptr)) return static_cast<std::size_t>(leidos);
  const DWORD e = GetLastError();
  if (e == ERROR_BROKEN_PIPE) return std::size_t{0};  // the writer closed it
  return fallo(texto_error(e));
}

// Owns the process and thread handles and the read ends not yet taken; tomar_salida and
// tomar_error set theirs to null when they hand it over.
struct Hijo::Datos {
  HANDLE proceso = nullptr, hilo = nullptr, salida = nullptr, error = nullptr;
  DWORD pid = 0;
  ~Datos() {
    cerrar(proceso);
    cerrar(hilo);
    cerrar(salida);
    cerrar(error);
  }
};

Hijo::Hijo(std::unique_ptr<Datos> d) : datos_(std::move(d)) {}
Hijo::Hijo(Hijo&&) noexcept = default;
Hijo& Hijo::operator=(Hijo&&) noexcept = default;
// Destroying the object only closes handles; the child goes on running unless terminar was called.
Hijo::~Hijo() = default;

// Opens the null device and the requested pipes, starts the child with only those handles, then
// keeps the read ends. Input is always the null device, and so is each output not sent to a pipe.
Resultado<Hijo> Hijo::iniciar(const OrdenHijo& orden) {
  // TRUE makes the handles inheritable, which the handle list below requires of its entries.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE nulo_in = nullptr, nulo_out = nullptr, sal_l = nullptr, sal_e = nullptr, err_l = nullptr, err_e = nullptr;
  auto cerrar_todo = [&] {
    for (HANDLE* h : {&nulo_in, &nulo_out, &sal_l, &sal_e, &err_l, &err_e}) cerrar(*h);
  };
  nulo_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  nulo_out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (nulo_in == INVALID_HANDLE_VALUE || nulo_out == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    cerrar_todo();
    return fallo(texto_error(e));
  }
  auto tubo = [&](HANDLE& l, HANDLE& e) {
    if (!CreatePipe(&l, &e, &sa, 0)) return false;
    // Only the child's end is inherited.
    return SetHandleInformation(l, HANDLE_FLAG_INHERIT, 0) != 0;
  };
  if ((orden.salida_a_tubo && !tubo(sal_l, sal_e)) || (orden.error_a_tubo && !tubo(err_l, err_e))) {
    const DWORD e = GetLastError();
    cerrar_todo();
    return fallo(texto_error(e));
  }
  STARTUPINFOEXW si{};
  // The size is that of the extended structure, matching EXTENDED_STARTUPINFO_PRESENT; the
  // attribute list is read only with both.
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = nulo_in;
  si.StartupInfo.hStdOutput = orden.salida_a_tubo ? sal_e : nulo_out;
  si.StartupInfo.hStdError = orden.error_a_tubo ? err_e : nulo_out;
  // Four is the maximum: two null-device handles and two pipe write ends. The attribute list
  // refers to this array, so it must outlive CreateProcessW.
  HANDLE heredadas[4];
  DWORD cuantas = 0;
  heredadas[cuantas++] = nulo_in;
  heredadas[cuantas++] = nulo_out;
  if (sal_e) heredadas[cuantas++] = sal_e;
  if (err_e) heredadas[cuantas++] = err_e;
  SIZE_T tam = 0;
  // Called only to learn the size of the list; it fails by design.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &tam);
  std::vector<char> lista(tam);
  si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(lista.data());
  if (!InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &tam) ||
      !UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredadas,
                                 cuantas * sizeof(HANDLE), nullptr, nullptr)) {
    const DWORD e = GetLastError();
    cerrar_todo();
    return fallo(texto_error(e));
  }
  // The command line is kept in a string of its own because CreateProcessW needs a writable
  // buffer. The program is also passed separately, so it is not guessed from the line.
  std::wstring linea = win::linea_de_ordenes(orden.programa, orden.argumentos);
  std::wstring programa = win::a_utf16(orden.programa);
  PROCESS_INFORMATION pi{};
  const BOOL ok = CreateProcessW(programa.c_str(), linea.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                 nullptr, nullptr, &si.StartupInfo, &pi);
  // Saved now, since the cleanup calls that follow may change the last error.
  const DWORD e = GetLastError();
  DeleteProcThreadAttributeList(si.lpAttributeList);
  // The parent must drop its copies of the write ends: while one stayed open, leer would never see
  // the pipe break after the child ends.
  cerrar(nulo_in);
  cerrar(nulo_out);
  cerrar(sal_e);
  cerrar(err_e);
  if (!ok) {
    cerrar_todo();
    return fallo(texto_error(e));
  }
  auto d = std::make_unique<Datos>();
  d->proceso = pi.hProcess;
  d->hilo = pi.hThread;
  d->pid = pi.dwProcessId;
  d->salida = sal_l;
  d->error = err_l;
  return Hijo(std::move(d));
}

// Moves the read end out of the child object, so it can be taken once; later calls, or an output
// not sent to a pipe, give no value.
std::optional<LecturaTubo> Hijo::tomar_salida() {
  if (!datos_ || !datos_->salida) return std::nullopt;
  auto d = std::make_unique<LecturaTubo::Datos>();
  d->h = datos_->salida;
  datos_->salida = nullptr;
  return LecturaTubo(d.release());
}

std::optional<LecturaTubo> Hijo::tomar_error() {
  if (!datos_ || !datos_->error) return std::nullopt;
  auto d = std::make_unique<LecturaTubo::Datos>();
  d->h = datos_->error;
  datos_->error = nullptr;
  return LecturaTubo(d.release());
}

std::uint32_t Hijo::pid() const { return datos_ ? static_cast<std::uint32_t>(datos_->pid) : 0; }

// A zero timeout makes this a poll that does not wait. An object without a process counts as
// ended.
bool Hijo::termino() {
  if (!datos_ || !datos_->proceso) return true;
  return WaitForSingleObject(datos_->proceso, 0) == WAIT_OBJECT_0;
}

// Ends the child with exit code 1. Windows may return before the process is gone, so call esperar
// when its end matters.
Resultado<void> Hijo::terminar() {
  if (!datos_ || !datos_->proceso) return {};
  if (TerminateProcess(datos_->proceso, 1)) return {};
  const DWORD e = GetLastError();
  if (termino()) return {};  // it had ended already (access denied on an exited process)
  return fallo(texto_error(e));
}

// Waits without limit. A child blocked on a full pipe does not end, so its output must be read
// meanwhile.
void Hijo::esperar() {
  if (datos_ && datos_->proceso) WaitForSingleObject(datos_->proceso, INFINITE);
}

}  // namespace lumo::plataforma

/*
 * Lets one start of the program per user session be the first and hands a later start's arguments
 * to it. instancia_nombres builds a mutex name and a pipe name from the id and the user's SID, and
 * instancia_tomar learns from the mutex whether it came first. EscuchaInstancias listens on the
 * pipe for the first instance; instancia_avisar is the other end, which connects, checks the
 * server's user, writes one message and waits for "ok". bucle serves one client at a time on its
 * own thread, and parar_ is the event that ends its waits.
 */
#include "plataforma/windows/host/instancia.hpp"

#include <sddl.h>

#include <memory>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma::windows_host {

namespace {

// In bytes. The listener tests this before each 4096-byte read, so its buffer can reach 65536 +
// 4096 = 69632 bytes; instancia_leer_mensaje then refuses a line still longer than 65536.
constexpr std::size_t TOPE_MENSAJE = 64 * 1024;
const char* const NO_RESPONDE = "Ombrevale Lumo ya está abierto pero no responde. Cerralo e intentá de nuevo.";

struct Cerrar {
  void operator()(HANDLE h) const {
    // Win32 has two failure values: OpenProcess gives null, CreateFileW gives
    // INVALID_HANDLE_VALUE. unique_ptr skips only null by itself.
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Manija = std::unique_ptr<void, Cerrar>;

// The user's SID as text ("S-1-5-21-...").
Resultado<std::wstring> sid_propio() {
  HANDLE t = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &t)) return fallo("No se pudo leer el usuario actual.");
  Manija token(t);
  DWORD largo = 0;
  // This call is expected to fail: it only fills in the size. With a size of 0, buf still gets one
  // byte and the second call reports the failure.
  GetTokenInformation(t, TokenUser, nullptr, 0, &largo);
  std::vector<unsigned char> buf(largo ? largo : 1);
  if (!GetTokenInformation(t, TokenUser, buf.data(), largo, &largo)) return fallo("No se pudo leer el usuario actual.");
  LPWSTR texto = nullptr;
  // The Sid pointer leads into buf itself, so buf must outlive the conversion. The text is
  // allocated by the system and goes back through LocalFree once copied.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &texto))
    return fallo("No se pudo leer el usuario actual.");
  std::wstring r(texto);
  LocalFree(texto);
  return r;
}

// The SID of the user that runs process `pid`, as text; empty when unknown.
std::wstring sid_de_proceso(ULONG pid) {
  Manija p(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!p) return {};
  HANDLE t = nullptr;
  if (!OpenProcessToken(p.get(), TOKEN_QUERY, &t)) return {};
  Manija token(t);
  DWORD largo = 0;
  GetTokenInformation(t, TokenUser, nullptr, 0, &largo);
  std::vector<unsigned char> buf(largo ? largo : 1);
  if (!GetTokenInformation(t, TokenUser, buf.data(), largo, &largo)) return {};
  LPWSTR texto = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &texto)) return {};
  std::wstring r(texto);
  LocalFree(texto);
  return r;
}

// An unknown user never matches: sid_de_proceso returns an empty text on failure, and the empty()
// test keeps that from equalling an empty SID of our own.
bool mismo_usuario(ULONG pid) {
  auto propio = sid_propio();
  return propio && !propio->empty() && sid_de_proceso(pid) == *propio;
}

}  // namespace

Resultado<NombresInstancia> instancia_nombres(const std::string& id) {
  auto sid = sid_propio();
  if (!sid) return fallo(sid.error());
  std::wstring base = win::a_utf16(id) + L"-instancia-" + *sid;
  // A backslash separates namespaces in a mutex name and is not allowed inside a pipe name, so an
  // id "a\b" becomes "a_b". This runs before the prefixes are added, whose backslashes must stay.
  for (auto& c : base)
    if (c == L'\\') c = L'_';
  return NombresInstancia{L"Local\\" + base, L"\\\\.\\pipe\\" + base};
}

Resultado<Instancia> instancia_tomar(const std::string& id) {
  auto nombres = instancia_nombres(id);
  if (!nombres) return fallo(nombres.error());
  Instancia in;
  in.nombres = *nombres;
  HANDLE m = CreateMutexW(nullptr, TRUE, in.nombres.mutex.c_str());
  if (!m) return fallo("No se pudo crear el aviso de instancia única (error " + std::to_string(GetLastError()) + ").");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // An existing mutex still yields a handle. Keeping it would hold the name alive after the
    // first instance ends, and the next start would not become first.
    CloseHandle(m);
    return in;  // primera = false
  }
  in.mutex = m;
  in.primera = true;
  return in;
}

// ReleaseMutex works only on the thread that owns the mutex, the one that called instancia_tomar.
// A later instance has a null mutex, so this does nothing for it, as on a second call.
void instancia_soltar(Instancia& instancia) {
  if (instancia.mutex) {
    ReleaseMutex(instancia.mutex);
    CloseHandle(instancia.mutex);
    instancia.mutex = nullptr;
  }
}

Resultado<std::pair<std::vector<std::string>, std::string>> instancia_leer_mensaje(const std::string& linea) {
  if (linea.size() > TOPE_MENSAJE) return fallo("Mensaje de instancia inválido.");
  return puente::instancia_leer_mensaje(linea);
}

Resultado<void> instancia_avisar(const Instancia& instancia, const std::vector<std::string>& argumentos,
                                 const std::string& directorio, std::chrono::milliseconds paciencia) {
  const auto limite = std::chrono::steady_clock::now() + paciencia;
  Manija tubo;
  for (;;) {
    // SECURITY_IDENTIFICATION: the other end may learn who calls, not act as them.
    HANDLE h = CreateFileW(instancia.nombres.tubo.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      tubo.reset(h);
      break;
    }
    const DWORD e = GetLastError();
    // Tested after a failed attempt, so even a `paciencia` of zero tries the pipe once.
    if (std::chrono::steady_clock::now() >= limite) return fallo(NO_RESPONDE);
    if (e == ERROR_PIPE_BUSY)
      WaitNamedPipeW(instancia.nombres.tubo.c_str(), 200);
    else
      Sleep(100);  // the first instance is still starting
  }
  // Only an instance of this same user gets the arguments.
  ULONG pid = 0;
  if (!GetNamedPipeServerProcessId(tubo.get(), &pid) || !mismo_usuario(pid))
    return fallo("El canal de Ombrevale Lumo no es de tu usuario: no se le pasó nada.");
  DWORD modo = PIPE_READMODE_BYTE;
  SetNamedPipeHandleState(tubo.get(), &modo, nullptr, nullptr);
  const std::string msg = instancia_mensaje(argumentos, directorio);
  DWORD escrito = 0;
  if (!WriteFile(tubo.get(), msg.data(), static_cast<DWORD>(msg.size()), &escrito, nullptr) || escrito != msg.size())
    return fallo(NO_RESPONDE);
  char buf[8] = {};
  DWORD leido = 0;
  if (!ReadFile(tubo.get(), buf, sizeof buf, &leido, nullptr) || leido < 2 || buf[0] != 'o' || buf[1] != 'k')
    return fallo(NO_RESPONDE);
  return {};
}

namespace {

// A pipe instance that only this user may open, local clients only.
Resultado<HANDLE> crear_tubo(const std::wstring& nombre, bool primera) {
  auto sid = sid_propio();
  if (!sid) return fallo(sid.error());
  // "P" blocks inherited entries and the single "A" entry gives full access (GA) to this SID. A
  // list that names nobody else refuses other users.
  const std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")";
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
    return fallo("No se pudo proteger el canal de la instancia única.");
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  // The first-instance flag makes creation fail when the name is already taken. bucle leaves it
  // out for the pipes it makes later; all of them need the overlapped flag for esperar.
  DWORD abrir = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (primera ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  HANDLE h = CreateNamedPipeW(nombre.c_str(), abrir, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                              PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &sa);
  LocalFree(sd);
  if (h == INVALID_HANDLE_VALUE)
    return fallo("No se pudo abrir el canal de la instancia única (error " + std::to_string(GetLastError()) + ").");
  return h;
}

// Waits for an overlapped operation, or for `parar`. False when stopped or failed.
bool esperar(HANDLE tubo, OVERLAPPED& ov, HANDLE parar, DWORD& bytes, DWORD ms = INFINITE) {
  // The operation's event comes first because the lowest signalled index is the one reported: an
  // operation that has finished counts even if a stop arrives with it.
  HANDLE eventos[2] = {ov.hEvent, parar};
  DWORD r = WaitForMultipleObjects(2, eventos, FALSE, ms);
  if (r != WAIT_OBJECT_0) {
    // Cancelling is only a request. The blocking GetOverlappedResult waits until the system has
    // let go of `ov` and the data buffer, which live on the caller's stack.
    CancelIoEx(tubo, &ov);
    GetOverlappedResult(tubo, &ov, &bytes, TRUE);
    return false;
  }
  return GetOverlappedResult(tubo, &ov, &bytes, FALSE) != 0;
}

}  // namespace

Resultado<void> EscuchaInstancias::iniciar(const std::wstring& tubo, Receptor al_recibir) {
  if (hilo_.joinable()) return fallo("El canal de la instancia única ya escucha.");
  tubo_ = tubo;
  al_recibir_ = std::move(al_recibir);
  // Made here, not in the thread: a later start that comes right after this
  // finds the pipe, and a squatter that made it first is noticed now.
  auto primera = crear_tubo(tubo_, true);
  if (!primera) return fallo(primera.error());
  primera_ = *primera;
  // Manual reset: once set it stays set, so each later wait or check in bucle sees the stop.
  parar_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!parar_) {
    CloseHandle(primera_);
    primera_ = nullptr;
    return fallo("No se pudo preparar el canal de la instancia única.");
  }
  hilo_ = std::thread([this] { bucle(); });
  return {};
}

// The order matters: signal, join, then close, since the thread uses parar_ until it ends.
// `al_recibir` must not call this, as the thread would join itself. A repeated call finds nothing
// left to do.
void EscuchaInstancias::detener() {
  if (parar_) SetEvent(parar_);
  if (hilo_.joinable()) hilo_.join();
  if (parar_) CloseHandle(parar_);
  parar_ = nullptr;
  if (primera_) CloseHandle(primera_);  // the thread never took it
  primera_ = nullptr;
}

void EscuchaInstancias::bucle() {
  Manija evento(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Ownership moves to the loop; clearing primera_ keeps detener from closing the same handle
  // again.
  HANDLE siguiente = primera_;
  primera_ = nullptr;
  while (evento) {
    Manija tubo(siguiente);
    siguiente = nullptr;
    if (!tubo) {
      auto t = crear_tubo(tubo_, false);
      if (!t) return;
      tubo.reset(*t);
    }
    OVERLAPPED ov{};
    ov.hEvent = evento.get();
    ResetEvent(ov.hEvent);
    DWORD bytes = 0;
    if (!ConnectNamedPipe(tubo.get(), &ov)) {
      // A client may connect between the creation of the pipe and this call. ERROR_PIPE_CONNECTED
      // reports that, and there is nothing to wait for.
      const DWORD e = GetLastError();
      if (e == ERROR_IO_PENDING) {
        if (!esperar(tubo.get(), ov, parar_, bytes)) {
          if (WaitForSingleObject(parar_, 0) == WAIT_OBJECT_0) return;
          continue;
        }
      } else if (e != ERROR_PIPE_CONNECTED) {
        continue;
      }
    }
    ULONG pid = 0;
    const bool de_confianza = GetNamedPipeClientProcessId(tubo.get(), &pid) && mismo_usuario(pid);
    // One line, bounded, read within a few seconds.
    std::string linea;
    bool completa = false;
    while (de_confianza && linea.size() <= TOPE_MENSAJE) {
      char buf[4096];
      ResetEvent(ov.hEvent);
      DWORD n = 0;
      if (!ReadFile(tubo.get(), buf, sizeof buf, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) break;
      // A stop, five seconds without data or a closed pipe leaves `completa` false, so a partial
      // line is never delivered.
      if (!esperar(tubo.get(), ov, parar_, n, 5000) || n == 0) break;
      linea.append(buf, n);
      if (auto fin = linea.find('\n'); fin != std::string::npos) {
        linea.resize(fin);
        completa = true;
        break;
      }
    }
    if (completa) {
      // A line that cannot be read gets no "ok", and instancia_avisar then reports a failure to
      // its caller.
      if (auto m = instancia_leer_mensaje(linea)) {
        if (al_recibir_) al_recibir_(std::move(m->first), std::move(m->second));
        ResetEvent(ov.hEvent);
        DWORD n = 0;
        if (WriteFile(tubo.get(), "ok\n", 3, nullptr, &ov) || GetLastError() == ERROR_IO_PENDING)
          esperar(tubo.get(), ov, parar_, n, 5000);
        // DisconnectNamedPipe throws away what the client has not read yet, so the "ok" must be
        // taken first.
        FlushFileBuffers(tubo.get());
      }
    }
    DisconnectNamedPipe(tubo.get());
    if (WaitForSingleObject(parar_, 0) == WAIT_OBJECT_0) return;
  }
}

}  // namespace lumo::plataforma::windows_host

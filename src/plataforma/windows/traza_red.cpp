// The network trace session on Windows: a real-time event-trace session of
// our own with the kernel network provider, consumed on a thread of its own
// with event-record callbacks. ProcessTrace returns once the session is
// stopped by name.
#include <windows.h>
#include <evntcons.h>
#include <evntrace.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/hilos.hpp"
#include "plataforma/traza_red.hpp"
#include "plataforma/windows/traza_red_registro.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// Microsoft-Windows-Kernel-Network {7DD42A49-5329-4832-8DFD-43D979153A88}.
constexpr GUID PROVEEDOR_RED = {0x7dd42a49, 0x5329, 0x4832, {0x8d, 0xfd, 0x43, 0xd9, 0x79, 0x15, 0x3a, 0x88}};
// Lets through events of this level and the more severe ones below it.
constexpr UCHAR NIVEL_INFORMACION = 4;
constexpr ULONGLONG PALABRA_IPV4 = 0x10;

// The static string keeps the pointer valid for the rest of the process, also after a trace has
// stored it as its LoggerName.
const wchar_t* nombre_sesion() {
  static const std::wstring n = win::a_utf16(TRAZA_RED_SESION);
  return n.c_str();
}

// Its address is given to the trace as context, so it has to outlive the last callback.
struct Consumidor {
  AlEnviarUdp al_enviar;
};

// Runs on the session's thread, inside ProcessTrace, so al_enviar must cope with being called
// there. Events that do not decode to a UDP send are dropped.
void WINAPI al_evento(PEVENT_RECORD registro) {
  auto* c = static_cast<Consumidor*>(registro->UserContext);
  if (!c) return;
  if (auto envio = traza_red_de_registro(*registro)) proteger([&] { c->al_enviar(*envio); });
}

// The thread and the consumer are touched only with control held.
struct Sesion {
  std::mutex control;  // one start or stop at a time
  std::thread hilo;
  std::unique_ptr<Consumidor> consumidor;
};

// One session per process. traza_red_parar has to run before exit, because destroying a
// std::thread that is still joinable ends the program.
Sesion& sesion() {
  static Sesion s;
  return s;
}

// Works by name, so it also reaches a session this process has no handle to. The result is ignored
// because finding none is the usual case on a first start.
void detener_por_nombre() {
  auto p = traza_red_propiedades();
  ControlTraceW(0, nombre_sesion(), reinterpret_cast<EVENT_TRACE_PROPERTIES*>(p.data()), EVENT_TRACE_CONTROL_STOP);
}

// The order matters: stopping the session makes ProcessTrace return, the join waits for the last
// callback, and only then is the consumer freed. Joining first would wait forever, and freeing
// first would leave al_evento with a dangling pointer. The caller holds control.
void parar(Sesion& s) {
  detener_por_nombre();
  if (s.hilo.joinable()) s.hilo.join();
  s.consumidor.reset();
}

std::string error_traza(const char* paso, ULONG codigo) {
  if (codigo == ERROR_ACCESS_DENIED)
    return "El seguimiento de red necesita permisos de administrador.";
  return std::string("No se pudo iniciar el seguimiento de red (") + paso + ", error " + std::to_string(codigo) + ").";
}

}  // namespace

// One block holds the structure followed by the session name. Windows writes into it, so each call
// builds a new one.
std::vector<unsigned char> traza_red_propiedades() {
  const std::wstring nombre = win::a_utf16(TRAZA_RED_SESION);
  const std::size_t bytes_nombre = (nombre.size() + 1) * sizeof(wchar_t);
  static_assert(sizeof(EVENT_TRACE_PROPERTIES) == 120);
  // Rounded up to a multiple of 8: a name of 10 characters takes 22 bytes with its NUL, and 120 +
  // 22 = 142 becomes 144.
  const std::size_t total = (sizeof(EVENT_TRACE_PROPERTIES) + bytes_nombre + 7) / 8 * 8;
  std::vector<unsigned char> b(total, 0);
  auto* p = reinterpret_cast<EVENT_TRACE_PROPERTIES*>(b.data());
  p->Wnode.BufferSize = static_cast<ULONG>(total);
  p->Wnode.ClientContext = 1;  // timestamps from the performance counter
  p->Wnode.Flags = WNODE_FLAG_TRACED_GUID;
  p->LogFileMode = EVENT_TRACE_REAL_TIME_MODE;
  p->LoggerNameOffset = sizeof(EVENT_TRACE_PROPERTIES);
  std::memcpy(b.data() + sizeof(EVENT_TRACE_PROPERTIES), nombre.c_str(), bytes_nombre);
  return b;
}

std::optional<EnvioUdp> traza_red_de_registro(const EVENT_RECORD& r) {
  if (!IsEqualGUID(r.EventHeader.ProviderId, PROVEEDOR_RED)) return std::nullopt;
  // A null pointer with a length is rejected; null with length 0 passes as an empty span.
  if (!r.UserData && r.UserDataLength > 0) return std::nullopt;
  return traza_red_decodificar(r.EventHeader.EventDescriptor.Id,
                               std::span(static_cast<const std::byte*>(r.UserData), r.UserDataLength));
}

Resultado<void> traza_red_iniciar(AlEnviarUdp al_enviar) {
  auto& s = sesion();
  // Held during the join in parar as well, so al_enviar must not call start or stop: it would
  // block on this lock while the join waits for it.
  std::lock_guard control(s.control);
  parar(s);  // a session of the same name left over by an earlier run

  auto propiedades = traza_red_propiedades();
  TRACEHANDLE h = 0;
  const ULONG inicio =
      StartTraceW(&h, nombre_sesion(), reinterpret_cast<EVENT_TRACE_PROPERTIES*>(propiedades.data()));
  if (inicio != ERROR_SUCCESS) return fallo(error_traza("StartTraceW", inicio));
  const ULONG proveedor = EnableTraceEx2(h, &PROVEEDOR_RED, EVENT_CONTROL_CODE_ENABLE_PROVIDER, NIVEL_INFORMACION,
                                         PALABRA_IPV4, 0, 0, nullptr);
  if (proveedor != ERROR_SUCCESS) {
    // The session belongs to the system and would go on running after this failed start if it were
    // not stopped.
    detener_por_nombre();
    return fallo(error_traza("EnableTraceEx2", proveedor));
  }

  // Created before OpenTraceW, which receives its address; the heap object stays put until parar
  // or a failure resets it.
  s.consumidor = std::make_unique<Consumidor>(Consumidor{std::move(al_enviar)});
  EVENT_TRACE_LOGFILEW archivo{};
  archivo.LoggerName = const_cast<wchar_t*>(nombre_sesion());
  archivo.ProcessTraceMode = PROCESS_TRACE_MODE_REAL_TIME | PROCESS_TRACE_MODE_EVENT_RECORD;
  archivo.EventRecordCallback = al_evento;
  archivo.Context = s.consumidor.get();
  const TRACEHANDLE lector = OpenTraceW(&archivo);
  if (lector == INVALID_PROCESSTRACE_HANDLE) {
    // Saved first, since the stop below may overwrite the last error.
    const ULONG e = GetLastError();
    detener_por_nombre();
    s.consumidor.reset();
    return fallo(error_traza("OpenTraceW", e));
  }
  try {
    // ProcessTrace blocks until the session stops, hence the separate thread. lector is captured
    // by value because this function returns long before the thread ends.
    s.hilo = std::thread([lector] {
      hilo_nombrar("traza-red");
      TRACEHANDLE hs[1] = {lector};
      ProcessTrace(hs, 1, nullptr, nullptr);
      CloseTrace(lector);
    });
  } catch (const std::system_error&) {
    // Without a thread nobody else would close the reader, so each step already done is undone
    // here.
    CloseTrace(lector);
    detener_por_nombre();
    s.consumidor.reset();
    return fallo("No se pudo iniciar el seguimiento de red: no se pudo crear su hilo.");
  }
  return {};
}

// Returns once the thread has finished, so no callback comes after it. Calling it with nothing
// running is harmless: the stop finds no session and there is no thread to join.
void traza_red_parar() {
  auto& s = sesion();
  std::lock_guard control(s.control);
  parar(s);
}

}  // namespace lumo::plataforma

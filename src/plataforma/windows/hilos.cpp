/*
 * Names the calling thread for the system, and runs a function on a new thread with a chosen stack
 * size while the caller waits. The job stays on the caller's stack and reaches the thread as its
 * parameter, so the wait must end before that frame goes. An exception travels back in the same
 * job.
 */
#include <windows.h>

#include <exception>

#include "plataforma/archivos.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/interno.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

void interno::nombrar_hilo_sistema(const std::string& nombre) {
  // SetThreadDescription exists from Windows 10 1607; looked up at run time.
  using Funcion = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static Funcion f = [] {
    HMODULE k = GetModuleHandleW(L"kernel32.dll");
    return k ? reinterpret_cast<Funcion>(reinterpret_cast<void*>(GetProcAddress(k, "SetThreadDescription")))
             : nullptr;
  }();
  if (f) f(GetCurrentThread(), win::a_utf16(nombre).c_str());
}

namespace {

struct Encargo {
  std::string nombre;
  std::function<void()> cuerpo;
  std::exception_ptr error;
};

DWORD WINAPI correr(LPVOID p) {
  auto* e = static_cast<Encargo*>(p);
  hilo_nombrar(e->nombre);
  // An exception must not leave a thread's entry function, so it is stored here and rethrown in
  // the waiting caller.
  try {
    e->cuerpo();
  } catch (...) {
    e->error = std::current_exception();
  }
  return 0;
}

}  // namespace

Resultado<void> hilo_con_pila(std::string nombre, std::size_t bytes, std::function<void()> cuerpo) {
  Encargo encargo{std::move(nombre), std::move(cuerpo), nullptr};
  // With this flag bytes is the reserved stack size, not the part committed at the start.
  HANDLE h = CreateThread(nullptr, bytes, correr, &encargo, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!h) return fallo(descripcion_error(static_cast<int>(GetLastError())));
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  if (encargo.error) std::rethrow_exception(encargo.error);
  return {};
}

}  // namespace lumo::plataforma

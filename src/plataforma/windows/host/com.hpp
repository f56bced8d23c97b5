// Small COM helpers for the hand-declared WebView2 vtables: an owning
// pointer, the host's handler objects (IUnknown + Invoke around a function)
// and the strings the runtime hands over.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "plataforma/windows/host/webview2.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma::wv2 {

// Every declared object starts with the IUnknown slots, so it can be handled
// through the system's IUnknown.
template <class T>
IUnknown* desconocido(T* p) {
  return reinterpret_cast<IUnknown*>(p);
}

template <class T>
class Com {
 public:
  Com() = default;
  // Takes a reference the caller already owns (an out-parameter's).
  explicit Com(T* p) : p_(p) {}
  Com(const Com& o) : p_(o.p_) {
    if (p_) desconocido(p_)->AddRef();
  }
  Com(Com&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Com& operator=(Com o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Com() { soltar(); }
  // Keeps a borrowed pointer (adds a reference).
  static Com prestado(T* p) {
    if (p) desconocido(p)->AddRef();
    return Com(p);
  }
  void soltar() {
    if (p_) desconocido(std::exchange(p_, nullptr))->Release();
  }
  T** poner() {
    soltar();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Another interface of the same object, or empty.
  template <class U>
  Com<U> pedir(const GUID& iid) const {
    Com<U> r;
    if (p_ && FAILED(desconocido(p_)->QueryInterface(iid, reinterpret_cast<void**>(r.poner())))) r.soltar();
    return r;
  }

 private:
  T* p_ = nullptr;
};

// A string the runtime allocated: converted and freed.
inline std::string tomar_texto(LPWSTR p) {
  if (!p) return {};
  std::string r = plataforma::win::a_utf8(p);
  CoTaskMemFree(p);
  return r;
}

// A copy the runtime will free with CoTaskMemFree.
inline LPWSTR copia_para_runtime(const std::wstring& t) {
  auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((t.size() + 1) * sizeof(wchar_t)));
  if (p) {
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = L'\0';
  }
  return p;
}

// A handler object: the vtable `V` of interface `I` (IID `iid`) with Invoke
// running `f`. Made with one reference, which the caller hands over or drops.
template <class I, class V, const GUID& iid, class... A>
struct Manejador {
  const V* lpVtbl;
  std::atomic<ULONG> cuenta{1};
  std::function<HRESULT(A...)> f;

  static HRESULT STDMETHODCALLTYPE qi(I* yo, REFIID pedido, void** salida) {
    if (!salida) return E_POINTER;
    *salida = nullptr;
    if (!IsEqualGUID(pedido, IID_IUnknown) && !IsEqualGUID(pedido, iid)) return E_NOINTERFACE;
    *salida = yo;
    sumar(yo);
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE sumar(I* yo) { return ++reinterpret_cast<Manejador*>(yo)->cuenta; }
  static ULONG STDMETHODCALLTYPE restar(I* yo) {
    auto* m = reinterpret_cast<Manejador*>(yo);
    const ULONG n = --m->cuenta;
    if (n == 0) delete m;
    return n;
  }
  static HRESULT STDMETHODCALLTYPE invocar(I* yo, A... a) {
    auto* m = reinterpret_cast<Manejador*>(yo);
    if (!m->f) return S_OK;
    try {
      return m->f(a...);
    } catch (...) {
      return E_UNEXPECTED;  // nothing may unwind into the runtime
    }
  }
  static inline const V tabla{&qi, &sumar, &restar, &invocar};

  static Com<I> crear(std::function<HRESULT(A...)> f) {
    auto* m = new Manejador{&tabla, {1}, std::move(f)};
    return Com<I>(reinterpret_cast<I*>(m));
  }
};

#define LUMO_WV2_TIPO_MANEJADOR(alias, interfaz, ...)                                                   \
  using alias = Manejador<interfaz, interfaz##Vtbl, IID_##interfaz, __VA_ARGS__>

LUMO_WV2_TIPO_MANEJADOR(AlCrearEntorno, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                        ICoreWebView2Environment*);
LUMO_WV2_TIPO_MANEJADOR(AlCrearControlador, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                        ICoreWebView2Controller*);
LUMO_WV2_TIPO_MANEJADOR(AlRecibirMensaje, ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                        ICoreWebView2WebMessageReceivedEventArgs*);
LUMO_WV2_TIPO_MANEJADOR(AlNavegar, ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                        ICoreWebView2NavigationStartingEventArgs*);
LUMO_WV2_TIPO_MANEJADOR(AlPedirVentana, ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                        ICoreWebView2NewWindowRequestedEventArgs*);
LUMO_WV2_TIPO_MANEJADOR(AlFallarProceso, ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                        ICoreWebView2ProcessFailedEventArgs*);
LUMO_WV2_TIPO_MANEJADOR(AlPedirRecurso, ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                        ICoreWebView2WebResourceRequestedEventArgs*);
LUMO_WV2_TIPO_MANEJADOR(AlAgregarGuion, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                        LPCWSTR);
LUMO_WV2_TIPO_MANEJADOR(AlPedirCerrar, ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*);

}  // namespace lumo::plataforma::wv2

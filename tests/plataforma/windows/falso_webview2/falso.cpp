// A stand-in for WebView2Loader.dll for the host's tests under Wine. It
// implements the interfaces the host declares, records everything the host
// sets (bounds, background colour, filters, scripts, settings, navigations,
// posted messages), and plays a page: once the host serves the navigated
// document, the page invokes the command "saludar". The test drives further
// page actions through the falso_* exports, always on the host's thread.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plataforma/windows/host/com.hpp"
#include "plataforma/windows/host/webview2.hpp"

using namespace lumo::plataforma::wv2;
using lumo::plataforma::win::a_utf16;
using lumo::plataforma::win::a_utf8;
using Json = nlohmann::json;

namespace {

// Holds what the host did, as one JSON object. "vistas" gains an entry in the same call that
// appends to g_vistas, so one index serves both. Neither list shrinks, so an index stays valid for
// the life of the process.
Json g_registro = {{"vistas", Json::array()}, {"entornos", Json::array()}};

// ---- deferred work on the caller's thread (its message loop runs it) ----
std::deque<std::function<void()>> g_pendientes;
// One tick runs one task. A timer made by SetTimer repeats, so it is killed first. The task is
// taken off the queue before it runs, because it may call diferir or pump messages and so come
// back here while it is still working.
void CALLBACK al_temporizador(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_pendientes.empty()) return;
  auto f = std::move(g_pendientes.front());
  g_pendientes.pop_front();
  f();
}
// Queues the task and arms one timer for it. The timer ids are not matched to tasks: a tick takes
// the oldest one, so tasks run in the order they were queued. Without a message loop on the
// calling thread nothing queued here runs.
void diferir(std::function<void()> f) {
  g_pendientes.push_back(std::move(f));
  SetTimer(nullptr, 0, 0, &al_temporizador);
}

// Fills the vtable slots that this double does not play. A call through one of them gets a plain
// failure code instead of jumping through a null pointer.
HRESULT STDMETHODCALLTYPE sin_implementar() { return E_NOTIMPL; }
// Takes a run of reserved slots declared as an array and deduces its length, so the table
// definitions need no counts. The overload below takes a single reserved slot.
template <std::size_t N>
void rellenar(void* (&ranuras)[N]) {
  for (auto& r : ranuras) r = reinterpret_cast<void*>(&sin_implementar);
}
void rellenar(void*& r) { r = reinterpret_cast<void*>(&sin_implementar); }

// The record and the test exports use UTF-8 while the COM interfaces use UTF-16, so text going out
// to the host is converted here.
LPWSTR copia(const std::string& t) { return copia_para_runtime(a_utf16(t)); }

// ---- a generic COM object: vtable pointer, count, the IIDs it answers ----
template <class Yo>
struct Objeto {
  // Must stay the first member, and the struct must have no virtual functions: a COM caller reads
  // the vtable pointer from the very address it holds.
  const void* lpVtbl;
  // Starts at 1, the reference of whoever wrote `new`. That code must either hand the reference to
  // the host or drop it with restar.
  std::atomic<ULONG> cuenta{1};
  // Interfaces that qi accepts besides IUnknown, which needs no entry. An object built without
  // filling this list answers IUnknown only.
  std::vector<const GUID*> iids;

  // Turns an interface pointer back into the concrete object and is the inverse of como. Nothing
  // checks the type, so the pointer must come from an object of this same Yo.
  static Yo* de(void* p) { return static_cast<Yo*>(reinterpret_cast<Objeto*>(p)); }
  // Clears the output before looking, so a refused query leaves null behind. On success the same
  // pointer is returned whichever interface was asked for, which works because the larger vtables
  // begin with the smaller ones.
  static HRESULT STDMETHODCALLTYPE qi(void* yo, REFIID iid, void** salida) {
    if (!salida) return E_POINTER;
    *salida = nullptr;
    auto* o = reinterpret_cast<Objeto*>(yo);
    bool ok = IsEqualGUID(iid, IID_IUnknown);
    for (auto* g : o->iids) ok = ok || IsEqualGUID(iid, *g);
    if (!ok) return E_NOINTERFACE;
    ++o->cuenta;
    *salida = yo;
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE sumar(void* yo) { return ++reinterpret_cast<Objeto*>(yo)->cuenta; }
  static ULONG STDMETHODCALLTYPE restar(void* yo) {
    auto* o = reinterpret_cast<Objeto*>(yo);
    // The new count is kept in a local because the object may be gone by the time it is returned.
    // The delete goes through the concrete type: Objeto has no virtual destructor, so deleting the
    // base would skip the members of Yo.
    ULONG n = --o->cuenta;
    if (n == 0) delete de(yo);
    return n;
  }
};
// Each interface types its own `this` parameter, while Objeto has one void* version of the three
// functions. The decltype casts adapt them to whatever slot types the table V declares.
#define IUNK(V, T)                                                                     \
  (V).QueryInterface = reinterpret_cast<decltype((V).QueryInterface)>(&Objeto<T>::qi); \
  (V).AddRef = reinterpret_cast<decltype((V).AddRef)>(&Objeto<T>::sumar);              \
  (V).Release = reinterpret_cast<decltype((V).Release)>(&Objeto<T>::restar)

// Steps to the Objeto base first, so that the address handed out is that of lpVtbl, and only then
// reinterprets it as the interface.
template <class I, class T>
I* como(T* o) {
  return reinterpret_cast<I*>(static_cast<Objeto<T>*>(o));
}

// ---- settings ----
struct Ajustes : Objeto<Ajustes> {
  // An index rather than a pointer into the record, since the JSON entries can move in memory when
  // another view is added.
  std::size_t vista;
};
// The reference holds only until the next view is appended, because growing the array may move its
// elements. Fetch it again after anything that could create a view.
Json& vista_json(std::size_t i) { return g_registro["vistas"][i]; }
// Generates one setter that stores a real JSON boolean: a BOOL of 2 is recorded as true, not as 2.
// The "ajustes" object appears with the first setter called, so a setting the host never touched
// is absent rather than false.
#define PONER_AJUSTE(nombre, clave)                                                         \
  HRESULT STDMETHODCALLTYPE nombre(ICoreWebView2Settings* yo, BOOL v) {                     \
    vista_json(Ajustes::de(yo)->vista)["ajustes"][clave] = v != FALSE;                     \
    return S_OK;                                                                            \
  }
PONER_AJUSTE(aj_mensajes, "mensajes")
PONER_AJUSTE(aj_dialogos, "dialogos")
PONER_AJUSTE(aj_barra, "barraDeEstado")
PONER_AJUSTE(aj_herramientas, "herramientas")
PONER_AJUSTE(aj_menus, "menus")
PONER_AJUSTE(aj_objetos, "objetosDelHost")
PONER_AJUSTE(aj_zoom, "zoom")
PONER_AJUSTE(aj_error, "paginaDeError")

const ICoreWebView2SettingsVtbl* tabla_ajustes() {
  // Built on first use and shared by all settings objects. The tables below follow the same
  // pattern: zero the struct, set the IUnknown slots, stub the reserved ones, then assign the
  // slots that are played.
  static ICoreWebView2SettingsVtbl t = [] {
    ICoreWebView2SettingsVtbl v{};
    IUNK(v, Ajustes);
    rellenar(v.reservado_3_5);
    rellenar(v.reservado_7); rellenar(v.reservado_9); rellenar(v.reservado_11); rellenar(v.reservado_13);
    rellenar(v.reservado_15); rellenar(v.reservado_17); rellenar(v.reservado_19);
    v.put_IsWebMessageEnabled = aj_mensajes;
    v.put_AreDefaultScriptDialogsEnabled = aj_dialogos;
    v.put_IsStatusBarEnabled = aj_barra;
    v.put_AreDevToolsEnabled = aj_herramientas;
    v.put_AreDefaultContextMenusEnabled = aj_menus;
    v.put_AreHostObjectsAllowed = aj_objetos;
    v.put_IsZoomControlEnabled = aj_zoom;
    v.put_IsBuiltInErrorPageEnabled = aj_error;
    return v;
  }();
  return &t;
}

// ---- event arguments ----
struct ArgsMensaje : Objeto<ArgsMensaje> {
  std::string fuente, texto;
  // Says how to read texto: true means the page posted a plain string, false means texto already
  // holds the JSON of some other value.
  bool es_texto = true;
};
const ICoreWebView2WebMessageReceivedEventArgsVtbl* tabla_args_mensaje() {
  static ICoreWebView2WebMessageReceivedEventArgsVtbl t = [] {
    ICoreWebView2WebMessageReceivedEventArgsVtbl v{};
    IUNK(v, ArgsMensaje);
    v.get_Source = [](ICoreWebView2WebMessageReceivedEventArgs* yo, LPWSTR* s) -> HRESULT {
      *s = copia(ArgsMensaje::de(yo)->fuente);
      return S_OK;
    };
    v.get_WebMessageAsJson = [](ICoreWebView2WebMessageReceivedEventArgs* yo, LPWSTR* s) -> HRESULT {
      // A string has to be quoted to become JSON, so hola comes out as "hola" with its quotes.
      // With es_texto false, texto such as {"a":1} passes through unchanged and is not checked.
      auto* a = ArgsMensaje::de(yo);
      *s = copia(a->es_texto ? Json(a->texto).dump() : a->texto);
      return S_OK;
    };
    v.TryGetWebMessageAsString = [](ICoreWebView2WebMessageReceivedEventArgs* yo, LPWSTR* s) -> HRESULT {
      auto* a = ArgsMensaje::de(yo);
      *s = nullptr;
      // Matches WebView2, where this getter fails for a message that was not posted as a string.
      // The output is already null by then.
      if (!a->es_texto) return E_INVALIDARG;
      *s = copia(a->texto);
      return S_OK;
    };
    return v;
  }();
  return &t;
}

// Carries data both ways: uri and usuario are set before the handlers run, and cancelar is read
// back after they return.
struct ArgsNavegar : Objeto<ArgsNavegar> {
  std::string uri;
  BOOL usuario = FALSE, cancelar = FALSE;
};
const ICoreWebView2NavigationStartingEventArgsVtbl* tabla_args_navegar() {
  static ICoreWebView2NavigationStartingEventArgsVtbl t = [] {
    ICoreWebView2NavigationStartingEventArgsVtbl v{};
    IUNK(v, ArgsNavegar);
    rellenar(v.reservado_5_7);
    rellenar(v.reservado_9);
    v.get_Uri = [](ICoreWebView2NavigationStartingEventArgs* yo, LPWSTR* s) -> HRESULT {
      *s = copia(ArgsNavegar::de(yo)->uri);
      return S_OK;
    };
    v.get_IsUserInitiated = [](ICoreWebView2NavigationStartingEventArgs* yo, BOOL* b) -> HRESULT {
      *b = ArgsNavegar::de(yo)->usuario;
      return S_OK;
    };
    v.put_Cancel = [](ICoreWebView2NavigationStartingEventArgs* yo, BOOL b) -> HRESULT {
      // The last write wins, so when several handlers are registered a later one can undo an
      // earlier cancellation.
      ArgsNavegar::de(yo)->cancelar = b;
      return S_OK;
    };
    return v;
  }();
  return &t;
}

// Works like ArgsNavegar, with manejado as the answer: it stays FALSE unless a handler calls
// put_Handled.
struct ArgsVentana : Objeto<ArgsVentana> {
  std::string uri;
  BOOL usuario = FALSE, manejado = FALSE;
};
const ICoreWebView2NewWindowRequestedEventArgsVtbl* tabla_args_ventana() {
  static ICoreWebView2NewWindowRequestedEventArgsVtbl t = [] {
    ICoreWebView2NewWindowRequestedEventArgsVtbl v{};
    IUNK(v, ArgsVentana);
    rellenar(v.reservado_4_5);
    rellenar(v.reservado_7);
    rellenar(v.reservado_9_10);
    v.get_Uri = [](ICoreWebView2NewWindowRequestedEventArgs* yo, LPWSTR* s) -> HRESULT {
      *s = copia(ArgsVentana::de(yo)->uri);
      return S_OK;
    };
    v.put_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* yo, BOOL b) -> HRESULT {
      ArgsVentana::de(yo)->manejado = b;
      return S_OK;
    };
    v.get_IsUserInitiated = [](ICoreWebView2NewWindowRequestedEventArgs* yo, BOOL* b) -> HRESULT {
      *b = ArgsVentana::de(yo)->usuario;
      return S_OK;
    };
    return v;
  }();
  return &t;
}

struct ArgsFallo : Objeto<ArgsFallo> {
  ClaseFallo clase = FALLO_RENDERIZADOR;
};
const ICoreWebView2ProcessFailedEventArgsVtbl* tabla_args_fallo() {
  static ICoreWebView2ProcessFailedEventArgsVtbl t = [] {
    ICoreWebView2ProcessFailedEventArgsVtbl v{};
    IUNK(v, ArgsFallo);
    v.get_ProcessFailedKind = [](ICoreWebView2ProcessFailedEventArgs* yo, ClaseFallo* c) -> HRESULT {
      *c = ArgsFallo::de(yo)->clase;
      return S_OK;
    };
    return v;
  }();
  return &t;
}

// ---- requests and responses ----
struct Pedido : Objeto<Pedido> {
  std::string uri, metodo;
};
const ICoreWebView2WebResourceRequestVtbl* tabla_pedido() {
  static ICoreWebView2WebResourceRequestVtbl t = [] {
    ICoreWebView2WebResourceRequestVtbl v{};
    IUNK(v, Pedido);
    rellenar(v.reservado_4);
    rellenar(v.reservado_6_9);
    v.get_Uri = [](ICoreWebView2WebResourceRequest* yo, LPWSTR* s) -> HRESULT {
      *s = copia(Pedido::de(yo)->uri);
      return S_OK;
    };
    v.get_Method = [](ICoreWebView2WebResourceRequest* yo, LPWSTR* s) -> HRESULT {
      *s = copia(Pedido::de(yo)->metodo);
      return S_OK;
    };
    return v;
  }();
  return &t;
}

struct Respuesta : Objeto<Respuesta> {
  // What the host passed to CreateWebResourceResponse, with the body already read out of its
  // stream. The response interface itself exposes no readable values here; ArgsRecurso copies this
  // field.
  Json datos;
};
const ICoreWebView2WebResourceResponseVtbl* tabla_respuesta() {
  static ICoreWebView2WebResourceResponseVtbl t = [] {
    ICoreWebView2WebResourceResponseVtbl v{};
    IUNK(v, Respuesta);
    rellenar(v.reservado_3_9);
    return v;
  }();
  return &t;
}

struct ArgsRecurso : Objeto<ArgsRecurso> {
  // Not counted as a reference. pedir owns the request and must keep it alive until these
  // arguments have been released.
  Pedido* pedido = nullptr;
  Json respuesta;  // null until the host puts one
};
const ICoreWebView2WebResourceRequestedEventArgsVtbl* tabla_args_recurso() {
  static ICoreWebView2WebResourceRequestedEventArgsVtbl t = [] {
    ICoreWebView2WebResourceRequestedEventArgsVtbl v{};
    IUNK(v, ArgsRecurso);
    rellenar(v.reservado_4);
    rellenar(v.reservado_6);
    v.get_Request = [](ICoreWebView2WebResourceRequestedEventArgs* yo, ICoreWebView2WebResourceRequest** r) -> HRESULT {
      auto* p = ArgsRecurso::de(yo)->pedido;
      // An interface pointer returned through an output parameter carries its own reference, which
      // the host releases. Without this increment that release would take away the one held by
      // pedir.
      ++p->cuenta;
      *r = como<ICoreWebView2WebResourceRequest>(p);
      return S_OK;
    };
    v.put_Response = [](ICoreWebView2WebResourceRequestedEventArgs* yo, ICoreWebView2WebResourceResponse* r) -> HRESULT {
      if (!r) return E_POINTER;
      // Copies the JSON instead of keeping the response, so the host may release its response
      // right after this call. The pointer must be a Respuesta from this library, since de does
      // not check.
      ArgsRecurso::de(yo)->respuesta = Respuesta::de(r)->datos;
      return S_OK;
    };
    // Reports a document for any request, whatever its address or the context given to the filter.
    v.get_ResourceContext = [](ICoreWebView2WebResourceRequestedEventArgs*, ContextoRecurso* c) -> HRESULT {
      *c = CONTEXTO_DOCUMENTO;
      return S_OK;
    };
    return v;
  }();
  return &t;
}

// ---- the view ----
struct Vista;
// Grouped in one struct so that Close can drop all the registrations with a single assignment.
struct Manejadores {
  std::vector<Com<ICoreWebView2NavigationStartingEventHandler>> navegar, navegar_marco;
  std::vector<Com<ICoreWebView2NewWindowRequestedEventHandler>> ventana;
  std::vector<Com<ICoreWebView2WebMessageReceivedEventHandler>> mensaje;
  std::vector<Com<ICoreWebView2WebResourceRequestedEventHandler>> recurso;
  std::vector<Com<ICoreWebView2ProcessFailedEventHandler>> fallo;
  std::vector<Com<ICoreWebView2WindowCloseRequestedEventHandler>> cerrar;
};

struct Vista : Objeto<Vista> {
  // Position in both g_vistas and the "vistas" array of the record.
  std::size_t indice = 0;
  std::string fuente;
  // Patterns from both filter calls, with no context or request source attached: those go to the
  // record but play no part in matching.
  std::vector<std::string> filtros;
  Manejadores m;
  ICoreWebView2Environment* entorno = nullptr;
  // Becomes true at the first Navigate. It lets the record show what the host had prepared before
  // any navigation.
  bool navego = false;
};
// The creation reference of a view is never dropped, so raw Vista pointers in controllers and
// deferred tasks stay valid even after the host has released its own references.
std::vector<Vista*> g_vistas;  // by creation order; kept alive by the record

ICoreWebView2* como_vista(Vista* v) { return como<ICoreWebView2>(v); }

// The token is the size of the list after the insertion, so the first handler of an event gets 1
// and the second 2. Tokens are unique within one list only; two different events can both give out
// 1.
template <class H>
HRESULT agregar(std::vector<Com<H>>& lista, H* h, Token* t) {
  if (!h || !t) return E_POINTER;
  lista.push_back(Com<H>::prestado(h));
  t->valor = static_cast<std::int64_t>(lista.size());
  return S_OK;
}

bool filtra(const Vista& v, const std::string& uri) {
  for (const auto& f : v.filtros) {
    std::string base = f;
    if (!base.empty() && base.back() == '*') base.pop_back();
    if (uri.compare(0, base.size(), base) == 0) return true;
  }
  return false;
}

// Raises WebResourceRequested; the host's answer (or null) as JSON.
Json pedir(Vista& v, const std::string& uri, const std::string& metodo) {
  // Keeps two outcomes apart: this object means that no filter covered the address and no handler
  // was asked, while null means handlers could have answered and none did.
  if (!filtra(v, uri)) return Json{{"filtrado", false}};
  auto* p = new Pedido();
  p->lpVtbl = tabla_pedido();
  p->iids = {&IID_ICoreWebView2WebResourceRequest};
  p->uri = uri;
  p->metodo = metodo;
  auto* a = new ArgsRecurso();
  a->lpVtbl = tabla_args_recurso();
  a->iids = {&IID_ICoreWebView2WebResourceRequestedEventArgs};
  a->pedido = p;
  for (auto& h : v.m.recurso)
    h->lpVtbl->Invoke(h.get(), como_vista(&v), como<ICoreWebView2WebResourceRequestedEventArgs>(a));
  // Copied out before the release below, which may destroy the arguments. The request goes last
  // because the arguments point at it without owning it. If the host kept a reference to either
  // one, that object lives on.
  Json r = a->respuesta;
  Objeto<ArgsRecurso>::restar(a);
  Objeto<Pedido>::restar(p);
  return r;
}

// Raises the event synchronously and returns true when the host cancelled. It loads nothing and
// leaves the view's source alone; cargar does that for real navigations.
bool navegar_evento(Vista& v, const std::string& uri, BOOL usuario, bool marco) {
  auto* a = new ArgsNavegar();
  a->lpVtbl = tabla_args_navegar();
  a->iids = {&IID_ICoreWebView2NavigationStartingEventArgs};
  a->uri = uri;
  a->usuario = usuario;
  for (auto& h : marco ? v.m.navegar_marco : v.m.navegar)
    h->lpVtbl->Invoke(h.get(), como_vista(&v), como<ICoreWebView2NavigationStartingEventArgs>(a));
  const bool cancelada = a->cancelar != FALSE;
  Objeto<ArgsNavegar>::restar(a);
  return cancelada;
}

// The source is a parameter rather than v.fuente, so a test can post as a document from another
// origin and see how the host treats it.
void enviar_mensaje(Vista& v, const std::string& fuente, const std::string& texto, bool es_texto) {
  auto* a = new ArgsMensaje();
  a->lpVtbl = tabla_args_mensaje();
  a->iids = {&IID_ICoreWebView2WebMessageReceivedEventArgs};
  a->fuente = fuente;
  a->texto = texto;
  a->es_texto = es_texto;
  for (auto& h : v.m.mensaje)
    h->lpVtbl->Invoke(h.get(), como_vista(&v), como<ICoreWebView2WebMessageReceivedEventArgs>(a));
  Objeto<ArgsMensaje>::restar(a);
}

// The page: its document comes from the host; then it invokes a command.
void cargar(Vista& v, const std::string& uri) {
  Json& j = vista_json(v.indice);
  // The host is asked before anything changes. A cancelled navigation is only noted: the source
  // stays as it was, nothing is requested and the page sends no command.
  if (navegar_evento(v, uri, FALSE, false)) {
    j["navegacionesCanceladas"].push_back(uri);
    return;
  }
  // Set before the document is requested, so a handler that reads get_Source during the request
  // already sees the new address.
  v.fuente = uri;
  Json doc = pedir(v, uri, "GET");
  j["documento"] = doc;
  // doc may be null, and value() throws on anything but an object, hence the first test. An
  // unfiltered request has no "estado", so it reads as 0 and the page stays silent, as it does for
  // a 404.
  if (doc.is_object() && doc.value("estado", 0) == 200)
    enviar_mensaje(v, uri, R"({"tipo":"invocar","id":1,"comando":"saludar","args":{"desde":"pagina"}})", true);
}

const ICoreWebView2_22Vtbl* tabla_vista() {
  static ICoreWebView2_22Vtbl t = [] {
    ICoreWebView2_22Vtbl x{};
    // A reference into x, so filling v fills the start of the larger table. That layout lets one
    // table serve both ICoreWebView2 and ICoreWebView2_22.
    ICoreWebView2Vtbl& v = x.base;
    IUNK(v, Vista);
    rellenar(v.reservado_6); rellenar(v.reservado_8_16); rellenar(v.reservado_18_24); rellenar(v.reservado_26);
    rellenar(v.reservado_28_30); rellenar(v.reservado_33); rellenar(v.reservado_35_43); rellenar(v.reservado_45_54);
    rellenar(v.reservado_56); rellenar(v.reservado_58); rellenar(v.reservado_60);
    rellenar(x.reservado_61_122); rellenar(x.reservado_124);
    v.get_Settings = [](ICoreWebView2* yo, ICoreWebView2Settings** s) -> HRESULT {
      // A new object per call, but they share the view's index, so settings made through different
      // objects land in the same record. The creation reference passes to the caller.
      auto* a = new Ajustes();
      a->lpVtbl = tabla_ajustes();
      a->iids = {&IID_ICoreWebView2Settings};
      a->vista = Vista::de(yo)->indice;
      *s = como<ICoreWebView2Settings>(a);
      return S_OK;
    };
    v.get_Source = [](ICoreWebView2* yo, LPWSTR* s) -> HRESULT {
      *s = copia(Vista::de(yo)->fuente.empty() ? "about:blank" : Vista::de(yo)->fuente);
      return S_OK;
    };
    // Returns before any event is raised: the load is queued and runs from the message loop. The
    // address is copied into a string because the caller's buffer need not outlive this call.
    v.Navigate = [](ICoreWebView2* yo, LPCWSTR uri) -> HRESULT {
      auto* vi = Vista::de(yo);
      const std::string u = a_utf8(uri);
      Json& j = vista_json(vi->indice);
      j["navegaciones"].push_back(u);
      // Recorded at the first navigation only: true when put_DefaultBackgroundColor had succeeded
      // by then, which is what avoids a flash of the default colour.
      if (!vi->navego) j["fondoAntesDeNavegar"] = j.contains("fondo");
      vi->navego = true;
      diferir([vi, u] { cargar(*vi, u); });
      return S_OK;
    };
    v.add_NavigationStarting = [](ICoreWebView2* yo, ICoreWebView2NavigationStartingEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.navegar, h, t);
    };
    v.add_FrameNavigationStarting = [](ICoreWebView2* yo, ICoreWebView2NavigationStartingEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.navegar_marco, h, t);
    };
    v.add_ProcessFailed = [](ICoreWebView2* yo, ICoreWebView2ProcessFailedEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.fallo, h, t);
    };
    v.AddScriptToExecuteOnDocumentCreated = [](ICoreWebView2* yo, LPCWSTR js,
                                               ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) -> HRESULT {
      auto* vi = Vista::de(yo);
      Json& j = vista_json(vi->indice);
      j["guiones"].push_back(a_utf8(js));
      // Overwritten by each call, so it describes the latest script. One added after the first
      // Navigate turns it false.
      j["guionAntesDeNavegar"] = !vi->navego;
      auto manejador = Com<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::prestado(h);
      // Completion arrives later through the message loop, so the task holds the handler in a Com.
      // Every script reports the same id, "guion-1".
      diferir([manejador] { manejador->lpVtbl->Invoke(manejador.get(), S_OK, L"guion-1"); });
      return S_OK;
    };
    v.Reload = [](ICoreWebView2* yo) -> HRESULT {
      Json& j = vista_json(Vista::de(yo)->indice);
      // Only counts. No navigation event, document request or page message follows a reload.
      j["recargas"] = j.value("recargas", 0) + 1;
      return S_OK;
    };
    v.PostWebMessageAsJson = [](ICoreWebView2* yo, LPCWSTR m) -> HRESULT {
      // The last argument turns off exceptions, so bad text yields a discarded value that can be
      // tested. An exception must not cross the COM boundary into the host.
      Json parsed = Json::parse(a_utf8(m), nullptr, false);
      if (parsed.is_discarded()) return E_INVALIDARG;  // the runtime takes JSON only
      vista_json(Vista::de(yo)->indice)["recibidos"].push_back(parsed);
      return S_OK;
    };
    v.add_WebMessageReceived = [](ICoreWebView2* yo, ICoreWebView2WebMessageReceivedEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.mensaje, h, t);
    };
    v.add_NewWindowRequested = [](ICoreWebView2* yo, ICoreWebView2NewWindowRequestedEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.ventana, h, t);
    };
    v.add_WebResourceRequested = [](ICoreWebView2* yo, ICoreWebView2WebResourceRequestedEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.recurso, h, t);
    };
    v.AddWebResourceRequestedFilter = [](ICoreWebView2* yo, LPCWSTR uri, ContextoRecurso c) -> HRESULT {
      auto* vi = Vista::de(yo);
      vi->filtros.push_back(a_utf8(uri));
      // A null "origenes" marks a filter added through the older call. The version with request
      // source kinds stores the mask as a number, so a test can tell which one the host used.
      vista_json(vi->indice)["filtros"].push_back({{"uri", a_utf8(uri)}, {"contexto", c}, {"origenes", nullptr}});
      return S_OK;
    };
    v.add_WindowCloseRequested = [](ICoreWebView2* yo, ICoreWebView2WindowCloseRequestedEventHandler* h, Token* t) {
      return agregar(Vista::de(yo)->m.cerrar, h, t);
    };
    x.AddWebResourceRequestedFilterWithRequestSourceKinds = [](ICoreWebView2_22* yo, LPCWSTR uri, ContextoRecurso c,
                                                              OrigenPedido o) -> HRESULT {
      // An empty mask would select no source at all, so it is refused before the filter is stored
      // or recorded.
      if (o == 0) return E_INVALIDARG;
      auto* vi = Vista::de(yo);
      vi->filtros.push_back(a_utf8(uri));
      vista_json(vi->indice)["filtros"].push_back(
          {{"uri", a_utf8(uri)}, {"contexto", c}, {"origenes", static_cast<std::uint32_t>(o)}});
      return S_OK;
    };
    return x;
  }();
  return &t;
}

// ---- the controller ----
struct Controlador : Objeto<Controlador> {
  // Not counted as a reference; it relies on views never being destroyed.
  Vista* vista = nullptr;
};
const ICoreWebView2Controller2Vtbl* tabla_controlador() {
  static ICoreWebView2Controller2Vtbl t = [] {
    ICoreWebView2Controller2Vtbl x{};
    ICoreWebView2ControllerVtbl& v = x.base;
    IUNK(v, Controlador);
    rellenar(v.reservado_3); rellenar(v.reservado_5); rellenar(v.reservado_7_11); rellenar(v.reservado_13_22);
    rellenar(x.reservado_26);
    v.put_IsVisible = [](ICoreWebView2Controller* yo, BOOL b) -> HRESULT {
      vista_json(Controlador::de(yo)->vista->indice)["visible"] = b != FALSE;
      return S_OK;
    };
    v.put_Bounds = [](ICoreWebView2Controller* yo, RECT r) -> HRESULT {
      // Stored as an array in the order left, top, right, bottom, in the coordinates the host
      // gave. Only the latest bounds are kept.
      vista_json(Controlador::de(yo)->vista->indice)["limites"] = {r.left, r.top, r.right, r.bottom};
      return S_OK;
    };
    v.MoveFocus = [](ICoreWebView2Controller* yo, RazonFoco) -> HRESULT {
      Json& j = vista_json(Controlador::de(yo)->vista->indice);
      // Counts the calls and drops the reason. value() supplies 0 the first time, when the key
      // does not exist yet.
      j["focos"] = j.value("focos", 0) + 1;
      return S_OK;
    };
    v.NotifyParentWindowPositionChanged = [](ICoreWebView2Controller*) -> HRESULT { return S_OK; };
    v.Close = [](ICoreWebView2Controller* yo) -> HRESULT {
      auto* c = Controlador::de(yo);
      vista_json(c->vista->indice)["cerrada"] = true;
      // The view and its record survive. Later test actions on it still run but find no handlers,
      // so falso_navegar, for example, returns FALSE.
      c->vista->m = Manejadores{};  // Close releases every handler
      return S_OK;
    };
    v.get_CoreWebView2 = [](ICoreWebView2Controller* yo, ICoreWebView2** w) -> HRESULT {
      auto* vi = Controlador::de(yo)->vista;
      // Each call returns the same view with one more reference, which the caller must release.
      ++vi->cuenta;
      *w = como_vista(vi);
      return S_OK;
    };
    x.put_DefaultBackgroundColor = [](ICoreWebView2Controller2* yo, Color c) -> HRESULT {
      // WebView2 accepts only fully transparent or fully opaque backgrounds. An alpha of 128 fails
      // here and leaves "fondo" as it was, or absent if no colour was set before.
      if (c.A != 0 && c.A != 255) return E_INVALIDARG;
      vista_json(Controlador::de(yo)->vista->indice)["fondo"] = {c.A, c.R, c.G, c.B};
      return S_OK;
    };
    return x;
  }();
  return &t;
}

// ---- the environment ----
struct Entorno : Objeto<Entorno> {};
const ICoreWebView2EnvironmentVtbl* tabla_entorno() {
  static ICoreWebView2EnvironmentVtbl t = [] {
    ICoreWebView2EnvironmentVtbl v{};
    IUNK(v, Entorno);
    rellenar(v.reservado_5_7);
    v.CreateCoreWebView2Controller = [](ICoreWebView2Environment* yo, HWND padre,
                                        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* h) -> HRESULT {
      // Fails at once, before a view or a record entry exists and without calling the completion
      // handler.
      if (!IsWindow(padre)) return E_INVALIDARG;
      wchar_t titulo[128] = {};
      GetWindowTextW(padre, titulo, 128);
      auto* vi = new Vista();
      vi->lpVtbl = tabla_vista();
      vi->iids = {&IID_ICoreWebView2, &IID_ICoreWebView2_22};
      // Must be read before the push_back below: the first view finds an empty list and gets 0.
      // The record entry has to be appended in this same call, or the two lists would stop sharing
      // indices.
      vi->indice = g_vistas.size();
      vi->entorno = yo;
      g_vistas.push_back(vi);
      // The lists start out empty, so a test can tell that nothing was received without checking
      // for a missing key. The window style is made unsigned so that its top bit does not turn the
      // number negative.
      g_registro["vistas"].push_back({{"titulo", a_utf8(titulo)},
                                      {"estiloExt", static_cast<std::uint32_t>(GetWindowLongW(padre, GWL_EXSTYLE))},
                                      {"recibidos", Json::array()},
                                      {"filtros", Json::array()},
                                      {"guiones", Json::array()},
                                      {"navegaciones", Json::array()}});
      auto* c = new Controlador();
      c->lpVtbl = tabla_controlador();
      c->iids = {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2};
      c->vista = vi;
      auto manejador = Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::prestado(h);
      // The raw pointer carries the creation reference of the controller until the task runs. If
      // the handler takes no reference of its own, the release afterwards destroys the controller,
      // though not its view.
      diferir([manejador, c] {
        manejador->lpVtbl->Invoke(manejador.get(), S_OK, como<ICoreWebView2Controller>(c));
        Objeto<Controlador>::restar(c);  // the host took its own reference
      });
      return S_OK;
    };
    v.CreateWebResourceResponse = [](ICoreWebView2Environment*, IStream* contenido, int estado, LPCWSTR razon,
                                     LPCWSTR cabeceras, ICoreWebView2WebResourceResponse** r) -> HRESULT {
      if (!r) return E_POINTER;
      std::string cuerpo;
      if (contenido) {
        char buf[4096];
        // Reads from the stream's current position until a read fails or returns nothing. A body
        // of 5000 bytes arrives as 4096, then 904, then 0. The test on n matters because a short
        // read can still report success. A null stream gives an empty body.
        ULONG n = 0;
        while (SUCCEEDED(contenido->Read(buf, sizeof buf, &n)) && n > 0) cuerpo.append(buf, n);
      }
      auto* x = new Respuesta();
      x->lpVtbl = tabla_respuesta();
      x->iids = {&IID_ICoreWebView2WebResourceResponse};
      // cargar reads "estado" by this name to decide whether the page starts, so renaming the key
      // would silence it.
      x->datos = {{"estado", estado},
                  {"razon", razon ? a_utf8(razon) : ""},
                  {"cabeceras", cabeceras ? a_utf8(cabeceras) : ""},
                  {"cuerpo", cuerpo}};
      *r = como<ICoreWebView2WebResourceResponse>(x);
      return S_OK;
    };
    return v;
  }();
  return &t;
}

// Returns null for a negative or unknown index, so an export can be called before the host has
// created that view.
Vista* vista(int i) { return i >= 0 && static_cast<std::size_t>(i) < g_vistas.size() ? g_vistas[i] : nullptr; }

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = copia("120.0.0.0 falso");
  return S_OK;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR navegador, PCWSTR datos, ICoreWebView2EnvironmentOptions* opciones,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* h) {
  if (!h) return E_POINTER;
  // The folders are copied into the record as text, with null stored as an empty string. A test
  // therefore cannot tell a null folder from an empty one.
  Json e = {{"carpetaNavegador", navegador ? a_utf8(navegador) : ""}, {"carpetaDatos", datos ? a_utf8(datos) : ""}};
  if (opciones) {
    LPWSTR t = nullptr;
    opciones->lpVtbl->get_Language(opciones, &t);
    e["idioma"] = tomar_texto(t);
    // Cleared again so that a getter that fails without writing leaves null, not the pointer
    // already passed to tomar_texto.
    t = nullptr;
    opciones->lpVtbl->get_TargetCompatibleBrowserVersion(opciones, &t);
    e["version"] = tomar_texto(t);
    void* otra = nullptr;
    // Only finds out whether the host's options object also offers the second interface. A
    // successful query adds a reference, which the next line gives back; that cast is there just
    // to reach Release.
    e["opciones2"] = SUCCEEDED(desconocido(opciones)->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, &otra));
    if (otra) desconocido(static_cast<ICoreWebView2EnvironmentOptions*>(otra))->Release();
  }
  g_registro["entornos"].push_back(e);
  auto* en = new Entorno();
  en->lpVtbl = tabla_entorno();
  en->iids = {&IID_ICoreWebView2Environment};
  auto manejador = Com<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::prestado(h);
  // The handler runs after this function has returned, as with the real loader. The creation
  // reference is dropped afterwards, so the environment survives only if the host took its own.
  diferir([manejador, en] {
    manejador->lpVtbl->Invoke(manejador.get(), S_OK, como<ICoreWebView2Environment>(en));
    Objeto<Entorno>::restar(en);
  });
  return S_OK;
}

// ---- what the tests drive ----

// Everything recorded so far, as JSON text (valid until the next call).
__declspec(dllexport) const char* falso_registro() {
  // Static, so the returned pointer outlives the call. falso_pedir has a buffer of its own, so
  // neither export invalidates the other's text.
  static std::string t;
  t = g_registro.dump();
  return t.c_str();
}

// The page of view `i` (whose document is `fuente`) posts `texto`.
__declspec(dllexport) void falso_mensaje(int i, const char* fuente, const char* texto, BOOL es_texto) {
  // Runs the host's handlers before returning, with no timer involved. An unknown view is ignored.
  if (Vista* v = vista(i)) enviar_mensaje(*v, fuente, texto, es_texto != FALSE);
}

// The page of view `i` starts a navigation (top or frame); TRUE when the host cancelled it.
__declspec(dllexport) BOOL falso_navegar(int i, const char* uri, BOOL usuario, BOOL marco) {
  Vista* v = vista(i);
  // An unknown view also gives FALSE, the same as a navigation the host allowed. Nothing is loaded
  // even when it is allowed.
  return v && navegar_evento(*v, uri, usuario, marco != FALSE);
}

// The page asks for a new window; TRUE when the host handled it (no runtime window).
__declspec(dllexport) BOOL falso_nueva_ventana(int i, const char* uri, BOOL usuario) {
  Vista* v = vista(i);
  if (!v) return FALSE;
  auto* a = new ArgsVentana();
  a->lpVtbl = tabla_args_ventana();
  a->iids = {&IID_ICoreWebView2NewWindowRequestedEventArgs};
  a->uri = uri;
  a->usuario = usuario;
  for (auto& h : v->m.ventana) h->lpVtbl->Invoke(h.get(), como_vista(v), como<ICoreWebView2NewWindowRequestedEventArgs>(a));
  // Read before the release, which may free the arguments. With no handler registered it is still
  // FALSE.
  BOOL r = a->manejado;
  Objeto<ArgsVentana>::restar(a);
  return r;
}

// The page of view `i` requests `uri`; the host's answer as JSON text.
__declspec(dllexport) const char* falso_pedir(int i, const char* uri, const char* metodo) {
  static std::string t;
  Vista* v = vista(i);
  // "null" covers both an unknown view and a request the host left unanswered; an address outside
  // the filters gives an object with "filtrado" set to false.
  t = v ? pedir(*v, uri, metodo).dump() : "null";
  return t.c_str();
}

// A process of view `i` fails.
__declspec(dllexport) void falso_fallar(int i, int clase) {
  Vista* v = vista(i);
  if (!v) return;
  auto* a = new ArgsFallo();
  a->lpVtbl = tabla_args_fallo();
  a->iids = {&IID_ICoreWebView2ProcessFailedEventArgs};
  // The number is passed on without a range check, so a test can also send a failure kind that the
  // enum does not name.
  a->clase = static_cast<ClaseFallo>(clase);
  for (auto& h : v->m.fallo) h->lpVtbl->Invoke(h.get(), como_vista(v), como<ICoreWebView2ProcessFailedEventArgs>(a));
  Objeto<ArgsFallo>::restar(a);
}

}  // extern "C"

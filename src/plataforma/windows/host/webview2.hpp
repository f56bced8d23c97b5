// The WebView2 COM interfaces this host talks to, declared by hand as C-style
// vtables: a struct of __stdcall function pointers in slot order (slot 0 is
// QueryInterface, 1 AddRef, 2 Release) and an object whose first member
// points to it. Only the slots the host calls (or, for the objects the host
// implements, every slot) are named; the others are kept as reserved
// pointers so each vtable has exactly the interface's length, which is
// checked below at compile time. The same declarations serve the objects the
// runtime gives and the ones the host (or a test's stand-in runtime) makes.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace lumo::plataforma::wv2 {

// The runtime writes one of these through the last parameter of each add_ method. Its 8 bytes are
// checked below, because a smaller struct would let the runtime write past it.
struct Token {
  std::int64_t valor;  // EventRegistrationToken
};
// Passed by value in put_DefaultBackgroundColor, so the four bytes travel packed together and
// their order is part of the call. Alpha comes first, unlike in a COLORREF, which has red in its
// lowest byte.
struct Color {
  BYTE A, R, G, B;  // COREWEBVIEW2_COLOR, in this order
};

// The fixed 32-bit type is what the interface passes and writes. get_ResourceContext stores
// through a pointer to it, so a narrower enum would be overrun. Values without a name here can
// still arrive.
enum ContextoRecurso : std::int32_t { CONTEXTO_TODOS = 0, CONTEXTO_DOCUMENTO = 1 };
// get_ProcessFailedKind writes this value. The runtime can report kinds beyond these four, so a
// switch over it needs a branch for the rest.
enum ClaseFallo : std::int32_t {
  FALLO_NAVEGADOR = 0,           // the browser process ended: every view is closed
  FALLO_RENDERIZADOR = 1,        // the page's renderer ended
  FALLO_SIN_RESPUESTA = 2,       // the page hangs
  FALLO_RENDERIZADOR_MARCO = 3,  // only some frames were lost
};
// A set of bits, not a list of choices, hence unsigned: ORIGEN_TODOS has all 32 bits set and would
// not fit a signed 32-bit type.
enum OrigenPedido : std::uint32_t { ORIGEN_DOCUMENTO = 0x1, ORIGEN_TODOS = 0xFFFFFFFFu };
enum RazonFoco : std::int32_t { FOCO_PROGRAMA = 0 };

// The three slots that open every COM vtable, so the first method of an interface itself lands in
// slot 3. `yo` is the object type, which each function takes as its first argument. The calling
// convention must stay: on 32-bit x86 the called function clears the stack, and a mismatch would
// corrupt it.
#define LUMO_WV2_IUNKNOWN(yo)                                                \
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(yo*, REFIID, void**);           \
  ULONG(STDMETHODCALLTYPE* AddRef)(yo*);                                     \
  ULONG(STDMETHODCALLTYPE* Release)(yo*)
// Declares one slot whose function returns an HRESULT. The arguments start with the object, which
// C++ would pass as a hidden `this`; in this C style the caller writes it out:
// p->lpVtbl->Reload(p).
#define LUMO_WV2_METODO(nombre, ...) HRESULT(STDMETHODCALLTYPE* nombre)(__VA_ARGS__)
// The object as a caller sees it: one pointer to a table. An object the host makes can put this
// struct first and its own fields, such as a reference count, after it; the address of both is
// then the same.
#define LUMO_WV2_OBJETO(nombre) \
  struct nombre {               \
    const nombre##Vtbl* lpVtbl; \
  }

// The tables name each other's types in their arguments before those are defined. Only pointers
// are used there, so a declaration is enough.
struct ICoreWebView2Environment;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2Controller;
struct ICoreWebView2Controller2;
struct ICoreWebView2;
struct ICoreWebView2_22;
struct ICoreWebView2Settings;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;

// ---- runtime objects ----

struct ICoreWebView2EnvironmentVtbl {
  // Slots 0 to 2. Each table must begin with this line, since the runtime and the host both find
  // QueryInterface, AddRef and Release by position alone.
  LUMO_WV2_IUNKNOWN(ICoreWebView2Environment);
  // Returns at once; the controller arrives later through the handler's Invoke, on the thread that
  // made the call, which has to keep pumping messages for that to happen.
  LUMO_WV2_METODO(CreateCoreWebView2Controller, ICoreWebView2Environment*, HWND,
                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*);  // 3
  // The arguments after the stream are the status code, the reason phrase and the header block.
  // The block is one text with its lines separated by CR LF, the form that cabeceras_respuesta
  // builds.
  LUMO_WV2_METODO(CreateWebResourceResponse, ICoreWebView2Environment*, IStream*, int, LPCWSTR, LPCWSTR,
                  ICoreWebView2WebResourceResponse**);  // 4
  // Reserved slots are plain pointers because a function pointer has the same size on Windows.
  // Removing or resizing one shifts every later method, and a call would then reach a different
  // function with the wrong arguments.
  void* reservado_5_7[3];
};
LUMO_WV2_OBJETO(ICoreWebView2Environment);

struct ICoreWebView2ControllerVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2Controller);
  void* reservado_3;
  LUMO_WV2_METODO(put_IsVisible, ICoreWebView2Controller*, BOOL);  // 4
  void* reservado_5;
  // A RECT has 16 bytes, and how such a struct is passed by value depends on the platform's
  // calling convention. Declaring it as RECT, not as a pointer, lets the compiler do it right.
  LUMO_WV2_METODO(put_Bounds, ICoreWebView2Controller*, RECT);  // 6, RECT by value
  void* reservado_7_11[5];
  LUMO_WV2_METODO(MoveFocus, ICoreWebView2Controller*, RazonFoco);  // 12
  void* reservado_13_22[10];
  // The runtime does not follow the parent window by itself: without this call after a move,
  // popups of the page can appear at the old place.
  LUMO_WV2_METODO(NotifyParentWindowPositionChanged, ICoreWebView2Controller*);  // 23
  // Ends the view. Releasing the last reference is not a substitute: the host closes the
  // controller first and releases it afterwards.
  LUMO_WV2_METODO(Close, ICoreWebView2Controller*);                             // 24
  // Hands out a counted reference, as COM getters of interfaces do; the caller releases it.
  LUMO_WV2_METODO(get_CoreWebView2, ICoreWebView2Controller*, ICoreWebView2**);  // 25
};
LUMO_WV2_OBJETO(ICoreWebView2Controller);

struct ICoreWebView2Controller2Vtbl {
  // COM inheritance is a longer table with the parent's slots in front. Nesting the parent gives
  // just that: 26 slots, then 26 and 27. No padding can come between them, as all members are
  // pointers.
  ICoreWebView2ControllerVtbl base;  // 0-25, called with the object as ICoreWebView2Controller*
  void* reservado_26;
  LUMO_WV2_METODO(put_DefaultBackgroundColor, ICoreWebView2Controller2*, Color);  // 27, by value
};
LUMO_WV2_OBJETO(ICoreWebView2Controller2);

struct ICoreWebView2Vtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2);
  // The settings object belongs to this view. Changes to it take effect from the next navigation,
  // so they are made before Navigate.
  LUMO_WV2_METODO(get_Settings, ICoreWebView2*, ICoreWebView2Settings**);  // 3
  // The text is allocated for the caller, who frees it with CoTaskMemFree. The same holds for the
  // other getters here that fill an LPWSTR.
  LUMO_WV2_METODO(get_Source, ICoreWebView2*, LPWSTR*);                    // 4
  LUMO_WV2_METODO(Navigate, ICoreWebView2*, LPCWSTR);                      // 5
  void* reservado_6;
  // The same handler type serves slot 17, which reports frames instead of the top page. One
  // handler object can be given to both, but then it must tell the two cases apart by itself.
  LUMO_WV2_METODO(add_NavigationStarting, ICoreWebView2*, ICoreWebView2NavigationStartingEventHandler*, Token*);  // 7
  // Nine slots, 8 to 16: with slot 7 before them, the next named method falls on 17. The suffix of
  // each reserved name gives its range, and the array length must agree with it.
  void* reservado_8_16[9];
  LUMO_WV2_METODO(add_FrameNavigationStarting, ICoreWebView2*, ICoreWebView2NavigationStartingEventHandler*,
                  Token*);  // 17
  void* reservado_18_24[7];
  LUMO_WV2_METODO(add_ProcessFailed, ICoreWebView2*, ICoreWebView2ProcessFailedEventHandler*, Token*);  // 25
  void* reservado_26;
  // Applies to documents created after the script has been registered, not to the one already
  // loaded. A script that the first page needs must therefore be in place before Navigate.
  LUMO_WV2_METODO(AddScriptToExecuteOnDocumentCreated, ICoreWebView2*, LPCWSTR,
                  ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*);  // 27
  void* reservado_28_30[3];
  LUMO_WV2_METODO(Reload, ICoreWebView2*);                        // 31
  // The text must be valid JSON; the page gets it as a parsed value in e.data, which is why the
  // start script can test its type as an object.
  LUMO_WV2_METODO(PostWebMessageAsJson, ICoreWebView2*, LPCWSTR);  // 32
  void* reservado_33;
  // Fires only while web messages are enabled in the settings.
  LUMO_WV2_METODO(add_WebMessageReceived, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventHandler*, Token*);  // 34
  void* reservado_35_43[9];
  LUMO_WV2_METODO(add_NewWindowRequested, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventHandler*, Token*);  // 44
  void* reservado_45_54[10];
  // Registering the handler is not enough: it is called only for requests that match a filter
  // added through slot 57 or, on newer runtimes, slot 123.
  LUMO_WV2_METODO(add_WebResourceRequested, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventHandler*,
                  Token*);  // 55
  void* reservado_56;
  LUMO_WV2_METODO(AddWebResourceRequestedFilter, ICoreWebView2*, LPCWSTR, ContextoRecurso);  // 57
  void* reservado_58;
  LUMO_WV2_METODO(add_WindowCloseRequested, ICoreWebView2*, ICoreWebView2WindowCloseRequestedEventHandler*,
                  Token*);  // 59
  void* reservado_60;
};
LUMO_WV2_OBJETO(ICoreWebView2);

// The filter that also covers workers and frames of other origins (newer
// runtimes; the host asks for it and falls back to the base filter).
struct ICoreWebView2_22Vtbl {
  // The first 61 slots are those of ICoreWebView2, so a pointer to this interface can also be used
  // for the base methods through `base`.
  ICoreWebView2Vtbl base;            // 0-60
  // 61 + 62 = 123, the slot of the next method. The interfaces in between are not named because
  // the host calls none of their methods.
  void* reservado_61_122[62];        // ICoreWebView2_2 ... _21
  LUMO_WV2_METODO(AddWebResourceRequestedFilterWithRequestSourceKinds, ICoreWebView2_22*, LPCWSTR, ContextoRecurso,
                  OrigenPedido);  // 123
  void* reservado_124;
};
LUMO_WV2_OBJETO(ICoreWebView2_22);

struct ICoreWebView2SettingsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2Settings);
  // Settings come in pairs of getter and setter, the getter first. That puts the setters on even
  // slots, and the skipped getters account for the single reserved pointers between them.
  void* reservado_3_5[3];
  // The bridge depends on this one: with it off, neither the page's posts nor the host's answers
  // get through.
  LUMO_WV2_METODO(put_IsWebMessageEnabled, ICoreWebView2Settings*, BOOL);  // 6
  void* reservado_7;
  LUMO_WV2_METODO(put_AreDefaultScriptDialogsEnabled, ICoreWebView2Settings*, BOOL);  // 8
  void* reservado_9;
  LUMO_WV2_METODO(put_IsStatusBarEnabled, ICoreWebView2Settings*, BOOL);  // 10
  void* reservado_11;
  LUMO_WV2_METODO(put_AreDevToolsEnabled, ICoreWebView2Settings*, BOOL);  // 12
  void* reservado_13;
  LUMO_WV2_METODO(put_AreDefaultContextMenusEnabled, ICoreWebView2Settings*, BOOL);  // 14
  void* reservado_15;
  // Concerns objects that a host exposes directly to page scripts. The message bridge does not use
  // that path and works with it off.
  LUMO_WV2_METODO(put_AreHostObjectsAllowed, ICoreWebView2Settings*, BOOL);  // 16
  void* reservado_17;
  LUMO_WV2_METODO(put_IsZoomControlEnabled, ICoreWebView2Settings*, BOOL);  // 18
  void* reservado_19;
  LUMO_WV2_METODO(put_IsBuiltInErrorPageEnabled, ICoreWebView2Settings*, BOOL);  // 20
};
LUMO_WV2_OBJETO(ICoreWebView2Settings);

struct ICoreWebView2WebMessageReceivedEventArgsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2WebMessageReceivedEventArgs);
  // Gives the address of the document that posted the message. This is the value to test with
  // uri_propia before the message is acted upon.
  LUMO_WV2_METODO(get_Source, ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR*);                // 3
  // Works for any posted value: a string arrives with its JSON quotes and escapes. Slot 5 gives
  // the bare string instead and fails when the page posted something else.
  LUMO_WV2_METODO(get_WebMessageAsJson, ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR*);      // 4
  LUMO_WV2_METODO(TryGetWebMessageAsString, ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR*);  // 5
};
LUMO_WV2_OBJETO(ICoreWebView2WebMessageReceivedEventArgs);

struct ICoreWebView2NavigationStartingEventArgsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2NavigationStartingEventArgs);
  LUMO_WV2_METODO(get_Uri, ICoreWebView2NavigationStartingEventArgs*, LPWSTR*);            // 3
  LUMO_WV2_METODO(get_IsUserInitiated, ICoreWebView2NavigationStartingEventArgs*, BOOL*);  // 4
  void* reservado_5_7[3];
  // Must be set before Invoke returns, since the runtime reads the decision then. Without it the
  // navigation goes on.
  LUMO_WV2_METODO(put_Cancel, ICoreWebView2NavigationStartingEventArgs*, BOOL);  // 8
  void* reservado_9;
};
LUMO_WV2_OBJETO(ICoreWebView2NavigationStartingEventArgs);

struct ICoreWebView2NewWindowRequestedEventArgsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2NewWindowRequestedEventArgs);
  LUMO_WV2_METODO(get_Uri, ICoreWebView2NewWindowRequestedEventArgs*, LPWSTR*);  // 3
  void* reservado_4_5[2];
  // Set to TRUE it tells the runtime that the host has dealt with the request. Left alone, the
  // runtime opens a window of its own.
  LUMO_WV2_METODO(put_Handled, ICoreWebView2NewWindowRequestedEventArgs*, BOOL);  // 6
  void* reservado_7;
  // Tells a click from a script that opens windows by itself. The value is written as a BOOL of 4
  // bytes, so a C++ bool must not be passed.
  LUMO_WV2_METODO(get_IsUserInitiated, ICoreWebView2NewWindowRequestedEventArgs*, BOOL*);  // 8
  void* reservado_9_10[2];
};
LUMO_WV2_OBJETO(ICoreWebView2NewWindowRequestedEventArgs);

struct ICoreWebView2ProcessFailedEventArgsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2ProcessFailedEventArgs);
  LUMO_WV2_METODO(get_ProcessFailedKind, ICoreWebView2ProcessFailedEventArgs*, ClaseFallo*);  // 3
};
LUMO_WV2_OBJETO(ICoreWebView2ProcessFailedEventArgs);

struct ICoreWebView2WebResourceRequestedEventArgsVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2WebResourceRequestedEventArgs);
  // Adds a reference that the handler releases, also when it decides not to answer the request.
  LUMO_WV2_METODO(get_Request, ICoreWebView2WebResourceRequestedEventArgs*, ICoreWebView2WebResourceRequest**);  // 3
  void* reservado_4;
  // The runtime keeps its own reference to the response, so the handler releases the one it got
  // from CreateWebResourceResponse. A request left without a response goes on to the network.
  LUMO_WV2_METODO(put_Response, ICoreWebView2WebResourceRequestedEventArgs*, ICoreWebView2WebResourceResponse*);  // 5
  void* reservado_6;
  LUMO_WV2_METODO(get_ResourceContext, ICoreWebView2WebResourceRequestedEventArgs*, ContextoRecurso*);  // 7
};
LUMO_WV2_OBJETO(ICoreWebView2WebResourceRequestedEventArgs);

struct ICoreWebView2WebResourceRequestVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2WebResourceRequest);
  LUMO_WV2_METODO(get_Uri, ICoreWebView2WebResourceRequest*, LPWSTR*);  // 3
  void* reservado_4;
  // Lets the handler tell GET from other methods, which the filter does not separate.
  LUMO_WV2_METODO(get_Method, ICoreWebView2WebResourceRequest*, LPWSTR*);  // 5
  void* reservado_6_9[4];
};
LUMO_WV2_OBJETO(ICoreWebView2WebResourceRequest);

// Made by the environment, handed back to the request: the host calls none
// of its own methods.
struct ICoreWebView2WebResourceResponseVtbl {
  LUMO_WV2_IUNKNOWN(ICoreWebView2WebResourceResponse);
  // Never called, but kept so that the length can be checked like that of the other tables.
  void* reservado_3_9[7];
};
LUMO_WV2_OBJETO(ICoreWebView2WebResourceResponse);

// ---- objects the host implements ----

struct ICoreWebView2EnvironmentOptionsVtbl {
  // Here the roles are reversed: the runtime calls these functions on an object of the host, so
  // every slot needs a real function. An empty slot would crash inside the runtime.
  LUMO_WV2_IUNKNOWN(ICoreWebView2EnvironmentOptions);
  // The getter allocates its result with CoTaskMemAlloc because the runtime frees it with
  // CoTaskMemFree. A pointer to a literal or to a std::wstring's buffer would break that. The same
  // goes for slots 5 and 7.
  LUMO_WV2_METODO(get_AdditionalBrowserArguments, ICoreWebView2EnvironmentOptions*, LPWSTR*);     // 3
  LUMO_WV2_METODO(put_AdditionalBrowserArguments, ICoreWebView2EnvironmentOptions*, LPCWSTR);     // 4
  LUMO_WV2_METODO(get_Language, ICoreWebView2EnvironmentOptions*, LPWSTR*);                       // 5
  LUMO_WV2_METODO(put_Language, ICoreWebView2EnvironmentOptions*, LPCWSTR);                       // 6
  // The runtime compares this version with the installed one, and creating the environment fails
  // when the installed one is older or the text is missing.
  LUMO_WV2_METODO(get_TargetCompatibleBrowserVersion, ICoreWebView2EnvironmentOptions*, LPWSTR*);  // 7
  LUMO_WV2_METODO(put_TargetCompatibleBrowserVersion, ICoreWebView2EnvironmentOptions*, LPCWSTR);  // 8
  LUMO_WV2_METODO(get_AllowSingleSignOnUsingOSPrimaryAccount, ICoreWebView2EnvironmentOptions*, BOOL*);  // 9
  LUMO_WV2_METODO(put_AllowSingleSignOnUsingOSPrimaryAccount, ICoreWebView2EnvironmentOptions*, BOOL);   // 10
};
LUMO_WV2_OBJETO(ICoreWebView2EnvironmentOptions);

// Handlers: IUnknown + Invoke (slot 3).
#define LUMO_WV2_MANEJADOR(nombre, ...)                       \
  struct nombre;                                             \
  struct nombre##Vtbl {                                      \
    LUMO_WV2_IUNKNOWN(nombre);                               \
    LUMO_WV2_METODO(Invoke, nombre*, __VA_ARGS__);           \
  };                                                         \
  struct nombre {                                            \
    const nombre##Vtbl* lpVtbl;                              \
  };                                                         \
  static_assert(sizeof(nombre##Vtbl) == 4 * sizeof(void*))

// The HRESULT comes first and decides whether the pointer can be used. The pointer is lent for the
// duration of the call: a handler that keeps it calls AddRef.
LUMO_WV2_MANEJADOR(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*);
LUMO_WV2_MANEJADOR(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*);
// Event handlers get the sender and the event's arguments. The runtime holds a reference to the
// handler while it is registered, so the host may release its own after a successful add_ call.
LUMO_WV2_MANEJADOR(ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                   ICoreWebView2WebMessageReceivedEventArgs*);
LUMO_WV2_MANEJADOR(ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                   ICoreWebView2NavigationStartingEventArgs*);
LUMO_WV2_MANEJADOR(ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                   ICoreWebView2NewWindowRequestedEventArgs*);
LUMO_WV2_MANEJADOR(ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*);
// Invoke runs on the thread that owns the view, so a slow answer here also holds up the window.
LUMO_WV2_MANEJADOR(ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                   ICoreWebView2WebResourceRequestedEventArgs*);
// The text identifies the registered script and is only needed to remove it later.
LUMO_WV2_MANEJADOR(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR);
// This event has no arguments of its own, hence the plain IUnknown pointer, which has nothing to
// read.
LUMO_WV2_MANEJADOR(ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*);

// ---- the loader's exports and the runtime client's entry ----

using CrearEntornoConOpciones = HRESULT(STDAPICALLTYPE*)(PCWSTR carpeta_navegador, PCWSTR carpeta_datos,
                                                        ICoreWebView2EnvironmentOptions*,
                                                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using VersionDisponible = HRESULT(STDAPICALLTYPE*)(PCWSTR carpeta_navegador, LPWSTR* version);
// The runtime client library's own entry (what the loader forwards to).
using CrearEntornoInterno = HRESULT(STDAPICALLTYPE*)(BOOL, int tipo_runtime, PCWSTR carpeta_datos, IUnknown* opciones,
                                                    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// ---- interface ids ----

inline constexpr GUID IID_ICoreWebView2Environment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// The options object answers QueryInterface for this id and for IUnknown. An id and its table are
// tied together only by name: a wrong pair compiles, and the checks below do not see it.
inline constexpr GUID IID_ICoreWebView2EnvironmentOptions = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
inline constexpr GUID IID_ICoreWebView2Controller = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// Asked for with QueryInterface on the controller. A runtime too old to have it returns a failure,
// and the background colour then cannot be set through this interface.
inline constexpr GUID IID_ICoreWebView2Controller2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr GUID IID_ICoreWebView2 = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
// Also reached by QueryInterface, from ICoreWebView2. Success means that slot 123 exists; without
// it the table ends earlier and that slot must not be read.
inline constexpr GUID IID_ICoreWebView2_22 = {0xdb75dfc7, 0xa857, 0x4632, {0xa3, 0x98, 0x69, 0x69, 0xdd, 0xe2, 0x6c, 0x0a}};
inline constexpr GUID IID_ICoreWebView2Settings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
inline constexpr GUID IID_ICoreWebView2WebMessageReceivedEventArgs = {0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
inline constexpr GUID IID_ICoreWebView2NavigationStartingEventArgs = {0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventArgs = {0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
inline constexpr GUID IID_ICoreWebView2ProcessFailedEventArgs = {0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventArgs = {0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequest = {0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
inline constexpr GUID IID_ICoreWebView2WebResourceResponse = {0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
// The ids of the handlers, from here on, are for the host's own QueryInterface: a handler accepts
// its own id and IUnknown, and returns E_NOINTERFACE with a null pointer for others.
inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr GUID IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID IID_ICoreWebView2WebMessageReceivedEventHandler = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID IID_ICoreWebView2NavigationStartingEventHandler = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID IID_ICoreWebView2NewWindowRequestedEventHandler = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID IID_ICoreWebView2ProcessFailedEventHandler = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
inline constexpr GUID IID_ICoreWebView2WebResourceRequestedEventHandler = {0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr GUID IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID IID_ICoreWebView2WindowCloseRequestedEventHandler = {0x5c19e9e0, 0x092f, 0x486b, {0xaf, 0xfa, 0xca, 0x82, 0x31, 0x91, 0x30, 0x39}};
// Newer options interfaces the runtime asks the host's options object for;
// the host implements none of them.
inline constexpr GUID IID_ICoreWebView2EnvironmentOptions2 = {0xff85c98a, 0x1ba7, 0x4a6b, {0x90, 0xc8, 0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2}};

// ---- layout checks: every vtable has the interface's number of slots ----

template <class V>
constexpr std::size_t ranuras() {
  // Works for 32 and 64 bits, since size and pointer scale together: 61 slots are 488 / 8 or 244 /
  // 4.
  return sizeof(V) / sizeof(void*);
}
// The byte offset divided by the pointer size gives the slot. On 64 bits PostWebMessageAsJson lies
// at byte 256, and 256 / 8 = 32.
#define LUMO_WV2_RANURA(vtbl, campo) (offsetof(vtbl, campo) / sizeof(void*))

static_assert(sizeof(Token) == 8);
// A at 0 and B at 3 with a size of 4 leave only the two middle bytes for R and G, so no padding is
// possible.
static_assert(sizeof(Color) == 4 && offsetof(Color, A) == 0 && offsetof(Color, B) == 3);
// 3 slots of IUnknown, 2 methods and 3 reserved make 8. The other totals add up in the same way.
static_assert(ranuras<ICoreWebView2EnvironmentVtbl>() == 8);
static_assert(ranuras<ICoreWebView2EnvironmentOptionsVtbl>() == 11);
static_assert(ranuras<ICoreWebView2ControllerVtbl>() == 26);
static_assert(ranuras<ICoreWebView2Controller2Vtbl>() == 28);
static_assert(ranuras<ICoreWebView2Vtbl>() == 61);
// 61 of the base, 62 reserved, the method and one more reserved: 125.
static_assert(ranuras<ICoreWebView2_22Vtbl>() == 125);
static_assert(ranuras<ICoreWebView2SettingsVtbl>() == 21);
static_assert(ranuras<ICoreWebView2WebMessageReceivedEventArgsVtbl>() == 6);
static_assert(ranuras<ICoreWebView2NavigationStartingEventArgsVtbl>() == 10);
static_assert(ranuras<ICoreWebView2NewWindowRequestedEventArgsVtbl>() == 11);
static_assert(ranuras<ICoreWebView2ProcessFailedEventArgsVtbl>() == 4);
static_assert(ranuras<ICoreWebView2WebResourceRequestedEventArgsVtbl>() == 8);
static_assert(ranuras<ICoreWebView2WebResourceRequestVtbl>() == 10);
static_assert(ranuras<ICoreWebView2WebResourceResponseVtbl>() == 10);

// Slot positions of the methods called.
static_assert(LUMO_WV2_RANURA(ICoreWebView2EnvironmentVtbl, CreateCoreWebView2Controller) == 3);
// A right total does not prove right positions: one reserved array too long and another too short
// would cancel out. These checks pin each method on its own, so a new method needs a line here
// too.
static_assert(LUMO_WV2_RANURA(ICoreWebView2EnvironmentVtbl, CreateWebResourceResponse) == 4);
static_assert(LUMO_WV2_RANURA(ICoreWebView2EnvironmentOptionsVtbl, get_AllowSingleSignOnUsingOSPrimaryAccount) == 9);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, put_IsVisible) == 4);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, put_Bounds) == 6);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, MoveFocus) == 12);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, NotifyParentWindowPositionChanged) == 23);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, Close) == 24);
static_assert(LUMO_WV2_RANURA(ICoreWebView2ControllerVtbl, get_CoreWebView2) == 25);
// The offset counts through the nested `base`: 26 slots, one reserved, then this one.
static_assert(LUMO_WV2_RANURA(ICoreWebView2Controller2Vtbl, put_DefaultBackgroundColor) == 27);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, get_Settings) == 3);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, get_Source) == 4);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, Navigate) == 5);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_NavigationStarting) == 7);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_FrameNavigationStarting) == 17);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_ProcessFailed) == 25);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, AddScriptToExecuteOnDocumentCreated) == 27);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, Reload) == 31);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, PostWebMessageAsJson) == 32);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_WebMessageReceived) == 34);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_NewWindowRequested) == 44);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_WebResourceRequested) == 55);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, AddWebResourceRequestedFilter) == 57);
static_assert(LUMO_WV2_RANURA(ICoreWebView2Vtbl, add_WindowCloseRequested) == 59);
// The position with the most slots before it, so an error in the base table or in the reserved
// block of 62 would show here as well.
static_assert(LUMO_WV2_RANURA(ICoreWebView2_22Vtbl, AddWebResourceRequestedFilterWithRequestSourceKinds) == 123);
static_assert(LUMO_WV2_RANURA(ICoreWebView2SettingsVtbl, put_IsWebMessageEnabled) == 6);
static_assert(LUMO_WV2_RANURA(ICoreWebView2SettingsVtbl, put_AreDevToolsEnabled) == 12);
static_assert(LUMO_WV2_RANURA(ICoreWebView2SettingsVtbl, put_AreHostObjectsAllowed) == 16);
static_assert(LUMO_WV2_RANURA(ICoreWebView2SettingsVtbl, put_IsBuiltInErrorPageEnabled) == 20);
static_assert(LUMO_WV2_RANURA(ICoreWebView2WebMessageReceivedEventArgsVtbl, TryGetWebMessageAsString) == 5);
static_assert(LUMO_WV2_RANURA(ICoreWebView2NavigationStartingEventArgsVtbl, put_Cancel) == 8);
static_assert(LUMO_WV2_RANURA(ICoreWebView2NewWindowRequestedEventArgsVtbl, put_Handled) == 6);
static_assert(LUMO_WV2_RANURA(ICoreWebView2NewWindowRequestedEventArgsVtbl, get_IsUserInitiated) == 8);
static_assert(LUMO_WV2_RANURA(ICoreWebView2WebResourceRequestedEventArgsVtbl, put_Response) == 5);
static_assert(LUMO_WV2_RANURA(ICoreWebView2WebResourceRequestedEventArgsVtbl, get_ResourceContext) == 7);
static_assert(LUMO_WV2_RANURA(ICoreWebView2WebResourceRequestVtbl, get_Method) == 5);

}  // namespace lumo::plataforma::wv2

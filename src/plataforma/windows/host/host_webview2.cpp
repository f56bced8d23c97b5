// The Windows window host: Win32 windows that each hold a WebView2 view, the
// interface served from the embedded table under the program's own origin,
// the page bridge over web messages, the notification-area icon with its
// menu, balloon notifications and the single-instance channel. Everything
// Win32 and WebView2 runs on the main thread (an STA with a message loop);
// the Host methods post to it from other threads.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/host.hpp"
#include "plataforma/puente_mensajes.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/windows/host/com.hpp"
#include "plataforma/windows/host/entorno.hpp"
#include "plataforma/windows/host/instancia.hpp"
#include "plataforma/windows/host/puente.hpp"
#include "plataforma/windows/host/ventanas.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

namespace fs = std::filesystem;
using namespace windows_host;
using namespace wv2;
using win::a_utf16;
using win::a_utf8;

// Both private messages go to the hidden window: the first says that the task queue has work, the
// second carries the tray icon's events.
constexpr UINT WM_LUMO_TAREA = WM_APP + 1;
constexpr UINT WM_LUMO_BANDEJA = WM_APP + 2;
constexpr UINT ID_ICONO = 1;
// Id of the first tray menu entry. al_comando subtracts it to get the position in comandos_menu_,
// so 1002 is position 2.
constexpr UINT PRIMER_COMANDO = 1000;

// A windowed program may have no console, so the line also goes to the debugger's output.
void aviso(const std::string& texto) {
  std::fprintf(stderr, "lumo-host: %s\n", texto.c_str());
  std::fflush(stderr);
  OutputDebugStringW((L"lumo-host: " + a_utf16(texto) + L"\n").c_str());
}

std::string hex(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

// Only the presence of a value counts, so LUMO_DEPURAR=0 turns this on as well.
bool depurar() { return entorno_leer("LUMO_DEPURAR").has_value(); }

// One window and its view. hwnd is null until CreateWindowExW has returned, and controlador and
// vista are empty until the runtime finishes creating them, so code that uses the view checks for
// it first.
struct Ventana {
  DefinicionVentana def;
  HWND hwnd = nullptr;
  Com<ICoreWebView2Controller> controlador;
  Com<ICoreWebView2> vista;
  bool minimizada = false;
  bool enfocada = false;
};

// The window map, the views and the tray belong to the main thread; calls from other threads reach
// them through the task queue. host_construir creates the object and calls iniciar, ejecutar runs
// the message loop, and the destructor takes down what is left, including after a failed start.
class HostWin final : public Host, public Aplicacion, private puente::PaginaHost {
 public:
  HostWin(ConfiguracionHost config, std::vector<std::string> argumentos, Instancia instancia, RutaEntorno ruta)
      : config_(std::move(config)), argumentos_(std::move(argumentos)), instancia_(std::move(instancia)),
        ruta_(std::move(ruta)), principal_(std::this_thread::get_id()) {}

  // The listener stops first, so no later start can queue work for a host that is being taken
  // down. Views close before the windows that hold them, and the environment is released after its
  // views.
  ~HostWin() override {
    escucha_.detener();
    quitar_icono();
    for (auto& [_, v] : ventanas_) {
      cerrar_vista(*v);
      if (v->hwnd) {
        SetWindowLongPtrW(v->hwnd, GWLP_USERDATA, 0);  // no more events to a host that is going
        DestroyWindow(v->hwnd);
      }
    }
    ventanas_.clear();
    entorno_.soltar();
    if (oculta_) {
      SetWindowLongPtrW(oculta_, GWLP_USERDATA, 0);
      DestroyWindow(oculta_);
    }
    if (menu_) DestroyMenu(menu_);
    // The fallback from LoadIconW is shared by the system and must not be destroyed, which is why
    // icono_propio_ is kept.
    if (icono_ && icono_propio_) DestroyIcon(icono_);
    instancia_soltar(instancia_);
  }

  Resultado<void> iniciar() {
    clases_registrar();
    // This window is not shown; it receives the queue, tray and menu messages. It is a top-level
    // popup and not a message-only window, because those do not get broadcasts such as
    // TaskbarCreated. The last argument is how de() learns the host.
    oculta_ = CreateWindowExW(WS_EX_TOOLWINDOW, CLASE_OCULTA, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!oculta_) return fallo("No se pudo crear la ventana interna de la app.");
    taskbar_creada_ = RegisterWindowMessageW(L"TaskbarCreated");
    if (!config_.icono_png.empty()) {
      icono_ = icono_desde_png(config_.icono_png, GetSystemMetrics(SM_CXICON));
      icono_chico_ = icono_desde_png(config_.icono_png, GetSystemMetrics(SM_CXSMICON));
      icono_propio_ = icono_ != nullptr;
    }
    if (!icono_) icono_ = LoadIconW(nullptr, IDI_APPLICATION);
    return {};
  }

  // ---- Aplicacion ----
  Resultado<int> ejecutar(std::function<void(Host&, EventoEjecucion)> al_evento) override {
    al_evento_ = std::move(al_evento);
    for (const auto& def : config_.ventanas)
      if (auto r = crear_ventana_aqui(def); !r) return fallo(r.error());
    // The listener's callback only queues the work, so segunda_instancia runs on the main thread
    // whichever thread received the arguments.
    if (instancia_.primera) {
      auto r = escucha_.iniciar(instancia_.nombres.tubo, [this](std::vector<std::string> a, std::string d) {
        en_hilo_principal([this, a = std::move(a), d = std::move(d)]() mutable {
          if (config_.segunda_instancia) config_.segunda_instancia(*this, std::move(a), std::move(d));
        });
      });
      if (!r) return fallo(r.error());
    }
    // This only starts the creation. The completion handler needs the loop below to run, and it
    // then creates the views of the windows already in the map.
    if (auto r = entorno_iniciar(); !r) return fallo(r.error());
    // Set-up runs first thing in the loop, before any other event.
    en_hilo_principal([this] { al_listo(); });
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, so the comparison ends the loop in
    // both cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    corriendo_ = false;
    // Nothing takes tasks from the queue after the loop, so this flag releases the threads that
    // still wait in en_principal.
    terminado_ = true;
    // Set when the environment or the app's own preparation failed. The run then ends with that
    // error, and the salida event is not sent.
    if (fallo_preparar_) return fallo(*fallo_preparar_);
    avisar(EventoEjecucion::salida);
    // Hidden now, because the windows are destroyed only later, in the destructor.
    for (auto& [_, v] : ventanas_)
      if (v->hwnd) ShowWindow(v->hwnd, SW_HIDE);
    escucha_.detener();
    quitar_icono();
    if (reiniciar_) relanzar();
    return codigo_.load();
  }

  // ---- Host: windows ----
  bool existe_ventana(const std::string& etiqueta) override {
    // If the app is closing, the call fails and the answer is false.
    return en_principal([&]() -> Resultado<bool> { return buscar(etiqueta) != nullptr; }).value_or(false);
  }
  Resultado<void> ventana_mostrar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      // The overlay appears without activation, so the program in front keeps the keyboard.
      ShowWindow(v.hwnd, v.def.superpuesta ? SW_SHOWNOACTIVATE : SW_SHOW);
      if (!v.def.superpuesta) SetForegroundWindow(v.hwnd);
      return {};
    });
  }
  Resultado<void> ventana_ocultar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      ShowWindow(v.hwnd, SW_HIDE);
      return {};
    });
  }
  Resultado<void> ventana_ubicar(const std::string& etiqueta, const Rectangulo& r) override {
    return con_ventana(etiqueta, [&r](Ventana& v) -> Resultado<void> {
      if (!v.def.superpuesta) return fallo("Solo la superposición se ubica sobre un monitor.");
      if (r.ancho <= 0 || r.alto <= 0) return fallo("El monitor no tiene tamaño.");
      // Placing the overlay also shows it, above normal windows and without activation. The
      // rectangle is used as given, with no DPI scaling, unlike the sizes in crear_ventana_aqui.
      if (!SetWindowPos(v.hwnd, HWND_TOPMOST, r.x, r.y, r.ancho, r.alto, SWP_SHOWWINDOW | SWP_NOACTIVATE))
        return fallo("No se pudo ubicar la superposición: " + descripcion_error(static_cast<int>(GetLastError())));
      return {};
    });
  }
  Resultado<void> ventana_restaurar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      // SW_RESTORE would also shrink a maximized window, so it is sent only to a minimized one.
      if (IsIconic(v.hwnd)) ShowWindow(v.hwnd, SW_RESTORE);
      return {};
    });
  }
  Resultado<void> ventana_enfocar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      if (!IsWindowVisible(v.hwnd)) return fallo("La ventana está oculta.");
      if (v.def.superpuesta) return fallo("La superposición no toma el foco.");
      SetForegroundWindow(v.hwnd);
      // Bringing the window to the front leaves the keyboard with the host window; MoveFocus
      // passes it on to the page.
      if (v.controlador) v.controlador->lpVtbl->MoveFocus(v.controlador.get(), FOCO_PROGRAMA);
      return {};
    });
  }
  Resultado<bool> ventana_visible(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> { return IsWindowVisible(v.hwnd) != FALSE; });
  }
  Resultado<bool> ventana_minimizada(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> { return IsIconic(v.hwnd) != FALSE; });
  }
  Resultado<bool> ventana_enfocada(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> {
      // enfocada follows WM_ACTIVATE; the foreground check is a second source, and either one is
      // enough.
      return v.enfocada || GetForegroundWindow() == v.hwnd;
    });
  }
  Resultado<void> crear_ventana(const DefinicionVentana& def) override {
    return en_principal([&]() -> Resultado<void> { return crear_ventana_aqui(def); });
  }

  // ---- Host: events ----
  void emitir(const std::string& etiqueta, const std::string& evento, const Json& payload) override {
    // The message is built on the caller's thread, so payload need not outlive the call. The
    // window is looked up when the task runs, and an event for one that no longer exists is
    // dropped.
    auto m = mensaje_evento(evento, payload);
    en_hilo_principal([this, etiqueta, m] {
      if (auto* v = buscar(etiqueta)) publicar(*v, m);
    });
  }
  void emitir_todas(const std::string& evento, const Json& payload) override {
    auto m = mensaje_evento(evento, payload);
    en_hilo_principal([this, m] {
      for (auto& [_, v] : ventanas_) publicar(*v, m);
    });
  }

  // ---- Host: tray, notifications, opening ----
  Resultado<void> crear_bandeja(const DefinicionBandeja& def, std::function<void(const std::string&)> al_menu,
                                std::function<void(EventoBandeja)> al_clic) override {
    return en_principal([&]() -> Resultado<void> { return crear_bandeja_aqui(def, al_menu, al_clic); });
  }

  Resultado<void> notificar(const std::string& titulo, const std::string& cuerpo) override {
    return en_principal([&]() -> Resultado<void> {
      // The balloon is attached to the tray icon, so there is nothing to show it on until
      // poner_icono has succeeded.
      if (!icono_puesto_) return fallo("No se puede mostrar la notificación: la app no tiene ícono en la bandeja.");
      NOTIFYICONDATAW nid = datos_icono();
      nid.uFlags = NIF_INFO;
      // Long texts are cut to the fixed arrays of the structure; the title has room for 63
      // characters and its terminator.
      copiar(nid.szInfoTitle, titulo);
      copiar(nid.szInfo, cuerpo);
      nid.dwInfoFlags = NIIF_INFO;
      if (!Shell_NotifyIconW(NIM_MODIFY, &nid)) return fallo("No se pudo mostrar la notificación.");
      return {};
    });
  }

  Resultado<void> abrir(const std::string& destino) override {
    return en_principal([&]() -> Resultado<void> { return abrir_destino(destino, true); });
  }

  // The common save dialog (GetSaveFileNameW) over the main window.
  Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                              const std::string& extension) override {
    return en_principal([&]() -> Resultado<std::optional<std::string>> {
      std::wstring archivo = a_utf16(nombre);
      // The dialog reads the suggested name from this buffer and writes the chosen path into it,
      // so it is enlarged to leave room for a long path. The added nulls end the name.
      archivo.resize(32768, L'\0');
      const std::wstring ext = a_utf16(extension);
      // "*.png\0*.png\0\0"
      std::wstring filtro = L"*." + ext + L'\0' + L"*." + ext + L'\0' + L'\0';
      OPENFILENAMEW ofn{};
      ofn.lStructSize = sizeof ofn;
      Ventana* v = buscar("main");
      ofn.hwndOwner = v ? v->hwnd : nullptr;
      ofn.lpstrFilter = ext.empty() ? nullptr : filtro.c_str();
      ofn.lpstrFile = archivo.data();
      ofn.nMaxFile = static_cast<DWORD>(archivo.size());
      // The dialog adds this extension when the user types a name without one.
      ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
      // Without OFN_NOCHANGEDIR the dialog could change the current folder of the whole process.
      ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
      if (GetSaveFileNameW(&ofn)) return std::optional<std::string>(a_utf8(archivo.c_str()));
      // A false result means either cancel or failure, and only this code tells them apart: 0 is a
      // cancel, returned as success with an empty optional.
      const DWORD e = CommDlgExtendedError();
      if (e == 0) return std::optional<std::string>();  // cancelled
      return fallo("No se pudo mostrar el cuadro para guardar: error " + std::to_string(e) + ".");
    });
  }

  // The common open dialog (GetOpenFileNameW) over the main window, for one
  // existing file.
  Resultado<std::optional<std::string>> elegir_archivo_abrir(const std::string& filtro,
                                                            const std::string& extension) override {
    return en_principal([&]() -> Resultado<std::optional<std::string>> {
      // No name is suggested here, so the buffer starts as an empty text.
      std::wstring archivo(32768, L'\0');
      const std::wstring ext = a_utf16(extension);
      const std::wstring patron = L"*." + ext;
      // "Plan de energía (*.pow)\0*.pow\0\0"
      const std::wstring nombre = (filtro.empty() ? std::wstring() : a_utf16(filtro) + L" ") + L"(" + patron + L")";
      // The dialog reads pairs of name and pattern, each ended by a null, up to an extra null. The
      // nulls are added as single characters, because appending a literal would stop at its first
      // null.
      std::wstring filtros = nombre + L'\0' + patron + L'\0' + L'\0';
      OPENFILENAMEW ofn{};
      ofn.lStructSize = sizeof ofn;
      Ventana* v = buscar("main");
      ofn.hwndOwner = v ? v->hwnd : nullptr;
      ofn.lpstrFilter = ext.empty() ? nullptr : filtros.c_str();
      ofn.lpstrFile = archivo.data();
      ofn.nMaxFile = static_cast<DWORD>(archivo.size());
      ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
      if (GetOpenFileNameW(&ofn)) return std::optional<std::string>(a_utf8(archivo.c_str()));
      const DWORD e = CommDlgExtendedError();
      if (e == 0) return std::optional<std::string>();  // cancelled
      return fallo("No se pudo mostrar el cuadro para abrir: error " + std::to_string(e) + ".");
    });
  }

  void salir(int codigo) override {
    // It goes through the queue even from the main thread, so a callback there can finish its work
    // before the exit begins.
    en_hilo_principal([this, codigo] { terminar(codigo); });
  }

  void en_hilo_principal(std::function<void()> f) override {
    {
      // The lock covers only the insertion. Two posts may lead to one run that takes both tasks;
      // the second message then finds an empty queue, which does no harm.
      std::lock_guard<std::mutex> l(cola_mutex_);
      cola_.push_back(std::move(f));
    }
    PostMessageW(oculta_, WM_LUMO_TAREA, 0, 0);
  }

  const std::vector<std::string>& argumentos() const override { return argumentos_; }

 private:
  static constexpr const wchar_t* CLASE_OCULTA = L"OmbrevaleLumo.Host";
  static constexpr const wchar_t* CLASE_VENTANA = L"OmbrevaleLumo.Ventana";

  // Runs f on the main thread and gives its result to the caller, who waits. R has to be a
  // Resultado, because a closing app is reported through fallo. An exception in a queued f goes
  // back through the promise and is thrown again in the waiting thread.
  template <class F>
  auto en_principal(F&& f) -> decltype(f()) {
    using R = decltype(f());
    // Queuing from the main thread would wait for a task that only this same thread can run, so f
    // is called directly.
    if (std::this_thread::get_id() == principal_) return f();
    if (terminado_) return R(fallo("La app se está cerrando."));
    // std::function needs a copyable callable and a promise is not one, so it is held by a shared
    // pointer, which also keeps it alive if the caller stops waiting.
    auto prom = std::make_shared<std::promise<R>>();
    auto fut = prom->get_future();
    en_hilo_principal([prom, &f] {
      try {
        prom->set_value(f());
      } catch (...) {
        prom->set_exception(std::current_exception());
      }
    });
    // A task still queued when the loop ends would not set its promise, so the wait wakes every 50
    // ms to look at terminado_.
    while (fut.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (terminado_) return R(fallo("La app se está cerrando."));
    return fut.get();
  }

  // Looks the window up and runs f in the same main-thread task, so the window cannot be closed
  // between the two. f must not keep the reference, because a later task may remove the window.
  template <class F>
  auto con_ventana(const std::string& etiqueta, F f) -> decltype(f(std::declval<Ventana&>())) {
    using R = decltype(f(std::declval<Ventana&>()));
    return en_principal([&]() -> R {
      Ventana* v = buscar(etiqueta);
      if (!v) return R(fallo("No existe la ventana " + etiqueta + "."));
      return f(*v);
    });
  }

  Ventana* buscar(const std::string& etiqueta) {
    auto it = ventanas_.find(etiqueta);
    return it == ventanas_.end() ? nullptr : it->second.get();
  }
  Ventana* buscar(HWND hwnd) {
    for (auto& [_, v] : ventanas_)
      if (v->hwnd == hwnd) return v.get();
    return nullptr;
  }

  void avisar(EventoEjecucion e) {
    if (al_evento_) proteger([&] { al_evento_(*this, e); });
  }

  void terminar(int codigo) {
    // Several paths can ask for the exit, for instance salir and then the closing of the main
    // window. The first one sets the code and sends the event; later ones are ignored.
    if (saliendo_) return;
    saliendo_ = true;
    codigo_ = codigo;
    avisar(EventoEjecucion::salida_pedida);
    PostQuitMessage(0);
  }

  void al_listo() {
    Resultado<void> r;
    if (config_.preparar) {
      // The app's set-up runs inside the loop, so it can already use the Host methods. An
      // unexpected failure is turned into an ordinary error.
      bool sano = proteger([&] { r = config_.preparar(*this); });
      if (!sano) r = fallo("la preparación de la app falló de forma inesperada");
    }
    // The error is kept for ejecutar to return once the loop has ended, and listo is not
    // announced.
    if (!r) {
      fallo_preparar_ = r.error();
      PostQuitMessage(0);
      return;
    }
    corriendo_ = true;
    avisar(EventoEjecucion::listo);
  }

  void correr_cola() {
    std::deque<std::function<void()>> tareas;
    {
      // The queue is swapped out under the lock and run without it, so a task may queue others
      // without blocking itself. Those wait for their own message.
      std::lock_guard<std::mutex> l(cola_mutex_);
      tareas.swap(cola_);
    }
    for (auto& t : tareas) proteger(t);
  }

  // ---- classes and window procedures ----
  void clases_registrar() {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &HostWin::proc_oculta;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = CLASE_OCULTA;
    RegisterClassExW(&c);
    WNDCLASSEXW v{};
    v.cbSize = sizeof v;
    v.style = CS_HREDRAW | CS_VREDRAW;
    v.lpfnWndProc = &HostWin::proc_ventana;
    v.hInstance = GetModuleHandleW(nullptr);
    v.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    v.lpszClassName = CLASE_VENTANA;
    RegisterClassExW(&v);
  }

  // CreateWindowExW passes the host in WM_NCCREATE, and it is stored in the window for later
  // messages. The result is null for messages that come earlier, such as WM_GETMINMAXINFO, and
  // once the destructor has cleared the value; callers then use the default handling.
  static HostWin* de(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* h = static_cast<HostWin*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h));
      return h;
    }
    return reinterpret_cast<HostWin*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }

  static LRESULT CALLBACK proc_oculta(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HostWin* h = de(hwnd, msg, lp);
    if (!h) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_LUMO_TAREA) {
      h->correr_cola();
      return 0;
    }
    if (msg == WM_LUMO_BANDEJA) {
      // Under version 4 the low word of lp is the event and the high word is the icon id. In the
      // older form the event also fits in the low word.
      h->al_icono(LOWORD(lp), wp);
      return 0;
    }
    // A high word of 0 marks a menu choice; an accelerator has 1 there.
    if (msg == WM_COMMAND && HIWORD(wp) == 0) {
      h->al_comando(LOWORD(wp));
      return 0;
    }
    // If the registration failed, the id is 0, which equals WM_NULL, and mostrar_menu posts that
    // message; hence the check before the comparison.
    if (h->taskbar_creada_ && msg == h->taskbar_creada_) {
      // Explorer restarted: the icon has to be added again.
      if (h->icono_puesto_) {
        // The flag describes the old icon. It is cleared first so that it stays false if adding
        // the icon again fails.
        h->icono_puesto_ = false;
        (void)h->poner_icono();
      }
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK proc_ventana(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HostWin* h = de(hwnd, msg, lp);
    Ventana* v = h ? h->buscar(hwnd) : nullptr;
    // Messages sent while CreateWindowExW runs arrive before hwnd is stored, and those sent by
    // DestroyWindow arrive after cerrar_ventana has emptied the map entry. Both get the default
    // handling.
    if (!v) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT r = 0;
    bool hecho = false;
    // If the handler throws, hecho stays false and the system's default answers the message.
    proteger([&] { hecho = h->mensaje_ventana(*v, msg, wp, lp, r); });
    return hecho ? r : DefWindowProcW(hwnd, msg, wp, lp);
  }

  // True means that r is the final answer; false lets DefWindowProcW go on with the message, even
  // where the case has already done some work.
  bool mensaje_ventana(Ventana& v, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
    // A copy, because cerrar_ventana destroys v together with its label while the label is still
    // in use.
    const std::string etiqueta = v.def.etiqueta;
    switch (msg) {
      case WM_CLOSE:
        // The app's callback can refuse the close by returning true. The message counts as handled
        // either way, because the default would destroy the window without going through
        // cerrar_ventana.
        if (!evento_ventana(etiqueta, EventoVentana::pedido_cerrar)) cerrar_ventana(etiqueta);
        return true;
      case WM_SIZE:
        v.minimizada = wp == SIZE_MINIMIZED;
        if (v.controlador) {
          // The view is told to stop drawing while the window is minimized or hidden. Its bounds
          // are left alone when minimized, since the client area is empty then.
          v.controlador->lpVtbl->put_IsVisible(v.controlador.get(), !v.minimizada && IsWindowVisible(v.hwnd));
          if (!v.minimizada) ajustar_limites(v);
        }
        evento_ventana(etiqueta, EventoVentana::otro);
        return false;
      case WM_SHOWWINDOW:
        // This message arrives before the window's state changes, so wp has the new visibility and
        // IsWindowVisible would still give the old one.
        if (v.controlador) v.controlador->lpVtbl->put_IsVisible(v.controlador.get(), wp ? TRUE : FALSE);
        return false;
      case WM_MOVE:
        // The runtime places its own popups, such as drop-down lists, by screen position and has
        // to hear about a move.
        if (v.controlador) v.controlador->lpVtbl->NotifyParentWindowPositionChanged(v.controlador.get());
        return false;
      case WM_ACTIVATE: {
        const bool activa = LOWORD(wp) != WA_INACTIVE;
        v.enfocada = activa;
        // The page gets the change as an event; without a view, publicar drops it.
        publicar(v, mensaje_evento("ventana-foco", Json{{"enfocada", activa}}));
        if (activa && v.controlador && !v.def.superpuesta)
          v.controlador->lpVtbl->MoveFocus(v.controlador.get(), FOCO_PROGRAMA);
        evento_ventana(etiqueta, activa ? EventoVentana::enfocada : EventoVentana::desenfocada);
        return false;
      }
      case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        const UINT dpi = dpi_de(v.hwnd);
        // The configured minimum is in units of 96 DPI: 800 at 144 DPI gives 1200 pixels. A value
        // of 0 keeps the system's minimum.
        if (v.def.ancho_minimo > 0) mm->ptMinTrackSize.x = MulDiv(v.def.ancho_minimo, dpi, 96);
        if (v.def.alto_minimo > 0) mm->ptMinTrackSize.y = MulDiv(v.def.alto_minimo, dpi, 96);
        r = 0;
        return true;
      }
      case WM_DPICHANGED: {
        // The system suggests a rectangle that suits the new DPI. Taking it causes a WM_SIZE,
        // which then fits the view to the window.
        const RECT* s = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(v.hwnd, nullptr, s->left, s->top, s->right - s->left, s->bottom - s->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
      }
      case WM_MOUSEACTIVATE:
        if (!v.def.superpuesta) return false;
        r = MA_NOACTIVATE;
        return true;
      case WM_NCHITTEST:
        if (!v.def.superpuesta) return false;
        // The overlay reports itself as transparent to the mouse, so the hit test goes on to what
        // lies under it.
        r = HTTRANSPARENT;
        return true;
      case WM_ERASEBKGND: {
        RECT c;
        GetClientRect(v.hwnd, &c);
        // The overlay is filled with the key color, which the layered window does not draw. Other
        // windows use the same near-black as the view's background, so no lighter color flashes
        // before the page appears.
        HBRUSH b = CreateSolidBrush(v.def.superpuesta ? COLOR_CLAVE : RGB(8, 8, 8));
        FillRect(reinterpret_cast<HDC>(wp), &c, b);
        DeleteObject(b);
        r = 1;
        return true;
      }
      default:
        return false;
    }
  }

  bool evento_ventana(const std::string& etiqueta, EventoVentana e) {
    // With no callback, or one that fails, nothing is prevented and a close goes ahead.
    bool impedir = false;
    if (config_.al_evento_ventana) proteger([&] { impedir = config_.al_evento_ventana(*this, etiqueta, e); });
    return impedir;
  }

  void cerrar_ventana(const std::string& etiqueta) {
    auto it = ventanas_.find(etiqueta);
    if (it == ventanas_.end()) return;
    // The window leaves the map before it is destroyed, so the messages that DestroyWindow sends
    // no longer find it. The local pointer keeps it alive until the function ends.
    std::unique_ptr<Ventana> v = std::move(it->second);
    ventanas_.erase(it);
    cerrar_vista(*v);
    DestroyWindow(v->hwnd);
    // The program lives in its main window: without it, it ends.
    if (etiqueta == "main" || ventanas_.empty()) terminar(0);
  }

  static void cerrar_vista(Ventana& v) {
    v.vista.soltar();
    // Close shuts the view down now, without waiting for the last reference to the controller to
    // go. The page pointer is released before it.
    if (v.controlador) v.controlador->lpVtbl->Close(v.controlador.get());
    v.controlador.soltar();
  }

  // ---- windows ----
  Resultado<void> crear_ventana_aqui(const DefinicionVentana& def) {
    if (def.etiqueta.empty()) return fallo("La ventana necesita una etiqueta.");
    if (buscar(def.etiqueta)) return fallo("Ya existe la ventana " + def.etiqueta + ".");
    auto v = std::make_unique<Ventana>();
    v->def = def;
    const UINT dpi = dpi_sistema();
    // Sizes are given in units of 96 DPI and cover the whole window with its frame: 1000 at 120
    // DPI becomes 1250 pixels.
    const int ancho = MulDiv(def.ancho, dpi, 96), alto = MulDiv(def.alto, dpi, 96);
    const auto forma = forma_ventana(def.superpuesta);
    // The pointer stays valid after the move below, because the map owns the same heap object.
    Ventana* crudo = v.get();
    ventanas_.emplace(def.etiqueta, std::move(v));
    HWND w = CreateWindowExW(forma.estilo_ext, CLASE_VENTANA, a_utf16(def.titulo).c_str(), forma.estilo,
                             def.superpuesta ? 0 : CW_USEDEFAULT, def.superpuesta ? 0 : CW_USEDEFAULT, ancho, alto,
                             nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!w) {
      // The entry was added before the window existed, so a failure has to remove it; otherwise
      // the label would stay taken.
      ventanas_.erase(def.etiqueta);
      return fallo("No se pudo crear la ventana " + def.etiqueta + ".");
    }
    crudo->hwnd = w;
    // Pixels of the key color become transparent. A layered window is not drawn until its
    // attributes have been set.
    if (def.superpuesta) SetLayeredWindowAttributes(w, COLOR_CLAVE, 0, LWA_COLORKEY);
    if (icono_) SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icono_));
    if (icono_chico_) SendMessageW(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icono_chico_));
    // Windows created before the environment is ready get their view from its completion handler
    // in entorno_iniciar.
    if (entorno_) crear_vista(def.etiqueta);
    if (def.visible) ShowWindow(w, def.superpuesta ? SW_SHOWNOACTIVATE : SW_SHOW);
    return {};
  }

  void ajustar_limites(Ventana& v) {
    if (!v.controlador) return;
    RECT c;
    GetClientRect(v.hwnd, &c);
    v.controlador->lpVtbl->put_Bounds(v.controlador.get(), c);
  }

  // ---- WebView2 ----
  Resultado<void> entorno_iniciar() {
    aviso(entorno_describir(ruta_));
    fs::path datos;
    // The runtime keeps its profile in this folder. Without a local data folder, one named after
    // the app's id under the temporary folder is used.
    if (auto local = dir_datos_locales()) {
      datos = *local / L"WebView2";
    } else {
      wchar_t tmp[MAX_PATH];
      DWORD n = GetTempPathW(MAX_PATH, tmp);
      datos = fs::path(std::wstring(tmp, n)) / a_utf16(config_.id.empty() ? std::string(ID_APP) : config_.id) / L"WebView2";
    }
    std::error_code ec;
    fs::create_directories(datos, ec);
    if (ec) return fallo("No se pudo crear la carpeta de datos de WebView2: " + ec.message());
    Com<ICoreWebView2EnvironmentOptions> opciones(opciones_crear());
    // The runtime takes its own reference to the handler, so the local one can go when this
    // function returns, before the handler has run.
    auto al_crear = AlCrearEntorno::crear([this](HRESULT hr, ICoreWebView2Environment* e) -> HRESULT {
      if (FAILED(hr) || !e) {
        // Returning an error to the runtime would not reach the app, so the text is stored and the
        // loop is ended; ejecutar then returns it.
        fallo_preparar_ = hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                              ? std::string(TEXTO_FALTA_RUNTIME)
                              : "No se pudo iniciar WebView2 (error " + hex(hr) + ").";
        PostQuitMessage(0);
        return S_OK;
      }
      // The pointer is only lent for the call, so prestado adds the reference that entorno_ will
      // hold.
      entorno_ = Com<ICoreWebView2Environment>::prestado(e);
      for (auto& [etiqueta, _] : ventanas_) crear_vista(etiqueta);
      return S_OK;
    });
    return entorno_crear(ruta_, datos.native(), opciones.get(), al_crear.get());
  }

  // The browser process ended: every view is gone; start over.
  void entorno_rehacer() {
    // The windows themselves stay. With the controllers gone, crear_vista no longer sees a
    // finished view and builds each one again when the new environment arrives.
    for (auto& [_, v] : ventanas_) cerrar_vista(*v);
    entorno_.soltar();
    if (auto r = entorno_iniciar(); !r) aviso(r.error());
  }

  void crear_vista(const std::string& etiqueta) {
    Ventana* v = buscar(etiqueta);
    // It can be called both for a new window and by the environment's handler, so a missing
    // environment or an existing controller ends it quietly.
    if (!v || !entorno_ || v->controlador) return;
    // The handler keeps the label and not the pointer, because the window may be closed before the
    // controller arrives.
    auto al_crear = AlCrearControlador::crear([this, etiqueta](HRESULT hr, ICoreWebView2Controller* c) -> HRESULT {
      Ventana* v = buscar(etiqueta);
      if (!v) return S_OK;  // closed meanwhile
      if (FAILED(hr) || !c) {
        aviso("No se pudo crear la vista de la ventana " + etiqueta + " (error " + hex(hr) + ").");
        return S_OK;
      }
      preparar_vista(*v, Com<ICoreWebView2Controller>::prestado(c));
      return S_OK;
    });
    HRESULT hr = entorno_->lpVtbl->CreateCoreWebView2Controller(entorno_.get(), v->hwnd, al_crear.get());
    if (FAILED(hr)) aviso("No se pudo pedir la vista de la ventana " + etiqueta + " (error " + hex(hr) + ").");
  }

  // Sets up a new view in a fixed order: background, bounds, visibility, settings, event handlers,
  // request filter, start script, and then the first navigation. The handlers and the filter must
  // be in place before the page loads, since the page itself is served by al_pedir_recurso.
  void preparar_vista(Ventana& v, Com<ICoreWebView2Controller> c) {
    const std::string etiqueta = v.def.etiqueta;
    v.controlador = c;
    // The background first: it is what shows until (and between) pages, so
    // the overlay must be transparent before its first navigation.
    if (auto c2 = c.pedir<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
      // The first number is the alpha: 0 makes the overlay's background clear, 255 makes the
      // others opaque in the near-black that WM_ERASEBKGND paints.
      const Color fondo = v.def.superpuesta ? Color{0, 0, 0, 0} : Color{255, 8, 8, 8};
      HRESULT hr = c2->lpVtbl->put_DefaultBackgroundColor(c2.get(), fondo);
      if (FAILED(hr)) aviso("La vista de " + etiqueta + " no aceptó su color de fondo (error " + hex(hr) + ").");
    } else if (v.def.superpuesta) {
      aviso("Este WebView2 no admite fondos transparentes: la superposición va a tapar el juego.");
    }
    ajustar_limites(v);
    // The window may have been hidden or minimized before it had a controller, when WM_SIZE and
    // WM_SHOWWINDOW had nothing to update, so its state is read here.
    c->lpVtbl->put_IsVisible(c.get(), IsWindowVisible(v.hwnd) && !IsIconic(v.hwnd));
    if (FAILED(c->lpVtbl->get_CoreWebView2(c.get(), v.vista.poner())) || !v.vista) {
      aviso("La vista de " + etiqueta + " no tiene página.");
      return;
    }
    ICoreWebView2* w = v.vista.get();
    Com<ICoreWebView2Settings> ajustes;
    if (SUCCEEDED(w->lpVtbl->get_Settings(w, ajustes.poner())) && ajustes) {
      auto* s = ajustes.get();
      const BOOL dep = depurar() ? TRUE : FALSE;
      // Web messages are the bridge from the page; with this off al_mensaje would receive nothing.
      s->lpVtbl->put_IsWebMessageEnabled(s, TRUE);
      s->lpVtbl->put_AreDefaultScriptDialogsEnabled(s, TRUE);
      s->lpVtbl->put_IsStatusBarEnabled(s, FALSE);
      s->lpVtbl->put_AreDevToolsEnabled(s, dep);
      s->lpVtbl->put_AreDefaultContextMenusEnabled(s, dep);  // no browser menu in the program
      s->lpVtbl->put_AreHostObjectsAllowed(s, FALSE);
      s->lpVtbl->put_IsZoomControlEnabled(s, FALSE);
      s->lpVtbl->put_IsBuiltInErrorPageEnabled(s, TRUE);
    }
    // One token serves for all registrations, because no handler is removed by its token.
    Token t{};
    w->lpVtbl->add_NavigationStarting(w, AlNavegar::crear([this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
      return al_navegar(a, true);
    }).get(), &t);
    // Frames pass false, so a foreign address inside a frame is cancelled but does not open the
    // browser.
    w->lpVtbl->add_FrameNavigationStarting(w, AlNavegar::crear([this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
      return al_navegar(a, false);
    }).get(), &t);
    w->lpVtbl->add_NewWindowRequested(w, AlPedirVentana::crear([this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
      return al_pedir_ventana(a);
    }).get(), &t);
    w->lpVtbl->add_WebMessageReceived(w, AlRecibirMensaje::crear([this, etiqueta](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
      return al_mensaje(etiqueta, a);
    }).get(), &t);
    w->lpVtbl->add_WebResourceRequested(w, AlPedirRecurso::crear([this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
      return al_pedir_recurso(a);
    }).get(), &t);
    w->lpVtbl->add_ProcessFailed(w, AlFallarProceso::crear([this, etiqueta](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
      return al_fallar(etiqueta, a);
    }).get(), &t);
    w->lpVtbl->add_WindowCloseRequested(w, AlPedirCerrar::crear([this, etiqueta](ICoreWebView2*, IUnknown*) {
      // Closing inside the event would destroy the view that is still raising it, so the close is
      // queued.
      en_hilo_principal([this, etiqueta] { accion_ventana(etiqueta, "cerrar"); });
      return S_OK;
    }).get(), &t);
    // Every request of the origin, from the page, its frames and workers.
    const std::wstring filtro = a_utf16(FILTRO);
    // This value stands when the runtime lacks the newer interface, and it sends the code on to
    // the older filter call, just as a failure of the newer one does.
    HRESULT hr = E_NOINTERFACE;
    if (auto w22 = v.vista.pedir<ICoreWebView2_22>(IID_ICoreWebView2_22))
      hr = w22->lpVtbl->AddWebResourceRequestedFilterWithRequestSourceKinds(w22.get(), filtro.c_str(), CONTEXTO_TODOS,
                                                                             ORIGEN_TODOS);
    if (FAILED(hr)) hr = w->lpVtbl->AddWebResourceRequestedFilter(w, filtro.c_str(), CONTEXTO_TODOS);
    if (FAILED(hr)) aviso("La vista de " + etiqueta + " no aceptó el filtro de la interfaz (error " + hex(hr) + ").");
    const auto datos_dir = dir_datos();
    const std::wstring inicio =
        a_utf16(js_inicio(etiqueta, config_.version, datos_dir ? ruta_a_texto(*datos_dir) : std::string()));
    // The page is loaded once the start script is in place.
    const std::wstring uri = a_utf16(std::string(ORIGEN) + "/" + v.def.pagina);
    // The completion handler navigates even if the script was refused, after logging it, so the
    // window does not stay blank. It holds copies of the label and address because this function
    // has returned by then.
    hr = w->lpVtbl->AddScriptToExecuteOnDocumentCreated(
        w, inicio.c_str(), AlAgregarGuion::crear([this, etiqueta, uri](HRESULT hr, LPCWSTR) -> HRESULT {
          if (FAILED(hr)) aviso("La vista de " + etiqueta + " no aceptó su guion de inicio (error " + hex(hr) + ").");
          Ventana* v = buscar(etiqueta);
          if (v && v->vista) v->vista->lpVtbl->Navigate(v->vista.get(), uri.c_str());
          return S_OK;
        }).get());
    if (FAILED(hr)) aviso("La vista de " + etiqueta + " no aceptó su guion de inicio (error " + hex(hr) + ").");
  }

  // Navigation stays inside the program; an https address the user follows
  // goes to the browser instead.
  HRESULT al_navegar(ICoreWebView2NavigationStartingEventArgs* a, bool principal) {
    LPWSTR crudo = nullptr;
    a->lpVtbl->get_Uri(a, &crudo);
    const std::string uri = tomar_texto(crudo);
    if (uri_propia(uri) || uri == "about:blank") return S_OK;
    // Any other address is cancelled, and the checks below only decide whether the browser gets
    // it. A redirect or a script that leaves the origin without a user action just stops.
    a->lpVtbl->put_Cancel(a, TRUE);
    BOOL usuario = FALSE;
    a->lpVtbl->get_IsUserInitiated(a, &usuario);
    if (principal && usuario && nueva_ventana_permitida(uri))
      en_hilo_principal([this, uri] { (void)abrir_web(uri); });
    return S_OK;
  }

  HRESULT al_pedir_ventana(ICoreWebView2NewWindowRequestedEventArgs* a) {
    a->lpVtbl->put_Handled(a, TRUE);  // never a browser window of the runtime's own
    LPWSTR crudo = nullptr;
    a->lpVtbl->get_Uri(a, &crudo);
    const std::string uri = tomar_texto(crudo);
    BOOL usuario = FALSE;
    a->lpVtbl->get_IsUserInitiated(a, &usuario);
    // Opening waits in the queue, because ShellExecuteW may process messages and should not do so
    // inside a WebView2 event.
    if (usuario && nueva_ventana_permitida(uri)) en_hilo_principal([this, uri] { (void)abrir_web(uri); });
    return S_OK;
  }

  HRESULT al_pedir_recurso(ICoreWebView2WebResourceRequestedEventArgs* a) {
    Com<ICoreWebView2WebResourceRequest> pedido;
    // The environment creates the response, so without one the request is left to the runtime.
    if (FAILED(a->lpVtbl->get_Request(a, pedido.poner())) || !pedido || !entorno_) return S_OK;
    LPWSTR crudo = nullptr;
    pedido->lpVtbl->get_Uri(pedido.get(), &crudo);
    const std::string uri = tomar_texto(crudo);
    // tomar_texto has freed the first string; clearing the pointer keeps a failed get_Method from
    // leading to a second release.
    crudo = nullptr;
    pedido->lpVtbl->get_Method(pedido.get(), &crudo);
    const std::string metodo = tomar_texto(crudo);
    auto ruta = ruta_de_uri(uri);
    if (!ruta) return S_OK;  // not ours: the runtime goes on (and finds nothing)
    int estado = 200;
    const char* razon = "OK";
    std::optional<Recurso> rec;
    if (metodo != "GET" && metodo != "HEAD") {
      estado = 405;
      razon = "Method Not Allowed";
    } else {
      // If the app's callback fails or finds nothing, rec stays empty and the answer is 404.
      if (config_.recurso) proteger([&] { rec = config_.recurso(*ruta); });
      if (!rec) {
        estado = 404;
        razon = "Not Found";
      }
    }
    // The 404 and 405 answers go out as plain text with an empty body.
    const std::string cuerpo = rec ? rec->contenido : std::string();
    const std::string tipo = rec ? rec->tipo : std::string("text/plain; charset=utf-8");
    // The stream makes its own copy of the bytes, so cuerpo may end with this function.
    IStream* flujo = SHCreateMemStream(reinterpret_cast<const BYTE*>(cuerpo.data()), static_cast<UINT>(cuerpo.size()));
    Com<IStream> propio(flujo);  // the response keeps its own reference
    Com<ICoreWebView2WebResourceResponse> respuesta;
    const std::wstring cab = a_utf16(cabeceras_respuesta(tipo));
    HRESULT hr = entorno_->lpVtbl->CreateWebResourceResponse(entorno_.get(), flujo, estado, a_utf16(razon).c_str(),
                                                             cab.c_str(), respuesta.poner());
    if (SUCCEEDED(hr) && respuesta) a->lpVtbl->put_Response(a, respuesta.get());
    return S_OK;
  }

  HRESULT al_fallar(const std::string& etiqueta, ICoreWebView2ProcessFailedEventArgs* a) {
    // If the kind cannot be read, this starting value makes the failure count as a lost page
    // process, which leads to a reload.
    ClaseFallo clase = FALLO_RENDERIZADOR;
    a->lpVtbl->get_ProcessFailedKind(a, &clase);
    // When only the page's process is lost or hangs, the controller still works and a reload is
    // enough. The end of the browser process makes every controller useless, so the views are
    // built again.
    if (clase == FALLO_RENDERIZADOR || clase == FALLO_SIN_RESPUESTA) {
      aviso(std::string(clase == FALLO_RENDERIZADOR ? "El proceso de la página de " : "La página no responde en ") +
            etiqueta + ": se vuelve a cargar.");
      en_hilo_principal([this, etiqueta] {
        if (Ventana* v = buscar(etiqueta); v && v->vista) v->vista->lpVtbl->Reload(v->vista.get());
      });
    } else if (clase == FALLO_NAVEGADOR) {
      aviso("El proceso de WebView2 terminó: se vuelven a crear las vistas.");
      en_hilo_principal([this] { entorno_rehacer(); });
    }
    return S_OK;
  }

  // Answers and events go only to the program's own pages.
  void publicar(Ventana& v, const std::string& mensaje) {
    // A message for a window without a view is dropped, not kept for later.
    if (!v.vista) return;
    LPWSTR crudo = nullptr;
    // The address is read on every send, because the view may have moved to another document since
    // the last one.
    v.vista->lpVtbl->get_Source(v.vista.get(), &crudo);
    if (!uri_propia(tomar_texto(crudo))) return;
    v.vista->lpVtbl->PostWebMessageAsJson(v.vista.get(), a_utf16(mensaje).c_str());
  }

  // ---- bridge ----
  HRESULT al_mensaje(const std::string& etiqueta, ICoreWebView2WebMessageReceivedEventArgs* a) {
    Ventana* v = buscar(etiqueta);
    if (!v || !v->vista) return S_OK;
    // Only the program's own top document may talk to the backend.
    LPWSTR crudo = nullptr;
    a->lpVtbl->get_Source(a, &crudo);
    const std::string fuente = tomar_texto(crudo);
    crudo = nullptr;
    v->vista->lpVtbl->get_Source(v->vista.get(), &crudo);
    const std::string documento = tomar_texto(crudo);
    // fuente is the document that sent the message and documento the one the view shows now. They
    // can differ after a navigation or when a frame speaks, and both must belong to the program.
    if (!uri_propia(fuente) || !uri_propia(documento)) {
      aviso("Mensaje rechazado: la página no es de la app.");
      return S_OK;
    }
    crudo = nullptr;
    if (FAILED(a->lpVtbl->TryGetWebMessageAsString(a, &crudo)) || !crudo) return S_OK;  // not a string
    const std::string texto = tomar_texto(crudo);
    // The host is passed twice: as the Host that commands work with, and as the PaginaHost that
    // sends the answers back and carries out the page's requests.
    proteger([&] { puente::atender_mensaje(*this, *this, config_.al_invocar, etiqueta, texto); });
    return S_OK;
  }

  // ---- the page's messages (puente::PaginaHost) ----
  void responder(const std::string& etiqueta, const Json& id, bool ok, const Json& valor) override {
    // The window may have closed while the command ran; its answer is then dropped.
    if (auto* v = buscar(etiqueta)) publicar(*v, mensaje_respuesta(id, ok, valor));
  }

  // The page passes false for con_archivos, while abrir passes true, so the two callers get
  // different rules from destino_clasificar.
  Resultado<void> abrir_de_pagina(const std::string& destino) override { return abrir_destino(destino, false); }

  void avisar_fallo(const std::string& texto) override { aviso(texto); }

  void terminar_de_pagina(bool reiniciar) override {
    // The flag is set before terminar and is not cleared again, so a restart that was already
    // asked for survives a later plain exit. ejecutar acts on it after the loop.
    if (reiniciar) reiniciar_ = true;
    terminar(0);
  }

  // Carries out the window actions that a page asks for by name. Unknown names and windows that no
  // longer exist are ignored.
  void accion_ventana(const std::string& etiqueta, const std::string& accion) override {
    Ventana* v = buscar(etiqueta);
    if (!v) return;
    if (accion == "minimizar") {
      ShowWindow(v->hwnd, SW_MINIMIZE);
    } else if (accion == "maximizar") {
      ShowWindow(v->hwnd, IsZoomed(v->hwnd) ? SW_RESTORE : SW_MAXIMIZE);
    } else if (accion == "cerrar") {
      // This follows the same steps as WM_CLOSE, so the app's callback can refuse here too.
      if (!evento_ventana(etiqueta, EventoVentana::pedido_cerrar)) cerrar_ventana(etiqueta);
    } else if (accion == "mostrar") {
      ShowWindow(v->hwnd, v->def.superpuesta ? SW_SHOWNOACTIVATE : SW_SHOW);
    } else if (accion == "ocultar") {
      ShowWindow(v->hwnd, SW_HIDE);
    } else if (accion == "enfocar") {
      if (!v->def.superpuesta) SetForegroundWindow(v->hwnd);
    }
  }

  // ---- opening outside ----
  Resultado<void> abrir_web(const std::string& uri) {
    auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", a_utf16(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number in the form of a handle; values above 32 mean success.
    if (r <= 32) return fallo("No se pudo abrir " + uri + ".");
    return {};
  }

  Resultado<void> abrir_destino(const std::string& destino, bool con_archivos) {
    auto clase = destino_clasificar(destino, con_archivos);
    if (!clase) return fallo(clase.error());
    if (*clase == ClaseDestino::web) return abrir_web(destino);
    const std::wstring ruta = a_utf16(destino);
    INT_PTR r = 0;
    if (*clase == ClaseDestino::archivo && archivo_ejecutable(destino)) {
      // A program or script is shown in its folder, never run.
      const std::wstring args = L"/select,\"" + ruta + L"\"";
      r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"explorer.exe", args.c_str(), nullptr, SW_SHOWNORMAL));
    } else {
      r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", ruta.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    }
    if (r <= 32) return fallo("No se pudo abrir " + destino + ".");
    return {};
  }

  // ---- tray ----
  template <std::size_t N>
  static void copiar(wchar_t (&destino)[N], const std::string& texto) {
    std::wstring t = a_utf16(texto);
    // Leaves room for the terminator: a text of 200 characters for the 128 of szTip is cut to 127.
    if (t.size() >= N) t.resize(N - 1);
    std::copy(t.begin(), t.end(), destino);
    destino[t.size()] = L'\0';
  }

  NOTIFYICONDATAW datos_icono() const {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    // The shell knows the icon by this window and the id, so adding, changing and deleting must
    // use the same pair.
    nid.hWnd = oculta_;
    nid.uID = ID_ICONO;
    return nid;
  }

  Resultado<void> poner_icono() {
    NOTIFYICONDATAW nid = datos_icono();
    // NIF_SHOWTIP is needed because version 4 otherwise leaves the tooltip to the program.
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    nid.uCallbackMessage = WM_LUMO_BANDEJA;
    nid.hIcon = icono_chico_ ? icono_chico_ : icono_;
    copiar(nid.szTip, descripcion_bandeja_);
    if (!Shell_NotifyIconW(NIM_ADD, &nid)) return fallo("No se pudo crear el ícono de la bandeja.");
    nid.uVersion = NOTIFYICON_VERSION_4;
    // The version can be set only after the icon has been added, and again whenever it is added
    // anew. The result tells al_icono how to read the parameters of its events.
    version4_ = Shell_NotifyIconW(NIM_SETVERSION, &nid) != FALSE;
    icono_puesto_ = true;
    return {};
  }

  void quitar_icono() {
    // Both the end of ejecutar and the destructor call this, so a second call has to do nothing.
    if (!icono_puesto_) return;
    NOTIFYICONDATAW nid = datos_icono();
    Shell_NotifyIconW(NIM_DELETE, &nid);
    icono_puesto_ = false;
  }

  Resultado<void> crear_bandeja_aqui(const DefinicionBandeja& def, std::function<void(const std::string&)> al_menu,
                                     std::function<void(EventoBandeja)> al_clic) {
    // The host has room for a single menu and icon, so a second request is refused.
    if (menu_) return fallo("La bandeja ya existe.");
    if (def.id.empty()) return fallo("La bandeja necesita un identificador.");
    auto menu = menu_bandeja_crear(def.menu, PRIMER_COMANDO);
    if (!menu) return fallo(menu.error());
    // From here the host owns the menu and destroys it in its destructor. The ids are stored in
    // step with the command numbers, counted from PRIMER_COMANDO.
    menu_ = menu->menu;
    comandos_menu_ = std::move(menu->ids);
    al_menu_ = std::move(al_menu);
    al_clic_ = std::move(al_clic);
    menu_izquierdo_ = def.menu_con_clic_izquierdo;
    descripcion_bandeja_ = def.descripcion.empty() ? config_.nombre : def.descripcion;
    if (!def.con_icono && icono_propio_) {
      // Without the program's picture the tray shows the system's.
      icono_chico_ = nullptr;
    }
    if (auto r = poner_icono(); !r) {
      // Undoing the menu lets a later attempt pass the check at the top.
      DestroyMenu(menu_);
      menu_ = nullptr;
      return r;
    }
    return {};
  }

  void clic(EventoBandeja e) {
    if (al_clic_) proteger([&] { al_clic_(e); });
  }

  void al_icono(UINT evento, WPARAM wp) {
    // In version 4 wp holds the position for the menu. The older form has the icon id there, so
    // the cursor's position is used instead.
    if (version4_) {
      switch (evento) {
        // Choosing the icon with the mouse and with the keyboard both count as a released left
        // click.
        case NIN_SELECT:
        case NIN_KEYSELECT:
          clic(EventoBandeja::clic_izquierdo_soltado);
          if (menu_izquierdo_) mostrar_menu(GET_X_LPARAM(wp), GET_Y_LPARAM(wp));
          break;
        case WM_LBUTTONDOWN: clic(EventoBandeja::clic_izquierdo_pulsado); break;
        case WM_LBUTTONDBLCLK: clic(EventoBandeja::doble_clic); break;
        // Version 4 sends this for the right button and for the keyboard's menu key; the older
        // form is handled through WM_RBUTTONUP below.
        case WM_CONTEXTMENU:
          clic(EventoBandeja::clic_derecho);
          mostrar_menu(GET_X_LPARAM(wp), GET_Y_LPARAM(wp));
          break;
        case WM_MOUSEMOVE: clic(EventoBandeja::mover); break;
        case NIN_POPUPOPEN: clic(EventoBandeja::entrar); break;
        case NIN_POPUPCLOSE: clic(EventoBandeja::salir); break;
        default: break;
      }
      return;
    }
    POINT p;
    GetCursorPos(&p);
    switch (evento) {
      case WM_LBUTTONUP:
        clic(EventoBandeja::clic_izquierdo_soltado);
        if (menu_izquierdo_) mostrar_menu(p.x, p.y);
        break;
      case WM_LBUTTONDOWN: clic(EventoBandeja::clic_izquierdo_pulsado); break;
      case WM_LBUTTONDBLCLK: clic(EventoBandeja::doble_clic); break;
      case WM_RBUTTONUP:
        clic(EventoBandeja::clic_derecho);
        mostrar_menu(p.x, p.y);
        break;
      case WM_MOUSEMOVE: clic(EventoBandeja::mover); break;
      default: break;
    }
  }

  void mostrar_menu(int x, int y) {
    if (!menu_) return;
    // The menu closes when the user clicks elsewhere only if its owner is
    // in front; the empty message afterwards lets it close right away.
    SetForegroundWindow(oculta_);
    // The choice does not come back from this call: it arrives as WM_COMMAND at the hidden window
    // and goes on to al_comando. The alignment follows the system's setting for which side menus
    // open on.
    TrackPopupMenuEx(menu_, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN),
                     x, y, oculta_, nullptr);
    PostMessageW(oculta_, WM_NULL, 0, 0);
  }

  void al_comando(UINT id) {
    // With three entries the ids 1000 to 1002 are valid. The lower limit is checked first, because
    // the unsigned subtraction would wrap for a smaller id.
    if (id < PRIMER_COMANDO || id - PRIMER_COMANDO >= comandos_menu_.size()) return;
    const std::string item = comandos_menu_[id - PRIMER_COMANDO];
    // An empty text marks an entry that has no action.
    if (!item.empty() && al_menu_) proteger([&] { al_menu_(item); });
  }

  // ---- restart ----
  void relanzar() {
    // The instance must be released before the new process starts; otherwise it would find this
    // one in place, hand over its arguments and end.
    escucha_.detener();
    instancia_soltar(instancia_);
    auto propio = programa_propio();
    if (!propio) return;
    std::vector<std::string> args = argumentos_;
    // The first argument becomes the program's real path and the rest are kept; an empty list
    // first gets a slot for it.
    if (args.empty()) args.emplace_back();
    args[0] = ruta_a_texto(*propio);
    std::wstring linea = linea_de_comandos(args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(propio->c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      aviso("No se pudo reiniciar la app (error " + std::to_string(GetLastError()) + ").");
      return;
    }
    // Closing the handles does not end the new process; it only gives up this program's hold on
    // it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }

  ConfiguracionHost config_;
  std::vector<std::string> argumentos_;
  Instancia instancia_;
  RutaEntorno ruta_;
  // The thread that built the host. en_principal compares against it, so iniciar and ejecutar have
  // to run on that same thread.
  std::thread::id principal_;
  EscuchaInstancias escucha_;
  std::function<void(Host&, EventoEjecucion)> al_evento_;
  HWND oculta_ = nullptr;
  UINT taskbar_creada_ = 0;
  // Protects cola_ only; the other state is kept to the main thread or is atomic where threads
  // share it.
  std::mutex cola_mutex_;
  std::deque<std::function<void()>> cola_;
  Com<ICoreWebView2Environment> entorno_;
  // The pointers keep each Ventana at one address while the map changes. The label is the key, so
  // it is unique.
  std::map<std::string, std::unique_ptr<Ventana>> ventanas_;
  HICON icono_ = nullptr, icono_chico_ = nullptr;
  bool icono_propio_ = false;
  HMENU menu_ = nullptr;
  std::vector<std::string> comandos_menu_;
  std::function<void(const std::string&)> al_menu_;
  std::function<void(EventoBandeja)> al_clic_;
  std::string descripcion_bandeja_;
  bool menu_izquierdo_ = false, icono_puesto_ = false, version4_ = false;
  bool saliendo_ = false, reiniciar_ = false;
  // Holds the reason when the start failed after the loop had begun; ejecutar returns it in place
  // of an exit code.
  std::optional<std::string> fallo_preparar_;
  std::atomic<int> codigo_{0};
  std::atomic<bool> corriendo_{false}, terminado_{false};
};

// A later start: it handed its arguments over; its run ends at once.
class SegundaInstancia final : public Aplicacion {
 public:
  Resultado<int> ejecutar(std::function<void(Host&, EventoEjecucion)>) override { return 0; }
};

}  // namespace

Resultado<std::unique_ptr<Aplicacion>> host_construir(ConfiguracionHost config, std::vector<std::string> argumentos) {
  // The id decides which running copy counts as the same app, with ID_APP when the configuration
  // gives none.
  const std::string id = config.id.empty() ? std::string(ID_APP) : config.id;
  auto instancia = instancia_tomar(id);
  if (!instancia) return fallo(instancia.error());
  // This comes before COM and the runtime search, so a later start needs neither to pass on its
  // arguments.
  if (!instancia->primera) {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    // The current folder goes along so that the first instance can resolve relative paths in the
    // arguments; if it cannot be read, an empty text is sent.
    if (auto r = instancia_avisar(*instancia, argumentos, ec ? std::string() : ruta_a_texto(dir)); !r)
      return fallo(r.error());
    return std::unique_ptr<Aplicacion>(std::make_unique<SegundaInstancia>());
  }
  // WebView2 needs a single-threaded apartment on the thread of the loop.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) {
    instancia_soltar(*instancia);
    return fallo("No se pudo preparar COM para WebView2.");
  }
  dpi_preparar();
  auto propio = programa_propio();
  auto ruta = entorno_buscar(propio ? propio->parent_path() : fs::path());
  if (!ruta) {
    // Released before the notice, so a start made in the meantime is not taken for a second
    // instance.
    instancia_soltar(*instancia);
    aviso_falta_runtime(ruta.error());
    return fallo(ruta.error());
  }
  auto host = std::make_unique<HostWin>(std::move(config), std::move(argumentos), std::move(*instancia), std::move(*ruta));
  // The host owns the instance by now, so on failure its destructor releases it and no separate
  // call is needed.
  if (auto r = host->iniciar(); !r) return fallo(r.error());
  return std::unique_ptr<Aplicacion>(std::move(host));
}

}  // namespace lumo::plataforma

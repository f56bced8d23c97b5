// The Linux window host: GTK 3 windows with WebKitGTK 4.1 web views, the
// program's own scheme for the embedded interface, the page bridge, the tray
// (Ayatana AppIndicator), desktop notifications (libnotify) and the
// single-instance channel. Everything GTK runs on the main thread; the Host
// methods post to it from other threads.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <gio/gunixsocketaddress.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libnotify/notify.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "plataforma/archivos.hpp"
#include "plataforma/dialogo_guardar.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/host.hpp"
#include "plataforma/linux/host/instancia.hpp"
#include "plataforma/linux/host/puente.hpp"
#include "plataforma/puente_mensajes.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::plataforma {
namespace {

namespace fs = std::filesystem;
using namespace linux_host;

// Longest line accepted from a later start, 65536 bytes without its newline. al_linea drops a
// longer one and closes the connection without the "ok" answer.
constexpr std::size_t TOPE_MENSAJE_INSTANCIA = 64 * 1024;
// Pages may embed frames of their own scheme only, so every frame that can
// reach the bridge is the program's own.
constexpr const char* POLITICA = "frame-src 'self'; child-src 'self'; object-src 'none'";

// Takes ownership of `e`: the message is copied out and the error freed, so the caller must not
// touch it afterwards. A null error, or one without a message, gives the generic text.
std::string texto_error(GError* e) {
  std::string t = e && e->message ? e->message : "error desconocido";
  if (e) g_error_free(e);
  return t;
}

// The save dialog's question about a completed name that is already there,
// worded like GTK's own: whether to replace `ruta`.
bool confirmar_reemplazo(GtkWindow* padre, const std::string& ruta) {
  gchar* base = g_path_get_basename(ruta.c_str());
  gchar* carpeta = g_path_get_dirname(ruta.c_str());
  const auto modal = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* m = gtk_message_dialog_new(padre, modal, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                        "Ya existe un archivo llamado «%s». ¿Querés reemplazarlo?", base);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m),
                                           "Está en «%s». Si lo reemplazás, se pierde lo que tiene.", carpeta);
  gtk_dialog_add_buttons(GTK_DIALOG(m), "_Cancelar", GTK_RESPONSE_CANCEL, "_Reemplazar", GTK_RESPONSE_ACCEPT, nullptr);
  // Enter lands on cancel, and closing the dialog yields a response other than ACCEPT, so the
  // function returns true only for an explicit "_Reemplazar".
  gtk_dialog_set_default_response(GTK_DIALOG(m), GTK_RESPONSE_CANCEL);
  const bool si = gtk_dialog_run(GTK_DIALOG(m)) == GTK_RESPONSE_ACCEPT;
  gtk_widget_destroy(m);
  g_free(base);
  g_free(carpeta);
  return si;
}

// One top-level window and its page. vista is a child of ventana, so destroying ventana releases
// both; the struct only points at them and has no clean-up of its own.
struct Ventana {
  std::string etiqueta;
  GtkWidget* ventana = nullptr;
  WebKitWebView* vista = nullptr;
  // minimizada and enfocada are copies kept up to date by the signal handlers al_estado,
  // al_foco_entra and al_foco_sale; nothing else writes them.
  bool minimizada = false;
  bool enfocada = false;
  // Fixed at creation. ventana_ubicar refuses to move a window that lacks it.
  bool superpuesta = false;
};

class HostGtk;

// User data for signal handlers that need more than the host. `etiqueta` holds a window's label
// for window and script signals, and a menu item's id for the tray.
struct DatosSenal {
  HostGtk* host;
  std::string etiqueta;
};

class HostGtk final : public Host, public Aplicacion, private puente::PaginaHost {
 public:
  // Must be constructed on the thread that will later call ejecutar: its id is stored in
  // principal_, and en_principal treats that thread as the one running the loop.
  HostGtk(ConfiguracionHost config, std::vector<std::string> argumentos, Instancia instancia)
      : config_(std::move(config)), argumentos_(std::move(argumentos)), instancia_(std::move(instancia)),
        principal_(std::this_thread::get_id()) {}

  ~HostGtk() override { instancia_soltar(instancia_); }

  // ---- Aplicacion ----
  Resultado<int> ejecutar(std::function<void(Host&, EventoEjecucion)> al_evento) override {
    al_evento_ = std::move(al_evento);
    bucle_ = g_main_loop_new(nullptr, FALSE);
    // Order matters: crear_ventana_aqui builds its views on contexto_, and the default icon is set
    // before the windows so that they are created with it.
    preparar_contexto();
    if (!config_.icono_png.empty()) poner_icono();
    for (const auto& def : config_.ventanas) {
      if (auto r = crear_ventana_aqui(def); !r) return fallo(r.error());
    }
    if (auto r = escuchar_instancias(); !r) return fallo(r.error());

    // Set-up runs first thing in the loop, before any other event.
    g_idle_add_full(G_PRIORITY_HIGH, &HostGtk::al_listo, this, nullptr);
    g_main_loop_run(bucle_);
    corriendo_ = false;
    // From here on en_principal answers a failure to other threads. The flag is raised before the
    // exit event, so a handler that joins a worker does not hang on one still waiting for the
    // loop; that worker gives up within about 50 ms.
    terminado_ = true;
    // A failed set-up returns its error at once: no exit event is sent and no relaunch is tried.
    if (fallo_preparar_) return fallo(*fallo_preparar_);
    avisar(EventoEjecucion::salida);
    for (auto& [_, v] : ventanas_)
      if (v->ventana) gtk_widget_hide(v->ventana);
    // Last of all, so the new process starts after the exit handler has done its work and the
    // windows are hidden.
    if (reiniciar_) relanzar();
    return codigo_.load();
  }

  // ---- Host: windows ----
  bool existe_ventana(const std::string& etiqueta) override {
    // While the program is closing en_principal answers a failure, which value_or turns into "no
    // such window".
    auto r = en_principal([&]() -> Resultado<bool> { return buscar(etiqueta) != nullptr; });
    return r.value_or(false);
  }

  Resultado<void> ventana_mostrar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      gtk_widget_show_all(v.ventana);
      return {};
    });
  }
  Resultado<void> ventana_ocultar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      gtk_widget_hide(v.ventana);
      return {};
    });
  }
  Resultado<void> ventana_ubicar(const std::string& etiqueta, const Rectangulo& r) override {
    return con_ventana(etiqueta, [&r](Ventana& v) -> Resultado<void> {
      if (!v.superpuesta) return fallo("Solo la superposición se ubica sobre un monitor.");
      // Only the size is checked. The position may be negative, as it is for a monitor placed to
      // the left of or above the first one.
      if (r.ancho <= 0 || r.alto <= 0) return fallo("El monitor no tiene tamaño.");
      GtkWindow* w = GTK_WINDOW(v.ventana);
      gtk_window_move(w, r.x, r.y);
      gtk_window_resize(w, r.ancho, r.alto);
      gtk_window_set_keep_above(w, TRUE);
      // accept-focus and focus-on-map are off: showing does not activate it.
      if (!gtk_widget_get_visible(v.ventana)) gtk_widget_show_all(v.ventana);
      return {};
    });
  }
  Resultado<void> ventana_restaurar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      gtk_window_deiconify(GTK_WINDOW(v.ventana));
      return {};
    });
  }
  Resultado<void> ventana_enfocar(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<void> {
      // Presenting a window would also show it, so a hidden one is refused here and stays hidden.
      if (!gtk_widget_get_visible(v.ventana)) return fallo("La ventana está oculta.");
      gtk_window_present_with_time(GTK_WINDOW(v.ventana), GDK_CURRENT_TIME);
      // Activating the window is not enough for typing: the web view must hold the focus inside it
      // for keys to reach the page.
      gtk_widget_grab_focus(GTK_WIDGET(v.vista));
      return {};
    });
  }
  Resultado<bool> ventana_visible(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> { return gtk_widget_get_visible(v.ventana); });
  }
  Resultado<bool> ventana_minimizada(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> { return v.minimizada; });
  }
  Resultado<bool> ventana_enfocada(const std::string& etiqueta) override {
    return con_ventana(etiqueta, [](Ventana& v) -> Resultado<bool> {
      // The flag follows focus events and GTK's own answer follows its active state; either one is
      // enough, since the two need not change at the same instant.
      return v.enfocada || gtk_window_is_active(GTK_WINDOW(v.ventana));
    });
  }
  Resultado<void> crear_ventana(const DefinicionVentana& def) override {
    return en_principal([&]() -> Resultado<void> { return crear_ventana_aqui(def); });
  }

  // ---- Host: events ----
  void emitir(const std::string& etiqueta, const std::string& evento, const Json& payload) override {
    // The script text is built on the calling thread, so `payload` need not outlive the call. The
    // window is looked up only when the closure runs, and an event for one closed by then is
    // dropped silently.
    auto js = js_evento(evento, payload);
    en_hilo_principal([this, etiqueta, js] {
      if (auto* v = buscar(etiqueta)) evaluar(*v, js);
    });
  }
  void emitir_todas(const std::string& evento, const Json& payload) override {
    auto js = js_evento(evento, payload);
    en_hilo_principal([this, js] {
      for (auto& [_, v] : ventanas_) evaluar(*v, js);
    });
  }

  // ---- Host: tray ----
  Resultado<void> crear_bandeja(const DefinicionBandeja& def, std::function<void(const std::string&)> al_menu,
                                std::function<void(EventoBandeja)> al_clic) override {
    return en_principal([&]() -> Resultado<void> { return crear_bandeja_aqui(def, al_menu, al_clic); });
  }

  Resultado<void> notificar(const std::string& titulo, const std::string& cuerpo) override {
    return en_principal([&]() -> Resultado<void> {
      // libnotify is started on first use, so a desktop without notifications costs nothing until
      // one is sent. A failed start is tried again on the next call.
      if (!notify_is_initted() && !notify_init(config_.nombre.c_str()))
        return fallo("No se pudo iniciar el servicio de notificaciones del escritorio.");
      NotifyNotification* n =
          notify_notification_new(titulo.c_str(), cuerpo.c_str(), icono_ruta_.empty() ? nullptr : icono_ruta_.c_str());
      GError* e = nullptr;
      bool ok = notify_notification_show(n, &e);
      // Our reference goes as soon as the notification has been handed to the desktop; `e` is
      // separate and stays valid for the message below.
      g_object_unref(n);
      if (!ok) return fallo("No se pudo mostrar la notificación: " + texto_error(e));
      return {};
    });
  }

  Resultado<void> abrir(const std::string& destino) override { return abrir_destino(destino, true); }

  // Runs the open dialog (a nested loop on the main thread), then destroys
  // it: the file the user accepted, or nothing when they cancelled.
  static std::optional<std::string> elegir_y_cerrar(GtkWidget* dialogo) {
    std::optional<std::string> elegida;
    if (gtk_dialog_run(GTK_DIALOG(dialogo)) == GTK_RESPONSE_ACCEPT) {
      // GTK returns a newly allocated path, or null when the choice has no local one. Null leaves
      // the result empty, the same as a cancel.
      if (char* archivo = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo))) {
        elegida = archivo;
        g_free(archivo);
      }
    }
    gtk_widget_destroy(dialogo);
    return elegida;
  }

  // GTK's save dialog over the main window (a nested loop on the main thread).
  Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                              const std::string& extension) override {
    return en_principal([&]() -> Resultado<std::optional<std::string>> {
      // Without a main window the dialog still opens, just with no parent to sit above.
      Ventana* v = buscar("main");
      GtkWidget* dialogo = gtk_file_chooser_dialog_new(
          "Guardar archivo", v ? GTK_WINDOW(v->ventana) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancelar",
          GTK_RESPONSE_CANCEL, "_Guardar", GTK_RESPONSE_ACCEPT, nullptr);
      auto* elegir = GTK_FILE_CHOOSER(dialogo);
      gtk_file_chooser_set_do_overwrite_confirmation(elegir, TRUE);
      if (!nombre.empty()) gtk_file_chooser_set_current_name(elegir, nombre.c_str());
      if (!extension.empty()) {
        // A new filter carries a floating reference that the chooser takes over when it is added,
        // so there is no unref here.
        GtkFileFilter* filtro = gtk_file_filter_new();
        const std::string patron = "*." + extension;
        gtk_file_filter_set_name(filtro, patron.c_str());
        gtk_file_filter_add_pattern(filtro, patron.c_str());
        gtk_file_chooser_add_filter(elegir, filtro);
      }
      // GTK asks before replacing the typed name but adds no extension; the
      // extension is added here, and a completed name that exists is asked
      // about too, so that the path returned is the one the user confirmed.
      auto existe = [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS) != FALSE; };
      auto confirmar = [dialogo](const std::string& p) { return confirmar_reemplazo(GTK_WINDOW(dialogo), p); };
      std::optional<std::string> elegida;
      // The loop repeats only while `elegida` is empty. A cancel on any later round therefore
      // returns nothing, never a name the user declined to replace.
      while (gtk_dialog_run(GTK_DIALOG(dialogo)) == GTK_RESPONSE_ACCEPT) {
        char* archivo = gtk_file_chooser_get_filename(elegir);
        if (!archivo) break;
        const std::string tomada = archivo;
        g_free(archivo);
        // Empty here means that no name was settled, so the dialog runs again instead of closing.
        elegida = plataforma::guardar_nombre_final(tomada, extension, existe, confirmar);
        if (elegida) break;
        // Back to the dialog, with the completed name typed in: accepting it
        // now goes through GTK's own replace prompt.
        gchar* base = g_path_get_basename(plataforma::guardar_con_extension(tomada, extension).c_str());
        // The chooser wants a bare name here, not a path: for /home/u/informe.json only
        // informe.json is typed in, and the folder on show stays as it is.
        gtk_file_chooser_set_current_name(elegir, base);
        g_free(base);
      }
      gtk_widget_destroy(dialogo);
      return elegida;
    });
  }

  // GTK's open dialog over the main window, for one existing local file.
  Resultado<std::optional<std::string>> elegir_archivo_abrir(const std::string& filtro,
                                                            const std::string& extension) override {
    return en_principal([&]() -> Resultado<std::optional<std::string>> {
      Ventana* v = buscar("main");
      GtkWidget* dialogo = gtk_file_chooser_dialog_new(
          "Abrir archivo", v ? GTK_WINDOW(v->ventana) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancelar",
          GTK_RESPONSE_CANCEL, "_Abrir", GTK_RESPONSE_ACCEPT, nullptr);
      auto* elegir = GTK_FILE_CHOOSER(dialogo);
      gtk_file_chooser_set_local_only(elegir, TRUE);
      gtk_file_chooser_set_select_multiple(elegir, FALSE);
      if (!extension.empty()) {
        GtkFileFilter* f = gtk_file_filter_new();
        const std::string patron = "*." + extension;
        // With filtro "Copias" and extension "json" the list shows "Copias (*.json)"; without
        // filtro it shows just "(*.json)".
        const std::string nombre = (filtro.empty() ? std::string() : filtro + " ") + "(" + patron + ")";
        gtk_file_filter_set_name(f, nombre.c_str());
        // GTK's patterns tell case apart; Windows' file names do not.
        std::string mayusculas = patron;
        // "*.json" becomes "*.JSON", and both patterns go into the same filter.
        for (char& c : mayusculas) c = static_cast<char>(g_ascii_toupper(c));
        gtk_file_filter_add_pattern(f, patron.c_str());
        gtk_file_filter_add_pattern(f, mayusculas.c_str());
        gtk_file_chooser_add_filter(elegir, f);
      }
      return elegir_y_cerrar(dialogo);
    });
  }

  void salir(int codigo) override {
    en_hilo_principal([this, codigo] { terminar(codigo); });
  }

  void en_hilo_principal(std::function<void()> f) override {
    // The closure moves to the heap because it may run after this call has returned. On the main
    // thread, while the loop runs, GLib calls it at once, before returning; from other threads it
    // is queued.
    auto* caja = new std::function<void()>(std::move(f));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          auto* fn = static_cast<std::function<void()>*>(d);
          // GLib's C frames cannot carry a C++ exception, so closures and callbacks run through
          // proteger throughout this class.
          proteger(*fn);
          return G_SOURCE_REMOVE;
        },
        caja, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  }

  const std::vector<std::string>& argumentos() const override { return argumentos_; }

 private:
  // Runs `f` on the main thread and waits for its answer. After the loop
  // ended nothing runs there any more: answer a failure instead of waiting.
  template <class F>
  auto en_principal(F&& f) -> decltype(f()) {
    using R = decltype(f());
    // On the main thread the call must be direct: waiting there would block the very loop that has
    // to deliver the answer.
    if (std::this_thread::get_id() == principal_) return f();
    if (terminado_) return R(fallo("La app se está cerrando."));
    // Shared, because the waiter below may give up first while the queued closure still holds the
    // promise.
    auto prom = std::make_shared<std::promise<R>>();
    auto fut = prom->get_future();
    en_hilo_principal([prom, &f] {
      try {
        prom->set_value(f());
      } catch (...) {
        // The exception travels through the promise and comes out of fut.get() in the calling
        // thread, as if `f` had run there.
        prom->set_exception(std::current_exception());
      }
    });
    // The wait is cut into 50 ms slices because a closure queued just before the loop ended is
    // never answered; each slice rechecks terminado_.
    while (fut.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (terminado_) return R(fallo("La app se está cerrando."));
    return fut.get();
  }

  template <class F>
  auto con_ventana(const std::string& etiqueta, F f) -> decltype(f(std::declval<Ventana&>())) {
    using R = decltype(f(std::declval<Ventana&>()));
    // Lookup and action run in the same turn of the main thread, so the window cannot be closed by
    // another event in between. R must be constructible from fallo, as Resultado is.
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

  void avisar(EventoEjecucion e) {
    if (al_evento_) proteger([&] { al_evento_(*this, e); });
  }

  void terminar(int codigo) {
    // Only the first request counts. The flag goes up before the handler is told, so a handler
    // that calls salir again returns here instead of recursing, and the first exit code stays.
    if (saliendo_) return;
    saliendo_ = true;
    codigo_ = codigo;
    avisar(EventoEjecucion::salida_pedida);
    // Quitting only marks the loop: the current callback finishes first, and ejecutar then goes on
    // after g_main_loop_run.
    if (bucle_) g_main_loop_quit(bucle_);
  }

  static gboolean al_listo(gpointer d) {
    auto* h = static_cast<HostGtk*>(d);
    Resultado<void> r;
    if (h->config_.preparar) {
      // proteger returns false when the set-up threw. That becomes an ordinary failure, so both
      // kinds leave through the branch below.
      bool sano = proteger([&] { r = h->config_.preparar(*h); });
      if (!sano) r = fallo("la preparación de la app falló de forma inesperada");
    }
    if (!r) {
      // The error cannot be returned from a loop callback; it is parked here and ejecutar returns
      // it once the loop has stopped.
      h->fallo_preparar_ = r.error();
      g_main_loop_quit(h->bucle_);
      return G_SOURCE_REMOVE;
    }
    h->corriendo_ = true;
    h->avisar(EventoEjecucion::listo);
    return G_SOURCE_REMOVE;
  }

  // ---- web context and scheme ----
  void preparar_contexto() {
    fs::path base;
    // Without a local data folder `base` stays empty and the pages get an ephemeral store, so what
    // they save lasts only for this run.
    if (auto local = dir_datos_locales()) base = *local / "webview";
    WebKitWebsiteDataManager* datos = nullptr;
    if (!base.empty()) {
      const auto d = (base / "datos").string(), c = (base / "cache").string();
      datos = webkit_website_data_manager_new("base-data-directory", d.c_str(), "base-cache-directory", c.c_str(),
                                              nullptr);
    } else {
      datos = webkit_website_data_manager_new_ephemeral();
    }
    contexto_ = webkit_web_context_new_with_website_data_manager(datos);
    // The context holds its own reference to the data manager.
    g_object_unref(datos);

    WebKitSecurityManager* seg = webkit_web_context_get_security_manager(contexto_);
    // "Secure" makes WebKit treat the program's pages like https ones, and "CORS enabled" lets
    // them send cross-origin requests to the scheme. ESQUEMA is passed as a C string, so its text
    // must end in a NUL.
    webkit_security_manager_register_uri_scheme_as_secure(seg, ESQUEMA.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(seg, ESQUEMA.data());
    // Must be registered before any view of this context loads a page, since every window's
    // address uses this scheme.
    webkit_web_context_register_uri_scheme(contexto_, ESQUEMA.data(), &HostGtk::al_pedir, this, nullptr);

    const char* auto_env = std::getenv("LUMO_AUTOMATIZACION");
    // Exactly "1" turns automation on; unset, "0" or "true" leave it off. It is read once, before
    // the windows exist, because a view's controlled flag can only be given at construction.
    automatizacion_ = auto_env && std::string_view(auto_env) == "1";
    if (automatizacion_) {
      webkit_web_context_set_automation_allowed(contexto_, TRUE);
      g_signal_connect(contexto_, "automation-started", G_CALLBACK(&HostGtk::al_automatizar), this);
    }
  }

  static void al_pedir(WebKitURISchemeRequest* pedido, gpointer d) {
    auto* h = static_cast<HostGtk*>(d);
    const char* uri = webkit_uri_scheme_request_get_uri(pedido);
    auto ruta = ruta_de_uri(uri ? uri : "");
    std::optional<Recurso> rec;
    // `rec` stays empty when the address is not ours, no provider is set, the provider finds
    // nothing or it throws. All four end in the same not-found answer.
    if (ruta && h->config_.recurso) proteger([&] { rec = h->config_.recurso(*ruta); });
    if (!rec) {
      // A request has to be finished in one way or the other, or the page would wait for it
      // forever. WebKit copies the error, so ours is freed.
      GError* e = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No está en la app: %s", uri ? uri : "");
      webkit_uri_scheme_request_finish_error(pedido, e);
      g_error_free(e);
      return;
    }
    const gsize largo = rec->contenido.size();
    // g_bytes_new copies the content, because WebKit may read the stream after this function has
    // returned and `rec` is gone.
    GBytes* bytes = g_bytes_new(rec->contenido.data(), largo);
    GInputStream* flujo = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(flujo, static_cast<gint64>(largo));
    webkit_uri_scheme_response_set_content_type(resp, rec->tipo.c_str());
    SoupMessageHeaders* cab = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(cab, "Content-Security-Policy", POLITICA);
    webkit_uri_scheme_response_set_http_headers(resp, cab);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(pedido, resp);
    // Each object keeps a reference to the one it wraps: response to stream, stream to bytes.
    // These calls only drop ours.
    g_object_unref(resp);
    g_object_unref(flujo);
    g_bytes_unref(bytes);
  }

  static void al_automatizar(WebKitWebContext*, WebKitAutomationSession* sesion, gpointer d) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "ombrevale-lumo");
    webkit_automation_session_set_application_info(sesion, info);
    webkit_application_info_unref(info);
    // The host pointer `d` is passed along, so the session's request for a view reaches the
    // windows of this same host.
    g_signal_connect(sesion, "create-web-view", G_CALLBACK(&HostGtk::al_vista_automatizada), d);
  }

  static WebKitWebView* al_vista_automatizada(WebKitAutomationSession*, gpointer d) {
    auto* h = static_cast<HostGtk*>(d);
    // The session asks for a new view but gets an existing one, so tests drive the real window.
    // Only "main" is built with the controlled flag.
    Ventana* v = h->buscar("main");
    if (!v && !h->ventanas_.empty()) v = h->ventanas_.begin()->second.get();
    if (!v) return nullptr;
    // The window may have been defined as hidden, so it is shown before the session starts to use
    // its page.
    gtk_widget_show_all(v->ventana);
    return v->vista;
  }

  // ---- windows ----
  Resultado<void> crear_ventana_aqui(const DefinicionVentana& def) {
    if (def.etiqueta.empty()) return fallo("La ventana necesita una etiqueta.");
    // Labels are the keys of ventanas_ and must be unique; a duplicate is refused before any GTK
    // object is created.
    if (buscar(def.etiqueta)) return fallo("Ya existe la ventana " + def.etiqueta + ".");
    auto v = std::make_unique<Ventana>();
    v->etiqueta = def.etiqueta;

    WebKitUserContentManager* contenido = webkit_user_content_manager_new();
    // When the data folder cannot be determined, the page's start script receives an empty path
    // and the window is still created.
    const auto datos_dir = dir_datos();
    const std::string inicio =
        js_inicio(def.etiqueta, config_.version, datos_dir ? ruta_a_texto(*datos_dir) : std::string());
    // Injected before the page's own scripts run, so they can count on what it sets up, and only
    // into the top frame: an embedded frame does not get it.
    WebKitUserScript* guion =
        webkit_user_script_new(inicio.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contenido, guion);
    webkit_user_script_unref(guion);
    auto* datos = new DatosSenal{this, def.etiqueta};
    // senales_ keeps the record until the host is destroyed, not just while the window lives,
    // because signal handlers hold the bare pointer and may still run during the window's
    // destruction.
    senales_.emplace_back(datos);
    // Connected before the handler is registered, so that no message arrives without a listener.
    // The detail after "::" must equal the registered name.
    g_signal_connect(contenido, "script-message-received::lumo", G_CALLBACK(&HostGtk::al_mensaje), datos);
    webkit_user_content_manager_register_script_message_handler(contenido, "lumo");

    const bool controlada = automatizacion_ && def.etiqueta == "main";
    // g_object_new is used because these three properties can be set only at construction.
    v->vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto_, "user-content-manager",
                                            contenido, "is-controlled-by-automation", controlada, nullptr));
    g_object_unref(contenido);
    WebKitSettings* ajustes = webkit_web_view_get_settings(v->vista);
    // Being set is enough: any value of LUMO_DEPURAR, even an empty one, turns on the developer
    // tools and lets the context menu through below.
    webkit_settings_set_enable_developer_extras(ajustes, std::getenv("LUMO_DEPURAR") != nullptr);
    webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
    g_signal_connect(v->vista, "decide-policy", G_CALLBACK(&HostGtk::al_decidir), this);
    g_signal_connect(v->vista, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                              WebKitHitTestResult*, gpointer) -> gboolean {
                       return std::getenv("LUMO_DEPURAR") == nullptr;  // no browser menu in the program
                     }),
                     nullptr);

    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    v->ventana = w;
    gtk_window_set_title(GTK_WINDOW(w), def.titulo.c_str());
    gtk_window_set_default_size(GTK_WINDOW(w), def.ancho, def.alto);
    // One positive minimum is enough: with ancho_minimo 400 and alto_minimo 0 the hint is still
    // set, and only the width is limited.
    if (def.ancho_minimo > 0 || def.alto_minimo > 0) {
      GdkGeometry g{};
      g.min_width = def.ancho_minimo;
      g.min_height = def.alto_minimo;
      gtk_window_set_geometry_hints(GTK_WINDOW(w), nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    v->superpuesta = def.superpuesta;
    if (def.superpuesta) {
      // The visual with an alpha channel must be chosen before the window is realized. Without one
      // on this screen the overlay is still created, but cannot be see-through.
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) gtk_widget_set_visual(w, rgba);
      gtk_widget_set_app_paintable(w, TRUE);
      gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
      gtk_window_set_keep_above(GTK_WINDOW(w), TRUE);
      gtk_window_set_accept_focus(GTK_WINDOW(w), FALSE);
      gtk_window_set_focus_on_map(GTK_WINDOW(w), FALSE);
      gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w), TRUE);
      gtk_window_set_skip_pager_hint(GTK_WINDOW(w), TRUE);
      GdkRGBA transparente{0, 0, 0, 0};
      webkit_web_view_set_background_color(v->vista, &transparente);
      // An empty input shape: the mouse goes through to the game below.
      cairo_region_t* vacia = cairo_region_create();
      // GTK remembers the shape and applies it when the window is realized further down, so our
      // copy of the region can go right away.
      gtk_widget_input_shape_combine_region(w, vacia);
      cairo_region_destroy(vacia);
    }
    // The container takes over the view's floating reference, so from here the window owns it and
    // the view dies with it.
    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(v->vista));
    g_signal_connect(w, "delete-event", G_CALLBACK(&HostGtk::al_cerrar), datos);
    g_signal_connect(w, "focus-in-event", G_CALLBACK(&HostGtk::al_foco_entra), datos);
    g_signal_connect(w, "focus-out-event", G_CALLBACK(&HostGtk::al_foco_sale), datos);
    g_signal_connect(w, "window-state-event", G_CALLBACK(&HostGtk::al_estado), datos);

    // The slash is added here, so pagina "index.html" must come without one. al_pedir then serves
    // the address.
    const std::string uri = std::string(ORIGEN) + "/" + def.pagina;
    webkit_web_view_load_uri(v->vista, uri.c_str());
    // Creates the native window even for a definition that starts hidden; showing it remains a
    // separate step.
    gtk_widget_realize(w);
    if (def.visible) gtk_widget_show_all(w);
    // Loading goes on in later turns of the loop, so the page's messages arrive after the window
    // is listed here.
    ventanas_.emplace(def.etiqueta, std::move(v));
    return {};
  }

  // Returns true when the program wants the event stopped. Only the close paths look at the
  // answer. With no handler set, or one that throws before answering, it is false and the close
  // goes ahead.
  bool evento_ventana(const std::string& etiqueta, EventoVentana e) {
    bool impedir = false;
    if (config_.al_evento_ventana) proteger([&] { impedir = config_.al_evento_ventana(*this, etiqueta, e); });
    return impedir;
  }

  static gboolean al_cerrar(GtkWidget*, GdkEvent*, gpointer d) {
    auto* s = static_cast<DatosSenal*>(d);
    if (s->host->evento_ventana(s->etiqueta, EventoVentana::pedido_cerrar)) return TRUE;
    s->host->cerrar_ventana(s->etiqueta);
    // FALSE would let GTK destroy the window a second time, and after a refusal it would close it
    // against the program's answer.
    return TRUE;  // the host removes the window itself
  }

  void cerrar_ventana(const std::string& etiqueta) {
    auto it = ventanas_.find(etiqueta);
    if (it == ventanas_.end()) return;
    GtkWidget* w = it->second->ventana;
    // Erased before it is destroyed: destroying can emit focus and state signals, and their
    // handlers must then find no entry rather than a dying widget. The label passed in must not
    // belong to the erased entry, since it is compared again below; the callers' copies live
    // elsewhere.
    ventanas_.erase(it);
    gtk_widget_destroy(w);
    // The program lives in its main window: without it, it ends.
    if (etiqueta == "main" || ventanas_.empty()) terminar(0);
  }

  static gboolean al_foco_entra(GtkWidget*, GdkEvent*, gpointer d) {
    auto* s = static_cast<DatosSenal*>(d);
    // The lookup may fail while the window is being destroyed; the page is then skipped but the
    // program still gets the event.
    if (auto* v = s->host->buscar(s->etiqueta)) {
      v->enfocada = true;
      s->host->evaluar(*v, js_evento("ventana-foco", Json{{"enfocada", true}}));
    }
    s->host->evento_ventana(s->etiqueta, EventoVentana::enfocada);
    // FALSE lets GTK's own focus handling run too.
    return FALSE;
  }
  static gboolean al_foco_sale(GtkWidget*, GdkEvent*, gpointer d) {
    auto* s = static_cast<DatosSenal*>(d);
    if (auto* v = s->host->buscar(s->etiqueta)) {
      v->enfocada = false;
      s->host->evaluar(*v, js_evento("ventana-foco", Json{{"enfocada", false}}));
    }
    s->host->evento_ventana(s->etiqueta, EventoVentana::desenfocada);
    return FALSE;
  }
  static gboolean al_estado(GtkWidget*, GdkEventWindowState* e, gpointer d) {
    auto* s = static_cast<DatosSenal*>(d);
    // new_window_state is the whole state, not the change, so the flag is right after any state
    // event, including ones about maximizing.
    if (auto* v = s->host->buscar(s->etiqueta)) v->minimizada = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s->host->evento_ventana(s->etiqueta, EventoVentana::otro);
    return FALSE;
  }

  // Navigation stays inside the program; web addresses a page opens go to
  // the desktop's browser instead.
  static gboolean al_decidir(WebKitWebView*, WebKitPolicyDecision* dec, WebKitPolicyDecisionType tipo, gpointer d) {
    // The third kind, a response decision, is not a navigation decision, so the cast below would
    // not fit it. FALSE leaves it to WebKit's default.
    if (tipo != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && tipo != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* h = static_cast<HostGtk*>(d);
    WebKitNavigationAction* acc = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(dec));
    WebKitURIRequest* req = webkit_navigation_action_get_request(acc);
    const char* uri = webkit_uri_request_get_uri(req);
    std::string_view u = uri ? uri : "";
    // The program's own pages load in place only as a plain navigation; a request for a new window
    // is refused even for them.
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (uri_propia(u) || u == "about:blank")) return FALSE;
    webkit_policy_decision_ignore(dec);
    // Only what follows a user's click or key goes on to the desktop; navigation started by a
    // script alone just stops. The false argument rules out local files, and a failure to open is
    // ignored.
    if (webkit_navigation_action_is_user_gesture(acc)) (void)h->abrir_destino(std::string(u), false);
    return TRUE;
  }

  void evaluar(Ventana& v, const std::string& js) {
    if (!v.vista) return;
    const char* uri = webkit_web_view_get_uri(v.vista);
    if (!uri || !uri_propia(uri)) return;  // answers go only to the program's own pages
    webkit_web_view_evaluate_javascript(v.vista, js.c_str(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }

  // ---- bridge ----
  static void al_mensaje(WebKitUserContentManager*, WebKitJavascriptResult* res, gpointer d) {
    auto* s = static_cast<DatosSenal*>(d);
    proteger([&] { s->host->mensaje(s->etiqueta, res); });
  }

  void mensaje(const std::string& etiqueta, WebKitJavascriptResult* res) {
    Ventana* v = buscar(etiqueta);
    if (!v) return;
    // Only the program's own pages may talk to the backend.
    const char* uri = webkit_web_view_get_uri(v->vista);
    // The address is checked for each message, not once at load, because the view could have moved
    // to another page since then.
    if (!uri || !uri_propia(uri)) {
      g_warning("Mensaje rechazado: la página no es de la app.");
      return;
    }
    JSCValue* valor = webkit_javascript_result_get_js_value(res);
    // The page must send text, already serialized; objects and numbers are dropped without an
    // answer.
    if (!jsc_value_is_string(valor)) return;
    char* crudo = jsc_value_to_string(valor);
    const std::string texto = crudo ? crudo : "";
    g_free(crudo);
    // The host goes in twice: as the Host the program's handler may use, and as the PaginaHost
    // that answers the page. The second base is private, so that conversion works only inside this
    // class.
    puente::atender_mensaje(*this, *this, config_.al_invocar, etiqueta, texto);
  }

  // ---- the page's messages (puente::PaginaHost) ----
  void responder(const std::string& etiqueta, const Json& id, bool ok, const Json& valor) override {
    // The answer can come after the window has closed; then there is nobody to tell and it is
    // dropped.
    if (auto* v = buscar(etiqueta)) evaluar(*v, js_responder(id, ok, valor));
  }

  Resultado<void> abrir_de_pagina(const std::string& destino) override { return abrir_destino(destino, false); }

  void avisar_fallo(const std::string& texto) override { g_warning("%s", texto.c_str()); }

  void terminar_de_pagina(bool reiniciar) override {
    // Only ever raised: a later plain exit request does not cancel a restart already asked for.
    // The relaunch itself waits until ejecutar has left the loop.
    if (reiniciar) reiniciar_ = true;
    terminar(0);
  }

  void accion_ventana(const std::string& etiqueta, const std::string& accion) override {
    // The "cerrar" branch may erase this entry and destroy its window, so `v` and `w` must not be
    // used after the chain of branches. An unknown action does nothing.
    Ventana* v = buscar(etiqueta);
    if (!v) return;
    GtkWindow* w = GTK_WINDOW(v->ventana);
    if (accion == "minimizar") {
      gtk_window_iconify(w);
    } else if (accion == "maximizar") {
      if (gtk_window_is_maximized(w))
        gtk_window_unmaximize(w);
      else
        gtk_window_maximize(w);
    } else if (accion == "cerrar") {
      // The same path as the window's own close button.
      if (!evento_ventana(etiqueta, EventoVentana::pedido_cerrar)) cerrar_ventana(etiqueta);
    } else if (accion == "mostrar") {
      gtk_widget_show_all(v->ventana);
    } else if (accion == "ocultar") {
      gtk_widget_hide(v->ventana);
    } else if (accion == "enfocar") {
      gtk_window_present_with_time(w, GDK_CURRENT_TIME);
    }
  }

  Resultado<void> abrir_destino(const std::string& destino, bool con_archivos) {
    // con_archivos is true for the program's own calls and false for those from pages and links,
    // so a page cannot have a local path opened.
    auto clase = destino_clasificar(destino, con_archivos);
    if (!clase) return fallo(clase.error());
    std::string uri = destino;
    if (*clase != ClaseDestino::web) {
      GError* e = nullptr;
      char* u = g_filename_to_uri(destino.c_str(), nullptr, &e);
      if (!u) return fallo("No se pudo abrir " + destino + ": " + texto_error(e));
      uri = u;
      g_free(u);
    }
    GError* e = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e))
      return fallo("No se pudo abrir " + destino + ": " + texto_error(e));
    return {};
  }

  // ---- icon ----
  void poner_icono() {
    GdkPixbufLoader* cargador = gdk_pixbuf_loader_new();
    GError* e = nullptr;
    // The picture is ready only after the loader has been closed without error. A picture that
    // cannot be decoded leaves the windows without an icon and does not stop the start.
    if (gdk_pixbuf_loader_write(cargador, reinterpret_cast<const guchar*>(config_.icono_png.data()),
                                config_.icono_png.size(), &e) &&
        gdk_pixbuf_loader_close(cargador, &e)) {
      // The loader owns the pixbuf, so it is handed to GTK before the loader is released below.
      if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(cargador)) gtk_window_set_default_icon(pb);
    } else if (e) {
      g_error_free(e);
    }
    g_object_unref(cargador);
    // The tray and the notifications take the picture by file name.
    if (auto local = dir_datos_locales()) {
      const auto carpeta = *local / "icono";
      // The file is named after the id because the tray looks it up by name: for id "x" it asks
      // for "x" in icono_carpeta_ and finds x.png.
      const auto archivo = carpeta / (config_.id + ".png");
      // The two members are set together and only after a successful write; while they are empty,
      // notifications and the tray go without the picture.
      if (escribir_atomico(archivo, config_.icono_png)) {
        icono_carpeta_ = carpeta.string();
        icono_ruta_ = archivo.string();
      }
    }
  }

  // ---- tray ----
  Resultado<void> crear_bandeja_aqui(const DefinicionBandeja& def, std::function<void(const std::string&)> al_menu,
                                     std::function<void(EventoBandeja)> al_clic) {
    // There is one tray per host. The check comes before the callbacks are replaced, so a refused
    // second call leaves the working ones in place.
    if (indicador_) return fallo("La bandeja ya existe.");
    if (def.id.empty()) return fallo("La bandeja necesita un identificador.");
    al_menu_ = std::move(al_menu);
    al_clic_ = std::move(al_clic);
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* primero = nullptr;
    for (const auto& item : def.menu) {
      // An item without an id is a separator; it gets no signal and cannot become the middle-click
      // target.
      GtkWidget* w = item.id.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.etiqueta.c_str());
      if (!w) return fallo("No se pudo crear el menú de la bandeja.");
      if (!item.id.empty()) {
        // Here the record carries the item's id in `etiqueta`, and al_menu_ receives exactly that
        // text.
        auto* datos = new DatosSenal{this, item.id};
        senales_.emplace_back(datos);
        g_signal_connect(w, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) {
                           auto* s = static_cast<DatosSenal*>(d);
                           if (s->host->al_menu_) proteger([&] { s->host->al_menu_(s->etiqueta); });
                         }),
                         datos);
        if (!primero) primero = w;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    }
    gtk_widget_show_all(menu);
    const bool con_imagen = def.con_icono && !icono_ruta_.empty();
    const std::string nombre_icono = con_imagen ? config_.id : "";
    indicador_ = app_indicator_new(def.id.c_str(), nombre_icono.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!indicador_) return fallo("No se pudo crear el ícono de la bandeja.");
    if (con_imagen) app_indicator_set_icon_theme_path(indicador_, icono_carpeta_.c_str());
    app_indicator_set_title(indicador_, def.descripcion.c_str());
    app_indicator_set_menu(indicador_, GTK_MENU(menu));
    // The indicator keeps the left click for its menu and reports no clicks;
    // the one it lends out (the middle click) runs the first item.
    if (primero) app_indicator_set_secondary_activate_target(indicador_, primero);
    app_indicator_set_status(indicador_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  }

  // ---- single instance ----
  Resultado<void> escuchar_instancias() {
    // Only the first instance listens; it alone owns the socket's name.
    if (!instancia_.primera) return {};
    servicio_ = g_socket_service_new();
    GSocketAddress* dir = g_unix_socket_address_new(instancia_.socket.c_str());
    GError* e = nullptr;
    // The socket file exists once the address is bound, so its mode is narrowed to the owner right
    // after. Connections are accepted by the main loop, which is not running yet, so the handler
    // connected below misses none.
    bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(servicio_), dir, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &e);
    g_object_unref(dir);
    if (!ok) return fallo("No se pudo abrir el canal de la instancia única: " + texto_error(e));
    ::chmod(instancia_.socket.c_str(), 0600);
    g_signal_connect(servicio_, "incoming", G_CALLBACK(&HostGtk::al_conexion), this);
    g_socket_service_start(servicio_);
    return {};
  }

  // State of one incoming connection between al_conexion and al_linea. It owns one reference to
  // each of the two objects, released by hand at the end of al_linea.
  struct Conexion {
    HostGtk* host;
    GSocketConnection* con;
    GDataInputStream* entrada;
  };

  static gboolean al_conexion(GSocketService*, GSocketConnection* con, GObject*, gpointer d) {
    // The service drops its reference once this handler returns, while the read goes on in the
    // background; the extra one keeps the connection open until al_linea.
    auto* c = new Conexion{static_cast<HostGtk*>(d), G_SOCKET_CONNECTION(g_object_ref(con)), nullptr};
    c->entrada = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(con)));
    // Read asynchronously, so a client that connects and stays silent does not freeze the
    // interface.
    g_data_input_stream_read_line_async(c->entrada, G_PRIORITY_DEFAULT, nullptr, &HostGtk::al_linea, c);
    return TRUE;
  }

  static void al_linea(GObject* fuente, GAsyncResult* res, gpointer d) {
    // Frees only the struct, on every way out; the two GLib references inside are dropped
    // explicitly below.
    std::unique_ptr<Conexion> c(static_cast<Conexion*>(d));
    gsize largo = 0;
    char* linea = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(fuente), res, &largo, nullptr);
    // `linea` is null when the client closed without sending anything or the read failed. Such
    // connections, and over-long lines, are simply closed.
    if (linea && largo <= TOPE_MENSAJE_INSTANCIA) {
      if (auto m = instancia_leer_mensaje(linea)) {
        auto* h = c->host;
        if (h->config_.segunda_instancia)
          proteger([&] { h->config_.segunda_instancia(*h, std::move(m->first), std::move(m->second)); });
        GOutputStream* salida = g_io_stream_get_output_stream(G_IO_STREAM(c->con));
        // Sent after the handler has run, so the later start learns that its arguments were taken.
        // A line that cannot be parsed gets no "ok".
        g_output_stream_write_all(salida, "ok\n", 3, nullptr, nullptr, nullptr);
      }
    }
    g_free(linea);
    g_io_stream_close(G_IO_STREAM(c->con), nullptr, nullptr);
    g_object_unref(c->entrada);
    g_object_unref(c->con);
  }

  void relanzar() {
    // The channel is stopped and the instance released before the new process starts; otherwise
    // that process would find this one still registered, hand over its arguments and end.
    if (servicio_) g_socket_service_stop(servicio_);
    instancia_soltar(instancia_);
    auto propio = programa_propio();
    if (!propio) return;
    std::vector<std::string> args = argumentos_;
    // args[0] is assigned next, so the list needs at least one entry.
    if (args.empty()) args.emplace_back();
    args[0] = propio->string();
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change after this loop. The null
    // pushed afterwards marks the end for g_spawn_async.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* e = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &e))
      g_warning("No se pudo reiniciar la app: %s", texto_error(e).c_str());
  }

  ConfiguracionHost config_;
  std::vector<std::string> argumentos_;
  Instancia instancia_;
  std::thread::id principal_;
  std::function<void(Host&, EventoEjecucion)> al_evento_;
  // ventanas_ and the GTK pointers carry no lock: they are touched on the main thread only, and
  // public methods called elsewhere get there through en_principal or en_hilo_principal.
  GMainLoop* bucle_ = nullptr;
  WebKitWebContext* contexto_ = nullptr;
  std::map<std::string, std::unique_ptr<Ventana>> ventanas_;
  // Grows with each window and menu item and is not trimmed when a window closes.
  std::vector<std::unique_ptr<DatosSenal>> senales_;
  AppIndicator* indicador_ = nullptr;
  std::function<void(const std::string&)> al_menu_;
  std::function<void(EventoBandeja)> al_clic_;
  GSocketService* servicio_ = nullptr;
  std::string icono_carpeta_, icono_ruta_;
  bool automatizacion_ = false;
  bool saliendo_ = false;
  bool reiniciar_ = false;
  std::optional<std::string> fallo_preparar_;
  std::atomic<int> codigo_{0};
  // Atomic because en_principal reads terminado_ from other threads while the main thread sets it.
  std::atomic<bool> corriendo_{false}, terminado_{false};
};

// A later start: it handed its arguments over; its run ends at once.
class SegundaInstancia final : public Aplicacion {
 public:
  Resultado<int> ejecutar(std::function<void(Host&, EventoEjecucion)>) override { return 0; }
};

}  // namespace

Resultado<std::unique_ptr<Aplicacion>> host_construir(ConfiguracionHost config, std::vector<std::string> argumentos) {
  auto carpeta = instancia_carpeta(config.id.empty() ? std::string(ID_APP) : config.id);
  if (!carpeta) return fallo(carpeta.error());
  // Decided before GTK is started, so a later start can hand over its arguments and end without
  // needing a display of its own.
  auto instancia = instancia_tomar(*carpeta);
  if (!instancia) return fallo(instancia.error());
  if (!instancia->primera) {
    std::error_code ec;
    // The folder goes along so that the first instance can make sense of relative paths among the
    // arguments. If it cannot be read, an empty text is sent instead.
    const auto dir = std::filesystem::current_path(ec);
    // When the running instance cannot be reached the start fails with that error; it does not go
    // on to open a second copy.
    if (auto r = instancia_avisar(*instancia, argumentos, ec ? std::string() : dir.string()); !r) return fallo(r.error());
    return std::unique_ptr<Aplicacion>(std::make_unique<SegundaInstancia>());
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    // No HostGtk exists yet whose destructor would release the instance, so it is done by hand on
    // this path.
    instancia_soltar(*instancia);
    return fallo(
        "No hay una pantalla disponible: abrí Ombrevale Lumo desde una sesión de escritorio (falta DISPLAY o "
        "WAYLAND_DISPLAY).");
  }
  return std::unique_ptr<Aplicacion>(
      std::make_unique<HostGtk>(std::move(config), std::move(argumentos), std::move(*instancia)));
}

}  // namespace lumo::plataforma

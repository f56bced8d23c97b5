// The window host: the application handle that the program's routines receive.
//
// One host per process. Its event loop runs on the main thread and owns the
// windows and the tray; every method may be called from any thread (the host
// posts window operations to its loop). Linux: GTK 3 + WebKitGTK 4.1, Ayatana
// AppIndicator, libnotify. Windows: WebView2 (its seam lives in windows/host).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

struct DefinicionVentana {
  std::string etiqueta;  // "main", "superposicion"
  std::string pagina;    // path inside the embedded assets, e.g. "index.html"
  std::string titulo;
  int ancho = 800, alto = 600;
  int ancho_minimo = 0, alto_minimo = 0;
  bool visible = false;  // created hidden unless true
  // Overlay windows: transparent, always on top, no focus, no taskbar entry,
  // mouse input passes through.
  bool superpuesta = false;
};

// A rectangle of the desktop in physical pixels.
struct Rectangulo {
  int x = 0, y = 0, ancho = 0, alto = 0;
};

struct ItemMenu {
  std::string id;        // empty for a separator
  std::string etiqueta;
};

struct DefinicionBandeja {
  std::string id;        // "principal"
  std::string descripcion;  // tooltip
  std::vector<ItemMenu> menu;
  bool menu_con_clic_izquierdo = false;
  bool con_icono = true;  // the default window icon, when the program has one
};

enum class EventoBandeja { clic_izquierdo_soltado, clic_izquierdo_pulsado, clic_derecho, doble_clic, entrar, mover, salir };

enum class EventoVentana { pedido_cerrar, enfocada, desenfocada, otro };

// One request from a page: a command by name with its JSON arguments. The
// answer goes back through `responder`, exactly once, from any thread.
struct Peticion {
  std::string ventana;  // label of the calling window
  std::string comando;
  Json argumentos;      // always an object
  std::function<void(Resultado<Json>)> responder;
};

class Host {
 public:
  virtual ~Host() = default;

  // Windows.
  virtual bool existe_ventana(const std::string& etiqueta) = 0;
  virtual Resultado<void> ventana_mostrar(const std::string& etiqueta) = 0;
  virtual Resultado<void> ventana_ocultar(const std::string& etiqueta) = 0;
  virtual Resultado<void> ventana_restaurar(const std::string& etiqueta) = 0;  // from minimised
  virtual Resultado<void> ventana_enfocar(const std::string& etiqueta) = 0;
  virtual Resultado<bool> ventana_visible(const std::string& etiqueta) = 0;
  virtual Resultado<bool> ventana_minimizada(const std::string& etiqueta) = 0;
  virtual Resultado<bool> ventana_enfocada(const std::string& etiqueta) = 0;
  virtual Resultado<void> crear_ventana(const DefinicionVentana& def) = 0;
  // Overlay windows: moves the window over `r`, puts it on top of every
  // other window and shows it without taking the focus (SetWindowPos with
  // HWND_TOPMOST, SWP_SHOWWINDOW | SWP_NOACTIVATE). Hosts that cannot place
  // windows answer a failure.
  virtual Resultado<void> ventana_ubicar(const std::string& etiqueta, const Rectangulo& r) {
    (void)etiqueta;
    (void)r;
    return fallo("Esta ventana no se puede ubicar.");
  }

  // Events to the pages: to one window by label.
  virtual void emitir(const std::string& etiqueta, const std::string& evento, const Json& payload) = 0;
  // To every window.
  virtual void emitir_todas(const std::string& evento, const Json& payload) = 0;

  // Tray.
  virtual Resultado<void> crear_bandeja(const DefinicionBandeja& def,
                                        std::function<void(const std::string& id)> al_menu,
                                        std::function<void(EventoBandeja)> al_clic) = 0;

  // Desktop notification (failures are the caller's to ignore).
  virtual Resultado<void> notificar(const std::string& titulo, const std::string& cuerpo) = 0;

  // Opens a folder, file or web address in the desktop's own program.
  virtual Resultado<void> abrir(const std::string& destino) = 0;

  // The save dialog over the main window, suggesting `nombre` and filtering
  // by `extension` ("png"): the path the user chose, or nothing when they
  // cancelled. The path is final: a typed name without the extension gets
  // it inside the dialog, and the user confirmed replacing that very file
  // when it exists; the caller writes the path as it is. A host without one
  // fails with a Spanish text.
  virtual Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                                      const std::string& extension) {
    (void)nombre, (void)extension;
    return std::unexpected(std::string("Este equipo no puede mostrar el cuadro para guardar archivos."));
  }
  // The open dialog over the main window for one existing file, shown under
  // the filter `filtro` ("Plan de energía") of the files ending in
  // `extension` ("pow"): the path the user chose, or nothing when they
  // cancelled. A host without one fails with a Spanish text.
  virtual Resultado<std::optional<std::string>> elegir_archivo_abrir(const std::string& filtro,
                                                                    const std::string& extension) {
    (void)filtro, (void)extension;
    return std::unexpected(std::string("Este equipo no puede mostrar el cuadro para abrir archivos."));
  }

  // Ends the event loop; the exit event is delivered, then the process ends
  // with `codigo`.
  virtual void salir(int codigo) = 0;

  // Runs `f` on the event-loop thread.
  virtual void en_hilo_principal(std::function<void()> f) = 0;

  // The program's command-line arguments, the program path first.
  virtual const std::vector<std::string>& argumentos() const = 0;
};

// Events of the host's own event loop.
enum class EventoEjecucion {
  listo,           // the loop runs; windows created, set-up done
  salida_pedida,   // salir() was asked for; the loop is about to end
  salida,          // the last event: delivered after the loop decided to end
};

// One file of the interface, as the page asks for it (`ruta` begins with "/").
struct Recurso {
  std::string contenido;  // the bytes, decompressed
  std::string tipo;       // content type
};

// What the host is built with. Every handler runs on the event-loop thread.
struct ConfiguracionHost {
  std::string nombre;  // product name (notifications, the tray's fallback title)
  std::string id;      // application id: names the single-instance channel
  std::string version; // told to the pages
  std::vector<DefinicionVentana> ventanas;  // created hidden when the loop is ready
  // Picture of the program's icon (PNG bytes); empty for none.
  std::string icono_png;
  // Another start of the program, with its arguments and working directory;
  // that second process ends with code 0 right after handing them over.
  std::function<void(Host&, std::vector<std::string> argumentos, std::string directorio)>
      segunda_instancia;
  // A command from a page; false = not a command (the host answers the
  // not-found text "command <name> not found").
  std::function<bool(Host&, Peticion)> al_invocar;
  // Every event of every window; answering true prevents the default (a
  // close request is then not carried out).
  std::function<bool(Host&, const std::string& etiqueta, EventoVentana)> al_evento_ventana;
  // Runs once when the loop is ready, after the windows were created and
  // before any other event. A failure aborts start-up.
  std::function<Resultado<void>(Host&)> preparar;
  // The interface's files. Nothing answers an empty page that says so.
  std::function<std::optional<Recurso>(std::string_view ruta)> recurso;
};

// A built host, ready to run its loop.
class Aplicacion {
 public:
  virtual ~Aplicacion() = default;
  // Runs the event loop on the calling thread (the main one) until salir();
  // `al_evento` gets every loop event. Answers the process exit code; a
  // failed `preparar` answers the failure (the caller ends with 101).
  [[nodiscard]] virtual Resultado<int> ejecutar(std::function<void(Host&, EventoEjecucion)> al_evento) = 0;
};

// Builds the host. When another instance of the program already runs, this
// hands it the arguments and answers an application whose run ends at once
// with code 0. Failure: a Spanish text (no display, no window system).
[[nodiscard]] Resultado<std::unique_ptr<Aplicacion>> host_construir(ConfiguracionHost config,
                                                                   std::vector<std::string> argumentos);

}  // namespace lumo::plataforma

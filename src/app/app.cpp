// Start-up, set-up, window close and exit.
#include "app/app.hpp"

#include <cstdio>
#include <exception>
#include <optional>

#include "activos/activos.hpp"
#include "app/icono.hpp"
#include "comandos/comandos.hpp"
#include "config/config.hpp"
#include "sistema/sistema.hpp"
#include "competitivo/restaurar.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/tareas.hpp"
#include "registro/registro.hpp"

namespace lumo {

using plataforma::EventoEjecucion;
using plataforma::EventoVentana;
using plataforma::Host;

namespace {

constexpr std::size_t PILA_CONTEXTO = 8388608;  // 8 MiB

// Goes to stderr because the log is started only in app_preparar; a failure while the context is
// being built comes earlier.
void fatal(const std::string& texto) { std::fprintf(stderr, "%s\n", texto.c_str()); }

// The interface's files from the embedded table; misses go to the log.
std::optional<plataforma::Recurso> recurso(std::string_view ruta) {
  const Activo* a = activo_resolver(ruta, [](std::string_view faltante) {
    registro_escribir("AVISO", "activos", "No está en la app: " + std::string(faltante));
  });
  if (!a) return std::nullopt;
  auto contenido = activo_descomprimir(*a);
  if (!contenido) {
    // A file that is in the table but cannot be decompressed is logged as an error and then
    // answered like a missing one.
    registro_escribir("ERROR", "activos", contenido.error());
    return std::nullopt;
  }
  return plataforma::Recurso{std::move(*contenido), std::string(a->tipo)};
}

}  // namespace

plataforma::DefinicionVentana ventana_principal_definicion() {
  plataforma::DefinicionVentana v;
  // ventana_al_cerrar compares against this same label and hides the window by it, so they must
  // change together.
  v.etiqueta = "main";
  v.pagina = "index.html";
  v.titulo = "Ombrevale Lumo";
  v.ancho = 1180;
  v.alto = 760;
  v.ancho_minimo = 960;
  v.alto_minimo = 620;
  // Hidden at first so that app_preparar decides: it shows the window once the tray exists, or
  // leaves it hidden with "--minimizada".
  v.visible = false;
  return v;
}

ContextoApp contexto_crear() {
  ContextoApp c;
  c.version = LUMO_VERSION;
  c.id = std::string(plataforma::ID_APP);
  c.ventana_principal = ventana_principal_definicion();
  return c;
}

bool app_minimizada(const std::vector<std::string>& argumentos) {
  // Index 0 is the program path, so {"lumo", "--minimizada"} answers true and {"--minimizada"}
  // alone answers false.
  for (std::size_t i = 1; i < argumentos.size(); ++i)
    if (argumentos[i] == "--minimizada") return true;
  return false;
}

RutinasApp app_rutinas() {
  RutinasApp r;
  r.registro_iniciar = [](const std::vector<std::string>& a) { registro_iniciar(a); };
  r.modulos = app_modulos();
  // Hands no error back: a failure is logged and set-up goes on. A count of 0 deleted files writes
  // no line.
  r.carpetas_preparar = [] {
    auto r = config_preparar_carpetas();
    if (!r)
      registro_escribir("ERROR", "app", r.error());
    else if (*r > 0)
      registro_escribir("INFO", "app", "Se borraron archivos temporales de guardados que no terminaron: " + std::to_string(*r) + ".");
  };
  return r;
}

Resultado<void> app_preparar(Host& app) { return app_preparar(app, app_rutinas()); }

Resultado<void> app_preparar(Host& app, const RutinasApp& r) {
  // The log starts first because the folder step writes its result there.
  r.registro_iniciar(app.argumentos());
  r.carpetas_preparar();
  // Returning here means the window is not shown and no module routine runs.
  if (auto b = bandeja_crear(app); !b) return b;
  if (!app_minimizada(app.argumentos())) ventana_mostrar(app);
  // The first pass ends before the second begins, so a `lanzar` can count on every module's
  // `arrancar` having returned. Empty routines are skipped: the alerts' registration, for one,
  // sets `arrancar` but no `lanzar`.
  for (const Modulo* m : r.modulos)
    if (m->arrancar) m->arrancar(app);
  for (const Modulo* m : r.modulos)
    if (m->lanzar) m->lanzar(app);
  return {};
}

// Other windows and other events get false, which leaves the default in place. A close request on
// "main" gets true in both branches, since the window is either hidden or left to the exit task.
bool ventana_al_cerrar(Host& app, const std::string& etiqueta, EventoVentana evento) {
  if (etiqueta != "main" || evento != EventoVentana::pedido_cerrar) return false;
  if (config_leer().cerrarABandeja) {
    (void)app.ventana_ocultar("main");  // a failure leaves the window open
  } else {
    // The close itself is held back; the task makes its restore attempt first and then ends the
    // app with app.salir(0).
    tareas::lanzar(competitivo_restaurar_tarea_ventana(app));
  }
  return true;
}

void app_al_salir(Host&, EventoEjecucion evento) {
  if (evento != EventoEjecucion::salida) return;
  registro_escribir("INFO", "app", "Se cerró la app");
  // Walks the list that app_ejecutar set with modulos_fijar, front to back as at start-up, not in
  // reverse.
  for (const Modulo* m : modulos())
    if (m->al_salir) m->al_salir();
}

int app_ejecutar(int argc, char** argv) {
  try {
    std::vector<std::string> argumentos = plataforma::argumentos_del_proceso(argc, argv);
    modulos_fijar(app_modulos());

    // The host's builder, its parts in this order: single instance, opener
    // (Host::abrir and the page's "abrir"), dialogs (none yet), self-update
    // (not built), process (the page's "salir" and "reiniciar"), notifications
    // (Host::notificar); then the command handler, the window-event handler
    // and set-up.
    plataforma::ConfiguracionHost config;
    config.segunda_instancia = [](Host& app, std::vector<std::string> a, std::string d) {
      segunda_instancia(app, a, d);
    };
    config.al_invocar = [](Host& app, plataforma::Peticion p) { return comando_despachar(app, std::move(p)); };
    config.al_evento_ventana = ventana_al_cerrar;
    config.preparar = [](Host& app) { return app_preparar(app); };

    // Filled by the thread below through a reference to this local, so hilo_con_pila must not
    // return before that thread has finished; the reads of `contexto` further down rely on it.
    std::optional<ContextoApp> contexto;
    try {
      auto hilo = plataforma::hilo_con_pila("crear-contexto", PILA_CONTEXTO, [&] { contexto = contexto_crear(); });
      if (!hilo) {
        fatal("no se pudo crear el hilo del contexto de la app: " + hilo.error());
        return 101;
      }
    } catch (...) {
      fatal("el contexto de la app entró en pánico durante su creación");
      return 101;
    }

    config.nombre = contexto->nombre;
    config.id = contexto->id;
    config.version = contexto->version;
    config.ventanas = {contexto->ventana_principal};
    // The length is passed because PNG data contains zero bytes, and a string made from the
    // pointer alone would stop at the first. sizeof gives it only while ICONO_PNG is an array.
    config.icono_png = std::string(reinterpret_cast<const char*>(ICONO_PNG), sizeof(ICONO_PNG));
    config.recurso = recurso;

    auto aplicacion = plataforma::host_construir(std::move(config), argumentos);
    if (!aplicacion) {
      fatal("error al abrir Ombrevale Lumo: " + aplicacion.error());
      return 101;
    }
    auto codigo = (*aplicacion)->ejecutar(app_al_salir);
    if (!codigo) {
      const std::string texto = "error al preparar la app: " + codigo.error();
      plataforma::panico_informar(texto);
      fatal(texto);
      return 101;
    }
    return *codigo;
  } catch (const std::exception& e) {
    fatal(std::string("error inesperado en Ombrevale Lumo: ") + e.what());
    return 101;
  } catch (...) {
    fatal("error inesperado en Ombrevale Lumo");
    return 101;
  }
}

}  // namespace lumo

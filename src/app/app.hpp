// The program's life line: start-up, set-up, window close and exit.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/resultado.hpp"

namespace lumo {

// Built once at start from the program's own settings.
struct ContextoApp {
  std::string nombre = "Ombrevale Lumo";
  std::string version;
  std::string id;
  plataforma::DefinicionVentana ventana_principal;
  // Self-update: not built yet; the endpoints and the key are settings of
  // the build and stay empty until it is.
  std::vector<std::string> actualizacion_endpoints;
  std::string actualizacion_clave;
  std::string actualizacion_modo = "passive";
};

ContextoApp contexto_crear();

// The main window: "main", index.html, 1180 x 760, at least 960 x 620, hidden.
plataforma::DefinicionVentana ventana_principal_definicion();

// The program's main routine: builds the host and runs it. Answers the exit
// code (101 when start-up failed).
int app_ejecutar(int argc, char** argv);

// The program's modules that register anything, lowest first (modulos.cpp).
ListaModulos app_modulos();

// What set-up starts: the log, then after the tray and the window the
// modules' routines. Tests put recorders in their place; the program uses
// app_rutinas().
struct RutinasApp {
  std::function<void(const std::vector<std::string>&)> registro_iniciar;
  // The data folders and the clean-up of cut saves' temporary files.
  std::function<void()> carpetas_preparar;
  ListaModulos modulos;
};
RutinasApp app_rutinas();

// Set-up: log, data folders, tray, main window (unless "--minimizada"), then
// `arrancar` of every module in the list's order, then `lanzar` of every
// module. A tray failure is answered at once.
[[nodiscard]] Resultado<void> app_preparar(plataforma::Host& app);
[[nodiscard]] Resultado<void> app_preparar(plataforma::Host& app, const RutinasApp& rutinas);

// True when one argument (after the program path) is exactly "--minimizada".
bool app_minimizada(const std::vector<std::string>& argumentos);

// The window-event handler: answers true when it prevented the default (a
// close of the main window).
bool ventana_al_cerrar(plataforma::Host& app, const std::string& etiqueta, plataforma::EventoVentana evento);

// The run-event handler: on the exit event, the last log line and then the
// exit routine of every module.
void app_al_salir(plataforma::Host& app, plataforma::EventoEjecucion evento);

// The tray, the main window's return and the second start.
[[nodiscard]] Resultado<void> bandeja_crear(plataforma::Host& app);
plataforma::DefinicionBandeja bandeja_definicion();
void bandeja_al_menu(plataforma::Host& app, const std::string& id);
void bandeja_al_clic(plataforma::Host& app, plataforma::EventoBandeja evento);
void segunda_instancia(plataforma::Host& app, const std::vector<std::string>& argumentos,
                       const std::string& directorio);

}  // namespace lumo

// The binding of every command, in the table's order. A command whose module
// is not part of this build answers NO_DISPONIBLE instead of a made-up result.
#include "comandos/enlaces.hpp"

#include <algorithm>
#include <iterator>

#include "comandos/tabla.hpp"

namespace lumo::comandos {

// Ignores the host and the arguments, so a call with missing or malformed keys gets the same
// failure text as a correct one. The signature has to stay that of FnSync, because the function's
// address fills the sync column of ENLACES.
Resultado<Json> no_disponible(plataforma::Host&, const Argumentos&) {
  return fallo(std::string(NO_DISPONIBLE));
}

// The same answer for the task kinds. co_return makes this a coroutine, which FnTarea requires, so
// the failure reaches the page through the dispatcher's task and not before the dispatch returns.
tareas::Tarea<Resultado<Json>> no_disponible_tarea(plataforma::Host&, Argumentos) {
  co_return fallo(std::string(NO_DISPONIBLE));
}

namespace {

// Each row holds the name, the FnSync and the FnTarea, with exactly one of the two functions set.
// The dispatcher tests sync first and otherwise launches tarea, so the filled column decides where
// the command runs. A new command needs a row here at the same position as its entry in TABLA. A
// row that trades no_disponible for a real binding keeps its column as long as its kind in TABLA
// stays the same. The array is constexpr so that the check below can read it while compiling.
constexpr Enlace ENLACES[] = {
    {"abrir_restaurar_sistema", e_abrir_restaurar_sistema, nullptr},
    {"ajustes_abrir", nullptr, e_ajustes_abrir},
    {"ajustes_aplicar", nullptr, e_ajustes_aplicar},
    {"ajustes_audio_listar", nullptr, e_ajustes_audio_listar},
    {"ajustes_estado", nullptr, e_ajustes_estado},
    {"ajustes_juego_estado", nullptr, e_ajustes_juego_estado},
    {"ajustes_timer", e_ajustes_timer, nullptr},
    {"alertas_avisar", no_disponible, nullptr},
    {"alertas_configurar", no_disponible, nullptr},
    {"alertas_estado", no_disponible, nullptr},
    {"app_desinstalar", nullptr, no_disponible_tarea},
    {"app_pista", nullptr, no_disponible_tarea},
    {"apps_detalles", nullptr, no_disponible_tarea},
    {"apps_listar", nullptr, no_disponible_tarea},
    {"bateria", nullptr, no_disponible_tarea},
    {"competitivo_auto_guardar", no_disponible, nullptr},
    {"competitivo_auto_leer", no_disponible, nullptr},
    {"competitivo_avisar_reporte", e_competitivo_avisar_reporte, nullptr},
    {"competitivo_detener", nullptr, no_disponible_tarea},
    {"competitivo_estado", no_disponible, nullptr},
    {"competitivo_iniciar", nullptr, no_disponible_tarea},
    {"competitivo_plan_juego", no_disponible, nullptr},
    {"competitivo_reportes", no_disponible, nullptr},
    {"config_guardar", e_config_guardar, nullptr},
    {"config_leer", e_config_leer, nullptr},
    {"conexion_destinos", nullptr, no_disponible_tarea},
    {"conexion_iniciar", no_disponible, nullptr},
    {"conexion_parar", e_conexion_parar, nullptr},
    {"cs2_abierto", no_disponible, nullptr},
    {"cs2_condebug", no_disponible, nullptr},
    {"cs2_condebug_agregar", nullptr, no_disponible_tarea},
    {"datos_pc", nullptr, no_disponible_tarea},
    {"deadlock_abierto", no_disponible, nullptr},
    {"deadlock_autoexec_guardar", nullptr, no_disponible_tarea},
    {"deadlock_autoexec_leer", no_disponible, nullptr},
    {"descargas_estado", nullptr, no_disponible_tarea},
    {"descargas_instalar", nullptr, no_disponible_tarea},
    {"disco_analizar", nullptr, no_disponible_tarea},
    {"discos_unidades", nullptr, no_disponible_tarea},
    {"dns_probar", nullptr, no_disponible_tarea},
    {"dns_usar", nullptr, no_disponible_tarea},
    {"energia_activar", nullptr, no_disponible_tarea},
    {"energia_agregar_maximo", nullptr, no_disponible_tarea},
    {"energia_borrar", nullptr, no_disponible_tarea},
    {"energia_exportar", nullptr, no_disponible_tarea},
    {"energia_importar", nullptr, no_disponible_tarea},
    {"energia_instalar", nullptr, no_disponible_tarea},
    {"energia_listar", nullptr, no_disponible_tarea},
    {"es_admin", nullptr, e_es_admin},
    {"fps_borrar", no_disponible, nullptr},
    {"fps_detener", no_disponible, nullptr},
    {"fps_guardar_imagen", no_disponible, nullptr},
    {"fps_iniciar", no_disponible, nullptr},
    {"fps_mediciones", no_disponible, nullptr},
    {"guardian_configurar", no_disponible, nullptr},
    {"guardian_estado", nullptr, e_guardian_estado},
    {"guardian_olvidar", e_guardian_olvidar, nullptr},
    {"guardian_revisar", nullptr, no_disponible_tarea},
    {"historial_deshacer", nullptr, e_historial_deshacer},
    {"historial_listar", e_historial_listar, nullptr},
    {"horas_confirmar", no_disponible, nullptr},
    {"horas_leer", no_disponible, nullptr},
    {"inicio_aplicar", nullptr, no_disponible_tarea},
    {"inicio_listar", nullptr, no_disponible_tarea},
    {"inicio_windows_configurar", nullptr, e_inicio_windows_configurar},
    {"inicio_windows_estado", nullptr, e_inicio_windows_estado},
    {"juegos_listar", nullptr, no_disponible_tarea},
    {"lanzamiento_agregar", nullptr, no_disponible_tarea},
    {"lanzamiento_opciones", no_disponible, nullptr},
    {"latencia_medir", nullptr, no_disponible_tarea},
    {"limpieza_analizar", nullptr, no_disponible_tarea},
    {"limpieza_auto_configurar", no_disponible, nullptr},
    {"limpieza_auto_estado", no_disponible, nullptr},
    {"limpieza_borrar", nullptr, no_disponible_tarea},
    {"ombrevaleos_estado", nullptr, no_disponible_tarea},
    {"pc_arranque", e_pc_arranque, nullptr},
    {"pc_id", nullptr, no_disponible_tarea},
    {"pc_reiniciar", e_pc_reiniciar, nullptr},
    {"ram_configurar", no_disponible, nullptr},
    {"ram_estado", no_disponible, nullptr},
    {"ram_limpiar", no_disponible, nullptr},
    {"red_aplicar", nullptr, no_disponible_tarea},
    {"red_estado", nullptr, no_disponible_tarea},
    {"red_reparar", nullptr, no_disponible_tarea},
    {"registro_abrir_carpeta", e_registro_abrir_carpeta, nullptr},
    {"registro_anotar", e_registro_anotar, nullptr},
    {"reparar_windows", nullptr, no_disponible_tarea},
    {"restauracion_activar", nullptr, no_disponible_tarea},
    {"restauracion_crear", nullptr, no_disponible_tarea},
    {"restauracion_estado", nullptr, no_disponible_tarea},
    {"restos_borrar", nullptr, no_disponible_tarea},
    {"restos_buscar", nullptr, no_disponible_tarea},
    {"revision_datos", nullptr, no_disponible_tarea},
    {"revision_hz", nullptr, no_disponible_tarea},
    {"revision_modo_juego", nullptr, no_disponible_tarea},
    {"revision_paginacion", nullptr, no_disponible_tarea},
    {"servicios_aplicar", nullptr, no_disponible_tarea},
    {"servicios_estado", nullptr, no_disponible_tarea},
    {"soltar_medidores", e_soltar_medidores, nullptr},
    {"steam_cuenta", e_steam_cuenta, nullptr},
    {"superposicion_guardar", no_disponible, nullptr},
    {"superposicion_leer", no_disponible, nullptr},
    {"superposicion_medir", no_disponible, nullptr},
    {"temperatura_instalar_driver", nullptr, no_disponible_tarea},
    {"usuario", nullptr, no_disponible_tarea},
};

// The bindings cover exactly the table's names, in its order, and each one
// runs the way its kind says: synchronous and table commands on the calling
// thread, the two task kinds on the runtime.
constexpr bool cubre_la_tabla() {
  // The sizes go first because the loop uses one index for both arrays: with a longer TABLA it
  // would read past the end of ENLACES, and with a shorter one the extra bindings would go
  // unnoticed.
  if (std::size(ENLACES) != std::size(TABLA)) return false;
  for (std::size_t i = 0; i < std::size(TABLA); ++i) {
    const auto& e = ENLACES[i];
    const auto& t = TABLA[i];
    // Compared position by position, so two swapped rows fail even though both names exist in the
    // table.
    if (e.nombre != t.nombre) return false;
    // Any kind other than these two counts as a task kind, so a new synchronous kind has to be
    // added here.
    const bool en_hilo = t.clase == Clase::sync || t.clase == Clase::tabla;
    // The first test ties sync to the kind, the second demands the opposite of tarea. For a
    // synchronous kind, {f, nullptr} gives true != true and true == false, so it passes; {nullptr,
    // f} already fails the first test. A row with both functions set, or with neither, fails one
    // of the two tests for either kind.
    if (en_hilo != (e.sync != nullptr) || en_hilo == (e.tarea != nullptr)) return false;
  }
  return true;
}
// A mismatch stops the build. The dispatcher relies on this: when sync is null it launches tarea
// without testing it for null.
static_assert(cubre_la_tabla(), "la tabla de comandos y sus enlaces no coinciden");

}  // namespace

// A view of the static array, not a copy, so it stays valid for the whole run. The dispatcher's
// index keeps pointers to these elements.
std::span<const Enlace> enlaces() { return ENLACES; }

}  // namespace lumo::comandos

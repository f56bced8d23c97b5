// The simulated Windows' subsystems beside the registry (which lives in
// plataforma/linux/windows_simulado.hpp, shared with the Linux platform
// layer): what more than one module's simulation reads or changes. Each is
// an area of the one JSON state; a missing or malformed area reads as empty.
//
//   "admin":        bool (missing: an administrator)
//   "politicas":    [{"clave", "nombre", "valor": {tipo, valor} | null}]
//                   values Windows puts back right after any registry write
//                   (like a group policy), so a write can be seen not to stick
//   "servicios":    {"<name>": {"corriendo": bool}}; start types in the registry
//   "adaptadores":  [{"nombre", "indice", "guid", "fisico", "propiedades", ...}]
//   "planes":       [{"guid", "nombre", "activo"}]
//   "tareas":       {"\\Folder\\Name": task}  (names case-insensitive)
//   "archivos":     ["C:\\...\\file"]  files and folders that exist
//   "papelera":     [{"carpeta", "nombre", "archivo"}] Recycle Bin, oldest first
//   "lanzados":     [{"programa", "argumentos", "ms"}] programs and pages started
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/resultado.hpp"

namespace lumo::sim {

// The area `nombre` as an array / object, replaced by an empty one when it
// is missing or of another kind.
Json& area_lista(Json& estado, const char* nombre);
Json& area_objeto(Json& estado, const char* nombre);

// The member of `objeto` whose key equals `clave` without regard to case.
Json::iterator buscar_sin_mayus(Json& objeto, std::string_view clave);

// ---- Accounts ---------------------------------------------------------------
bool es_admin(const Json& estado);

// ---- Registry policies ------------------------------------------------------
// Puts back every policy value (after any registry write of the scripts).
void aplicar_politicas(Json& estado);

// ---- Services ---------------------------------------------------------------
Json& servicios(Json& estado);

// ---- Network adapters -------------------------------------------------------
Json& adaptadores(Json& estado);

// ---- Power plans ------------------------------------------------------------
// What the prologue's PlanesEnergia answers: always an array of
// {guid (lower case), nombre, descripcion "", activo}.
Json planes_energia(const Json& estado);
// powercfg /setactive: false when no plan has that GUID.
bool activar_plan(Json& estado, std::string_view guid);
// The plan with that GUID (any case), or planes.end().
Json::iterator buscar_plan(Json& planes, std::string_view guid);
Json& planes(Json& estado);

// ---- Task Scheduler ---------------------------------------------------------
Json& tareas(Json& estado);

// ---- Files, the Recycle Bin and started programs ----------------------------
Json& archivos(Json& estado);
Json& papelera(Json& estado);
// Records a program or page the machine would have started, now.
void anotar_lanzado(Json& estado, const Json& programa, const Json& argumentos);
// A real file's text (a backup the scripts import): UTF-16 (with its BOM)
// is narrowed to the ASCII the formats need, a UTF-8 BOM dropped.
std::optional<std::string> leer_archivo(const std::filesystem::path& p);

// ---- Identifiers ------------------------------------------------------------
bool guid_valido(std::string_view g);
std::string guid_nuevo();

}  // namespace lumo::sim

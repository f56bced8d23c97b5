/*
 * Holds the table of registry tweaks and turns its rows into the JSON that the PowerShell scripts
 * take. A lookup by id yields a spec, and a request text is mapped separately to the value to
 * write. Reading gathers many specs into one script run without the lock, while writing takes the
 * lock and hands spec and target to a script that also verifies. The reverse lookup, from spec to
 * id, lets stored data be matched against the table.
 */
#include "ajustes/catalogo.hpp"

#include <array>
#include <cstdint>

#include "ajustes/bloqueo.hpp"
#include "ajustes/scripts.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"
#include "ps/registro.hpp"

namespace lumo {
namespace {

using namespace std::string_view_literals;

// Request texts the table rows refer to through spans, so these arrays must live as long as the
// table. They are what a caller may ask for, not what gets written: "0" for mpo ends up as 5.
constexpr std::array v01{"0"sv, "1"sv};
constexpr std::array v0{"0"sv};
constexpr std::array v12{"1"sv, "2"sv};
constexpr std::array v1{"1"sv};
constexpr std::array v10{"10"sv};
constexpr std::array vmenus{"100"sv, "400"sv};

constexpr std::string_view kGraficos = "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
constexpr std::string_view kGameBar = "HKCU:\\Software\\Microsoft\\GameBar";
constexpr std::string_view kArchivos = "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\FileSystem";

// Keep the size equal to the number of rows: with fewer rows the rest would be blank entries that
// match an empty id. Each pair of path and name must also stay unique, because the search by spec
// returns the first match.
const std::array<EntradaCatalogo, 18> kCatalogo{{
    {"throttling", "HKCU:\\Control Panel\\Mouse", "RawMouseThrottleEnabled", "DWord", v01},
    {"ctfmon", "HKCU:\\Software\\Microsoft\\CTF", "Disable Thread Input Manager", "DWord", v01},
    {"standby", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power", "PlatformAoAcOverride", "DWord", v0},
    {"hags", kGraficos, "HwSchMode", "DWord", v12},
    {"gamemode", kGameBar, "AutoGameModeEnabled", "DWord", v01},
    {"gamebar", kGameBar, "UseNexusForGameBarEnabled", "DWord", v01},
    {"mpo", "HKLM:\\SOFTWARE\\Microsoft\\Windows\\Dwm", "OverlayTestMode", "DWord", v0},
    {"tdr", kGraficos, "TdrDelay", "DWord", v10},
    {"fth", "HKLM:\\SOFTWARE\\Microsoft\\FTH", "Enabled", "DWord", v01},
    {"foreground", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
     "Win32PrioritySeparation", "DWord", {}},
    {"paging", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
     "DisablePagingExecutive", "DWord", v01},
    {"menus", "HKCU:\\Control Panel\\Desktop", "MenuShowDelay", "String", vmenus},
    {"legacy",
     "HKCU:\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32", "",
     "String", v1},
    {"thispc", "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "LaunchTo",
     "DWord", v12},
    {"longpaths", kArchivos, "LongPathsEnabled", "DWord", v01},
    {"lastaccess", kArchivos, "NtfsDisableLastAccessUpdate", "DWord", v01},
    {"maintenance",
     "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Schedule\\Maintenance",
     "MaintenanceDisabled", "DWord", v01},
    {"bsod", "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\CrashControl", "AutoReboot", "DWord", v01},
}};

// The pointer refers to the static table, so it stays valid for the whole run; null means an
// unknown id.
const EntradaCatalogo* buscar(std::string_view id) {
  for (const auto& e : kCatalogo)
    if (e.id == id) return &e;
  return nullptr;
}

// A row without listed values gives an empty array, not null.
Json spec_de(const EntradaCatalogo& e) {
  Json valores = Json::array();
  for (auto v : e.valores) valores.push_back(std::string(v));
  return Json{{"ruta", std::string(e.ruta)},
              {"nombre", std::string(e.nombre)},
              {"tipo", std::string(e.tipo)},
              {"valores", std::move(valores)}};
}

// Unsigned 32-bit decimal: optional "+", then digits only, no overflow.
std::optional<std::uint32_t> leer_u32(std::string_view t) {
  // Drops a single sign: "+38" reads as 38, while "+" and "++38" fail.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so n never exceeds 32 bits before the next multiplication and the
    // 64-bit sum cannot wrap. "4294967295" passes; "4294967296" fails on its last digit.
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}


}  // namespace

std::span<const EntradaCatalogo> ajustes_catalogo() { return kCatalogo; }

Resultado<Json> ajustes_spec(std::string_view id) {
  const EntradaCatalogo* e = buscar(id);
  if (!e) return fallo(std::string(TEXTO_AJUSTE_DESCONOCIDO));
  return spec_de(*e);
}

// Type and allowed values are ignored; path and name must match exactly, including case. An absent
// member is null and equals no row's text.
std::optional<std::string> ajustes_id_de_spec(const Json& spec) {
  const Json ruta = json_miembro(spec, "ruta");
  const Json nombre = json_miembro(spec, "nombre");
  for (const auto& e : kCatalogo)
    if (ruta == Json(std::string(e.ruta)) && nombre == Json(std::string(e.nombre)))
      return std::string(e.id);
  return std::nullopt;
}

std::optional<Json> ajustes_valor_objetivo(std::string_view id, std::string_view valor) {
  // Comes before the tests by id, so "default" means removing the value for every tweak.
  if (valor == "default") return Json{{"existe", false}};
  if (id == "menus") return Json{{"existe", true}, {"valor", std::string(valor)}, {"tipo", "String"}};
  if (id == "legacy") return Json{{"existe", true}, {"valor", ""}, {"tipo", "String"}};
  // The requested text is not looked at here or for legacy: both write one fixed value.
  if (id == "mpo") return Json{{"existe", true}, {"valor", 5}, {"tipo", "DWord"}};
  // The other ids are taken as numbers, so "38" becomes the DWord 38 and "abc" yields nothing.
  auto n = leer_u32(valor);
  if (!n) return std::nullopt;
  return Json{{"existe", true}, {"valor", *n}, {"tipo", "DWord"}};
}

std::string ajustes_con_biblioteca(const ps::Script& script) {
  return ps_con_registro(script);
}

// Unknown ids are skipped without an error, so the answer may hold fewer entries than the list.
Resultado<Json> ajustes_leer_varios(const std::vector<std::string>& ids) {
  Json items = Json::array();
  for (const auto& id : ids)
    if (const EntradaCatalogo* e = buscar(id)) items.push_back({{"id", id}, {"spec", spec_de(*e)}});
  return ps_ejecutar(ajustes_con_biblioteca(scripts::ajustes::leer_varios),
                     Json{{"items", std::move(items)}});
}

// Do not call this while already holding the tweaks' lock: the mutex is not recursive. The id is
// looked up first, so an unknown one fails without waiting.
Resultado<void> ajustes_escribir_verificar(std::string_view id, const Json& objetivo) {
  auto spec = ajustes_spec(id);
  if (!spec) return fallo(spec.error());
  auto guardia = ajustes_bloqueo_tomar();
  if (!guardia) return fallo(guardia.error());
  auto r = ps_ejecutar(ajustes_con_biblioteca(scripts::ajustes::escribir_verificar),
                       Json{{"spec", *spec}, {"valor", objetivo}});
  // The script's answer is dropped; success means that it ran without reporting a failure.
  if (!r) return fallo(r.error());
  return {};
}

}  // namespace lumo

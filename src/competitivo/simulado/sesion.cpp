// Simulated Windows for the session scripts: the apply (power plan,
// services, image-file execution options, GPU preference, standby purge),
// the launch, the raise of the game's process and the wait for its end (real
// processes of this machine) and the restore.
//
// Areas of the state besides the shared ones:
//   "competitivo":        {"purgas": n, "gpu": {"<pid>": class}, "afinidad": {"<pid>": mask}}
//   "procesador":         {"hilos": n, "nucleos": n}  (missing: 8 threads on 4 cores)
//   "segundo_ms":         length of one second of the wait for the game's end (tests shorten it)
//   "servicios_bloqueados": ["<name>"] services Windows refuses to start
#include <chrono>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "competitivo/scripts.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/texto.hpp"

namespace lumo::sim {
namespace {

namespace sc = scripts::competitivo;
using simulado::reg_borrar_clave;
using simulado::reg_borrar_valor;
using simulado::reg_crear_clave;
using simulado::reg_existe;
using simulado::reg_poner;
using simulado::reg_subclaves;
using simulado::reg_valor;
using simulado::reg_valores;

// Ends in a backslash, so aplicar can append the process name directly and restaurar can cut the
// same length off to get the key name.
const std::string RAIZ_IFEO = "HKLM:\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\";
const std::string GPU = "HKCU:\\Software\\Microsoft\\DirectX\\UserGpuPreferences";
// Last choice in aplicar, used without looking it up in the list of plans.
constexpr const char* ALTO_RENDIMIENTO = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// Searches anywhere in the text, ignoring case. The pattern is a regular expression, so a bar in
// it separates alternatives.
bool coincide(const std::string& texto, const char* patron) {
  return std::regex_search(texto, std::regex(patron, std::regex::icase));
}

// A JSON true counts; the text "true" or the number 1 does not, so such an option stays off.
bool es_cierto(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// Points into the state itself, so writing through the result changes the simulated service. Null
// when the name is missing or its entry is not an object.
Json* servicio(Json& estado, const std::string& nombre) {
  Json& todos = servicios(estado);
  auto it = buscar_sin_mayus(todos, nombre);
  return it == todos.end() || !it->is_object() ? nullptr : &*it;
}

bool servicio_bloqueado(const Json& estado, const std::string& nombre) {
  for (const auto& b : ps_lista(miembro(estado, "servicios_bloqueados")))
    if (igual_sin_mayus(ps_texto(b), nombre)) return true;
  return false;
}

// A DWORD value of a key, or null.
Json dword(const Json& estado, const std::string& clave, const char* nombre) {
  // A value that exists but holds no number reads as null too, which restaurar later treats as
  // absent.
  const Json* v = reg_valor(estado, clave, nombre);
  return v && miembro(*v, "valor").is_number() ? miembro(*v, "valor") : Json(nullptr);
}

// The name is pasted into a registry path, where a backslash would add a level and an empty name
// would give a key called just ".exe".
bool nombre_seguro(const std::string& p) {
  return !p.empty() && p != "." && p != ".." && p.find_first_of("\\/:*?[]\"<>|") == std::string::npos;
}

// ---- Apply ------------------------------------------------------------------

Json aplicar(Entorno& e) {
  const Json& config = miembro(e.arg, "config");
  const Json& juego = miembro(e.arg, "juego");
  const std::string exe = ps_texto(miembro(juego, "exe"));
  const std::string proceso = ps_texto(miembro(juego, "proceso"));
  // The record that restaurar takes back. A null or empty entry means that part was not touched;
  // exe travels along because it names the GPU value to put back.
  Json previo = {{"plan", nullptr}, {"servicios", Json::array()}, {"ifeo", nullptr},
                 {"gpu", nullptr},  {"exe", exe},                 {"avisos", Json::array()}};
  const bool admin = es_admin(e.estado);

  if (es_cierto(miembro(config, "planJuego"))) {
    const Json lista = planes_energia(e.estado);
    // Points into lista, a local object, so it stays valid while activar_plan changes the state.
    const Json* activo = nullptr;
    for (const auto& p : lista)
      if (p["activo"] == true) {
        activo = &p;
        break;
      }
    // The comparison with the listed GUIDs is exact, hence the lower case.
    const std::string pedido = plataforma::ascii_minusculas(ps_texto(miembro(config, "planJuegoGuid")));
    std::string destino;
    // GUID of the first plan that passes the test, or an empty string, which sends the choice on
    // to the next candidate.
    auto primero = [&](auto&& prueba) {
      for (const auto& p : lista)
        if (prueba(p)) return p["guid"].get<std::string>();
      return std::string();
    };
    // A requested plan that is not in the list leaves destino empty, so the search continues by
    // name and ends at the fixed GUID.
    if (!pedido.empty()) destino = primero([&](const Json& p) { return p["guid"] == pedido; });
    if (destino.empty())
      destino = primero([](const Json& p) { return coincide(ps_texto(p["nombre"]), "Ombrevale Competitivo"); });
    if (destino.empty())
      destino = primero([](const Json& p) { return coincide(ps_texto(p["nombre"]), "Máximo rendimiento|Ultimate"); });
    if (destino.empty()) destino = ALTO_RENDIMIENTO;
    // With no active plan there would be nothing to go back to, so nothing changes. If the target
    // is already active, plan stays null and restaurar leaves it alone.
    if (activo && destino != (*activo)["guid"].get<std::string>()) {
      previo["plan"] = (*activo)["guid"];
      activar_plan(e.estado, destino);  // powercfg's answer is ignored
      e.cambiado = true;
    }
  }

  std::vector<std::string> candidatos;
  if (es_cierto(miembro(config, "pausarServicios")))
    candidatos = {"DiagTrack", "SysMain", "MapsBroker", "WerSvc", "Spooler", "PcaSvc", "DoSvc"};
  if (es_cierto(miembro(config, "pausarBusqueda"))) candidatos.push_back("WSearch");
  for (const auto& n : candidatos) {
    Json* s = servicio(e.estado, n);
    // Stopping a service needs an administrator; a failed stop is skipped.
    if (!s || (*s)["corriendo"] != true || !admin) continue;
    (*s)["corriendo"] = false;
    // Recorded only after it was found running and stopped. A Spooler that was already stopped is
    // left out, so restaurar does not start it.
    previo["servicios"].push_back(n);
    e.cambiado = true;
  }

  const std::string cpu = ps_texto(miembro(config, "prioridadCpu"));
  const std::string es = ps_texto(miembro(config, "prioridadEs"));
  if (nombre_seguro(proceso) && (cpu != "normal" || es != "normal")) {
    const std::string base = RAIZ_IFEO + proceso + ".exe";
    const std::string perf = base + "\\PerfOptions";
    // The existence flags and old values must be read before reg_crear_clave; afterwards the key
    // would seem to have been there from the start and restaurar would keep it.
    const bool existia_perf = reg_existe(e.estado, perf);
    previo["ifeo"] = {{"base", base},
                      {"existiaBase", reg_existe(e.estado, base)},
                      {"existiaPerf", existia_perf},
                      {"cpu", existia_perf ? dword(e.estado, perf, "CpuPriorityClass") : Json(nullptr)},
                      {"es", existia_perf ? dword(e.estado, perf, "IoPriority") : Json(nullptr)}};
    if (!admin) {
      previo["avisos"].push_back("No se pudo dejar la prioridad fija (hace falta abrir la app como administrador).");
    } else {
      reg_crear_clave(e.estado, perf);
      // Each value is written only if asked for: cpu "alta" with es "normal" writes
      // CpuPriorityClass 3 and leaves IoPriority as it was. A cpu text other than "alta" or
      // "normal" writes 6.
      if (cpu != "normal") reg_poner(e.estado, perf, "CpuPriorityClass", "DWord", cpu == "alta" ? 3 : 6);
      if (es == "alta") reg_poner(e.estado, perf, "IoPriority", "DWord", 3);
      e.cambiado = true;
    }
  }

  if (es_cierto(miembro(config, "gpuAlta")) && !exe.empty()) {
    const Json* v = reg_valor(e.estado, GPU, exe);
    // Two levels of null: a null gpu means untouched, while an object with a null valor means
    // there was no preference before and restaurar must delete the one written here.
    previo["gpu"] = {{"valor", v ? miembro(*v, "valor") : Json(nullptr)}};
    reg_poner(e.estado, GPU, exe, "String", "GpuPreference=2;");
    e.cambiado = true;
  }

  if (es_cierto(miembro(config, "liberarMemoria"))) {
    if (!admin) {
      previo["avisos"].push_back("Windows no dejó liberar la memoria (hace falta administrador).");
    } else {
      Json& c = area_objeto(e.estado, "competitivo");
      // A purge cannot be undone, so previo gets no entry for it; the counter just shows that it
      // happened, starting at 1.
      c["purgas"] = c.value("purgas", 0) + 1;
      e.cambiado = true;
    }
  }
  return previo;
}

// ---- Launch -----------------------------------------------------------------

Json lanzar(Entorno& e) {
  const Json& l = miembro(miembro(e.arg, "juego"), "lanzar");
  if (!l.is_object()) throw Error("Juego inválido.");
  const std::string tipo = ps_texto(miembro(l, "tipo"));
  const std::string valor = ps_texto(miembro(l, "valor"));
  const std::string args = ps_texto(miembro(l, "args"));
  const auto entero = [&](const char* p) { return std::regex_match(valor, std::regex(p, std::regex::icase)); };
  if (tipo == "url") {
    if (!entero(R"(steam://rungameid/\d+)") &&
        !entero(R"(com\.epicgames\.launcher://apps/[\w%.:-]+\?action=launch&silent=true)") &&
        !entero(R"(uplay://launch/\d+/0)"))
      throw Error("Juego inválido.");
    anotar_lanzado(e.estado, valor, Json::array());
  } else if (tipo == "appx") {
    if (!entero(R"(shell:AppsFolder\\[\w.-]+_\w+![\w.-]+)")) throw Error("Juego inválido.");
    // The app's shell path goes to explorer.exe as its single argument.
    anotar_lanzado(e.estado, "explorer.exe", Json::array({valor}));
  } else if (tipo == "exe") {
    // The file list in the state plays the part of the disk; an exe needs both the extension and
    // an entry there, in either case of letters.
    bool existe = false;
    for (const auto& a : archivos(e.estado))
      if (igual_sin_mayus(ps_texto(a), valor)) existe = true;
    if (!plataforma::ascii_minusculas(valor).ends_with(".exe") || !existe) throw Error("No se encontró el juego.");
    // The arguments are noted as one unsplit element: "-a -b" gives a list of one.
    anotar_lanzado(e.estado, valor, args.empty() ? Json::array() : Json::array({args}));
  } else {
    throw Error("Juego inválido.");
  }
  e.cambiado = true;
  return {{"ok", true}};
}

// ---- Waits ------------------------------------------------------------------

std::chrono::milliseconds segundo() {
  // Fetches the state on its own because esperar_salida receives no Entorno. A missing or negative
  // value gives 1000 ms; zero is accepted and makes the wait expire at once.
  const Json ms = con_estado([](Json& estado, bool&) { return miembro(estado, "segundo_ms"); });
  return std::chrono::milliseconds(ms.is_number_unsigned() ? ms.get<std::uint64_t>() : 1000);
}

// Still running: a /proc entry that is not a zombie (an ended child whose
// parent has not collected it yet counts as ended, as on Windows).
bool sigue(std::uint32_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linea;
  if (!f || !std::getline(f, linea)) return false;
  // The line reads "pid (name) state ...", and the name may itself contain spaces and parentheses.
  // Counting from the last ")" is what finds the state: in "812 (a) b) S 1" it is the S, two
  // characters further on.
  const auto cierre = linea.rfind(')');
  return cierre != std::string::npos && cierre + 2 < linea.size() && linea[cierre + 2] != 'Z' &&
         linea[cierre + 2] != 'X';
}

// The process `pid` while it runs and is the game named `proceso`.
bool es_el_juego(std::uint32_t pid, const std::string& proceso) {
  // Being alive is not enough, since the system can give an ended game's number to another
  // process; the name in the snapshot has to agree as well.
  if (!sigue(pid)) return false;
  for (const auto& p : plataforma::procesos_instantanea())
    if (p.pid == pid) return plataforma::proceso_nombre_comparable(p.exe) == plataforma::proceso_nombre_comparable(proceso);
  return false;
}

// Raises the CPU priority of the real process, but only notes the GPU class and the core mask in
// the state. A null pid in the answer means the game was not found; a refused change becomes a
// warning and the rest goes on.
Json subir(Entorno& e) {
  const Json& id = miembro(e.arg, "pid");
  const std::string proceso = ps_texto(miembro(e.arg, "proceso"));
  const Json& config = miembro(e.arg, "config");
  const std::int64_t numero = id.is_number_integer() ? id.get<std::int64_t>() : 0;
  // The range is checked before narrowing to 32 bits, where 4294967297 would turn into process 1.
  if (numero <= 0 || numero > 0xFFFFFFFFll || proceso.empty() ||
      !es_el_juego(static_cast<std::uint32_t>(numero), proceso))
    return {{"pid", nullptr}, {"avisos", Json::array()}};
  const auto pid = static_cast<std::uint32_t>(numero);
  Json avisos = Json::array();

  const std::string cpu = ps_texto(miembro(config, "prioridadCpu"));
  if (cpu == "alta" || cpu == "arriba") {
    auto p = plataforma::proceso_abrir(pid);
    const auto clase = cpu == "alta" ? plataforma::ClasePrioridad::alta : plataforma::ClasePrioridad::arriba_normal;
    // Failing to open the process and being refused the change give the same warning.
    if (!p || !p->prioridad_fijar(clase)) avisos.push_back("El juego (o su anticheat) no dejó cambiar la prioridad.");
  }

  const Json& gpu = miembro(config, "prioridadGpu");
  const bool pide_gpu = !gpu.is_null() && ps_texto(gpu) != "normal";
  const std::string nucleos = ps_texto(miembro(config, "nucleos"));
  Json& c = area_objeto(e.estado, "competitivo");
  if (pide_gpu) {
    if (!es_admin(e.estado)) {
      avisos.push_back("Windows no dejó cambiar la prioridad de la placa de video (hace falta administrador).");
    } else {
      // Keyed by the pid as text, with 4 for "alta" and 3 for other requests.
      c["gpu"][std::to_string(pid)] = ps_texto(gpu) == "alta" ? 4 : 3;
      e.cambiado = true;
    }
  }
  if (nucleos != "todos") {
    const Json& cpu_info = miembro(e.estado, "procesador");
    const int hilos = miembro(cpu_info, "hilos").is_number_unsigned() ? miembro(cpu_info, "hilos").get<int>() : 8;
    const int fisicos = miembro(cpu_info, "nucleos").is_number_unsigned() ? miembro(cpu_info, "nucleos").get<int>() : 4;
    const bool smt = hilos > fisicos;
    // One bit per thread, so 8 threads give 0xFF. Shifting a 64-bit value by 64 is undefined,
    // hence the separate case.
    const std::uint64_t todos = hilos >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << hilos) - 1;
    std::uint64_t mascara = todos;
    // Leaves out the first core, which is two threads when cores have two: 8 threads on 4 cores
    // give 0xFC, 8 on 8 give 0xFE.
    if (nucleos == "sin0") mascara = todos & ~std::uint64_t(smt ? 3 : 1);
    else if (nucleos == "fisicos" && smt) {
      // Takes every second thread, one per core: 8 threads on 4 cores give bits 0, 2, 4 and 6, or
      // 0x55. When threads do not outnumber cores, the full mask already means this.
      mascara = 0;
      for (int b = 0; b < hilos && b < 64; b += 2) mascara |= std::uint64_t(1) << b;
    }
    c["afinidad"][std::to_string(pid)] = mascara;
    e.cambiado = true;
  }
  return {{"pid", pid}, {"avisos", avisos}};
}

// Works from the argument alone and holds no Entorno while it sleeps. An unusable pid counts as a
// game that has ended.
Json esperar_salida(const Json& arg) {
  const Json& id = miembro(arg, "pid");
  if (!id.is_number_integer() || id.get<std::int64_t>() <= 0) return {{"ok", true}, {"termino", true}};
  const auto pid = static_cast<std::uint32_t>(id.get<std::int64_t>());
  // The limit is 600 simulated seconds: ten minutes at 1000 ms each, 3 seconds at 5 ms.
  const auto tope = std::chrono::steady_clock::now() + 600 * segundo();
  while (sigue(pid)) {
    // Checked after sigue, so a game that ends right at the limit is still reported as ended.
    // Running out of time is not an error: ok stays true.
    if (std::chrono::steady_clock::now() >= tope) return {{"ok", true}, {"termino", false}};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {{"ok", true}, {"termino", true}};
}

// ---- Restore ----------------------------------------------------------------

Json restaurar(Entorno& e) {
  const Json& p = e.arg;
  const bool admin = es_admin(e.estado);
  Json fallos = Json::array();
  // Has the keys that restaurar itself reads, so what failed can be handed back for another try
  // without repeating what succeeded.
  Json pendiente = {{"plan", nullptr}, {"servicios", Json::array()}, {"ifeo", nullptr}, {"gpu", nullptr},
                    {"exe", ps_texto(miembro(p, "exe"))}};

  const std::string plan = ps_texto(miembro(p, "plan"));
  if (!plan.empty()) {
    if (!guid_valido(plan) || !activar_plan(e.estado, plan)) {
      fallos.push_back("No se pudo volver al plan de energía que tenías.");
      pendiente["plan"] = plan;
    }
    e.cambiado = true;
  }

  for (const auto& n : ps_lista(miembro(p, "servicios"))) {
    const std::string nombre = ps_texto(n);
    if (nombre.empty()) continue;
    Json* s = std::regex_match(nombre, std::regex("[A-Za-z0-9_.-]{1,80}")) ? servicio(e.estado, nombre) : nullptr;
    // One failure does not stop the others: with WSearch blocked and SysMain not, SysMain starts
    // and pendiente keeps just WSearch.
    if (!s || !admin || servicio_bloqueado(e.estado, nombre)) {
      fallos.push_back("No se pudo volver a iniciar el servicio " + nombre + ".");
      pendiente["servicios"].push_back(nombre);
      continue;
    }
    (*s)["corriendo"] = true;
    e.cambiado = true;
  }

  const Json& ifeo = miembro(p, "ifeo");
  if (!ifeo.is_null()) {
    const std::string base = ps_texto(miembro(ifeo, "base"));
    // The path comes from the argument and keys under it get deleted, so it must be exactly one
    // level below RAIZ_IFEO and end in ".exe". Going on to "\PerfOptions" fails because of the
    // extra backslash.
    const bool forma = base.size() > RAIZ_IFEO.size() &&
                       plataforma::ascii_iguales(base.substr(0, RAIZ_IFEO.size()), RAIZ_IFEO) &&
                       std::regex_match(base.substr(RAIZ_IFEO.size()), std::regex(R"([^\\/:*?\[\]"<>|]+\.exe)"));
    if (!forma || !admin) {
      fallos.push_back(
          "No se pudo devolver la prioridad del juego a como estaba (hace falta abrir la app como administrador).");
      pendiente["ifeo"] = ifeo;
    } else {
      const std::string perf = base + "\\PerfOptions";
      // A PerfOptions key that was not there before goes away whole; one that was there gets its
      // two values back one by one, and a value recorded as null is removed.
      if (miembro(ifeo, "existiaPerf") != true) {
        reg_borrar_clave(e.estado, perf);
      } else {
        for (const auto& [valor, clave] : {std::pair{"CpuPriorityClass", "cpu"}, std::pair{"IoPriority", "es"}}) {
          const Json& antes = miembro(ifeo, clave);
          if (!antes.is_null()) reg_poner(e.estado, perf, valor, "DWord", ps_int32(antes));
          else reg_borrar_valor(e.estado, perf, valor);
        }
      }
      // Must come after PerfOptions is handled, since that subkey would make base look occupied.
      // Base goes only if it was absent before and is now empty, so anything else stored there
      // survives.
      if (miembro(ifeo, "existiaBase") != true && reg_existe(e.estado, base) && reg_subclaves(e.estado, base).empty() &&
          reg_valores(e.estado, base).empty())
        reg_borrar_clave(e.estado, base);
      e.cambiado = true;
    }
  }

  const Json& gpu = miembro(p, "gpu");
  const std::string exe = ps_texto(miembro(p, "exe"));
  if (!gpu.is_null() && !exe.empty()) {
    // An empty earlier value is treated like a missing one: the preference is deleted.
    const std::string valor = ps_texto(miembro(gpu, "valor"));
    if (!valor.empty()) reg_poner(e.estado, GPU, exe, "String", valor);
    else reg_borrar_valor(e.estado, GPU, exe);
    e.cambiado = true;
  }
  return {{"ok", fallos.empty()}, {"fallos", fallos}, {"pendiente", pendiente}};
}

}  // namespace

// Ties each function to its script's name. esperar_salida goes through agregar_libre because it
// takes just the argument, not an Entorno.
void registrar_competitivo_sesion(Tabla& t) {
  t.agregar(sc::aplicar.nombre, aplicar);
  t.agregar(sc::lanzar.nombre, lanzar);
  t.agregar(sc::subir.nombre, subir);
  t.agregar_libre(sc::esperar_salida.nombre, esperar_salida);
  t.agregar(sc::restaurar.nombre, restaurar);
}

}  // namespace lumo::sim

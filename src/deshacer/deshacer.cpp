#include "deshacer/deshacer.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

#include "ajustes/deshacer.hpp"
#include "config/config.hpp"
#include "deshacer/pantallas.hpp"
#include "deshacer/scripts.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/rutas.hpp"
#include "plataforma/texto.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace fs = std::filesystem;

namespace deshacer {
namespace {

// Windows compares paths without regard to case; Linux does not.
constexpr bool RUTAS_SIN_MAYUSCULAS = fs::path::preferred_separator == '\\';

std::string comparable(const fs::path& parte) {
  std::string t = plataforma::ruta_a_texto(parte);
  return RUTAS_SIN_MAYUSCULAS ? plataforma::ascii_minusculas(t) : t;
}

// `ruta` lies strictly below `carpeta` (both already resolved).
bool debajo_de(const fs::path& ruta, const fs::path& carpeta) {
  auto r = ruta.begin();
  for (auto c = carpeta.begin(); c != carpeta.end(); ++c, ++r) {
    if (c->empty()) continue;  // the trailing separator of "a/b/"
    if (r == ruta.end() || comparable(*r) != comparable(*c)) return false;
  }
  for (; r != ruta.end(); ++r)
    if (!r->empty()) return true;
  return false;
}

std::string texto_de(const Json& o, const char* clave) {
  auto it = o.find(clave);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Resultado<fs::path> archivo_de_respaldo(std::string_view ruta, const fs::path& respaldos) {
  const auto fuera = [] { return fallo(std::string(TEXTO_FUERA_DE_RESPALDOS)); };
  if (ruta.empty()) return fuera();
  const fs::path p = plataforma::texto_a_ruta(ruta);
  if (!p.is_absolute()) return fuera();
  for (const auto& parte : p)
    if (parte == "..") return fuera();
  // Links are resolved before comparing, so a link inside the folder that
  // points elsewhere is judged by where it leads.
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(respaldos, ec);
  if (ec) return fuera();
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return fuera();
  if (!debajo_de(real, base)) return fuera();
  return real;
}

Resultado<void> archivos_confiables(const Json& deshacer, const fs::path& respaldos) {
  const std::string tipo = texto_de(deshacer, "tipo");
  if (tipo == "plan_importar") {
    if (auto r = archivo_de_respaldo(texto_de(deshacer, "ruta"), respaldos); !r) return fallo(r.error());
  } else if (tipo == "restos") {
    auto entradas = deshacer.find("entradas");
    if (entradas == deshacer.end() || !entradas->is_array()) return {};
    for (const auto& e : *entradas) {
      if (!e.is_object()) continue;
      const std::string clase = texto_de(e, "tipo");
      if (clase != "reg" && clase != "tarea") continue;
      if (auto r = archivo_de_respaldo(texto_de(e, "archivo"), respaldos); !r) return fallo(r.error());
    }
  }
  return {};
}

std::optional<std::string> errores_de_respuesta(std::string_view tipo, const Json& respuesta) {
  if (tipo != "inicio" && tipo != "servicios" && tipo != "dns") return std::nullopt;
  if (!respuesta.is_object()) return std::nullopt;
  auto errores = respuesta.find("errores");
  if (errores == respuesta.end()) return std::nullopt;
  // A lone text counts as a list of one (how PowerShell prints one element).
  const Json lista = errores->is_array() ? *errores : Json::array({*errores});
  std::string texto;
  for (const auto& e : lista) {
    if (e.is_null()) continue;
    if (!texto.empty()) texto += ' ';
    texto += e.is_string() ? e.get<std::string>() : e.dump();
  }
  if (texto.empty()) return std::nullopt;
  return texto;
}

}  // namespace deshacer

namespace {

// Ids whose undo is running, so a second undo of the same entry (a double
// click, the "undo all" button racing a single undo) cannot revert twice.
std::mutex candado_en_curso;
std::set<std::string> en_curso;

struct Turno {
  explicit Turno(std::string i) : id(std::move(i)) {}
  Turno(const Turno&) = delete;
  Turno& operator=(const Turno&) = delete;
  ~Turno() {
    std::lock_guard<std::mutex> l(candado_en_curso);
    en_curso.erase(id);
  }
  std::string id;
};

std::unique_ptr<Turno> tomar_turno(const std::string& id) {
  std::lock_guard<std::mutex> l(candado_en_curso);
  if (!en_curso.insert(id).second) return nullptr;
  return std::make_unique<Turno>(id);
}

struct ScriptDeshacer {
  std::string_view tipo;
  const ps::Script* script;
  bool usa_respaldos;  // imports or registers files of the backups folder
};

namespace sc = scripts::deshacer;
const ScriptDeshacer SCRIPTS[] = {
    {"red", &sc::red, false},
    {"dns", &sc::dns, false},
    {"restos", &sc::restos, true},
    {"inicio", &sc::inicio, false},
    {"servicios", &sc::servicios, false},
    {"modo_juego", &sc::modo_juego, false},
    {"paginacion", &sc::paginacion, false},
    {"plan_borrar", &sc::plan_borrar, false},
    {"plan_energia", &sc::plan_energia, false},
    {"plan_importar", &sc::plan_importar, true},
    {"winget_desinstalar", &sc::winget_desinstalar, false},
};

// `hz` as an unsigned 32-bit rate; 0 when missing, negative, fractional,
// too large or not a number.
std::uint32_t leer_hz(const Json& deshacer) {
  auto it = deshacer.find("hz");
  if (it == deshacer.end()) return 0;
  constexpr auto MAX = std::numeric_limits<std::uint32_t>::max();
  if (it->is_number_unsigned()) {
    const auto n = it->get<std::uint64_t>();
    return n <= MAX ? static_cast<std::uint32_t>(n) : 0;
  }
  if (it->is_number_float()) {
    const double f = it->get<double>();
    return f >= 0 && f <= MAX && std::floor(f) == f ? static_cast<std::uint32_t>(f) : 0;
  }
  return 0;
}

// Blocking work on the runtime's pool. Plain coroutines that take their data
// as parameters, not capturing lambdas handed to tareas::bloqueante: g++ 12
// frees such captures twice.
tareas::Tarea<Resultado<void>> trabajo_ajustes(Json deshacer) { co_return ajustes_deshacer(deshacer); }

tareas::Tarea<Resultado<void>> trabajo_hz(std::string dispositivo, std::uint32_t hz) {
  // The rate that was current before is of no use to an undo.
  auto r = revision_cambiar_frecuencia(dispositivo, hz);
  if (!r) co_return fallo(r.error());
  co_return Resultado<void>{};
}

tareas::Tarea<Resultado<void>> en_pool(tareas::Tarea<Resultado<void>> trabajo) {
  auto ejecutor = co_await asio::this_coro::executor;
  std::optional<Resultado<void>> r;
  std::string fallo_trabajo;
  try {
    r.emplace(co_await asio::co_spawn(tareas::pool_bloqueante(), std::move(trabajo),
                                      asio::bind_executor(ejecutor, asio::use_awaitable)));
  } catch (...) {
    fallo_trabajo = tareas::texto_fallo_trabajo(std::current_exception());
  }
  if (!r) co_return fallo(fallo_trabajo);
  co_return std::move(*r);
}

tareas::Tarea<Resultado<void>> correr_script(const ScriptDeshacer& s, const Json& deshacer) {
  std::string texto(s.script->texto);
  Json arg = deshacer;
  if (s.usa_respaldos) {
    // Checked here before any script runs, and again by the script itself.
    auto respaldos = historial_ruta_respaldos();
    if (!respaldos) co_return fallo(respaldos.error());
    if (auto r = deshacer::archivos_confiables(deshacer, *respaldos); !r) co_return r;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(*respaldos, ec);
    arg["respaldos"] = plataforma::ruta_a_texto(ec ? *respaldos : base);
    texto = std::string(sc::respaldos.texto) + "\n" + texto;
  }
  // Coroutine calls are kept out of co_await expressions: g++ 12 mishandles
  // temporaries there.
  std::optional<Json> argumento(std::move(arg));
  auto corrida = ps_ejecutar_async(std::move(texto), std::move(argumento));
  auto respuesta = co_await std::move(corrida);
  if (!respuesta) co_return fallo(respuesta.error());
  if (auto errores = deshacer::errores_de_respuesta(s.tipo, *respuesta)) co_return fallo(*errores);
  co_return Resultado<void>{};
}

tareas::Tarea<Resultado<void>> revertir(const Json& deshacer) {
  auto tipo = deshacer.find("tipo");
  if (tipo == deshacer.end() || !tipo->is_string()) co_return fallo(std::string(TEXTO_DESCONOCIDO));
  const std::string& t = tipo->get_ref<const std::string&>();
  if (t == "ajustes") {
    auto tarea = en_pool(trabajo_ajustes(deshacer));
    co_return co_await std::move(tarea);
  }
  if (t == "hz") {
    auto tarea = en_pool(trabajo_hz(json_leer_texto(deshacer, "dispositivo"), leer_hz(deshacer)));
    co_return co_await std::move(tarea);
  }
  for (const auto& s : SCRIPTS)
    if (s.tipo == t) {
      auto tarea = correr_script(s, deshacer);
      co_return co_await std::move(tarea);
    }
  co_return fallo(std::string(TEXTO_DESCONOCIDO));
}

tareas::Tarea<Resultado<void>> deshacer_entrada(const std::string& id) {
  auto turno = tomar_turno(id);
  if (!turno) co_return fallo(std::string(TEXTO_EN_CURSO));
  auto cambio = historial_buscar(id);
  if (!cambio) co_return fallo(std::string(TEXTO_NO_ESTA));
  if (cambio->deshecho) co_return fallo(std::string(TEXTO_YA_DESHECHO));
  if (cambio->deshacer.is_null()) co_return fallo(std::string(TEXTO_SIN_DATOS));
  // Before the revert and whatever its outcome: the guardian must not put
  // back what the user asked to undo.
  guardian_olvidar_cambio(cambio->deshacer);
  auto reversion = revertir(cambio->deshacer);
  if (auto r = co_await std::move(reversion); !r) co_return r;
  co_return historial_marcar_deshecho(id);
}

}  // namespace

tareas::Tarea<Resultado<void>> historial_deshacer_cambio(std::string id) {
  std::string fallo_interno;
  try {
    auto tarea = deshacer_entrada(id);
    co_return co_await std::move(tarea);
  } catch (const std::exception& e) {
    fallo_interno = e.what();
  } catch (...) {
    fallo_interno = "sin detalle";
  }
  plataforma::panico_informar(fallo_interno);
  co_return fallo("No se pudo deshacer el cambio: " + fallo_interno);
}

tareas::Tarea<Resultado<Json>> historial_deshacer(std::string id) {
  auto tarea = historial_deshacer_cambio(std::move(id));
  auto r = co_await std::move(tarea);
  if (!r) co_return fallo(r.error());
  co_return Json(nullptr);
}

}  // namespace lumo

/*
 * Undoes one entry of the change history and marks it as undone. An undo takes a turn for its id,
 * looks the entry up, tells the guardian to forget the change, runs the revert for the entry's
 * kind and marks the entry only if that succeeded. A kind supplies either a C++ function or a
 * PowerShell script; the script route may also receive the backups folder and have its answer
 * searched for partial errors. The set of running ids is the state shared between calls.
 */
#include "deshacer/deshacer.hpp"

#include <exception>
#include <memory>
#include <mutex>
#include <set>

#include "config/config.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "historial/scripts.hpp"
#include "plataforma/hilos.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/rutas.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace fs = std::filesystem;

namespace deshacer {

// An unknown kind, or one without a check of its own, passes here; revertir is where unknown kinds
// are refused.
Resultado<void> archivos_confiables(const Json& deshacer, const fs::path& respaldos) {
  const TipoDeshacer* t = tipo_deshacer(json_leer_texto(deshacer, "tipo"));
  if (!t || !t->archivos_confiables) return {};
  return t->archivos_confiables(deshacer, respaldos);
}

// Applies only to kinds that declare partial errors. {"errores":["a",null,"b"]} gives "a b" and
// {"errores":"a"} gives "a"; an empty list, or an answer that is not an object, gives nothing.
// Elements that are not text are added as their JSON.
std::optional<std::string> errores_de_respuesta(std::string_view tipo, const Json& respuesta) {
  const TipoDeshacer* t = tipo_deshacer(tipo);
  if (!t || !t->errores_parciales) return std::nullopt;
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

// Holds an id in en_curso and releases it on destruction, whichever way the undo ends. It cannot
// be copied, because the first copy destroyed would free the id while the undo still runs. The
// destructor takes the lock, so it must not run with candado_en_curso already held.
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

// Test and insertion are one step under the lock, so of two simultaneous calls exactly one gets
// the turn and the other gets null.
std::unique_ptr<Turno> tomar_turno(const std::string& id) {
  std::lock_guard<std::mutex> l(candado_en_curso);
  if (!en_curso.insert(id).second) return nullptr;
  return std::make_unique<Turno>(id);
}

// Both parameters are references that have to outlive the suspended coroutine; deshacer_entrada
// keeps the entry in its own frame while it waits.
tareas::Tarea<Resultado<void>> correr_script(const TipoDeshacer& t, const Json& deshacer) {
  std::string texto(t.script->texto);
  Json arg = deshacer;
  if (t.usa_respaldos) {
    // Checked here before any script runs, and again by the script itself.
    auto respaldos = historial_ruta_respaldos();
    if (!respaldos) co_return fallo(respaldos.error());
    if (t.archivos_confiables)
      if (auto r = t.archivos_confiables(deshacer, *respaldos); !r) co_return r;
    std::error_code ec;
    // Unlike canonical, this accepts a path whose last parts do not exist. On error the path goes
    // to the script unresolved.
    const fs::path base = fs::weakly_canonical(*respaldos, ec);
    arg["respaldos"] = plataforma::ruta_a_texto(ec ? *respaldos : base);
    texto = std::string(scripts::historial::respaldos.texto) + "\n" + texto;
  }
  // Coroutine calls are kept out of co_await expressions: g++ 12 mishandles
  // temporaries there.
  std::optional<Json> argumento(std::move(arg));
  auto corrida = ps_ejecutar_async(std::move(texto), std::move(argumento));
  auto respuesta = co_await std::move(corrida);
  if (!respuesta) co_return fallo(respuesta.error());
  // A run that finished can still report pieces it could not revert; that counts as failure, so
  // the entry is not marked as undone.
  if (auto errores = deshacer::errores_de_respuesta(t.tipo, *respuesta)) co_return fallo(*errores);
  co_return Resultado<void>{};
}

tareas::Tarea<Resultado<void>> revertir(const Json& deshacer) {
  auto tipo = deshacer.find("tipo");
  if (tipo == deshacer.end() || !tipo->is_string()) co_return fallo(std::string(TEXTO_DESCONOCIDO));
  const TipoDeshacer* t = tipo_deshacer(tipo->get_ref<const std::string&>());
  // The C++ function wins when a kind has both. Capturing deshacer by reference works because this
  // coroutine waits for the job before its frame ends.
  if (t && t->revertir) {
    auto trabajo = tareas::bloqueante([t, &deshacer] { return t->revertir(deshacer); });
    co_return co_await std::move(trabajo);
  }
  if (t && t->script) {
    auto tarea = correr_script(*t, deshacer);
    co_return co_await std::move(tarea);
  }
  co_return fallo(std::string(TEXTO_DESCONOCIDO));
}

tareas::Tarea<Resultado<void>> deshacer_entrada(const std::string& id) {
  // Taken before the lookup and held until the entry is marked. A second undo is either refused
  // here or, arriving later, reads the entry as already undone.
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
  // A failed revert returns before the mark, so the entry can be tried again.
  if (auto r = co_await std::move(reversion); !r) co_return r;
  co_return historial_marcar_deshecho(id);
}

}  // namespace

// The id is taken by value because deshacer_entrada refers to it across suspensions. Exceptions
// thrown on the way end here as an ordinary failure, after being reported.
tareas::Tarea<Resultado<void>> historial_deshacer_cambio(std::string id) {
  std::string fallo_interno;
  try {
    auto tarea = deshacer_entrada(id);
    co_return co_await std::move(tarea);
  } catch (...) {
    fallo_interno = plataforma::texto_excepcion(std::current_exception());
  }
  plataforma::panico_informar(fallo_interno);
  co_return fallo("No se pudo deshacer el cambio: " + fallo_interno);
}

tareas::Tarea<Resultado<Json>> historial_deshacer(std::string id) {
  auto tarea = historial_deshacer_cambio(std::move(id));
  auto r = co_await std::move(tarea);
  if (!r) co_return fallo(r.error());
  // Success has no data to return, so the command answers JSON null.
  co_return Json(nullptr);
}

}  // namespace lumo

/*
 * Applies one requested tweak to Windows. The entry point takes the module's lock and picks a
 * branch by id. Apart from sleep, which is handed on after the first checks, a branch checks the
 * value and the administrator rights, reads the present state, records it in the history with what
 * an undo needs, and only then writes. Errors stop the sequence at the step where they occur.
 * Catalogue and service changes finish by telling the guardian what to watch or forget.
 */
#include "ajustes/aplicar.hpp"

#include <algorithm>
#include <cstdint>

#include "ajustes/bloqueo.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/catalogo.hpp"
#include "ajustes/comun.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "ajustes/scripts.hpp"
#include "ajustes_extra/audio.hpp"
#include "ajustes_extra/suspension.hpp"
#include "ajustes_input/input.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::ajustes;

constexpr std::string_view kTipo = "ajustes";

Resultado<Json> con_biblioteca(const ps::Script& script, const Json& arg) {
  return ps_ejecutar(ajustes_con_biblioteca(script), arg);
}

Fallo no_permitido() { return fallo(std::string(TEXTO_VALOR_NO_PERMITIDO)); }

bool es_01(std::string_view v) { return v == "0" || v == "1"; }

// Every branch records before it changes anything; a failed save stops it.
Resultado<void> registrar(std::string descripcion, Json deshacer) {
  // The kind is stored inside the undo data too, next to the fields that each branch supplies.
  deshacer["tipo"] = kTipo;
  return historial_agregar(kTipo, descripcion, std::move(deshacer));
}

// A name shown in a description, written as JSON text.
std::string como_json(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// foreground: "+"? digits, at most 63.
bool prioridad_valida(std::string_view v) {
  // One sign at most is dropped: "+38" passes, while "++38" fails on the second sign and "+" alone
  // is empty.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  unsigned n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
    // Testing after every digit stops long input early: n is at most 63 before a step, so it never
    // exceeds 639 and cannot overflow. "64" is refused at its second digit.
    if (n > 63) return false;
  }
  return true;
}

Resultado<void> rama_catalogo(const SolicitudAjuste& s) {
  auto spec = ajustes_spec(s.id);
  if (!spec) return fallo(spec.error());
  // "default" is accepted for every catalogue id, whether or not the entry lists it.
  bool permitido = s.valor == "default";
  // foreground also takes numbers outside its listed values, as long as they pass the 0 to 63
  // test.
  if (!permitido && s.id == "foreground") permitido = prioridad_valida(s.valor);
  if (!permitido) {
    const auto& valores = (*spec)["valores"];
    // get_ref throws on an entry that is not text, so every item of valores must be a string,
    // numbers included.
    permitido = std::any_of(valores.begin(), valores.end(),
                            [&](const Json& v) { return v.get_ref<const std::string&>() == s.valor; });
  }
  if (!permitido) return no_permitido();
  if (!ps_es_admin()) return fallo(std::string(TEXTO_NO_ADMIN));
  auto previo = con_biblioteca(sc::leer, *spec);
  if (!previo) return fallo(previo.error());
  auto objetivo = ajustes_valor_objetivo(s.id, s.valor);
  if (!objetivo) return no_permitido();
  // The state read above goes into the record before the write. If the write then fails, the
  // record stays, so the earlier state is not lost.
  if (auto h = registrar("Ajuste " + s.id + ": " + s.valor, {{"spec", *spec}, {"previo", *previo}}); !h)
    return h;
  if (auto w = con_biblioteca(sc::escribir_verificar, {{"spec", *spec}, {"valor", *objetivo}}); !w)
    return fallo(w.error());
  const std::string clave = "ajuste:" + s.id;
  // Reached only after a successful write. "default" leaves no value to hold, so the watch is
  // dropped; another value is handed over in its resolved form, not as the request's text.
  if (s.valor == "default")
    guardian_olvidar(clave);
  else
    guardian_vigilar(clave, s.id, {{"id", s.id}, {"valor", *objetivo}});
  return {};
}

Resultado<void> rama_grafico(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  auto build = ajustes_leer_build();
  if (!build) return fallo(build.error());
  // Two ids arrive here, so whatever is not vrr is windowed; the flag picks the minimum build and
  // the key.
  const bool vrr = s.id == "vrr";
  if (*build < (vrr ? GRAFICO_BUILD_VRR : GRAFICO_BUILD_VENTANA)) return fallo(std::string(TEXTO_BUILD_VIEJA));
  if (auto a = ps_exigir_admin(); !a) return a;
  const Json spec = ajustes_grafico_spec();
  auto previo = con_biblioteca(sc::leer, spec);
  if (!previo) return fallo(previo.error());
  auto texto = ajustes_grafico_texto(*previo);
  if (!texto) return fallo(texto.error());
  // Only turning windowed off is refused. Turning it on, or changing vrr, does not depend on the
  // Auto HDR entry.
  if (!vrr && s.valor == "0" && ajustes_grafico_entrada(*texto, GRAFICO_CLAVE_HDR) == "1")
    return fallo(
        "Auto HDR está activado y requiere estas optimizaciones. Desactivá Auto HDR antes de apagar esta "
        "opción.");
  const std::string clave(vrr ? GRAFICO_CLAVE_VRR : GRAFICO_CLAVE_VENTANA);
  // Both preferences live in one text value, so the text just read is edited for this key and
  // written back whole. Building it from nothing would lose the other entries.
  const Json escrito = {
      {"existe", true}, {"valor", ajustes_lista_editar(*texto, {clave + "=" + s.valor}, clave)}, {"tipo", "String"}};
  std::string descripcion = "Preferencia gráfica " + s.id + ": " + (s.valor == "1" ? "activar" : "desactivar");
  // The undo gets the value before, the value about to be written and the key concerned, since
  // other keys share the same text.
  if (auto h = registrar(descripcion, {{"gpu_previo", *previo}, {"gpu_escrito", escrito}, {"gpu_token", clave}}); !h)
    return h;
  if (auto w = con_biblioteca(sc::preferencia_escribir, {{"spec", spec}, {"valor", escrito}}); !w)
    return fallo(w.error());
  return {};
}

Resultado<void> rama_pantalla_completa(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  // The executable is optional in the request because the other branches do not use it; here it
  // decides which entry is read.
  if (!s.ejecutable) return fallo("Elegí el juego primero.");
  auto spec = ajustes_capas_leer(*s.ejecutable);
  if (!spec) return fallo(spec.error());
  auto previo = con_biblioteca(sc::leer, *spec);
  if (!previo) return fallo(previo.error());
  // The target is derived from the value just read, so the read must come first; true stands for a
  // request of "1".
  const Json objetivo = ajustes_capas_escribir(*previo, s.valor == "1");
  if (auto h = registrar("Fullscreen Optimizations: " + como_json((*spec)["nombre"]),
                         {{"spec", *spec}, {"previo", *previo}});
      !h)
    return h;
  if (auto w = con_biblioteca(sc::juego_escribir, {{"spec", *spec}, {"valor", objetivo}}); !w)
    return fallo(w.error());
  return {};
}

// Only the value and the rights are checked here; ajustes_suspension does the rest and its result
// is returned unchanged.
Resultado<void> rama_suspension(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  return ajustes_suspension(s.valor);
}

Resultado<void> rama_audio(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  if (!s.dispositivo) return fallo("Elegí un dispositivo de audio.");
  auto spec = ajustes_audio_spec(*s.dispositivo);
  if (!spec) return fallo(spec.error());
  // The device list is read again for each request, so a device that has gone since the page
  // showed it is refused instead of written to.
  auto lista = ajustes_audio_endpoints();
  if (!lista) return fallo(lista.error());
  std::optional<Json> entrada;
  // A reply that is not an array leaves entrada empty and ends in the same refusal as an unknown
  // device.
  if (lista->is_array()) entrada = buscar_por_id(lista->get_ref<const Json::array_t&>(), *s.dispositivo);
  if (!entrada) return fallo("El dispositivo ya no está activo o no expone efectos configurables.");
  const Json estado = entrada->value("estado", Json(nullptr));
  // A device whose state carries error = true is refused before anything is read for the undo or
  // written.
  if (estado.is_object() && estado.value("error", Json(false)) == Json(true))
    return fallo(std::string(TEXTO_AUDIO_FORMATO));
  auto previo = con_biblioteca(sc::leer, *spec);
  if (!previo) return fallo(previo.error());
  if (auto h = registrar("Efectos de audio de " + como_json(entrada->value("nombre", Json(nullptr))) + ": " + s.valor,
                         {{"spec", *spec}, {"previo", *previo}});
      !h)
    return h;
  const Json objetivo = {{"existe", true}, {"valor", s.valor == "1" ? 1 : 0}, {"tipo", "DWord"}};
  if (auto w = con_biblioteca(sc::efectos_escribir, {{"spec", *spec}, {"valor", objetivo}}); !w)
    return fallo(w.error());
  return {};
}

Resultado<void> rama_entrada(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  auto previo = ajustes_input_leer(s.id);
  if (!previo) return fallo(previo.error());
  if (auto h = registrar("Ajuste " + s.id + ": " + s.valor, {{"input", s.id}, {"previo", *previo}}); !h) return h;
  // The state read above serves twice: it is recorded for the undo and also passed on as the
  // starting point of the change.
  return ajustes_input_aplicar(s.id, *previo, s.valor == "1" ? ModoInput::encender : ModoInput::apagar);
}

Resultado<void> rama_servicio(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  // Only sysmain and indexing are sent here, so the second name covers indexing; a third service
  // would need its own case.
  const std::string nombre = s.id == "sysmain" ? "SysMain" : "WSearch";
  // The same script reads and writes: consultar asks for the present state, while estado in the
  // later call sets a new one.
  auto previo = con_biblioteca(sc::servicio, {{"nombre", nombre}, {"consultar", true}});
  if (!previo) return fallo(previo.error());
  if (auto h = registrar("Servicio " + nombre + ": " + s.valor, {{"servicio", nombre}, {"previo", *previo}}); !h)
    return h;
  const bool encender = s.valor == "1";
  // In Windows' service settings a start of 2 is automatic and 4 is disabled. Startup type and
  // running state change together, and delayed start is set to 0 in both cases.
  const Json estado = {{"start", encender ? 2 : 4},
                       {"corriendo", encender},
                       {"delayed", {{"existe", true}, {"valor", 0}, {"tipo", "DWord"}}}};
  if (auto w = con_biblioteca(sc::servicio, {{"nombre", nombre}, {"estado", estado}}); !w) return fallo(w.error());
  const std::string clave = "servicio:" + nombre;
  // Only the disabled state is watched. Turning the service on must drop the watch, or the
  // guardian would still hold the old target of 4.
  if (encender)
    guardian_olvidar(clave);
  else
    guardian_vigilar(clave, nombre, {{"nombre", nombre}, {"start", 4}, {"delayed", false}});
  return {};
}

Resultado<void> rama_compresion(const SolicitudAjuste& s) {
  if (!es_01(s.valor)) return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  auto consulta = ps_ejecutar(sc::compresion, Json{{"consultar", true}});
  if (!consulta) return fallo(consulta.error());
  // A reply without a usable valor is recorded as null instead of stopping the change.
  Json anterior = consulta->is_object() ? consulta->value("valor", Json(nullptr)) : Json(nullptr);
  if (auto h = registrar("Compresión de memoria: " + s.valor, {{"compression", anterior}}); !h) return h;
  if (auto w = ps_ejecutar(sc::compresion, Json{{"valor", s.valor}}); !w) return fallo(w.error());
  return {};
}

// The one branch besides the catalogue that accepts "default". All menu entries are read, recorded
// and written as a single set, so one history record covers them.
Resultado<void> rama_escritorio(const SolicitudAjuste& s) {
  if (!es_01(s.valor) && s.valor != "default") return no_permitido();
  if (auto a = ps_exigir_admin(); !a) return a;
  const Json specs = ajustes_menu_escritorio();
  auto lista = con_biblioteca(sc::escritorio_leer, specs);
  if (!lista) return fallo(lista.error());
  if (auto h = registrar("Menú del escritorio", {{"desktop", *lista}}); !h) return h;
  if (auto w = con_biblioteca(sc::escritorio_escribir, {{"specs", specs}, {"valor", s.valor}}); !w)
    return fallo(w.error());
  return {};
}

}  // namespace

Resultado<void> ajuste_aplicar(const SolicitudAjuste& s) {
  // The guard must stay a named local: it lives until the chosen branch has returned, so reading,
  // recording and writing happen under one lock.
  auto guardia = ajustes_bloqueo_tomar();
  if (!guardia) return fallo(guardia.error());
  const std::string& id = s.id;
  if (id == "vrr" || id == "windowed") return rama_grafico(s);
  if (id == "fullscreen") return rama_pantalla_completa(s);
  if (id == "sleep") return rama_suspension(s);
  if (id == "audio") return rama_audio(s);
  if (id == "mouse" || id == "sticky") return rama_entrada(s);
  if (id == "sysmain" || id == "indexing") return rama_servicio(s);
  if (id == "compression") return rama_compresion(s);
  if (id == "desktop") return rama_escritorio(s);
  // An id not named above is taken as a catalogue id; if the catalogue has no entry for it, the
  // spec lookup there gives the error.
  return rama_catalogo(s);
}

tareas::Tarea<Resultado<Json>> ajustes_aplicar(std::string id, std::string valor,
                                               std::optional<std::string> ejecutable,
                                               std::optional<std::string> dispositivo) {
  // The parameters are moved into one constant request, so the texts belong to this frame and not
  // to the caller.
  const SolicitudAjuste s{std::move(id), std::move(valor), std::move(ejecutable), std::move(dispositivo)};
  // The job only points at the request, which lives in this frame until the
  // job is over, and is made outside the co_await expression: g++ 12 destroys
  // a captured copy twice and mishandles temporaries there.
  auto trabajo = tareas::bloqueante([&s]() -> Resultado<Json> {
    auto hecho = ajuste_aplicar(s);
    if (!hecho) return fallo(std::move(hecho.error()));
    // Success carries no data, so the page gets null.
    return Json(nullptr);
  });
  auto r = co_await std::move(trabajo);
  co_return r;
}

}  // namespace lumo

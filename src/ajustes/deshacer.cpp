/*
 * Puts back the state saved in a history entry. The members present in the data select a branch,
 * the same selection drives both the check and the restore, and the check comes before any script
 * runs. Most branches pass saved data to a script, while the graphics one first compares the
 * current value with what the tweak wrote, to keep later edits. The lock is taken before the check
 * and held until the restore returns.
 */
#include "ajustes/deshacer.hpp"

#include <string>

#include "ajustes/bloqueo.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/catalogo.hpp"
#include "ajustes/grafico.hpp"
#include "ajustes/menu.hpp"
#include "ajustes/scripts.hpp"
#include "ajustes_extra/audio.hpp"
#include "ajustes_extra/suspension.hpp"
#include "ajustes_input/input.hpp"
#include "plataforma/json.hpp"
#include "ps/ps.hpp"

namespace lumo {
namespace {

namespace sc = scripts::ajustes;


Fallo ajenos() { return fallo(std::string(TEXTO_DATOS_AJENOS)); }

// Drops the script's answer and keeps its error, for callers that need just success or failure.
Resultado<void> sin_respuesta(Resultado<Json> r) {
  if (!r) return fallo(std::move(r.error()));
  return {};
}

Resultado<void> con_biblioteca(const ps::Script& script, const Json& arg) {
  return sin_respuesta(ps_ejecutar(ajustes_con_biblioteca(script), arg));
}

// A value that is not text compares unequal, so it is refused like any other name.
bool es_servicio_propio(const Json& nombre) { return nombre == "SysMain" || nombre == "WSearch"; }

// The DirectX preference: the whole previous value when nothing touched it
// since; otherwise only the entry the tweak edited goes back.
Resultado<void> deshacer_grafico(const Json& d) {
  // Data without a text token falls back to the window entry.
  const Json& token = json_miembro(d, "gpu_token");
  std::string clave(GRAFICO_CLAVE_VENTANA);
  if (token.is_string()) {
    clave = token.get<std::string>();
    // The key comes from stored data and the trust check does not look at it, so it is limited
    // here to the two known entries.
    if (clave != GRAFICO_CLAVE_VENTANA && clave != GRAFICO_CLAVE_VRR) return fallo("Preferencia gráfica desconocida.");
  }
  const Json spec = ajustes_grafico_spec();
  auto actual = ps_ejecutar(ajustes_con_biblioteca(sc::leer), spec);
  if (!actual) return fallo(actual.error());
  auto texto_actual = ajustes_grafico_texto(*actual);
  if (!texto_actual) return fallo(texto_actual.error());
  auto texto_escrito = ajustes_grafico_texto(json_miembro(d, "gpu_escrito"));
  if (!texto_escrito) return fallo(texto_escrito.error());
  const Json& previo = json_miembro(d, "gpu_previo");
  Json valor;
  // Equal texts mean nobody has changed the list since the tweak, so the previous state can go
  // back whole, including its absence.
  if (*texto_actual == *texto_escrito) {
    valor = previo;
  } else {
    auto texto_previo = ajustes_grafico_texto(previo);
    if (!texto_previo) return fallo(texto_previo.error());
    // Edits the current list, not the old one: an entry added after the tweak stays, and the
    // tweaked one returns to what the previous text held for it.
    std::string nuevo =
        ajustes_lista_editar(*texto_actual, ajustes_grafico_entradas_de(*texto_previo, clave), clave);
    // When nothing remains and there was no value before, the value is deleted, not left empty.
    // The saved "clave" member goes along in the target.
    if (nuevo.empty() && json_miembro(previo, "existe") != Json(true))
      valor = {{"existe", false}, {"clave", json_miembro(previo, "clave")}};
    else
      valor = {{"existe", true}, {"valor", std::move(nuevo)}, {"tipo", "String"}};
  }
  return con_biblioteca(sc::preferencia_restaurar, {{"spec", spec}, {"valor", valor}});
}

// Invalid UTF-8 is replaced because a throw from here would unwind through the lock's holder and
// break the lock for the rest of the process.
Resultado<void> deshacer_compresion(const Json& d) {
  // The stored state written out as JSON text: 1 gives "1".
  const std::string t = json_miembro(d, "compression").dump(-1, ' ', false, Json::error_handler_t::replace);
  return sin_respuesta(ps_ejecutar(sc::compresion, Json{{"valor", t}}));
}

}  // namespace

// The order decides when several members are present: data with both "gpu_previo" and "servicio"
// takes the graphics branch. A null member counts as absent, and "servicio" or "input" holding
// something other than text falls through to the later tests.
RamaDeshacer ajustes_deshacer_rama(const Json& d) {
  if (!json_miembro(d, "energia_previo").is_null()) return RamaDeshacer::energia;
  if (!json_miembro(d, "gpu_previo").is_null()) return RamaDeshacer::grafico;
  if (json_miembro(d, "servicio").is_string()) return RamaDeshacer::servicio;
  if (json_miembro(d, "input").is_string()) return RamaDeshacer::entrada;
  if (!json_miembro(d, "compression").is_null()) return RamaDeshacer::compresion;
  if (!json_miembro(d, "desktop").is_null()) return RamaDeshacer::escritorio;
  return RamaDeshacer::valor;
}

// A new branch needs a case here and in the restore below; a value outside the enum ends in
// refusal.
Resultado<void> ajustes_deshacer_confiable(const Json& d) {
  switch (ajustes_deshacer_rama(d)) {
    case RamaDeshacer::energia:
      if (!ajustes_suspension_es_previo(json_miembro(d, "energia_previo"))) return ajenos();
      return {};
    case RamaDeshacer::servicio:
      if (!es_servicio_propio(json_miembro(d, "servicio"))) return ajenos();
      return {};
    case RamaDeshacer::escritorio: {
      const Json& lista = json_miembro(d, "desktop");
      if (!lista.is_array()) return ajenos();
      // One foreign item refuses the whole list, so a menu revert is not started with a part of
      // it; an empty list passes.
      for (const Json& i : lista)
        if (!ajustes_menu_es_spec(json_miembro(i, "spec"))) return ajenos();
      return {};
    }
    case RamaDeshacer::valor: {
      const Json& spec = json_miembro(d, "spec");
      // A single value may belong to a catalogue tweak, a game's layers or an audio device, and
      // matching one of them is enough.
      if (ajustes_id_de_spec(spec) || ajustes_capas_es_spec(spec) || ajustes_audio_es_spec(spec)) return {};
      return ajenos();
    }
    // These write only to places fixed in the program (the DirectX
    // preference value, the system's input settings, memory compression).
    case RamaDeshacer::grafico:
    case RamaDeshacer::entrada:
    case RamaDeshacer::compresion:
      return {};
  }
  return ajenos();
}

// The guard must stay a named local: it frees the lock when the function returns, after the script
// has finished.
Resultado<void> ajustes_deshacer(const Json& d) {
  auto guardia = ajustes_bloqueo_tomar();
  if (!guardia) return fallo(guardia.error());
  if (auto c = ajustes_deshacer_confiable(d); !c) return c;
  switch (ajustes_deshacer_rama(d)) {
    case RamaDeshacer::energia:
      return ajustes_suspension_restaurar(json_miembro(d, "energia_previo"));
    case RamaDeshacer::grafico:
      return deshacer_grafico(d);
    case RamaDeshacer::servicio:
      return con_biblioteca(sc::servicio, {{"nombre", json_miembro(d, "servicio")}, {"estado", json_miembro(d, "previo")}});
    case RamaDeshacer::entrada:
      // Reading the text cannot throw, because this branch is chosen only when "input" is a
      // string.
      return ajustes_input_aplicar(json_miembro(d, "input").get<std::string>(), json_miembro(d, "previo"),
                                   ModoInput::restaurar);
    case RamaDeshacer::compresion:
      return deshacer_compresion(d);
    case RamaDeshacer::escritorio:
      return con_biblioteca(sc::escritorio_deshacer, json_miembro(d, "desktop"));
    case RamaDeshacer::valor:
      // The script receives the whole undo data, though the check above covered its "spec" member.
      return con_biblioteca(sc::deshacer_valor, d);
  }
  return ajenos();
}

}  // namespace lumo

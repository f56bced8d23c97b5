// The power plan commands on the simulated Windows: what each one changes,
// what it records, how the history undoes it and how the guardian keeps an
// activated plan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "comun/estado_simulado.hpp"
#include "comun/host_grabador.hpp"
#include "deshacer/deshacer.hpp"
#include "energia/energia.hpp"
#include "guardian/comandos.hpp"
#include "guardian/guardian.hpp"
#include "historial/historial.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/modulo.hpp"
#include "plataforma/rutas.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;

// Runs each power command to its end with tareas::esperar against a simulated machine whose state
// is a JSON document. The results are then read in three places: the plan list in that state, the
// change history and the guardian's list of watched items. Several tests go on to undo the
// recorded change and look at the plans again. The fixture puts the machine back to three plans
// with Balanced active before each test, and the failing cases are checked for what they leave
// untouched as well as for their text.
constexpr const char* EQUILIBRADO = "381b4222-f694-41f0-9685-ff5bb260df2e";
constexpr const char* ALTO = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
// Not among the plans that maquina() sets up, so finding it in the state means an install created
// it.
constexpr const char* PROPIO = "5b0c3d2e-7a41-4f8e-9c6d-1e2f3a4b5c6d";

Json plan(const char* guid, const char* nombre, bool activo) {
  return {{"guid", guid}, {"nombre", nombre}, {"activo", activo}};
}

// A well-formed install request based on the high performance plan. The rejection tests spoil one
// part of it at a time, so a failure can be put down to that part.
Json definicion(Json ajustes = Json::array()) {
  return {{"guid", PROPIO},
          {"base", ALTO},
          {"nombre", "Lumo Juego"},
          {"descripcion", "Plan para jugar"},
          {"ajustes", std::move(ajustes)}};
}

// Rebuilds the machine before each test and gives short readers over it. planes(), activo() and
// buscar() ask for the state again on each call, so they show what the last command did.
class Energia : public prueba::EstadoSimulado {
 protected:
  void SetUp() override {
    EstadoSimulado::SetUp();
    modulos_fijar(app_modulos());
    // LUMO_SIMULADOR is a macro the build has to supply; through this variable the simulator takes
    // the place of PowerShell.
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
    maquina({});
  }
  // The machine's three usual plans (Balanced active) plus `extra`.
  void maquina(const Json& extra) {
    Json e = {{"planes",
               {plan(EQUILIBRADO, "Equilibrado", true), plan(ALTO, "Alto rendimiento", false),
                plan("a1841308-3bce-4d00-b1b0-c1d4c2f5c0a2", "Economizador", false)}}};
    // A patch that is not an object would replace the whole document, so the null that maquina({})
    // passes is skipped. Arrays are replaced and not joined: a "planes" key in `extra` stands for
    // the complete list.
    if (extra.is_object()) e.merge_patch(extra);
    poner_estado(e);
  }
  Json planes() { return estado()["planes"]; }
  // Gives an empty string when no plan is active, which equals no GUID; a plan without the flag
  // counts as inactive.
  std::string activo() {
    for (const auto& p : planes())
      if (p.value("activo", false)) return p["guid"];
    return "";
  }
  // The pointer leads into `guardado`, because planes() returns a temporary whose elements would
  // be gone on return. The next call overwrites that copy, so finish with one result before asking
  // for another. The comparison is case-sensitive.
  const Json* buscar(const std::string& guid) {
    guardado = planes();
    for (const auto& p : guardado)
      if (p["guid"] == guid) return &p;
    return nullptr;
  }
  // The history lists the newest change first. An ASSERT cannot be used in a function that returns
  // a value, hence EXPECT and an empty Cambio when there is no entry.
  static Cambio ultimo() {
    auto l = historial_listar();
    EXPECT_FALSE(l.empty());
    return l.empty() ? Cambio{} : l.front();
  }
  static Resultado<void> deshacer(const std::string& id) { return tareas::esperar(historial_deshacer_cambio(id)); }
  // If the folder cannot be found out, the relative name makes the comparison in the delete test
  // fail.
  static fs::path respaldos() { return historial_ruta_respaldos().value_or(fs::path("sin-respaldos")); }

  Json guardado;
  prueba::HostGrabador host;
};

TEST_F(Energia, ListarDaLosPlanesYSiHayBateria) {
  auto r = tareas::esperar(energia_listar());
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ((*r)["planes"].size(), 3u);
  // The simulated plan has no description, and the listing gives that as an empty string and not
  // as a missing key.
  EXPECT_EQ((*r)["planes"][0], (Json{{"guid", EQUILIBRADO}, {"nombre", "Equilibrado"}, {"descripcion", ""}, {"activo", true}}));
  EXPECT_EQ((*r)["bateria"], false);

  // The usual machine has no "baterias" key, which reads as no battery; one entry turns the flag
  // on.
  maquina({{"baterias", {{{"BatteryStatus", 2}}}}});
  r = tareas::esperar(energia_listar());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["bateria"], true);
}

// The history entry holds the plan to go back to, while the watch holds the plan to keep. Undoing
// has to drop the watch too, or the guardian would activate the undone plan again at its next
// check.
TEST_F(Energia, ActivarAnotaVigilaYSeDeshace) {
  auto r = tareas::esperar(energia_activar(ALTO, "Alto rendimiento"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(activo(), ALTO);
  const Cambio c = ultimo();
  EXPECT_EQ(c.tipo, "energia");
  EXPECT_EQ(c.descripcion, "Activaste el plan Alto rendimiento");
  EXPECT_EQ(c.deshacer, (Json{{"tipo", "plan_energia"}, {"guid", EQUILIBRADO}, {"nombre", "Equilibrado"}}));
  auto v = guardian_cargar().vigilados;
  ASSERT_TRUE(v.contains("energia"));
  EXPECT_EQ(v.at("energia").nombre, "Plan de energía Alto rendimiento");
  EXPECT_EQ(v.at("energia").datos, (Json{{"guid", ALTO}}));

  ASSERT_TRUE(deshacer(c.id));
  EXPECT_EQ(activo(), EQUILIBRADO);
  EXPECT_FALSE(guardian_cargar().vigilados.contains("energia"));
}

// The GUID is that of the plan already active, so there is no earlier plan to restore and no
// history entry. The wish to keep it still counts, and the guardian gets it.
TEST_F(Energia, ReactivarElMismoPlanNoAnotaPeroVigilaEnMinusculas) {
  const std::string mayus = "381B4222-F694-41F0-9685-FF5BB260DF2E";
  auto r = tareas::esperar(energia_activar(mayus, "Equilibrado"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(historial_listar().empty());
  // Stored as the plan list writes it, so the guardian's look-up finds it.
  EXPECT_EQ(guardian_cargar().vigilados.at("energia").datos, (Json{{"guid", EQUILIBRADO}}));

  // No plan marked active: nothing to go back to, nothing recorded.
  maquina({{"planes", {plan(EQUILIBRADO, "Equilibrado", false), plan(ALTO, "Alto", false),
                       plan("a1841308-3bce-4d00-b1b0-c1d4c2f5c0a2", "Economizador", false)}}});
  ASSERT_TRUE(tareas::esperar(energia_activar(ALTO, "Alto")));
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_EQ(activo(), ALTO);
}

TEST_F(Energia, ActivarRechazaYNoAnotaNada) {
  // The first three fail on their form: empty, free text, and a last group of 11 digits where 12
  // are needed. The fourth is well formed but unknown, so the message carries the system's own
  // answer.
  const std::pair<std::string, std::string> casos[] = {
      {"", "Plan de energía inválido."},
      {"alto; powercfg -delete 381b4222", "Plan de energía inválido."},
      {"381b4222-f694-41f0-9685-ff5bb260df2", "Plan de energía inválido."},
      {"00000000-0000-0000-0000-000000000000",
       "Windows no permitió activar el plan. No existe ningún plan de energía con ese GUID en el sistema. Escriba "
       "\"powercfg /?\" para obtener ayuda."},
  };
  for (const auto& [guid, texto] : casos) {
    SCOPED_TRACE(guid);
    auto r = tareas::esperar(energia_activar(guid, "X"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto);
  }
  EXPECT_EQ(activo(), EQUILIBRADO);
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
}

// The upper-case GUID also shows that the stored form is found in the plan list. The switch to
// Balanced is made in the state directly, because energia_activar would move the watch to Balanced
// and leave nothing to repair.
TEST_F(Energia, ElGuardianVuelveAActivarElPlanVigilado) {
  ASSERT_TRUE(tareas::esperar(energia_activar("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", "Alto rendimiento")));
  // Windows switches back to Balanced behind the program's back.
  Json e = estado();
  // Sets the flag on each plan, so that exactly one ends up active.
  for (auto& p : e["planes"]) p["activo"] = p["guid"] == EQUILIBRADO;
  poner_estado(e);
  auto r = tareas::esperar(guardian_revisar_tarea(host, true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"reparado", 1}, {"revertido", 0}}));
  EXPECT_EQ(activo(), ALTO);
  EXPECT_EQ(guardian_cargar().vigilados.at("energia").estado, "ok");
}

TEST_F(Energia, MaximoRendimientoSeAgregaUnaVezYSeDeshaceBorrandolo) {
  auto r = tareas::esperar(energia_agregar_maximo());
  ASSERT_TRUE(r) << r.error();
  const Json* copia = buscar(std::string(GUID_MAXIMO));
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ((*copia)["activo"], false);
  EXPECT_EQ(activo(), EQUILIBRADO);  // not activated
  // Adding a plan only puts it in the list; with nothing activated there is nothing to watch.
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
  const Cambio c = ultimo();
  EXPECT_EQ(c.descripcion, "Agregaste el plan Máximo rendimiento");
  EXPECT_EQ(c.deshacer, (Json{{"tipo", "plan_borrar"}, {"guid", GUID_MAXIMO}}));

  auto otra = tareas::esperar(energia_agregar_maximo());
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), "El plan Máximo rendimiento ya está agregado.");
  EXPECT_EQ(historial_listar().size(), 1u);

  ASSERT_TRUE(deshacer(c.id));
  EXPECT_EQ(buscar(std::string(GUID_MAXIMO)), nullptr);

  // A Windows without the hidden plan.
  maquina({{"energia_sin_maximo", true}});
  // The rebuilt list does not hold the plan, so this failure is the system's refusal and not the
  // "already added" check.
  auto sin = tareas::esperar(energia_agregar_maximo());
  ASSERT_FALSE(sin);
  EXPECT_TRUE(sin.error().starts_with("Windows no permitió agregar el plan. ")) << sin.error();
}

TEST_F(Energia, InstalarCreaConfiguraActivaYSeDeshaceEnDosPasos) {
  maquina({{"energia_ajustes_ausentes", {"SUB_PROCESSOR|CPMINCORES"}}});
  // `fallidos` counts values, not settings. CPMINCORES is marked as absent on this machine and
  // fails for both ac and dc, which gives 2. Null values are skipped without being counted, so
  // PROCTHROTTLEMIN sets only ac = 100 and STANDBYIDLE sets nothing.
  const Json ajustes = {
      {{"sub", "SUB_PROCESSOR"}, {"ajuste", "PROCTHROTTLEMIN"}, {"ac", 100}, {"dc", nullptr}},
      {{"sub", "SUB_PROCESSOR"}, {"ajuste", "CPMINCORES"}, {"ac", 100}, {"dc", 50}},
      {{"sub", "SUB_SLEEP"}, {"ajuste", "STANDBYIDLE"}, {"ac", nullptr}, {"dc", nullptr}},
  };
  auto r = tareas::esperar(energia_instalar(definicion(ajustes), true));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"existia", false}, {"anterior", EQUILIBRADO}, {"anteriorNombre", "Equilibrado"}, {"fallidos", 2}}));
  const Json* p = buscar(PROPIO);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*p)["nombre"], "Lumo Juego");
  EXPECT_EQ((*p)["ajustes"], (Json{{"SUB_PROCESSOR|PROCTHROTTLEMIN", {{"ac", 100}}}}));
  EXPECT_EQ(activo(), PROPIO);
  // Installing with activation records two changes, the creation first and the activation after
  // it, so the creation is h[1]. Undone the other way round, the deletion would be aimed at the
  // plan in use.
  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].descripcion, "Instalaste el plan Lumo Juego");
  EXPECT_EQ(h[1].deshacer, (Json{{"tipo", "plan_borrar"}, {"guid", PROPIO}}));
  EXPECT_EQ(h[0].descripcion, "Activaste el plan Lumo Juego");
  EXPECT_EQ(h[0].deshacer, (Json{{"tipo", "plan_energia"}, {"guid", EQUILIBRADO}, {"nombre", "Equilibrado"}}));
  EXPECT_EQ(guardian_cargar().vigilados.at("energia").datos, (Json{{"guid", PROPIO}}));

  // Newest first: back to Balanced, then the plan goes away.
  ASSERT_TRUE(deshacer(h[0].id));
  EXPECT_EQ(activo(), EQUILIBRADO);
  ASSERT_TRUE(deshacer(h[1].id));
  EXPECT_EQ(buscar(PROPIO), nullptr);
}

// The GUID decides whether a plan is already there: a new name and new settings under the same
// GUID change it in place. No second entry is recorded, and the first one, which deletes the plan,
// still covers it.
TEST_F(Energia, InstalarUnPlanQueYaEstaSoloLoActualiza) {
  ASSERT_TRUE(tareas::esperar(energia_instalar(definicion(), false)));
  ASSERT_EQ(historial_listar().size(), 1u);
  Json otra = definicion({{{"sub", "SUB_PROCESSOR"}, {"ajuste", "PROCTHROTTLEMAX"}, {"ac", 100}, {"dc", 80}}});
  otra["nombre"] = "Lumo Juego 2";
  auto r = tareas::esperar(energia_instalar(otra, false));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["existia"], true);
  EXPECT_EQ((*r)["fallidos"], 0);
  EXPECT_EQ(historial_listar().size(), 1u);
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
  EXPECT_EQ((*buscar(PROPIO))["nombre"], "Lumo Juego 2");
  EXPECT_EQ((*buscar(PROPIO))["ajustes"]["SUB_PROCESSOR|PROCTHROTTLEMAX"], (Json{{"ac", 100}, {"dc", 80}}));

  // Activated while already active: watched, no "Activaste" entry.
  ASSERT_TRUE(tareas::esperar(energia_activar(PROPIO, "Lumo Juego 2")));
  // Two entries by now, the first install and the activation just above. Installing again adds
  // neither, even with activation asked for.
  const std::size_t antes = historial_listar().size();
  ASSERT_TRUE(tareas::esperar(energia_instalar(otra, true)));
  EXPECT_EQ(historial_listar().size(), antes);
  EXPECT_TRUE(guardian_cargar().vigilados.contains("energia"));
}

TEST_F(Energia, InstalarRechazaDefinicionesMalFormadas) {
  // Changes one key of a valid definition. A nullptr becomes a JSON null, so the case without GUID
  // has the key present with a null value.
  auto con = [](const char* clave, Json valor) {
    Json d = definicion();
    d[clave] = std::move(valor);
    return d;
  };
  // Upper case is refused here although energia_activar takes it and lowers it. The quote in the
  // name would close a quoted argument and let the rest read as a switch.
  const std::pair<const char*, Json> casos[] = {
      {"GUID en mayúsculas", con("guid", "5B0C3D2E-7A41-4F8E-9C6D-1E2F3A4B5C6D")},
      {"base que no es GUID", con("base", "alto")},
      {"sin GUID", con("guid", nullptr)},
      {"no es un objeto", Json("plan")},
      {"comillas en el nombre", con("nombre", "Juego\" /delete \"x")},
      {"comillas en la descripción", con("descripcion", "a\"b")},
  };
  for (const auto& [que, d] : casos) {
    SCOPED_TRACE(que);
    auto r = tareas::esperar(energia_instalar(d, true));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Plan inválido.");
    // A plan refused for its own fields must not be created at all. The loop over the settings has
    // no such check, since there the plan can already exist when the error shows up.
    EXPECT_EQ(buscar(PROPIO), nullptr);
  }
  const std::pair<const char*, Json> ajustes[] = {
      {"alias con espacios", {{"sub", "SUB PROCESSOR"}, {"ajuste", "X"}, {"ac", 1}}},
      {"alias vacío", {{"sub", "SUB_PROCESSOR"}, {"ajuste", ""}, {"ac", 1}}},
      {"valor que no es número", {{"sub", "SUB_PROCESSOR"}, {"ajuste", "X"}, {"ac", "1 /delete"}}},
      {"valor negativo", {{"sub", "SUB_PROCESSOR"}, {"ajuste", "X"}, {"dc", -1}}},
  };
  for (const auto& [que, a] : ajustes) {
    SCOPED_TRACE(que);
    // A malformed setting fails the whole install, unlike one the system does not have, which only
    // adds to `fallidos`. Json::array makes the one-element list explicit; with plain braces,
    // compilers differ on whether they build an array or copy the element.
    auto r = tareas::esperar(energia_instalar(definicion(Json::array({a})), true));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Ajuste inválido.");
  }
  // A failed install records nothing; the last one left the plan created.
  EXPECT_TRUE(historial_listar().empty());
  // Each call above asked for activation, so this and the next line show that a failed install
  // never got that far.
  EXPECT_TRUE(guardian_cargar().vigilados.empty());
  EXPECT_EQ(activo(), EQUILIBRADO);
}

TEST_F(Energia, ExportarEImportarUnPlan) {
  // The target already exists and its extension is in upper case: the export has to accept both.
  // The import further down finds a plan in the file, so the old text was replaced.
  const fs::path ruta = carpeta / "Alto.POW";
  {
    // The inner block closes the stream, so the old content is on disk before the export starts.
    std::ofstream viejo(ruta);
    viejo << "viejo";
  }
  auto r = tareas::esperar(energia_exportar(ALTO, plataforma::ruta_a_texto(ruta)));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"ok", true}}));
  // An export changes nothing on the machine, so there is nothing to undo.
  EXPECT_TRUE(historial_listar().empty());

  auto i = tareas::esperar(energia_importar(plataforma::ruta_a_texto(ruta)));
  ASSERT_TRUE(i) << i.error();
  EXPECT_EQ((*i)["nombre"], "Alto rendimiento");
  const std::string nuevo = (*i)["guid"];
  // The original plan is still in the list, so the imported one gets a GUID of its own, and that
  // is the one the undo deletes.
  EXPECT_NE(nuevo, ALTO);
  ASSERT_NE(buscar(nuevo), nullptr);
  const Cambio c = ultimo();
  EXPECT_EQ(c.descripcion, "Importaste el plan Alto rendimiento");
  EXPECT_EQ(c.deshacer, (Json{{"tipo", "plan_borrar"}, {"guid", nuevo}}));
  ASSERT_TRUE(deshacer(c.id));
  EXPECT_EQ(buscar(nuevo), nullptr);
}

TEST_F(Energia, ExportarEImportarRechazanRutasMalas) {
  const std::string bien = plataforma::ruta_a_texto(carpeta / "x.pow");
  // Only a wrong extension gets the message about .pow; a relative path or one with quotes gets
  // the general one, although both end in .pow. The last case pairs a good path with a bad GUID.
  const std::tuple<const char*, std::string, std::string> exportar[] = {
      {ALTO, plataforma::ruta_a_texto(carpeta / "x.txt"), "El archivo tiene que terminar en .pow"},
      {ALTO, "relativo.pow", "Elegí dónde guardar el plan (.pow)."},
      {ALTO, plataforma::ruta_a_texto(carpeta / "a\" /import \"b.pow"), "Elegí dónde guardar el plan (.pow)."},
      {"alto", bien, "Plan de energía inválido."},
  };
  for (const auto& [guid, ruta, texto] : exportar) {
    SCOPED_TRACE(ruta);
    auto r = tareas::esperar(energia_exportar(guid, ruta));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto);
  }
  // This is the good path given with the bad GUID. The import cases below use it again as a file
  // that does not exist.
  EXPECT_FALSE(fs::exists(carpeta / "x.pow"));

  const fs::path texto = carpeta / "plan.txt";
  std::ofstream(texto) << "{}";
  const fs::path ya = carpeta / "ya.pow";
  // A file the simulator can read, naming a plan that is already in the list: the import itself
  // goes through, but no new plan turns up.
  std::ofstream(ya) << Json{{"guid", ALTO}, {"nombre", "Alto rendimiento"}}.dump();
  const std::pair<std::string, std::string> importar[] = {
      {plataforma::ruta_a_texto(texto), "Elegí un archivo de plan de energía (.pow)."},
      {bien, "Elegí un archivo de plan de energía (.pow)."},
      {plataforma::ruta_a_texto(ya), "Se importó el archivo pero no apareció ningún plan nuevo."},
  };
  for (const auto& [ruta, texto_error] : importar) {
    SCOPED_TRACE(ruta);
    auto r = tareas::esperar(energia_importar(ruta));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), texto_error);
  }
  EXPECT_TRUE(historial_listar().empty());
  EXPECT_EQ(planes().size(), 3u);
}

TEST_F(Energia, BorrarElPlanActivoGuardaUnRespaldoYSeDeshaceImportandolo) {
  ASSERT_TRUE(tareas::esperar(energia_activar(ALTO, "Alto rendimiento")));
  auto r = tareas::esperar(energia_borrar(ALTO, "Alto rendimiento"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(buscar(ALTO), nullptr);
  // Deleting the plan in use does not leave the machine without an active one.
  EXPECT_EQ(activo(), EQUILIBRADO);
  const Cambio c = ultimo();
  EXPECT_EQ(c.descripcion, "Borraste el plan Alto rendimiento");
  ASSERT_EQ(c.deshacer["tipo"], "plan_importar");
  const fs::path respaldo(c.deshacer["ruta"].get<std::string>());
  // Both sides are made canonical because the same folder can be written in different ways, for
  // example through a symbolic link.
  EXPECT_EQ(fs::canonical(respaldo.parent_path()), fs::canonical(respaldos()));
  EXPECT_TRUE(respaldo.filename().string().starts_with("plan-"));
  EXPECT_EQ(respaldo.extension(), ".pow");
  EXPECT_TRUE(fs::is_regular_file(respaldo));

  ASSERT_TRUE(deshacer(c.id));
  // Looked up by name and not by GUID, since an import can bring the plan back under a new one.
  bool vuelto = false;
  for (const auto& p : planes()) vuelto = vuelto || p["nombre"] == "Alto rendimiento";
  EXPECT_TRUE(vuelto);
}

// The error comes from the export, which shows that the backup is made before the deletion: a plan
// that cannot be saved is not deleted. A malformed GUID is stopped earlier, with its own text.
TEST_F(Energia, BorrarUnPlanQueNoEstaNoBorraNadaNiAnota) {
  auto r = tareas::esperar(energia_borrar("00000000-0000-0000-0000-000000000000", "Fantasma"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se pudo exportar el plan. ")) << r.error();
  EXPECT_EQ(planes().size(), 3u);
  EXPECT_TRUE(historial_listar().empty());
  auto mal = tareas::esperar(energia_borrar("x", "X"));
  ASSERT_FALSE(mal);
  EXPECT_EQ(mal.error(), "Plan de energía inválido.");
}

}  // namespace
}  // namespace lumo

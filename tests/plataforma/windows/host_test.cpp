// The WebView2 host under Wine, over the stand-in loader beside this program:
// windows from their definitions, the message loop, the page bridge (a page
// that invokes a command and gets the answer and an event), events between
// windows, the origin checks, the served interface, a dead renderer, the
// tray and its menu, and a second start that hands over.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comun/carpeta_datos.hpp"
#include "plataforma/host.hpp"
#include "plataforma/rutas.hpp"

namespace {

using namespace lumo;
using namespace lumo::plataforma;
using namespace std::chrono_literals;

// The URI the tests give as the sender of messages the host should accept. It is also the first
// navigation expected of both views, as the check on navegaciones shows further down.
constexpr const char* PROPIA = "https://lumo.invalid/index.html";

// The stand-in's exports.
struct Falso {
  const char* (*registro)() = nullptr;
  // Takes the view's index, the URI the message claims to come from, its text, and whether it
  // arrives as a string at all; FALSE plays a page that posted something other than text.
  void (*mensaje)(int, const char*, const char*, BOOL) = nullptr;
  // Takes the URI, whether the user started the navigation and whether it happens in a frame. The
  // answer is TRUE when the host cancelled it, so a URI of the program gives FALSE.
  BOOL (*navegar)(int, const char*, BOOL, BOOL) = nullptr;
  BOOL (*nueva_ventana)(int, const char*, BOOL) = nullptr;
  // Plays a page's request with a URI and a method. The JSON answer holds the status, body and
  // headers, or just "filtrado": false when the URI is outside the filter the host registered.
  const char* (*pedir)(int, const char*, const char*) = nullptr;
  void (*fallar)(int, int) = nullptr;

  // Looks up a loader already in the process and does not load one, so it has to run after
  // host_construir. With no such module the pointers stay null, which is why the first test
  // asserts registro before it uses the rest.
  static Falso cargar() {
    Falso f;
    HMODULE m = GetModuleHandleW(L"WebView2Loader.dll");
    if (!m) return f;
    // Takes each field by reference, so the cast gets the pointer type from the field itself and
    // the signatures are written once, above. A name the module does not export leaves its field
    // null.
    auto fn = [&](auto& destino, const char* nombre) {
      destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(
          reinterpret_cast<void*>(GetProcAddress(m, nombre)));
    };
    fn(f.registro, "falso_registro");
    fn(f.mensaje, "falso_mensaje");
    fn(f.navegar, "falso_navegar");
    fn(f.nueva_ventana, "falso_nueva_ventana");
    fn(f.pedir, "falso_pedir");
    fn(f.fallar, "falso_fallar");
    return f;
  }
  Json todo() const { return Json::parse(registro()); }
  // Index of the view whose window has `titulo` (the latest one).
  int vista(const std::string& titulo) const {
    Json r = todo();
    // The loop does not stop at the first match, so with two views of the same title the later
    // index wins. It stays at -1 while no view has the title, and the polling steps read that as
    // "not yet".
    int encontrada = -1;
    for (std::size_t i = 0; i < r["vistas"].size(); ++i)
      if (r["vistas"][i]["titulo"] == titulo) encontrada = static_cast<int>(i);
    return encontrada;
  }
  // A negative index gives an empty array, so the result of vista() can be passed on before the
  // view exists.
  Json recibidos(int i) const { return i < 0 ? Json::array() : todo()["vistas"][i]["recibidos"]; }
};

// Runs `paso` every 20 ms on the loop's thread until it answers true or
// the deadline passes (then the loop ends with 3).
class Guion {
 public:
  // Call it on the thread that runs the loop: a timer without a window posts its ticks to the
  // thread that set it. For the same reason tic cannot run before temporizador_ is stored. There
  // is one script at a time, held in actual_.
  static void correr(Host& h, std::function<bool()> paso, std::chrono::milliseconds plazo = 20s) {
    actual_ = new Guion{&h, std::move(paso), std::chrono::steady_clock::now() + plazo};
    actual_->temporizador_ = SetTimer(nullptr, 0, 20, &Guion::tic);
  }

 private:
  Guion(Host* h, std::function<bool()> p, std::chrono::steady_clock::time_point l) : host_(h), paso_(std::move(p)), limite_(l) {}
  // A timer procedure without a window gets no pointer of the caller's, so the running script is
  // reached through the static actual_.
  static void CALLBACK tic(HWND, UINT, UINT_PTR, DWORD) {
    Guion* g = actual_;
    // A step may enter a nested message loop, as the tray test does when its menu opens, and that
    // loop dispatches this timer too. Without ocupado_ the step would start again inside itself.
    if (!g || g->ocupado_) return;
    g->ocupado_ = true;
    bool fin = g->paso_();
    g->ocupado_ = false;
    // The step's answer is looked at before the clock, so a step that succeeds on a tick past the
    // deadline still ends with 0.
    if (!fin && std::chrono::steady_clock::now() < g->limite_) return;
    KillTimer(nullptr, g->temporizador_);
    // Cleared before the object is deleted: KillTimer does not take back a tick already in the
    // queue, and such a late tick must find null here and return.
    actual_ = nullptr;
    g->host_->salir(fin ? 0 : 3);
    delete g;
  }
  static inline Guion* actual_ = nullptr;
  // Borrowed: the script deletes itself after its last tick but leaves the host alone.
  Host* host_;
  std::function<bool()> paso_;
  std::chrono::steady_clock::time_point limite_;
  UINT_PTR temporizador_ = 0;
  bool ocupado_ = false;
};

// Builds the two shapes the tests need. An overlay is 400 by 300 with no minimum width; a normal
// window is 800 by 600 and cannot get narrower than 640. Fields not set here keep their defaults.
DefinicionVentana ventana(std::string etiqueta, std::string titulo, bool superpuesta) {
  DefinicionVentana d;
  d.etiqueta = std::move(etiqueta);
  d.pagina = "index.html";
  d.titulo = std::move(titulo);
  d.ancho = superpuesta ? 400 : 800;
  d.alto = superpuesta ? 300 : 600;
  d.ancho_minimo = superpuesta ? 0 : 640;
  d.superpuesta = superpuesta;
  return d;
}

// The whole interface served in these tests is one document. Any other path gives nullopt, which
// the host is expected to turn into a 404.
std::optional<Recurso> recurso(std::string_view ruta) {
  if (ruta == "/index.html") return Recurso{"<!doctype html><p>hola</p>", "text/html"};
  return std::nullopt;
}

bool hay(const Json& recibidos, const std::function<bool(const Json&)>& cumple) {
  for (const auto& m : recibidos)
    if (cumple(m)) return true;
  return false;
}
// Gives the first answer with this id, or a JSON null when there is none yet, so callers can poll
// with is_null(). The defaults keep events, which carry no id, from matching.
Json respuesta(const Json& recibidos, int id) {
  for (const auto& m : recibidos)
    if (m.value("tipo", "") == "respuesta" && m.value("id", -1) == id) return m;
  return nullptr;
}

class HostWindows : public ::testing::Test {
 protected:
  // Built anew for each test, since gtest makes one fixture object per test, and in place before
  // the test body builds its host. The first test checks that the WebView2 folder lies under
  // datos_.local.
  prueba::CarpetaDatos datos_;
};

TEST_F(HostWindows, LaPaginaInvocaRecibeLaRespuestaYElEventoYElHostPusoLoQueCorresponde) {
  ConfiguracionHost c;
  c.nombre = "Prueba";
  c.id = "prueba.host.puente";
  c.version = "9.9.9";
  c.ventanas = {ventana("main", "Principal de prueba", false), ventana("superposicion", "Superposicion de prueba", true)};
  c.recurso = recurso;
  std::vector<std::pair<std::string, Json>> invocados;
  // Returning true means the command was taken; false makes the host answer the page that the
  // command was not found. Both windows share this handler, and p.ventana tells which one asked.
  c.al_invocar = [&](Host& h, Peticion p) {
    if (p.comando == "saludar") {
      invocados.emplace_back(p.ventana, p.argumentos);
      p.responder(Json{{"hola", p.ventana}});
      // The answer goes to the page that asked, this event to all windows. A page can therefore
      // get a "saludo" caused by the other one, and the later check looks just for the event that
      // names its own window.
      h.emitir_todas("saludo", Json{{"de", p.ventana}});
      return true;
    }
    if (p.comando == "fallar") {
      p.responder(fallo("Salió mal."));
      return true;
    }
    return false;
  };
  auto app = host_construir(std::move(c), {"prueba"});
  ASSERT_TRUE(app.has_value()) << app.error();
  Falso f = Falso::cargar();
  ASSERT_NE(f.registro, nullptr) << "el host no cargó el WebView2Loader.dll de prueba";

  int principal = -1, sup = -1;
  // The step runs again every 20 ms, so what it must remember between ticks lives out here in the
  // test body, which outlasts the loop.
  int etapa = 0;
  // Both start as JSON null and become arrays at the first push_back.
  Json navegaciones, pedidos;
  std::thread hilo;
  auto codigo = (*app)->ejecutar([&](Host& h, EventoEjecucion e) {
    if (e != EventoEjecucion::listo) return;
    Guion::correr(h, [&] {
      if (etapa == 0) {
        principal = f.vista("Principal de prueba");
        sup = f.vista("Superposicion de prueba");
        if (principal < 0 || sup < 0) return false;
        if (respuesta(f.recibidos(principal), 1).is_null() || respuesta(f.recibidos(sup), 1).is_null()) return false;
        // What else a page may send, from the right and the wrong places.
        f.mensaje(principal, PROPIA, R"({"tipo":"invocar","id":2,"comando":"noexiste","args":{}})", TRUE);
        f.mensaje(principal, "https://otro.example/", R"({"tipo":"invocar","id":3,"comando":"saludar","args":{}})", TRUE);
        // This URI begins with the program's origin as plain text but belongs to another host, so
        // a bare prefix comparison would let it through. Like id 3, id 6 must get no answer.
        f.mensaje(principal, "https://lumo.invalid.otro.example/", R"({"tipo":"invocar","id":6,"comando":"saludar"})", TRUE);
        // The sender is right but the arguments are an array. This one does get an answer, a
        // failure, and the command's handler must not run.
        f.mensaje(principal, PROPIA, R"({"tipo":"invocar","id":4,"comando":"saludar","args":[1]})", TRUE);
        f.mensaje(principal, PROPIA, R"({"tipo":"invocar","id":7,"comando":"saludar","args":{}})", FALSE);
        // Null arguments are accepted, unlike the array above: the handler runs, and its own
        // failure text is what comes back for id 5.
        f.mensaje(principal, PROPIA, R"({"tipo":"invocar","id":5,"comando":"fallar","args":null})", TRUE);
        f.mensaje(principal, PROPIA, R"({"tipo":"emitir","ventana":"superposicion","evento":"ping","payload":{"n":1}})", TRUE);
        // There is no id to answer here. The event "solo", sent afterwards and awaited below,
        // shows that the host goes on working after the bad text.
        f.mensaje(principal, PROPIA, "esto no es JSON", TRUE);
        // Navigation and new windows.
        struct CasoNav { const char* uri; BOOL usuario; BOOL marco; };
        // Own addresses pass with or without a user gesture, with a query or in a frame, and
        // about:blank passes too. Another port counts as another origin, so :8443 is cancelled
        // just like example.com.
        for (auto n : {CasoNav{PROPIA, TRUE, FALSE}, CasoNav{"https://lumo.invalid/otra?x#y", FALSE, FALSE},
                       CasoNav{"about:blank", FALSE, FALSE}, CasoNav{"http://example.com/", FALSE, FALSE},
                       CasoNav{"file:///C:/Windows/win.ini", FALSE, FALSE}, CasoNav{"https://lumo.invalid:8443/", FALSE, FALSE},
                       CasoNav{"https://example.com/", FALSE, TRUE}, CasoNav{"https://lumo.invalid/marco.html", FALSE, TRUE}})
          navegaciones.push_back({n.uri, n.marco != FALSE, f.navegar(principal, n.uri, n.usuario, n.marco) != FALSE});
        // New windows have no frame flag, so the middle value is a fixed true that keeps rows of
        // three. The last value is true when the host handled the request itself, which it must do
        // even for an address it refuses to open.
        navegaciones.push_back({"ventana http", true, f.nueva_ventana(principal, "http://example.com/", TRUE) != FALSE});
        navegaciones.push_back({"ventana javascript", true, f.nueva_ventana(principal, "javascript:alert(1)", TRUE) != FALSE});
        // The interface as the page asks for it.
        for (auto [uri, metodo] : {std::pair{"https://lumo.invalid/index.html", "GET"},
                                  std::pair{"https://lumo.invalid/no-esta.js?v=1", "GET"},
                                  std::pair{"https://lumo.invalid/index.html", "POST"},
                                  std::pair{"https://otro.example/index.html", "GET"}})
          pedidos.push_back(Json::parse(f.pedir(principal, uri, metodo)));
        f.fallar(principal, 1);  // the page's renderer died
        f.fallar(sup, 4);        // a helper process: nothing to do
        // An event to one window, from another thread.
        hilo = std::thread([&h] { h.emitir("superposicion", "solo", Json{{"para", "superposicion"}}); });
        // Without this the next tick would send every message again, and the counts of commands
        // and reloads checked below would be wrong.
        etapa = 1;
        return false;
      }
      // From here on the step just waits for what has to arrive. Ids 3, 6 and 7 are not awaited,
      // because no answer is right for them; that is checked once the loop has ended.
      const Json rp = f.recibidos(principal), rs = f.recibidos(sup);
      return !respuesta(rp, 2).is_null() && !respuesta(rp, 4).is_null() && !respuesta(rp, 5).is_null() &&
             hay(rs, [](const Json& m) { return m.value("nombre", "") == "ping"; }) &&
             hay(rs, [](const Json& m) { return m.value("nombre", "") == "solo"; });
    });
  });
  // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
  // that is still joinable ends the whole program. It is not joinable when the script never got as
  // far as starting it.
  if (hilo.joinable()) hilo.join();
  ASSERT_TRUE(codigo.has_value()) << codigo.error();
  ASSERT_EQ(*codigo, 0) << "la página no recibió todo a tiempo: " << f.registro();

  const Json r = f.todo();
  // References into r, so r has to stay alive and unchanged for the checks below. The indexes are
  // valid because code 0 means the step found both views.
  const Json& vp = r["vistas"][principal];
  const Json& vs = r["vistas"][sup];

  // The environment: a user data folder in the local data directory, Spanish.
  ASSERT_FALSE(r["entornos"].empty());
  const Json& entorno = r["entornos"].back();
  EXPECT_NE(entorno["carpetaDatos"].get<std::string>().find("WebView2"), std::string::npos);
  // rfind with position 0 can match only at the start, so this asks that the path begins with the
  // local data folder, not merely that it contains it.
  EXPECT_EQ(entorno["carpetaDatos"].get<std::string>().rfind(ruta_a_texto(datos_.local), 0), 0u) << entorno;
  EXPECT_EQ(entorno["idioma"], "es-AR");
  EXPECT_FALSE(entorno["version"].get<std::string>().empty());
  EXPECT_EQ(entorno["opciones2"], false);

  // The command ran once per window, with the page's arguments.
  ASSERT_EQ(invocados.size(), 2u);
  // Two calls, one from each page. Ids 3, 4, 6 and 7 name the same command, so if one of them had
  // reached the handler the count would be above 2.
  for (const auto& [v, args] : invocados) EXPECT_EQ(args, (Json{{"desde", "pagina"}})) << v;

  // Answer and events in each page.
  EXPECT_EQ(respuesta(vp["recibidos"], 1), (Json{{"tipo", "respuesta"}, {"id", 1}, {"ok", true}, {"valor", {{"hola", "main"}}}}));
  EXPECT_EQ(respuesta(vs["recibidos"], 1)["valor"], (Json{{"hola", "superposicion"}}));
  // The event of each page's own command reached it (the other window's
  // may come before that window has a page of the program, and is then
  // rightly not delivered to it).
  for (auto [v, etiqueta] : {std::pair{&vp, "main"}, std::pair{&vs, "superposicion"}}) {
    const Json esperado = {{"tipo", "evento"}, {"nombre", "saludo"}, {"payload", {{"de", etiqueta}}}};
    EXPECT_TRUE(hay((*v)["recibidos"], [&](const Json& m) { return m == esperado; })) << etiqueta;
  }
  EXPECT_EQ(respuesta(vp["recibidos"], 2), (Json{{"tipo", "respuesta"}, {"id", 2}, {"ok", false}, {"valor", "command noexiste not found"}}));
  EXPECT_TRUE(respuesta(vp["recibidos"], 3).is_null()) << "respondió a una página ajena";
  EXPECT_TRUE(respuesta(vp["recibidos"], 6).is_null()) << "respondió a una página ajena";
  EXPECT_TRUE(respuesta(vp["recibidos"], 7).is_null()) << "tomó un mensaje que no era texto";
  EXPECT_EQ(respuesta(vp["recibidos"], 4)["valor"], "Los argumentos del comando saludar tienen que ser un objeto.");
  EXPECT_EQ(respuesta(vp["recibidos"], 5)["valor"], "Salió mal.");
  EXPECT_EQ(respuesta(vp["recibidos"], 5)["ok"], false);
  EXPECT_TRUE(hay(vs["recibidos"], [](const Json& m) { return m == Json{{"tipo", "evento"}, {"nombre", "ping"}, {"payload", {{"n", 1}}}}; }));
  // Both events were addressed to "superposicion" alone. Finding one here would mean that an event
  // for one window had gone to all of them.
  EXPECT_FALSE(hay(vp["recibidos"], [](const Json& m) { return m.value("nombre", "") == "ping" || m.value("nombre", "") == "solo"; }));
  EXPECT_EQ(invocados.size(), 2u) << "una página ajena invocó un comando";

  // Navigation stays inside; new windows never open in the runtime.
  const Json esperadas = Json::parse(R"([
    ["https://lumo.invalid/index.html", false, false], ["https://lumo.invalid/otra?x#y", false, false],
    ["about:blank", false, false], ["http://example.com/", false, true], ["file:///C:/Windows/win.ini", false, true],
    ["https://lumo.invalid:8443/", false, true], ["https://example.com/", true, true],
    ["https://lumo.invalid/marco.html", true, false], ["ventana http", true, true], ["ventana javascript", true, true]])");
  // A row is the URI, whether it was a frame, and whether the host stopped it. The whole list is
  // compared, so a case added above needs its row at the same place here.
  EXPECT_EQ(navegaciones, esperadas);

  // The served interface: the document with its type and policy, misses as 404.
  ASSERT_EQ(pedidos.size(), 4u);
  EXPECT_EQ(pedidos[0]["estado"], 200);
  EXPECT_EQ(pedidos[0]["cuerpo"], "<!doctype html><p>hola</p>");
  const std::string cab = pedidos[0]["cabeceras"];
  EXPECT_NE(cab.find("Content-Type: text/html"), std::string::npos) << cab;
  EXPECT_NE(cab.find("Content-Security-Policy: frame-src 'self'; child-src 'self'; object-src 'none'"), std::string::npos) << cab;
  // The query is not part of the path looked up: recurso() is asked about "/no-esta.js", which it
  // does not have.
  EXPECT_EQ(pedidos[1]["estado"], 404);
  EXPECT_EQ(pedidos[2]["estado"], 405);
  // Another origin is outside the registered filter, so the request never reaches the host and
  // there is no status to compare.
  EXPECT_EQ(pedidos[3], (Json{{"filtrado", false}}));
  EXPECT_EQ(vp["documento"]["estado"], 200);

  // What the host set on each view.
  for (const Json* v : {&vp, &vs}) {
    EXPECT_EQ((*v)["filtros"], Json::parse(R"([{"uri":"https://lumo.invalid/*","contexto":0,"origenes":4294967295}])"));
    EXPECT_EQ((*v)["navegaciones"].front(), PROPIA);
    // The start script has to be registered before the first navigation; otherwise the first
    // document could load without the values it carries.
    EXPECT_EQ((*v)["guionAntesDeNavegar"], true);
    // ASSERT and not EXPECT, because guiones[0] is read after the loop. The same holds for the
    // check that limites is an array.
    ASSERT_EQ((*v)["guiones"].size(), 1u);
    EXPECT_EQ((*v)["ajustes"], Json::parse(R"({"mensajes":true,"dialogos":true,"barraDeEstado":false,"herramientas":false,
                                              "menus":false,"objetosDelHost":false,"zoom":false,"paginaDeError":true})"));
    ASSERT_TRUE((*v)["limites"].is_array());
    EXPECT_GT((*v)["limites"][2].get<int>(), 0);
    EXPECT_GT((*v)["limites"][3].get<int>(), 0);
  }
  EXPECT_NE(vp["guiones"][0].get<std::string>().find(R"("ventana":"main")"), std::string::npos);
  EXPECT_NE(vs["guiones"][0].get<std::string>().find(R"("ventana":"superposicion")"), std::string::npos);
  EXPECT_NE(vp["guiones"][0].get<std::string>().find(R"("version":"9.9.9")"), std::string::npos);
  // The overlay is transparent before its first page; the main window opaque.
  EXPECT_EQ(vs["fondo"], Json::parse("[0,0,0,0]"));
  EXPECT_EQ(vs["fondoAntesDeNavegar"], true);
  EXPECT_EQ(vp["fondo"][0], 255);
  // The overlay's window: layered, click-through, no focus, topmost, no taskbar entry.
  const std::uint32_t ext = vs["estiloExt"];
  // Bits are tested one at a time so that a failure prints, in hex, the one that is missing.
  for (std::uint32_t bit : {std::uint32_t(WS_EX_LAYERED), std::uint32_t(WS_EX_TRANSPARENT), std::uint32_t(WS_EX_NOACTIVATE),
                            std::uint32_t(WS_EX_TOPMOST), std::uint32_t(WS_EX_TOOLWINDOW)})
    EXPECT_TRUE(ext & bit) << std::hex << bit;
  const std::uint32_t ext_p = vp["estiloExt"];
  EXPECT_FALSE(ext_p & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOPMOST));
  // The dead renderer was reloaded; the helper process changed nothing.
  EXPECT_EQ(vp.value("recargas", 0), 1);
  EXPECT_EQ(vs.value("recargas", 0), 0);
}

TEST_F(HostWindows, VentanasDesdeOtroHiloYCerrarLaPrincipalTerminaElBucle) {
  ConfiguracionHost c;
  c.id = "prueba.host.ventanas";
  c.ventanas = {ventana("main", "Ventana principal", false)};
  c.recurso = recurso;
  // Both values are atomic because the window event handler and the worker thread started below
  // share them: the worker sets dejar_cerrar and the handler reads it.
  std::atomic<int> pedidos_cerrar{0};
  std::atomic<bool> dejar_cerrar{false};
  // Answering true holds the close back, false lets it go on. Other windows and other events
  // always get false, so they keep the host's normal behaviour.
  c.al_evento_ventana = [&](Host&, const std::string& etiqueta, EventoVentana e) {
    if (etiqueta != "main" || e != EventoVentana::pedido_cerrar) return false;
    ++pedidos_cerrar;
    return !dejar_cerrar.load();  // the first close is held back
  };
  auto app = host_construir(std::move(c), {"prueba"});
  ASSERT_TRUE(app.has_value()) << app.error();
  std::vector<std::string> fallas;
  std::mutex m;
  // Failures are gathered as texts, and the worker goes on with its next check. The list is
  // compared with an empty one after the join, so a single run can report several.
  auto anotar = [&](std::string t) {
    std::lock_guard<std::mutex> l(m);
    fallas.push_back(std::move(t));
  };
  std::thread hilo;
  std::vector<EventoEjecucion> eventos;
  auto codigo = (*app)->ejecutar([&](Host& h, EventoEjecucion e) {
    eventos.push_back(e);
    if (e != EventoEjecucion::listo) return;
    hilo = std::thread([&h, &anotar, &dejar_cerrar] {
      // Polls up to 200 times at 10 ms, about two seconds, then asks once more and returns that
      // last answer.
      auto esperar = [&](auto cond) {
        for (int i = 0; i < 200 && !cond(); ++i) std::this_thread::sleep_for(10ms);
        return cond();
      };
      if (!h.existe_ventana("main")) anotar("no existe main");
      if (h.existe_ventana("nada")) anotar("existe una ventana que no se creó");
      if (auto v = h.ventana_visible("main"); !v || *v) anotar("main arrancó visible");
      // A success is itself the failure here. The "r ||" must come first, since error() may be
      // read only when the call failed. The text is compared exactly, so rewording it in the host
      // breaks this test.
      if (auto r = h.ventana_enfocar("main"); r || r.error() != "La ventana está oculta.") anotar("enfocó una ventana oculta");
      if (!h.ventana_mostrar("main")) anotar("no se pudo mostrar");
      if (auto v = h.ventana_visible("main"); !v || !*v) anotar("main no quedó visible");
      if (!h.ventana_ocultar("main")) anotar("no se pudo ocultar");
      if (auto v = h.ventana_visible("main"); !v || *v) anotar("main no quedó oculta");
      if (auto r = h.ventana_mostrar("nada"); r || r.error() != "No existe la ventana nada.") anotar("mostró una ventana que no existe");
      if (auto r = h.crear_ventana(ventana("main", "otra", false)); r || r.error() != "Ya existe la ventana main.") anotar("creó dos main");
      if (!h.crear_ventana(ventana("extra", "Ventana extra", false))) anotar("no creó la extra");
      if (!h.existe_ventana("extra")) anotar("no existe la extra");
      if (h.argumentos() != std::vector<std::string>{"prueba"}) anotar("argumentos cambiados");
      HWND w = FindWindowW(L"OmbrevaleLumo.Ventana", L"Ventana principal");
      // Without the window nothing below could close it and the loop would go on, so the worker
      // ends it with 4, a code seen nowhere else in this test.
      if (!w) {
        anotar("no se encontró la ventana principal");
        h.salir(4);
        return;
      }
      PostMessageW(w, WM_CLOSE, 0, 0);  // held back by the handler
      // PostMessageW returns at once, so the loop gets some time to pass the close to the handler
      // before the window is checked.
      std::this_thread::sleep_for(200ms);
      if (!h.existe_ventana("main")) anotar("se cerró aunque el manejador lo impidió");
      // Set before the message is posted, so the handler already sees it when the second close
      // arrives. The window "extra" is still open at that point: closing "main" alone has to end
      // the loop.
      dejar_cerrar = true;
      PostMessageW(w, WM_CLOSE, 0, 0);  // now it closes, and the program ends
      if (!esperar([&] { return !IsWindow(w); })) anotar("la ventana no se cerró");
    });
  });
  if (hilo.joinable()) hilo.join();
  ASSERT_TRUE(codigo.has_value()) << codigo.error();
  EXPECT_EQ(*codigo, 0);
  EXPECT_EQ(fallas, std::vector<std::string>{});
  // One close held back and one let through. Less than 2 would mean that a close never reached the
  // handler.
  EXPECT_EQ(pedidos_cerrar.load(), 2);
  EXPECT_EQ(eventos, (std::vector<EventoEjecucion>{EventoEjecucion::listo, EventoEjecucion::salida_pedida, EventoEjecucion::salida}));
}

TEST_F(HostWindows, UnaPreparacionFallidaTerminaElBucleConSuTexto) {
  ConfiguracionHost c;
  c.id = "prueba.host.preparar";
  c.ventanas = {ventana("main", "Ventana que falla", false)};
  // A failure here has to come out of ejecutar as its error, with the same text, and the ready
  // event must never be sent.
  c.preparar = [](Host&) -> Resultado<void> { return fallo("No se pudo preparar."); };
  auto app = host_construir(std::move(c), {"prueba"});
  ASSERT_TRUE(app.has_value()) << app.error();
  bool listo = false;
  auto codigo = (*app)->ejecutar([&](Host&, EventoEjecucion e) { listo = listo || e == EventoEjecucion::listo; });
  ASSERT_FALSE(codigo.has_value());
  EXPECT_EQ(codigo.error(), "No se pudo preparar.");
  EXPECT_FALSE(listo);
}

// The tray's menu is read from the open popup itself, then closed.
struct MenuVisto {
  std::vector<std::pair<UINT, std::wstring>> items;
  bool visto = false;
};
// Global because the timer procedure below gets no pointer through which to return its result.
MenuVisto g_menu;
void CALLBACK mirar_menu(HWND, UINT, UINT_PTR id, DWORD) {
  // #32768 is the window class Windows gives to popup menus. While none is open the timer is left
  // running and looks again at the next tick.
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (!popup) return;
  KillTimer(nullptr, id);
  HMENU m = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; m && i < GetMenuItemCount(m); ++i) {
    wchar_t t[128] = {};
    GetMenuStringW(m, static_cast<UINT>(i), t, 128, MF_BYPOSITION);
    // The separator is stored too, with an empty text, so positions here match those in the menu's
    // definition.
    g_menu.items.emplace_back(GetMenuItemID(m, i), t);
  }
  g_menu.visto = true;
  // Ends the menu's modal loop, which lets the SendMessageW that opened the menu return to the
  // script.
  EndMenu();
}

TEST_F(HostWindows, BandejaConSuMenuYSusClics) {
  ConfiguracionHost c;
  c.id = "prueba.host.bandeja";
  c.nombre = "Prueba";
  c.ventanas = {ventana("main", "Ventana con bandeja", false)};
  std::vector<std::string> menu_elegido;
  std::vector<EventoBandeja> clics;
  c.preparar = [&](Host& h) -> Resultado<void> {
    DefinicionBandeja b;
    b.id = "principal";
    b.descripcion = "Bandeja de prueba";
    b.menu = {{"abrir", "Abrir & mirar"}, {"", ""}, {"salir", "Salir"}};
    auto r = h.crear_bandeja(b, [&](const std::string& id) { menu_elegido.push_back(id); },
                             [&](EventoBandeja e) { clics.push_back(e); });
    if (!r) return r;
    // The definition is passed again unchanged. The second call must fail with exactly this text;
    // any other outcome fails the preparation, and ejecutar then returns that error.
    if (auto otra = h.crear_bandeja(b, {}, {}); otra || otra.error() != "La bandeja ya existe.")
      return fallo("se creó una segunda bandeja");
    return {};
  };
  auto app = host_construir(std::move(c), {"prueba"});
  ASSERT_TRUE(app.has_value()) << app.error();
  Resultado<void> notificacion;
  int etapa = 0;
  auto codigo = (*app)->ejecutar([&](Host& h, EventoEjecucion e) {
    if (e != EventoEjecucion::listo) return;
    Guion::correr(h, [&] {
      HWND oculta = FindWindowW(L"OmbrevaleLumo.Host", nullptr);
      if (!oculta) return false;
      // Has to equal the message number the host gave its tray icon, since the test plays the
      // shell by sending it straight to the hidden window.
      constexpr UINT BANDEJA = WM_APP + 2;
      if (etapa == 0) {
        // A left click, in either form the shell may send it (only one applies).
        SendMessageW(oculta, BANDEJA, 0, MAKELPARAM(NIN_SELECT, 1));
        SendMessageW(oculta, BANDEJA, 0, MAKELPARAM(WM_LBUTTONUP, 1));
        notificacion = h.notificar("Título", "Cuerpo de la notificación");
        etapa = 1;
        // A right click opens the menu (modal); a timer reads and closes it.
        SetTimer(nullptr, 0, 50, &mirar_menu);
        // This call does not return while the menu is open, so the timer that closes it had to be
        // set first. Meanwhile the script's own ticks stop at ocupado_.
        SendMessageW(oculta, BANDEJA, 0, MAKELPARAM(WM_CONTEXTMENU, 1));
        // The other form is tried only if the first opened no menu. mirar_menu stops its timer
        // after one reading, so a second menu would have nothing to close it.
        if (!g_menu.visto) SendMessageW(oculta, BANDEJA, 0, MAKELPARAM(WM_RBUTTONUP, 1));
        return false;
      }
      if (!g_menu.visto) return false;
      // Plays a choice of each real entry. The separator has id 0, and Windows gives -1 for an
      // entry that opens a submenu, so both are skipped.
      for (const auto& [id, texto] : g_menu.items)
        if (id != 0 && id != static_cast<UINT>(-1)) SendMessageW(oculta, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      SendMessageW(oculta, WM_COMMAND, MAKEWPARAM(60000, 0), 0);  // no such item
      return true;
    });
  });
  ASSERT_TRUE(codigo.has_value()) << codigo.error();
  EXPECT_EQ(*codigo, 0);
  ASSERT_TRUE(g_menu.visto);
  ASSERT_EQ(g_menu.items.size(), 3u);
  EXPECT_EQ(g_menu.items[0].second, L"Abrir && mirar");  // a literal "&", not an access key
  EXPECT_EQ(g_menu.items[1].second, L"");
  EXPECT_EQ(g_menu.items[2].second, L"Salir");
  EXPECT_EQ(menu_elegido, (std::vector<std::string>{"abrir", "salir"}));
  ASSERT_FALSE(clics.empty());
  // Both forms of the left click were sent but one must be counted: a host that reacted to both
  // would give 2.
  EXPECT_EQ(std::count(clics.begin(), clics.end(), EventoBandeja::clic_izquierdo_soltado), 1);
  EXPECT_EQ(std::count(clics.begin(), clics.end(), EventoBandeja::clic_derecho), 1);
  EXPECT_TRUE(notificacion.has_value()) << notificacion.error();
}

TEST_F(HostWindows, UnSegundoArranqueLePasaSusArgumentosYTerminaConCero) {
  ConfiguracionHost c;
  c.id = "prueba.host.instancia";
  c.ventanas = {ventana("main", "Ventana de instancia", false)};
  std::vector<std::string> recibidos;
  std::string directorio;
  // Called in the first process when the later start hands over. Ending with 0 here is what tells
  // a hand-over from the codes 5 and 6 used below.
  c.segunda_instancia = [&](Host& h, std::vector<std::string> a, std::string d) {
    recibidos = std::move(a);
    directorio = std::move(d);
    h.salir(0);
  };
  auto app = host_construir(std::move(c), {"prueba"});
  ASSERT_TRUE(app.has_value()) << app.error();
  wchar_t propio[MAX_PATH];
  GetModuleFileNameW(nullptr, propio, MAX_PATH);
  std::wstring segunda = propio;
  // Keeps the folder with its last separator and changes the file name: C:\x\host.exe becomes
  // C:\x\prueba-segunda.exe.
  segunda = segunda.substr(0, segunda.find_last_of(L"\\/") + 1) + L"prueba-segunda.exe";
  // A starting value other than 0, so the check for 0 passes only if the exit code was really
  // read.
  DWORD salida_segunda = 12345;
  std::thread hilo;
  auto codigo = (*app)->ejecutar([&](Host& h, EventoEjecucion e) {
    if (e != EventoEjecucion::listo) return;
    // The wait is on its own thread because the loop must keep running to receive the hand-over;
    // waiting in this callback would block the very thing being waited for.
    hilo = std::thread([&, segunda] {
      // Kept in a string of its own because CreateProcessW may write into the command line it is
      // given. The quotes keep "con espacio" as one argument, and the ñ and ú check that the text
      // survives the trip between processes.
      std::wstring linea = L"\"" + segunda + L"\" prueba.host.instancia --minimizada \"con espacio\" \"ñandú\"";
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (!CreateProcessW(segunda.c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        h.salir(5);
        return;
      }
      WaitForSingleObject(pi.hProcess, 60000);
      GetExitCodeProcess(pi.hProcess, &salida_segunda);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      h.salir(6);  // only if the hand-over never came
    });
  });
  if (hilo.joinable()) hilo.join();
  ASSERT_TRUE(codigo.has_value()) << codigo.error();
  EXPECT_EQ(*codigo, 0);
  EXPECT_EQ(salida_segunda, 0u);
  // The program's own name plus four arguments. The name depends on where the tests run, so it is
  // left out of the comparison below.
  ASSERT_EQ(recibidos.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(recibidos.begin() + 1, recibidos.end()),
            (std::vector<std::string>{"prueba.host.instancia", "--minimizada", "con espacio", "ñandú"}));
  EXPECT_FALSE(directorio.empty());
}

}  // namespace

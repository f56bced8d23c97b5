// The host's own rules, without windows: which URIs are the program's, what
// a page may open, the start script, the messages, the instance line, the
// restart's command line and the runtime's registry version.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comun/carpeta_datos.hpp"
#include "plataforma/windows/host/entorno.hpp"
#include "plataforma/windows/host/instancia.hpp"
#include "plataforma/windows/host/puente.hpp"
#include "plataforma/windows/host/ventanas.hpp"
#include "plataforma/windows/utf16.hpp"

namespace {

using namespace lumo;
using namespace lumo::plataforma::windows_host;

// Own means https, this exact host and no port. Scheme and host are compared without regard to
// case, and the path comes back without its query or fragment, so /assets/a.js?v=2#x gives
// /assets/a.js.
TEST(PuenteWindows, UrisPropiasYSusRutas) {
  struct Caso {
    const char* uri;
    // nullopt marks a URI that is not the program's. An own URI with no path gives "/", never an
    // empty text.
    std::optional<std::string> ruta;
  };
  // The refused ones are near misses: a longer host, a port, a host one letter short, and an
  // address where lumo.invalid is just the user name before the @ and the real host is
  // example.com.
  const Caso casos[] = {
      {"https://lumo.invalid", "/"},
      {"https://lumo.invalid/", "/"},
      {"https://lumo.invalid/index.html", "/index.html"},
      {"HTTPS://LUMO.INVALID/assets/a.js?v=2#x", "/assets/a.js"},
      {"https://lumo.invalid?x", "/"},
      {"https://lumo.invalid.example/", std::nullopt},
      {"https://lumo.invalid:8443/", std::nullopt},
      {"https://lumo.invalid@example.com/", std::nullopt},
      {"http://lumo.invalid/", std::nullopt},
      {"https://lumo.invali", std::nullopt},
      {"lumo://app/index.html", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ruta_de_uri(c.uri), c.ruta) << c.uri;
    // Both functions have to agree on every case, so a change in one that the other does not
    // follow shows up here.
    EXPECT_EQ(uri_propia(c.uri), c.ruta.has_value()) << c.uri;
  }
}

TEST(PuenteWindows, LoQueUnaPaginaPuedeAbrir) {
  prueba::CarpetaDatos datos;
  const auto carpeta = datos.datos;
  std::filesystem::create_directories(carpeta);
  const auto archivo = carpeta / "nota.txt";
  std::ofstream(archivo) << "x";
  const std::string c = plataforma::ruta_a_texto(carpeta), a = plataforma::ruta_a_texto(archivo);
  struct Caso {
    std::string destino;
    // Whether files may be opened as well as folders. The same nota.txt is refused with false and
    // accepted with true.
    bool con_archivos;
    std::optional<ClaseDestino> clase;
    std::string texto;  // part of the failure
  };
  // The folder and file cases need things that exist on disk, hence the folder and nota.txt made
  // above. A space in an address or a line break at the end is refused as not valid, even when the
  // rest would be accepted.
  const Caso casos[] = {
      {"https://example.com/a b", false, std::nullopt, "no es válida"},
      {"https://example.com/", false, ClaseDestino::web, ""},
      {"HTTP://example.com/", false, ClaseDestino::web, ""},
      {"https://", false, std::nullopt, "Solo se pueden abrir"},
      {"javascript:alert(1)", false, std::nullopt, "Solo se pueden abrir"},
      {c, false, ClaseDestino::carpeta, ""},
      {a, false, std::nullopt, "Solo se pueden abrir"},
      {a, true, ClaseDestino::archivo, ""},
      {c + "\\no-esta", false, std::nullopt, "No existe"},
      {"\\\\servidor\\compartida", false, std::nullopt, "carpetas de red"},
      {"//servidor/compartida", false, std::nullopt, "carpetas de red"},
      {"carpeta\\relativa", false, std::nullopt, "Solo se pueden abrir"},
      {c + "\n", false, std::nullopt, "no es válida"},
  };
  for (const auto& k : casos) {
    auto r = destino_clasificar(k.destino, k.con_archivos);
    // A row without a class expects a failure, and then just a part of its text is looked for, so
    // the full wording may change around it.
    if (k.clase) {
      ASSERT_TRUE(r.has_value()) << k.destino << ": " << r.error();
      EXPECT_EQ(*r, *k.clase) << k.destino;
    } else {
      ASSERT_FALSE(r.has_value()) << k.destino;
      EXPECT_NE(r.error().find(k.texto), std::string::npos) << k.destino << ": " << r.error();
    }
  }
}

TEST(PuenteWindows, VentanasNuevasSoloHttpsYProgramasQueNoSeCorren) {
  for (auto [uri, ok] : {std::pair{"https://example.com/", true}, std::pair{"HTTPS://example.com/x", true},
                         std::pair{"http://example.com/", false}, std::pair{"https://", false},
                         std::pair{"https://example.com/ x", false}, std::pair{"file:///C:/x", false},
                         std::pair{"javascript:alert(1)", false}})
    EXPECT_EQ(nueva_ventana_permitida(uri), ok) << uri;
  // Windows drops dots and spaces at the end of a file name, so "b.exe." and "b.cmd " would still
  // open the program and have to count as one. A file called just "exe" has no extension and does
  // not.
  for (auto [ruta, ejecutable] : {std::pair{"C:\\a\\b.exe", true}, std::pair{"C:\\a\\b.EXE", true},
                                 std::pair{"C:\\a\\b.exe.", true}, std::pair{"C:\\a\\b.cmd ", true},
                                 std::pair{"C:\\a\\acceso.lnk", true}, std::pair{"C:\\a\\x.ps1", true},
                                 std::pair{"C:\\a\\registro.txt", false}, std::pair{"C:\\a\\exe", false},
                                 std::pair{"C:\\a\\foto.png", false}})
    EXPECT_EQ(archivo_ejecutable(ruta), ejecutable) << ruta;
}

TEST(PuenteWindows, MensajesYGuionDeInicio) {
  EXPECT_EQ(Json::parse(mensaje_respuesta(7, false, "No.")),
            (Json{{"tipo", "respuesta"}, {"id", 7}, {"ok", false}, {"valor", "No."}}));
  EXPECT_EQ(Json::parse(mensaje_evento("x", Json{{"a", "</script>"}})),
            (Json{{"tipo", "evento"}, {"nombre", "x"}, {"payload", {{"a", "</script>"}}}}));
  // Invalid UTF-8 from a command does not break the message.
  EXPECT_FALSE(Json::parse(mensaje_respuesta(1, true, std::string("\xff\xfe", 2)), nullptr, false).is_discarded());
  // The label tries to close its string and add code of its own. It must come out as JSON text
  // with the quote escaped, so that it stays a value inside the script.
  const std::string js = js_inicio("main\"');alert(1)//", "1.2.3", "C:\\Datos");
  EXPECT_NE(js.find(R"("ventana":"main\"');alert(1)//")"), std::string::npos) << js;
  EXPECT_NE(js.find(R"("dirDatos":"C:\\Datos")"), std::string::npos) << js;
  EXPECT_NE(js.find("window.top !== window"), std::string::npos);
  struct Caso {
    std::string texto;
    Json esperado;
  };
  const Caso casos[] = {
      {R"({"a":"\ud83d\ude00"})", Json{{"a", "\xF0\x9F\x98\x80"}}},
      {R"({"a":"\ud83d"})", Json{{"a", "\xEF\xBF\xBD"}}},
      {R"({"a":"\ude00x"})", Json{{"a", "\xEF\xBF\xBDx"}}},
      {R"({"a":"\\ud800"})", Json{{"a", "\\ud800"}}},
  };
  for (const auto& c : casos) EXPECT_EQ(mensaje_analizar(c.texto), c.esperado) << c.texto;
  // Broken JSON gives a discarded value and no exception, so callers must ask is_discarded()
  // before using the result.
  EXPECT_TRUE(mensaje_analizar("{roto").is_discarded());
}

TEST(PuenteWindows, CabecerasDeUnaRespuesta) {
  // Compared whole: the lines are joined by CRLF and there is none after the last one.
  EXPECT_EQ(cabeceras_respuesta("text/css"),
            "Content-Type: text/css\r\nContent-Security-Policy: frame-src 'self'; child-src 'self'; object-src "
            "'none'\r\nX-Content-Type-Options: nosniff");
  // A type can never add a header line of its own.
  EXPECT_EQ(cabeceras_respuesta("text/html\r\nSet-Cookie: x").find("\r\nSet-Cookie"), std::string::npos);
}

TEST(InstanciaWindows, LineaDeUnSegundoArranque) {
  const std::vector<std::string> args = {"C:\\Lumo\\lumo.exe", "--minimizada", "ñ \"x\""};
  std::string linea = instancia_mensaje(args, "C:\\Users\\x");
  // The line break marks the end of the message, and the reader takes the line without it. The
  // quotes and the ñ in the arguments check that nothing is lost on the way.
  ASSERT_EQ(linea.back(), '\n');
  linea.pop_back();
  auto leido = instancia_leer_mensaje(linea);
  ASSERT_TRUE(leido.has_value()) << leido.error();
  EXPECT_EQ(leido->first, args);
  EXPECT_EQ(leido->second, "C:\\Users\\x");
  // Refused in turn: no text, an array in place of the object, an argument that is not a string,
  // an empty list without a directory, and arguments that are not a list.
  for (const char* malo : {"", "[]", R"({"argumentos":[1],"directorio":""})", R"({"argumentos":[]})",
                           R"({"argumentos":"x","directorio":""})"})
    EXPECT_FALSE(instancia_leer_mensaje(malo).has_value()) << malo;
  // Well-formed JSON, refused for its length alone: the reader has a limit somewhere below these
  // 70000 characters.
  EXPECT_FALSE(instancia_leer_mensaje(R"({"argumentos":[")" + std::string(70000, 'a') + R"("],"directorio":""})").has_value());
}

TEST(InstanciaWindows, NombresPorUsuarioYUnaSolaPrimera) {
  auto n = instancia_nombres("com.ejemplo\\raro");
  ASSERT_TRUE(n.has_value()) << n.error();
  // The backslash in the id becomes an underscore, because in these names a backslash separates
  // the namespace from the rest. S-1- is how a Windows user's SID begins, which keeps different
  // users' names apart.
  EXPECT_EQ(n->mutex.rfind(L"Local\\com.ejemplo_raro-instancia-S-1-", 0), 0u);
  EXPECT_EQ(n->tubo.rfind(L"\\\\.\\pipe\\com.ejemplo_raro-instancia-S-1-", 0), 0u);
  auto a = instancia_tomar("prueba.instancia.nombres");
  ASSERT_TRUE(a.has_value()) << a.error();
  EXPECT_TRUE(a->primera);
  // The same name taken twice in one process: the second call succeeds but must say that it is not
  // the first.
  auto b = instancia_tomar("prueba.instancia.nombres");
  ASSERT_TRUE(b.has_value()) << b.error();
  EXPECT_FALSE(b->primera);
  // Nobody listens yet: the later start gives up with the text, not a hang.
  auto r = instancia_avisar(*b, {"x"}, "", std::chrono::milliseconds(300));
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("no responde"), std::string::npos);
  // Only a is released, while b still exists, and c must then be the first. A later start may
  // therefore not keep the name taken.
  instancia_soltar(*a);
  auto c = instancia_tomar("prueba.instancia.nombres");
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(c->primera);
  instancia_soltar(*c);
}

TEST(InstanciaWindows, LaEscuchaContestaYUnSegundoCanalNoSePuedeAbrir) {
  auto in = instancia_tomar("prueba.instancia.escucha");
  ASSERT_TRUE(in.has_value() && in->primera);
  std::mutex m;
  std::vector<std::vector<std::string>> recibidos;
  EscuchaInstancias e;
  ASSERT_TRUE(e.iniciar(in->nombres.tubo, [&](std::vector<std::string> a, std::string) {
    std::lock_guard<std::mutex> l(m);
    recibidos.push_back(std::move(a));
  }));
  // A second listener on the same name is refused (Windows keeps the first
  // pipe instance to its maker; Wine does not enforce that).
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    EscuchaInstancias otra;
    EXPECT_FALSE(otra.iniciar(in->nombres.tubo, {}).has_value());
  }
  // A copy that plays the later start. Its mutex is cleared so that the handle stays with in
  // alone, which is released once at the end.
  Instancia segunda = *in;
  segunda.mutex = nullptr;
  segunda.primera = false;
  // Two notices in a row, because the listener has to be ready again after answering the first.
  for (int i = 0; i < 2; ++i) {
    auto r = instancia_avisar(segunda, {"p", "vez " + std::to_string(i)}, "C:\\", std::chrono::seconds(5));
    EXPECT_TRUE(r.has_value()) << r.error();
  }
  // The listener is stopped before the list is compared, and the order of the two notices must be
  // kept.
  e.detener();
  std::lock_guard<std::mutex> l(m);
  EXPECT_EQ(recibidos, (std::vector<std::vector<std::string>>{{"p", "vez 0"}, {"p", "vez 1"}}));
  instancia_soltar(*in);
}

TEST(VentanasWindows, LineaDeComandosQueSeLeeIgual) {
  // These are the hard cases for quoting: an empty argument, a lone quote, a backslash before a
  // quote, one at the end, and two followed by a space. Windows reads backslashes differently when
  // a quote comes after them.
  const std::vector<std::vector<std::string>> casos = {
      {"C:\\Program Files\\Lumo\\lumo.exe", "--minimizada"},
      {"lumo.exe", "", "a b", "\"", "a\\\"b", "fin\\", "dos\\\\ ", "ñandú"},
      {"lumo.exe", "\\\\servidor\\x", "tab\tdentro"},
  };
  for (const auto& args : casos) {
    const std::wstring linea = linea_de_comandos(args);
    int n = 0;
    // Windows' own parser is the judge: the line is right if it splits back into the same
    // arguments. The array comes as one block, which a single LocalFree releases after the texts
    // have been copied.
    LPWSTR* leidos = CommandLineToArgvW(linea.c_str(), &n);
    ASSERT_NE(leidos, nullptr);
    std::vector<std::string> vuelta;
    for (int i = 0; i < n; ++i) vuelta.push_back(lumo::plataforma::win::a_utf8(leidos[i]));
    LocalFree(leidos);
    // The program name is read by its own rule (no escapes): compare the rest.
    ASSERT_EQ(vuelta.size(), args.size()) << lumo::plataforma::win::a_utf8(linea);
    EXPECT_EQ(std::vector<std::string>(vuelta.begin() + 1, vuelta.end()),
              std::vector<std::string>(args.begin() + 1, args.end()))
        << lumo::plataforma::win::a_utf8(linea);
  }
}

TEST(VentanasWindows, MenuDeLaBandejaEIconoDelPng) {
  // An entry with empty id and text is a separator, and it still uses up a number. From base 500
  // the entries are 500, 501 and 502, so a chosen id minus the base is the position in ids.
  auto m = menu_bandeja_crear({{"abrir", "Abrir"}, {"", ""}, {"a&b", "Uno & dos"}}, 500);
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->ids, (std::vector<std::string>{"abrir", "", "a&b"}));
  ASSERT_EQ(GetMenuItemCount(m->menu), 3);
  EXPECT_EQ(GetMenuItemID(m->menu, 0), 500u);
  EXPECT_EQ(GetMenuItemID(m->menu, 2), 502u);
  wchar_t t[64] = {};
  GetMenuStringW(m->menu, 2, t, 64, MF_BYPOSITION);
  // A single & would underline the next letter as an access key; doubled, it is shown as written.
  EXPECT_STREQ(t, L"Uno && dos");
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  GetMenuItemInfoW(m->menu, 1, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  // The menu belongs to no window, so nothing else would destroy it.
  DestroyMenu(m->menu);
  // Data that is not an image, or no data at all, gives a null icon, so callers must be ready for
  // null.
  EXPECT_EQ(icono_desde_png("no es un png", 16), nullptr);
  EXPECT_EQ(icono_desde_png("", 16), nullptr);
}

TEST(EntornoWindows, VersionesDelRegistroQueCuentanComoInstaladas) {
  // A version counts with exactly four numeric parts that are not all zero. Three parts, an empty
  // part, a dot at the end or a word after the number make it count as not installed.
  for (auto [pv, ok] : {std::pair{"120.0.2210.91", true}, std::pair{"0.0.0.0", false}, std::pair{"", false},
                        std::pair{"120.0.2210", false}, std::pair{"120..1.2", false}, std::pair{"1.2.3.4.", false},
                        std::pair{"120.0.2210.91 beta", false}})
    EXPECT_EQ(version_instalada(pv), ok) << pv;
}

TEST(EntornoWindows, SinCargadorNiRegistroFaltaElRuntime) {
  prueba::CarpetaDatos datos;
  std::filesystem::create_directories(datos.datos);
  auto r = entorno_buscar(datos.datos);  // a folder with no loader in it
  ASSERT_FALSE(r.has_value());
  // The failure is the fixed text meant for the user, and it has to carry the address where the
  // runtime can be downloaded.
  EXPECT_EQ(r.error(), TEXTO_FALTA_RUNTIME);
  EXPECT_NE(r.error().find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
}

TEST(EntornoWindows, ElCargadorDeAlLadoEsElCamino) {
  wchar_t propio[MAX_PATH];
  GetModuleFileNameW(nullptr, propio, MAX_PATH);
  auto r = entorno_buscar(std::filesystem::path(propio).parent_path());
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->via, ViaEntorno::cargador);
  EXPECT_EQ(r->version, "120.0.0.0 falso");
  EXPECT_NE(entorno_describir(*r).find("cargador"), std::string::npos);
}

}  // namespace

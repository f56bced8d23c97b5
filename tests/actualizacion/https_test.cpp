// The update path end to end against a loopback HTTPS server with a test
// certificate, a key pair made here and a stand-in installer (a shell
// script that writes down the arguments it got).
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "actualizacion/actualizacion.hpp"
#include "comun/carpeta_datos.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/proceso.hpp"

namespace lumo::actualizacion {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The length macro counts the terminating NUL, so the text is cut there: 3 bytes need a buffer of
// 5 and give 4 characters. A NUL left in would end up inside the manifest's JSON.
std::string base64(std::string_view bytes) {
  std::string r(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(r.data(), r.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  r.resize(r.find('\0'));
  return r;
}

// Raw key bytes, not base64.
struct Par {
  std::string publica, secreta;
};

Par par_nuevo() {
  Par p{std::string(crypto_sign_PUBLICKEYBYTES, '\0'), std::string(crypto_sign_SECRETKEYBYTES, '\0')};
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(p.publica.data()), reinterpret_cast<unsigned char*>(p.secreta.data()));
  return p;
}

// The signature is detached and has a fixed size, so the length output is not needed and null is
// passed.
std::string firmar(std::string_view datos, const Par& par) {
  std::string f(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(f.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                       reinterpret_cast<const unsigned char*>(par.secreta.data()));
  return f;
}

// Looks every 20 ms on a clock that does not jump with the system time. The last look after the
// deadline catches a file that appeared during the final sleep.
bool esperar_archivo(const fs::path& p, std::chrono::milliseconds plazo) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (std::chrono::steady_clock::now() < fin) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return fs::exists(p);
}

// An unreadable file gives an empty text, so the comparison in the test fails instead of the
// access to the result.
std::string leer(const fs::path& p) {
  auto r = plataforma::leer_archivo(p);
  return r ? *r : std::string();
}

// Gives each test its own folder, certificate, key pair and server process. Test and server talk
// through files in raiz_: "puerto" says it is listening, "publico" holds what it serves,
// "pedidos.log" the requests, and "parar" asks it to end.
class ServidorHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    // sodium_init returns 1 when the library was already initialized, which is the case from the
    // second test on; only a negative value is a failure.
    ASSERT_EQ(sodium_init() >= 0, true);
    raiz_ = carpeta_.carpeta / "servidor";
    fs::create_directories(raiz_ / "publico");
    // The certificate signs itself, so the same cert.pem serves the server and is the one the
    // client trusts. The address must be in subjectAltName because the URLs use an IP and not a
    // name.
    auto cert = plataforma::ejecutar({"openssl",
                                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1",
                                       "-keyout", (raiz_ / "clave.pem").string(), "-out", (raiz_ / "cert.pem").string()},
                                      {}, "", 60s});
    ASSERT_TRUE(cert.has_value()) << cert.error().descripcion;
    ASSERT_EQ(cert->codigo, 0) << cert->error;
    // ejecutar returns only when the process ends, so the server needs its own thread. The 300 s
    // limit ends it if the stop file is never seen.
    hilo_ = std::thread([this] {
      resultado_ = plataforma::ejecutar({"python3",
                                         {std::string(LUMO_FIXTURES) + "/actualizacion/servidor_https.py", raiz_.string(),
                                          (raiz_ / "cert.pem").string(), (raiz_ / "clave.pem").string()},
                                         {}, "", 300s});
    });
    // The port is read from this file and not fixed here; no URL can be built before it exists.
    ASSERT_TRUE(esperar_archivo(raiz_ / "puerto", 20s)) << "el servidor de prueba no arrancó";
    puerto_ = leer(raiz_ / "puerto");
    marca_ = carpeta_.carpeta / "instalado";
    // Writes one argument per line to a temporary name and then renames it, so whoever waits for
    // the marker never reads it half written.
    instalador_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marca_.string() + ".tmp' && mv '" + marca_.string() +
                  ".tmp' '" + marca_.string() + "'\n";
  }

  void TearDown() override {
    // The stop file must come before the join, or the join would wait for the server's time limit.
    // The thread is not joinable when SetUp failed before starting it, and destroying one still
    // joinable would end the whole test program.
    std::ofstream(raiz_ / "parar") << "1";
    if (hilo_.joinable()) hilo_.join();
  }

  std::string url(const std::string& ruta) const { return "https://127.0.0.1:" + puerto_ + "/" + ruta; }

  // A failed ASSERT here leaves only this helper: the test is marked as failed but goes on.
  void publicar(const std::string& nombre, const std::string& contenido) {
    ASSERT_TRUE(plataforma::escribir_atomico(raiz_ / "publico" / nombre, contenido).has_value());
  }

  // A manifest for version `version` whose installer is signed by `firmante`.
  void publicar_version(const std::string& archivo, const std::string& version, const Par& firmante) {
    publicar("instalador.exe", instalador_);
    // In these raw strings \n stays a backslash and an n, which JSON then reads as a line break.
    // The signature covers the exact bytes published as instalador.exe.
    publicar(archivo, R"({"version":")" + version +
                          R"(","notes":"- Red: menos ping\n- Arreglos","pub_date":"2026-12-19T10:00:00Z","platforms":{"linux-x86_64":{"url":")" +
                          url("instalador.exe") + R"(","signature":")" + base64(firmar(instalador_, firmante)) + R"("}}})");
  }

  // Settings that trust the test key and the test certificate, with 0.1.0 as the running version.
  // Tests change single fields before building the Actualizador.
  Ajustes ajustes(std::vector<std::string> direcciones) const {
    Ajustes a;
    a.direcciones = std::move(direcciones);
    a.clave_publica = clave_.publica;
    a.version_actual = "0.1.0";
    a.plataforma = "linux-x86_64";
    a.carpeta = carpeta_.carpeta / "descargas";
    a.certificados = (raiz_ / "cert.pem").string();
    a.plazo_manifiesto = 10s;
    a.plazo_instalador = 20s;
    return a;
  }

  // One JSON object per line. A log that does not exist yet gives an empty list, which the tests
  // read as no request having arrived.
  std::vector<Json> pedidos() const {
    std::vector<Json> r;
    std::ifstream f(raiz_ / "pedidos.log");
    for (std::string l; std::getline(f, l);) r.push_back(Json::parse(l));
    return r;
  }

  prueba::CarpetaDatos carpeta_;
  fs::path raiz_, marca_;
  std::string puerto_, instalador_;
  Par clave_ = par_nuevo();
  std::thread hilo_;
  // Written by the server thread, so it may be read only after the join.
  std::expected<plataforma::Salida, plataforma::FalloProceso> resultado_;
};

// Walks the whole order of calls on one Actualizador: buscar finds the version, descargar fetches
// and verifies its installer, and instalar runs it.
TEST_F(ServidorHttps, UnManifiestoBuenoSeDescargaSeVerificaYSeInstalaEnModoPasivo) {
  publicar_version("latest.json", "0.2.0", clave_);
  Actualizador u(ajustes({url("latest.json")}));
  auto encontrada = u.buscar();
  ASSERT_TRUE(encontrada.has_value()) << encontrada.error();
  ASSERT_TRUE(encontrada->has_value());
  EXPECT_EQ((*encontrada)->currentVersion, "0.1.0");
  EXPECT_EQ((*encontrada)->version, "0.2.0");
  EXPECT_EQ((*encontrada)->body, "- Red: menos ping\n- Arreglos");
  EXPECT_EQ((*encontrada)->date, "2026-12-19T10:00:00Z");

  // The manifest was asked for without caches.
  const auto p = pedidos();
  // Read before the download, so the manifest's request is the only one in the log.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["cabeceras"].value("Cache-Control", ""), "no-cache");
  EXPECT_EQ(p[0]["cabeceras"].value("Pragma", ""), "no-cache");

  std::vector<Json> eventos;
  auto bajada = u.descargar([&](const Json& e) { eventos.push_back(e); });
  ASSERT_TRUE(bajada.has_value()) << bajada.error();
  // At least a start, one piece and an end. How many pieces there are is left open; only their sum
  // must equal the size.
  ASSERT_GE(eventos.size(), 3u);
  EXPECT_EQ(eventos.front()["evento"], "Started");
  EXPECT_EQ(eventos.front()["contentLength"], instalador_.size());
  EXPECT_EQ(eventos.back()["evento"], "Finished");
  std::uint64_t suma = 0;
  for (const auto& e : eventos)
    if (e["evento"] == "Progress") suma += e["chunkLength"].get<std::uint64_t>();
  EXPECT_EQ(suma, instalador_.size());
  EXPECT_FALSE(fs::exists(marca_)) << "la descarga sola no corre nada";

  auto instalado = u.instalar();
  ASSERT_TRUE(instalado.has_value()) << instalado.error();
  // The script may still be running when instalar returns, hence the wait.
  ASSERT_TRUE(esperar_archivo(marca_, 10s)) << "el instalador no corrió";
  EXPECT_EQ(leer(marca_), "/passive\n");
}

TEST_F(ServidorHttps, UnaFirmaDeOtraClaveSeRechazaYNoCorreNada) {
  // The signature is well formed but made with a fresh key, not the one in the settings. buscar
  // therefore still succeeds, and the refusal comes with the download.
  publicar_version("latest.json", "0.2.0", par_nuevo());
  Actualizador u(ajustes({url("latest.json")}));
  auto encontrada = u.buscar();
  ASSERT_TRUE(encontrada.has_value() && encontrada->has_value());
  std::vector<Json> eventos;
  auto bajada = u.descargar([&](const Json& e) { eventos.push_back(e); });
  ASSERT_FALSE(bajada.has_value());
  EXPECT_NE(bajada.error().find("La firma de la actualización no es válida"), std::string::npos) << bajada.error();
  for (const auto& e : eventos) EXPECT_NE(e["evento"], "Finished");
  // Nothing was kept, and the install has nothing to run.
  EXPECT_FALSE(fs::exists(carpeta_.carpeta / "descargas" / "instalador-0.2.0.exe"));
  auto instalado = u.instalar();
  EXPECT_FALSE(instalado.has_value());
  // Absence can only be checked after a pause: a process started by mistake needs time to leave
  // its marker.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(marca_));
}

// The signature has to be checked again at the moment of installing, since the file on disk can
// change after the download verified it. The refused file is also deleted.
TEST_F(ServidorHttps, UnInstaladorCambiadoEnElDiscoDespuesDeBajarloNoSeCorre) {
  publicar_version("latest.json", "0.2.0", clave_);
  Actualizador u(ajustes({url("latest.json")}));
  ASSERT_TRUE(u.buscar().has_value());
  ASSERT_TRUE(u.descargar(nullptr).has_value());
  const auto guardado = carpeta_.carpeta / "descargas" / "instalador-0.2.0.exe";
  ASSERT_TRUE(fs::exists(guardado));
  ASSERT_TRUE(plataforma::escribir_atomico(guardado, instalador_ + "echo otra cosa\n").has_value());
  auto instalado = u.instalar();
  ASSERT_FALSE(instalado.has_value());
  EXPECT_NE(instalado.error().find("no es válida"), std::string::npos);
  EXPECT_FALSE(fs::exists(guardado));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(marca_));
}

TEST_F(ServidorHttps, SiLaPrimeraDireccionNoRespondeUsaLaSegunda) {
  publicar_version("latest.json", "0.3.0", clave_);
  struct Caso {
    const char* nombre;
    std::string primera;
  };
  // Three ways to fail: no connection, an answer of 404, and a good answer whose body is the shell
  // script instead of JSON. Each must lead on to the second address.
  const Caso casos[] = {
      {"nadie escucha", "https://127.0.0.1:1/latest.json"},
      {"no existe el archivo", url("no-esta.json")},
      {"no es un manifiesto", url("instalador.exe")},
  };
  for (const auto& c : casos) {
    Actualizador u(ajustes({c.primera, url("latest.json")}));
    auto r = u.buscar();
    ASSERT_TRUE(r.has_value()) << c.nombre << ": " << r.error();
    ASSERT_TRUE(r->has_value()) << c.nombre;
    EXPECT_EQ((*r)->version, "0.3.0") << c.nombre;
  }
}

TEST_F(ServidorHttps, SinNingunaDireccionQueRespondaFallaNombrandoAmbas) {
  Actualizador u(ajustes({"https://127.0.0.1:1/latest.json", url("tampoco.json")}));
  auto r = u.buscar();
  ASSERT_FALSE(r.has_value());
  // rfind from position 0 tests that the text begins this way. The two checks after it look for a
  // trace of each address: the first by its port, the second by its 404.
  EXPECT_EQ(r.error().rfind("No se pudo buscar la actualización: ", 0), 0u) << r.error();
  EXPECT_NE(r.error().find("127.0.0.1:1"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("404"), std::string::npos) << r.error();
}

TEST_F(ServidorHttps, UnCertificadoQueNoEsDeConfianzaSeRechaza) {
  publicar_version("latest.json", "0.2.0", clave_);
  auto a = ajustes({url("latest.json")});
  a.certificados.clear();  // the system's certificates only
  Actualizador u(std::move(a));
  auto r = u.buscar();
  ASSERT_FALSE(r.has_value());
  // The TLS handshake fails before any HTTP request is sent, so the server has nothing to log.
  EXPECT_TRUE(pedidos().empty()) << "no debería haber llegado ningún pedido";
}

TEST_F(ServidorHttps, DireccionesQueNoSonHttpsNoSePiden) {
  publicar_version("latest.json", "0.2.0", clave_);
  // The same host and port as the working address, so only the scheme can be the reason for the
  // refusal.
  Actualizador u(ajustes({"http://127.0.0.1:" + puerto_ + "/latest.json"}));
  auto r = u.buscar();
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("https"), std::string::npos);
  EXPECT_TRUE(pedidos().empty());
}

TEST_F(ServidorHttps, LaMismaVersionONingunaMasNuevaNoEsActualizacion) {
  // The same version, a lower one, and a pre-release of the same numbers, which ranks below the
  // release. buscar succeeds with an empty result, and descargar then fails because there is
  // nothing to fetch.
  for (const char* version : {"0.1.0", "0.0.9", "0.1.0-beta"}) {
    publicar_version("latest.json", version, clave_);
    Actualizador u(ajustes({url("latest.json")}));
    auto r = u.buscar();
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_FALSE(r->has_value()) << version;
    auto bajada = u.descargar(nullptr);
    EXPECT_FALSE(bajada.has_value()) << version;
  }
}

TEST_F(ServidorHttps, UnInstaladorMasGrandeDeLoPermitidoSeCorta) {
  publicar_version("latest.json", "0.2.0", clave_);
  auto a = ajustes({url("latest.json")});
  // The script's first line alone takes 10 bytes, so the whole installer is over the limit.
  a.maximo_instalador = 10;
  Actualizador u(std::move(a));
  ASSERT_TRUE(u.buscar().has_value());
  auto bajada = u.descargar(nullptr);
  ASSERT_FALSE(bajada.has_value());
  EXPECT_NE(bajada.error().find("más grande"), std::string::npos) << bajada.error();
}

}  // namespace
}  // namespace lumo::actualizacion

// The measurements store: lenient reading, the append rule, what is written,
// and the commands that list, delete and save an image.
#include <gtest/gtest.h>

#include "comun/carpeta_datos.hpp"
#include "comun/host_grabador.hpp"
#include "fps/comandos.hpp"
#include "fps/mediciones.hpp"
#include "plataforma/texto.hpp"

namespace lumo {
namespace {

Medicion medicion(std::string id) {
  Medicion m;
  m.id = id;
  m.fecha = 1'700'000'000'000;
  m.juego = "Juego";
  m.proceso = "juego";
  m.etapa = "antes";
  m.segundos = 60.0;
  m.cuadros = 3600;
  m.fps = 60.0;
  m.low1 = 50.5;
  m.low01 = 40.25;
  m.mediana = 16.7;
  m.grafico = {16.7f, 0.1f};
  m.tirones = {{4.88f, 80.0f, std::nullopt}, {9.5f, 33.3f, "antivirus"}};
  m.hz = 144;
  return m;
}

class Mediciones : public prueba::EnCarpetaDatos {
 protected:
  std::filesystem::path archivo() const { return datos / "mediciones.json"; }
};

TEST_F(Mediciones, IdaYVueltaConOrdenYFlotantesCortos) {
  ASSERT_TRUE(fps_mediciones_guardar({medicion("1"), medicion("2")}));
  const std::string texto = leer(archivo());
  // Declared order, two spaces, 32-bit floats with their shortest text, and
  // "culpable": null written out.
  EXPECT_NE(texto.find("\"id\": \"1\",\n    \"fecha\": 1700000000000,\n    \"juego\": \"Juego\""), std::string::npos)
      << texto;
  EXPECT_NE(texto.find("\"grafico\": [\n      16.7,\n      0.1\n    ]"), std::string::npos) << texto;
  EXPECT_NE(texto.find("\"culpable\": null"), std::string::npos);
  EXPECT_NE(texto.find("\"segundo\": 4.88,"), std::string::npos);
  const auto lista = fps_mediciones_cargar();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[1].id, "2");
  EXPECT_EQ(lista[0].tirones[1].culpable, "antivirus");
  EXPECT_EQ(lista[0].tirones[0].culpable, std::nullopt);
  EXPECT_EQ(lista[0].hz, 144u);
  EXPECT_EQ(lista[0].grafico, (std::vector<float>{16.7f, 0.1f}));
}

TEST_F(Mediciones, MiembrosOpcionalesYRequeridos) {
  struct Caso {
    const char* quitar;  // member removed from the one record
    bool carga;
    Json defecto;        // what it reads back as when it loads
  };
  const Caso casos[] = {
      {"hz", true, 0},       {"mediana", true, 0.0},   {"grafico", true, Json::array()},
      {"tirones", true, Json::array()}, {"cuadros", false, nullptr}, {"id", false, nullptr},
      {"low01", false, nullptr},
  };
  for (const auto& c : casos) {
    Json j = Json::parse(mediciones_texto({medicion("5")}));
    j[0].erase(c.quitar);
    escribir(archivo(), j.dump());
    const auto lista = fps_mediciones_cargar();
    ASSERT_EQ(lista.size(), c.carga ? 1u : 0u) << c.quitar;
    if (c.carga) {
      EXPECT_EQ(Json::parse(medicion_json(lista[0]).dump())[c.quitar], c.defecto) << c.quitar;
    }
  }
}

TEST_F(Mediciones, TextosQueNoSonUnaLista) {
  const std::string bueno = mediciones_texto({medicion("5")});
  struct Caso {
    const char* nombre;
    std::string texto;
    std::size_t cargadas;
  };
  const Caso casos[] = {
      {"bien", bueno, 1},
      {"espacios después", bueno + " \t\r\n", 1},
      {"texto después", bueno + " x", 0},
      {"no es JSON", "{[", 0},
      {"un objeto", "{}", 0},
      {"tipo equivocado", [&] { Json j = Json::parse(bueno); j[0]["cuadros"] = -1; return j.dump(); }(), 0},
      {"tirón sin culpable", [&] { Json j = Json::parse(bueno); j[0]["tirones"][0].erase("culpable"); return j.dump(); }(), 1},
      {"miembro desconocido", [&] { Json j = Json::parse(bueno); j[0]["otro"] = 1; return j.dump(); }(), 1},
  };
  for (const auto& c : casos) {
    escribir(archivo(), c.texto);
    EXPECT_EQ(fps_mediciones_cargar().size(), c.cargadas) << c.nombre;
  }
}

TEST_F(Mediciones, LaCientoUnoSacaLaMasVieja) {
  std::vector<Medicion> lista;
  for (int i = 0; i < 101; ++i) fps_mediciones_anexar(lista, medicion(std::to_string(i)));
  ASSERT_EQ(lista.size(), 100u);
  EXPECT_EQ(lista.front().id, "1");
  EXPECT_EQ(lista.back().id, "100");
}

TEST_F(Mediciones, UnArchivoIlegibleSeApartaAntesDeEscribir) {
  escribir(archivo(), "[{\"id\": \"roto\"");
  EXPECT_TRUE(fps_mediciones_cargar().empty());
  ASSERT_TRUE(fps_mediciones_guardar({medicion("9")}));
  const auto apartados = con_prefijo(datos, "mediciones.json.danado-");
  ASSERT_EQ(apartados.size(), 1u);
  EXPECT_EQ(leer(apartados[0]), "[{\"id\": \"roto\"") << "the damaged file is kept as it was";
  EXPECT_EQ(fps_mediciones_cargar().size(), 1u);
}

TEST_F(Mediciones, BorrarQuitaSoloEseId) {
  ASSERT_TRUE(fps_mediciones_guardar({medicion("1"), medicion("2"), medicion("3")}));
  ASSERT_TRUE(fps_borrar("2"));
  const auto lista = fps_mediciones_cargar();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].id, "1");
  EXPECT_EQ(lista[1].id, "3");
  EXPECT_EQ(fps_mediciones().size(), 2u);
  EXPECT_EQ(fps_mediciones()[1]["id"], "3");
}

TEST_F(Mediciones, BorrarRechazaUnIdDemasiadoLargo) {
  // Written compact, so that any rewrite would show.
  const std::string compacto = Json::parse(mediciones_texto({medicion("1")})).dump();
  escribir(archivo(), compacto);
  for (const std::string& id : {std::string(FPS_ID_MAXIMO + 1, '1'), std::string(1 << 20, 'x')}) {
    auto r = fps_borrar(id);
    ASSERT_FALSE(r) << id.size();
    EXPECT_EQ(r.error(), "El identificador de la medición es demasiado largo.");
    EXPECT_EQ(leer(archivo()), compacto);
  }
  // One at the limit is an ordinary id (that no measurement has here).
  ASSERT_TRUE(fps_borrar(std::string(FPS_ID_MAXIMO, '1')));
  EXPECT_EQ(leer(archivo()), compacto);
}

TEST_F(Mediciones, BorrarQueNoQuitaNadaNoEscribe) {
  // A file we cannot read must not become an empty list because of a delete.
  escribir(archivo(), "no es json");
  ASSERT_TRUE(fps_borrar("1"));
  EXPECT_EQ(leer(archivo()), "no es json");
  EXPECT_TRUE(con_prefijo(datos, "mediciones.json.danado-").empty());
  // Nor is a good file rewritten: a compact one stays compact.
  const std::string compacto = Json::parse(mediciones_texto({medicion("1")})).dump();
  escribir(archivo(), compacto);
  ASSERT_TRUE(fps_borrar("no-existe"));
  EXPECT_EQ(leer(archivo()), compacto);
  EXPECT_EQ(fps_mediciones_cargar().size(), 1u);
}

// A host whose save dialog answers what the test says.
class HostConDialogo : public prueba::HostGrabador {
 public:
  std::optional<std::string> elegida;
  std::vector<std::string> pedidos;
  Resultado<std::optional<std::string>> elegir_archivo_guardar(const std::string& nombre,
                                                               const std::string& extension) override {
    pedidos.push_back(nombre + " " + extension);
    return elegida;
  }
};

TEST_F(Mediciones, GuardarImagenEscribeSoloDondeElDialogoDijo) {
  HostConDialogo host;
  const auto elegida = carpeta / "elegida.png";
  host.elegida = plataforma::ruta_a_texto(elegida);
  const auto pedida = carpeta / "pedida.PNG";
  auto r = fps_guardar_imagen(host, plataforma::ruta_a_texto(pedida), "iVBORw0KGgo=");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json(plataforma::ruta_a_texto(elegida)));
  EXPECT_EQ(leer(elegida), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(std::filesystem::exists(pedida)) << "the page's path only names the file";
  EXPECT_EQ(host.pedidos, (std::vector<std::string>{"pedida.PNG png"}));

  // Cancelled: nothing written, null.
  host.elegida.reset();
  std::filesystem::remove(elegida);
  r = fps_guardar_imagen(host, "x.png", "iVBORw0KGgo=");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  EXPECT_FALSE(std::filesystem::exists(elegida));
}

TEST_F(Mediciones, GuardarImagenEscribeLaRutaDevueltaTalCual) {
  // The dialog gives the final name; what it returns is what is written,
  // and a name that is not a .png is refused, not completed into another
  // file (whose replacement the user never confirmed).
  HostConDialogo host;
  const auto sin_extension = carpeta / "captura";
  const auto completada = carpeta / "captura.png";
  escribir(completada, "ya estaba");
  host.elegida = plataforma::ruta_a_texto(sin_extension);
  auto r = fps_guardar_imagen(host, "captura.png", "iVBORw0KGgo=");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La imagen tiene que ser .png");
  EXPECT_FALSE(std::filesystem::exists(sin_extension));
  EXPECT_EQ(leer(completada), "ya estaba");
  EXPECT_EQ(host.pedidos, (std::vector<std::string>{"captura.png png"}));

  // Upper case is a .png all the same, written under that very name.
  // (Another name: Windows' file names ignore letter case.)
  const auto mayusculas = carpeta / "OTRA CAPTURA.PNG";
  host.elegida = plataforma::ruta_a_texto(mayusculas);
  r = fps_guardar_imagen(host, "captura.png", "iVBORw0KGgo=");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json(plataforma::ruta_a_texto(mayusculas)));
  EXPECT_EQ(leer(mayusculas), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(leer(completada), "ya estaba");
}

TEST_F(Mediciones, GuardarImagenRechazaAntesDePreguntar) {
  HostConDialogo host;
  host.elegida = plataforma::ruta_a_texto(carpeta / "a.png");
  struct Caso {
    const char* nombre;
    std::string ruta, png, error;
  };
  // 16384 emoji are 32768 UTF-16 units: one over the longest Windows path.
  std::string ruta_larga;
  for (int i = 0; i < 16384; ++i) ruta_larga += "😀";
  ruta_larga += ".png";
  std::string png_grande(FPS_IMAGEN_BASE64_MAXIMA + 4, 'A');
  const Caso casos[] = {
      {"jpg", "foto.jpg", "iVBORw0KGgo=", "La imagen tiene que ser .png"},
      {"data URL", "a.png", "data:image/png;base64,iVBORw0KGgo=", "El texto no es Base64."},
      {"sin relleno", "a.png", "iVBORw0KGgo", "El texto no es Base64."},
      {"ruta larguísima", std::string(plataforma::RUTA_MAXIMA, 'r') + ".png", "iVBORw0KGgo=",
       "La ruta de la imagen es demasiado larga."},
      {"ruta larga en UTF-16", ruta_larga, "iVBORw0KGgo=", "La ruta de la imagen es demasiado larga."},
      {"imagen enorme", "a.png", png_grande, "La imagen es demasiado grande para guardarla."},
  };
  for (const auto& c : casos) {
    auto r = fps_guardar_imagen(host, c.ruta, c.png);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), c.error) << c.nombre;
  }
  EXPECT_TRUE(host.pedidos.empty());
  EXPECT_FALSE(std::filesystem::exists(carpeta / "a.png"));
  // An image right at the limit is saved.
  auto r = fps_guardar_imagen(host, "a.png", std::string(FPS_IMAGEN_BASE64_MAXIMA, 'A'));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(std::filesystem::file_size(carpeta / "a.png"), FPS_IMAGEN_BASE64_MAXIMA / 4 * 3);
}

TEST_F(Mediciones, SinDialogoNoSeEscribeNada) {
  prueba::HostGrabador host;  // the base host has no save dialog
  auto r = fps_guardar_imagen(host, plataforma::ruta_a_texto(carpeta / "a.png"), "iVBORw0KGgo=");
  ASSERT_FALSE(r);
  EXPECT_FALSE(std::filesystem::exists(carpeta / "a.png"));
}

}  // namespace
}  // namespace lumo

// Audio endpoint ids and specs, and which hibernation backups a revert may
// put back: pure checks, both targets.
#include <gtest/gtest.h>

#include "ajustes_extra/audio.hpp"
#include "ajustes_extra/suspension.hpp"

namespace lumo {
namespace {

// Checks the two guards that decide which registry locations a tweak may touch, with no machine
// behind them. The audio half turns an endpoint id into a spec and tests that
// ajustes_audio_es_spec accepts that spec and refuses near copies. The hibernation half starts
// from a complete backup and damages one part at a time.
constexpr const char* GUID = "{4f1c2a7e-9B3D-4e5f-8a6b-1c2d3e4f5a6b}";

TEST(AudioSpec, IdDeFlujoYClave) {
  // GUID mixes upper and lower case on purpose: both are accepted, and the path keeps the letters
  // as given.
  auto spec = ajustes_audio_spec(std::string("Capture/") + GUID);
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(*spec, (Json{{"ruta", std::string("HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture\\") +
                                    GUID + "\\FxProperties"},
                         {"nombre", "{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5"}}));
}

TEST(AudioSpec, IdsRechazados) {
  // Two texts tell the failures apart. A wrong flow, prefix or length gets the device text; braces
  // around 36 characters that do not form a GUID get the id text. The ñ row has 36 UTF-8 bytes but
  // 35 characters there, so it falls in the first group.
  const std::pair<std::string, std::string_view> casos[] = {
      {std::string("Render") + GUID, TEXTO_AUDIO_DISPOSITIVO},
      {std::string("Output/") + GUID, TEXTO_AUDIO_DISPOSITIVO},
      {std::string("render/") + GUID, TEXTO_AUDIO_DISPOSITIVO},
      // the full Windows endpoint id carries a prefix before the GUID
      {std::string("Render/{0.0.0.00000000}.") + GUID, TEXTO_AUDIO_DISPOSITIVO},
      {"Render/4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b", TEXTO_AUDIO_DISPOSITIVO},
      {"Render/{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6b}\\..", TEXTO_AUDIO_DISPOSITIVO},
      {"Render/{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5añ}", TEXTO_AUDIO_DISPOSITIVO},
      {"", TEXTO_AUDIO_DISPOSITIVO},
      {"Render/{4f1c2a7e-9b3d-4e5f-8a6b-1c2d3e4f5a6g}", TEXTO_AUDIO_ID},
      {"Render/{4f1c2a7e-9b3d-4e5f-8a6b1-c2d3e4f5a6b}", TEXTO_AUDIO_ID},
      {"Render/{4f1c2a7e\\9b3d-4e5f-8a6b-1c2d3e4f5a6b}", TEXTO_AUDIO_ID},
  };
  for (const auto& [id, texto] : casos) EXPECT_EQ(ajustes_audio_spec(id).error(), texto) << id;
}

TEST(AudioSpec, SoloSpecsDeUnExtremoValido) {
  const Json propia = ajustes_audio_spec(std::string("Render/") + GUID).value();
  EXPECT_TRUE(ajustes_audio_es_spec(propia));
  Json otro_nombre = propia;
  otro_nombre["nombre"] = "DeviceState";
  EXPECT_FALSE(ajustes_audio_es_spec(otro_nombre));
  const std::string raiz(AUDIO_RAIZ);
  // Checking just the root and the last component would not do: the first and third paths have
  // both right and still leave the endpoint's own key.
  for (const std::string& ruta :
       {raiz + "Render\\" + GUID + "\\..\\..\\FxProperties", raiz + "Render\\" + GUID + "\\Properties",
        raiz + "Render\\" + GUID + "\\Otra\\FxProperties", raiz + "Render\\{x}\\FxProperties",
        std::string("HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render\\") + GUID +
            "\\FxProperties"}) {
    Json s = propia;
    s["ruta"] = ruta;
    EXPECT_FALSE(ajustes_audio_es_spec(s)) << ruta;
  }
}

Json previo_valido() {
  Json items = Json::array();
  // Items follow the order of ajustes_suspension_specs, so the indexes used below pick fixed
  // entries.
  for (const Json& s : ajustes_suspension_specs())
    items.push_back({{"spec", s}, {"previo", {{"existe", true}, {"clave", true}, {"tipo", "DWord"}, {"valor", 1}}}});
  return {{"existe", true}, {"valor", 1}, {"habilitada", true}, {"tipo", 1}, {"porcentaje", 40}, {"items", items}};
}

TEST(SuspensionPrevio, SoloLosCincoValoresDeEnergia) {
  EXPECT_TRUE(ajustes_suspension_es_previo(previo_valido()));
  Json sin_tipo = previo_valido();
  // Null stands for a value the machine did not have, which a backup may record; a missing field,
  // as with habilitada below, is refused.
  sin_tipo["tipo"] = nullptr;
  sin_tipo["porcentaje"] = nullptr;
  EXPECT_TRUE(ajustes_suspension_es_previo(sin_tipo));

  // Each object entry is a fresh valid backup with one fault, so its refusal can come from nothing
  // else.
  std::vector<Json> malos;
  malos.push_back(previo_valido());
  malos.back()["items"][4]["spec"]["ruta"] = "HKLM:\\SYSTEM\\CurrentControlSet\\Services\\WinDefend";
  malos.push_back(previo_valido());
  malos.back()["items"][1]["spec"]["nombre"] = "Start";
  malos.push_back(previo_valido());
  malos.back()["items"].erase(4);
  malos.push_back(previo_valido());
  malos.back()["items"][0]["previo"] = "borrar";
  malos.push_back(previo_valido());
  malos.back()["porcentaje"] = "50 /h off";  // reaches powercfg's command line
  malos.push_back(previo_valido());
  malos.back()["tipo"] = 1.5;
  malos.push_back(previo_valido());
  malos.back().erase("habilitada");
  malos.push_back(Json::array());
  for (const Json& m : malos) EXPECT_FALSE(ajustes_suspension_es_previo(m)) << m.dump();
}

}  // namespace
}  // namespace lumo

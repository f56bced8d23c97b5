// Where the WebView2 environment comes from. The documented route is the
// loader library beside the program; without it, the installed Evergreen
// runtime is found from its registry keys and its own client library is
// asked directly (that entry point is not documented, so it stays behind
// this one seam, and the host logs which route it took).
#pragma once
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "plataforma/resultado.hpp"
#include "plataforma/windows/host/falta_runtime.hpp"  // generated from falta-runtime.txt
#include "plataforma/windows/host/webview2.hpp"

namespace lumo::plataforma::windows_host {

// Shown (and printed) when no runtime is installed; the program ends with
// 101. The text lives in falta-runtime.txt, which the installer shows too.
inline constexpr const char* TEXTO_FALTA_RUNTIME = LUMO_TEXTO_FALTA_RUNTIME;

enum class ViaEntorno { cargador, cliente };

struct RutaEntorno {
  ViaEntorno via = ViaEntorno::cargador;
  std::filesystem::path biblioteca;  // WebView2Loader.dll or the runtime's client library
  std::string version;               // the runtime's version, when known
  int tipo_runtime = 0;              // client route: 0 = installed Evergreen runtime
};

// A version text of the EdgeUpdate registry keys that means "installed".
bool version_instalada(std::string_view pv);

// Finds the route: the loader beside `programa` (it must report a runtime),
// else the runtime from the registry. Fails with TEXTO_FALTA_RUNTIME when
// there is none.
[[nodiscard]] Resultado<RutaEntorno> entorno_buscar(const std::filesystem::path& carpeta_programa);

// One line for the log: which route and library.
std::string entorno_describir(const RutaEntorno& ruta);

// Starts creating the environment (completion arrives on this thread's
// message loop). The library stays loaded for the life of the process.
[[nodiscard]] Resultado<void> entorno_crear(const RutaEntorno& ruta, const std::wstring& carpeta_datos,
                                           wv2::ICoreWebView2EnvironmentOptions* opciones,
                                           wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* al_crear);

// The host's options object: Spanish (Argentina) for the browser's own
// texts, no extra arguments, no single sign-on.
wv2::ICoreWebView2EnvironmentOptions* opciones_crear();

}  // namespace lumo::plataforma::windows_host

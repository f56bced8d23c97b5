/*
 * Finds a WebView2 runtime, loads the library that can start it and asks for an environment, whose
 * result comes later through a completion handler. The search tries the loader in the program's
 * folder first and the registry second. The route it returns decides which exported function
 * entorno_crear looks up and which arguments it passes. A reference-counted options object with a
 * hand-filled vtable gives the runtime its language, version and switches.
 */
#include "plataforma/windows/host/entorno.hpp"

#include <atomic>
#include <cstdio>
#include <vector>

#include "plataforma/windows/host/com.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma::windows_host {

namespace fs = std::filesystem;
using namespace wv2;

namespace {

constexpr const wchar_t* CLIENTE_RUNTIME = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::string hex(HRESULT hr) {
  char b[16];
  // Two characters of prefix, eight digits and the terminator take 11 of the 16; E_FAIL prints as
  // 0x80004005.
  std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

std::optional<std::wstring> leer_texto(HKEY raiz, const std::wstring& clave, const wchar_t* valor) {
  DWORD tipo = 0, largo = 0;
  // The first call has no buffer and only asks for the size in bytes; the second one fills a
  // string of that size.
  if (RegGetValueW(raiz, clave.c_str(), valor, RRF_RT_REG_SZ, &tipo, nullptr, &largo) != ERROR_SUCCESS || largo == 0)
    return std::nullopt;
  std::wstring r(largo / sizeof(wchar_t), L'\0');
  if (RegGetValueW(raiz, clave.c_str(), valor, RRF_RT_REG_SZ, &tipo, r.data(), &largo) != ERROR_SUCCESS)
    return std::nullopt;
  // The size counts the terminator: a text of 4 letters needs 10 bytes, which makes 5 characters.
  // Cutting at the first null leaves the 4.
  r.resize(wcsnlen(r.c_str(), r.size()));
  return r;
}

std::wstring variable(const wchar_t* nombre) {
  wchar_t b[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(nombre, b, static_cast<DWORD>(std::size(b)));
  // On success n is the length without the terminator, but for a short buffer it is the size
  // needed. A value that does not fit is therefore treated like one that is not set.
  return n && n < std::size(b) ? std::wstring(b, n) : std::wstring();
}

// The loader beside the program; it must say a runtime is there.
std::optional<RutaEntorno> por_cargador(const fs::path& carpeta) {
  const fs::path dll = carpeta / L"WebView2Loader.dll";
  std::error_code ec;
  // The error_code overload makes an unreadable folder count as no loader instead of throwing.
  if (!fs::is_regular_file(dll, ec)) return std::nullopt;
  HMODULE m = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!m) return std::nullopt;
  auto version = reinterpret_cast<VersionDisponible>(
      reinterpret_cast<void*>(GetProcAddress(m, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!version || !GetProcAddress(m, "CreateCoreWebView2EnvironmentWithOptions")) return std::nullopt;
  LPWSTR v = nullptr;
  // The null folder asks about the installed runtime. When the loader finds none, the empty result
  // lets entorno_buscar go on to the registry.
  if (FAILED(version(nullptr, &v)) || !v) {
    if (v) CoTaskMemFree(v);
    return std::nullopt;
  }
  RutaEntorno r;
  r.via = ViaEntorno::cargador;
  r.biblioteca = dll;
  r.version = tomar_texto(v);
  return r;
}

// The installed Evergreen runtime from the EdgeUpdate keys (machine-wide,
// 32-bit view first, then per user), and its client library.
std::optional<RutaEntorno> por_registro() {
  struct Lugar {
    HKEY raiz;
    const wchar_t* clientes;
    const wchar_t* estado;  // where the version folder may be written down
    bool por_usuario;
  };
  const Lugar lugares[] = {
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\",
       L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\", false},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\", L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\",
       false},
      {HKEY_CURRENT_USER, L"Software\\Microsoft\\EdgeUpdate\\Clients\\", L"Software\\Microsoft\\EdgeUpdate\\ClientState\\",
       true},
  };
  for (const auto& l : lugares) {
    auto pv = leer_texto(l.raiz, std::wstring(l.clientes) + CLIENTE_RUNTIME, L"pv");
    // The key can be there without a usable version, so such a place is skipped and the next one
    // is tried.
    if (!pv || !version_instalada(win::a_utf8(*pv))) continue;
    std::vector<fs::path> carpetas;
    // The recorded folder is tried before the usual install path, which ends in the version
    // number; the first folder that holds the client library wins.
    if (auto eb = leer_texto(l.raiz, std::wstring(l.estado) + CLIENTE_RUNTIME, L"EBWebView"); eb && !eb->empty())
      carpetas.emplace_back(*eb);
    const std::wstring base = l.por_usuario ? variable(L"LOCALAPPDATA") : variable(L"ProgramFiles(x86)");
    if (!base.empty()) carpetas.push_back(fs::path(base) / L"Microsoft" / L"EdgeWebView" / L"Application" / *pv);
    for (const auto& c : carpetas) {
      const fs::path dll = c / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
      std::error_code ec;
      if (!fs::is_regular_file(dll, ec)) continue;
      RutaEntorno r;
      r.via = ViaEntorno::cliente;
      r.biblioteca = dll;
      r.version = win::a_utf8(*pv);
      return r;
    }
  }
  return std::nullopt;
}

}  // namespace

bool version_instalada(std::string_view pv) {
  if (pv.empty() || pv == "0.0.0.0") return false;
  // Digits and dots, four parts.
  int puntos = 0;
  // True once the current part has a digit, so "1..2.3" fails at its second dot and "1.2.3." at
  // the end. "120.0.2210.55" passes with three dots and a digit after the last.
  bool digito = false;
  for (char c : pv) {
    if (c == '.') {
      if (!digito) return false;
      ++puntos;
      digito = false;
    } else if (c >= '0' && c <= '9') {
      digito = true;
    } else {
      return false;
    }
  }
  return puntos == 3 && digito;
}

Resultado<RutaEntorno> entorno_buscar(const fs::path& carpeta_programa) {
  if (auto r = por_cargador(carpeta_programa)) return *r;
  if (auto r = por_registro()) return *r;
  return fallo(TEXTO_FALTA_RUNTIME);
}

std::string entorno_describir(const RutaEntorno& ruta) {
  const std::string via = ruta.via == ViaEntorno::cargador ? "WebView2 por el cargador " : "WebView2 por la biblioteca del runtime ";
  return via + win::a_utf8(ruta.biblioteca.native()) + (ruta.version.empty() ? "" : " (versión " + ruta.version + ")");
}

Resultado<void> entorno_crear(const RutaEntorno& ruta, const std::wstring& carpeta_datos,
                              ICoreWebView2EnvironmentOptions* opciones,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* al_crear) {
  // On the loader route por_cargador has already loaded this file, so the call returns the same
  // module with one more reference.
  HMODULE m = LoadLibraryExW(ruta.biblioteca.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!m) return fallo("No se pudo cargar " + win::a_utf8(ruta.biblioteca.native()) + ".");
  HRESULT hr = E_FAIL;
  if (ruta.via == ViaEntorno::cargador) {
    auto crear = reinterpret_cast<CrearEntornoConOpciones>(
        reinterpret_cast<void*>(GetProcAddress(m, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!crear) return fallo("El cargador de WebView2 no tiene la función para crear el entorno.");
    hr = crear(nullptr, carpeta_datos.c_str(), opciones, al_crear);
  } else {
    auto crear = reinterpret_cast<CrearEntornoInterno>(
        reinterpret_cast<void*>(GetProcAddress(m, "CreateWebViewEnvironmentWithOptionsInternal")));
    if (!crear) return fallo("La biblioteca del WebView2 Runtime no tiene la función para crear el entorno.");
    hr = crear(TRUE, ruta.tipo_runtime, carpeta_datos.c_str(), desconocido(opciones), al_crear);
  }
  // This covers a failure to start only; a later one reaches al_crear as its HRESULT.
  if (FAILED(hr)) return fallo("No se pudo iniciar WebView2 (error " + hex(hr) + ").");
  return {};
}

namespace {

// The interface pointer given out is the address of this object, and de() casts it back, so lpVtbl
// must stay the first member. The last release deletes the object, so it has to come from new.
struct Opciones {
  const ICoreWebView2EnvironmentOptionsVtbl* lpVtbl = nullptr;
  std::atomic<ULONG> cuenta{1};
  std::wstring argumentos, idioma = L"es-AR", version = L"120.0.2210.55";
  BOOL sso = FALSE;

  static Opciones* de(ICoreWebView2EnvironmentOptions* p) { return reinterpret_cast<Opciones*>(p); }
  // Hands out a copy that the receiver frees. An empty text gives a null pointer with S_OK, which
  // is not an error; a null pointer for a text that is not empty means memory ran out.
  static HRESULT texto(const std::wstring& t, LPWSTR* salida) {
    if (!salida) return E_POINTER;
    *salida = nullptr;
    if (t.empty()) return S_OK;
    *salida = copia_para_runtime(t);
    return *salida ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT STDMETHODCALLTYPE qi(ICoreWebView2EnvironmentOptions* yo, REFIID iid, void** salida) {
    if (!salida) return E_POINTER;
    *salida = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_ICoreWebView2EnvironmentOptions)) return E_NOINTERFACE;
    *salida = yo;
    sumar(yo);
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE sumar(ICoreWebView2EnvironmentOptions* yo) { return ++de(yo)->cuenta; }
  static ULONG STDMETHODCALLTYPE restar(ICoreWebView2EnvironmentOptions* yo) {
    const ULONG n = --de(yo)->cuenta;
    if (n == 0) delete de(yo);
    return n;
  }
  static HRESULT STDMETHODCALLTYPE get_args(ICoreWebView2EnvironmentOptions* yo, LPWSTR* v) { return texto(de(yo)->argumentos, v); }
  static HRESULT STDMETHODCALLTYPE put_args(ICoreWebView2EnvironmentOptions* yo, LPCWSTR v) {
    de(yo)->argumentos = v ? v : L"";
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_idioma(ICoreWebView2EnvironmentOptions* yo, LPWSTR* v) { return texto(de(yo)->idioma, v); }
  static HRESULT STDMETHODCALLTYPE put_idioma(ICoreWebView2EnvironmentOptions* yo, LPCWSTR v) {
    de(yo)->idioma = v ? v : L"";
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_version(ICoreWebView2EnvironmentOptions* yo, LPWSTR* v) { return texto(de(yo)->version, v); }
  static HRESULT STDMETHODCALLTYPE put_version(ICoreWebView2EnvironmentOptions* yo, LPCWSTR v) {
    de(yo)->version = v ? v : L"";
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_sso(ICoreWebView2EnvironmentOptions* yo, BOOL* v) {
    if (!v) return E_POINTER;
    *v = de(yo)->sso;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_sso(ICoreWebView2EnvironmentOptions* yo, BOOL v) {
    de(yo)->sso = v;
    return S_OK;
  }
  // The runtime calls by position, so the order must match the declared vtable: the three IUnknown
  // methods, then a get and put pair for each property.
  static inline const ICoreWebView2EnvironmentOptionsVtbl tabla{&qi,         &sumar,       &restar,      &get_args,
                                                                &put_args,   &get_idioma,  &put_idioma,  &get_version,
                                                                &put_version, &get_sso,    &put_sso};
};

}  // namespace

// The object starts with a count of one, and that reference belongs to the caller, who must
// release it.
ICoreWebView2EnvironmentOptions* opciones_crear() {
  auto* o = new Opciones();
  o->lpVtbl = &Opciones::tabla;
  return reinterpret_cast<ICoreWebView2EnvironmentOptions*>(o);
}

}  // namespace lumo::plataforma::windows_host

// Windows: the known folders RoamingAppData and LocalAppData.
#include "plataforma/rutas.hpp"

#include <windows.h>
#include <shlobj.h>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// A non-empty variable is the final folder as it stands; ID_APP is appended only to the folder
// Windows gives. An empty variable counts as unset.
Resultado<std::filesystem::path> carpeta_conocida(const char* variable_lumo, REFKNOWNFOLDERID id) {
  if (auto v = entorno_leer(variable_lumo); v && !v->empty()) return texto_a_ruta(*v);
  PWSTR ruta = nullptr;
  HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &ruta);
  if (FAILED(hr)) {
    // The pointer has to be released after a failure too, and CoTaskMemFree accepts null.
    CoTaskMemFree(ruta);
    return fallo(descripcion_error(static_cast<int>(hr)));
  }
  // Copies the text, so the system's buffer can be freed next.
  std::filesystem::path p(ruta);
  CoTaskMemFree(ruta);
  return p / std::wstring(win::a_utf16(ID_APP));
}

}  // namespace

Resultado<std::filesystem::path> dir_datos() { return carpeta_conocida("LUMO_DIR_DATOS", FOLDERID_RoamingAppData); }

Resultado<std::filesystem::path> dir_datos_locales() {
  return carpeta_conocida("LUMO_DIR_LOCAL", FOLDERID_LocalAppData);
}

Resultado<std::filesystem::path> programa_propio() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return fallo(descripcion_error(static_cast<int>(GetLastError())));
    // A truncated path returns the full buffer size, so only a smaller n is complete. With 260
    // units a path of 259 fits; a longer one returns 260 and the loop retries with 520.
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    buf.resize(buf.size() * 2);  // truncated: try a larger buffer
  }
}

// Converts the native UTF-16 directly; path::string() would go through the ANSI code page and
// could lose characters.
std::string ruta_a_texto(const std::filesystem::path& p) { return win::a_utf8(p.native()); }

std::filesystem::path texto_a_ruta(std::string_view utf8) { return std::filesystem::path(win::a_utf16(utf8)); }

}  // namespace lumo::plataforma

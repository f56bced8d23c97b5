/*
 * Reads the attributes and byte ranges of a file that other programs may have open, even while
 * they write to it. Both entry points open the path afresh through one helper and hold the handle
 * in a guard, so each return closes it and nothing carries over between calls. System failures
 * come back as the message text of the last error.
 */
#include "plataforma/archivo_compartido.hpp"

#include <windows.h>

#include <algorithm>

#include "plataforma/archivos.hpp"

namespace lumo::plataforma {
namespace {

constexpr std::uint64_t DE_1601_A_1970 = 116444736000000000ULL;  // 100 ns units

struct Manija {
  HANDLE h;
  ~Manija() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

HANDLE abrir(const std::filesystem::path& ruta) {
  return CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Resultado<DatosArchivo> archivo_compartido_datos(const std::filesystem::path& ruta) {
  Manija m{abrir(ruta)};
  if (m.h == INVALID_HANDLE_VALUE) return fallo(descripcion_error(static_cast<int>(GetLastError())));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(m.h, &info)) return fallo(descripcion_error(static_cast<int>(GetLastError())));
  DatosArchivo r;
  r.tamano = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  // A FILETIME counts 100 ns units from 1601, split in two halves. 116444736000010000 is 10000
  // units past 1970 and gives 1 ms; a time at or before 1970 gives 0, as the unsigned subtraction
  // would otherwise wrap.
  const std::uint64_t escrito =
      static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
  r.modificado_ms = escrito > DE_1601_A_1970 ? (escrito - DE_1601_A_1970) / 10000 : 0;
  return r;
}

// Returns up to maximo bytes from offset desde. Starting at or past the end is no error and gives
// an empty string.
Resultado<std::string> archivo_compartido_leer(const std::filesystem::path& ruta, std::uint64_t desde,
                                               std::size_t maximo) {
  Manija m{abrir(ruta)};
  if (m.h == INVALID_HANDLE_VALUE) return fallo(descripcion_error(static_cast<int>(GetLastError())));
  LARGE_INTEGER a{};
  a.QuadPart = static_cast<LONGLONG>(desde);
  if (!SetFilePointerEx(m.h, a, nullptr, FILE_BEGIN)) return fallo(descripcion_error(static_cast<int>(GetLastError())));
  std::string r(maximo, '\0');
  std::size_t leidos = 0;
  while (leidos < maximo) {
    DWORD n = 0;
    // ReadFile may deliver less than asked, hence the loop; with maximo at 2.5 MiB the requests
    // are at most 1 MiB, 1 MiB and 0.5 MiB.
    const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(maximo - leidos, 1u << 20));
    if (!ReadFile(m.h, r.data() + leidos, pedir, &n, nullptr)) return fallo(descripcion_error(static_cast<int>(GetLastError())));
    if (n == 0) break;
    leidos += n;
  }
  r.resize(leidos);
  return r;
}

}  // namespace lumo::plataforma

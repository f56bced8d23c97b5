// Folder listings and volumes through the Win32 file and volume calls.
#include "plataforma/discos.hpp"

#include <windows.h>

#include "plataforma/archivos.hpp"
#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {

Resultado<std::vector<EntradaCarpeta>> carpeta_listar(std::string_view ruta) {
  std::wstring patron = win::a_utf16(ruta);
  if (patron.empty() || (patron.back() != L'\\' && patron.back() != L'/')) patron += L'\\';
  patron += L'*';
  WIN32_FIND_DATAW f{};
  // The find data are the entry's own metadata: a reparse point is reported
  // as such, never through its target.
  HANDLE h = FindFirstFileExW(patron.c_str(), FindExInfoBasic, &f, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  std::vector<EntradaCarpeta> r;
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND) return r;  // an empty drive root has no entry at all
    return fallo(descripcion_error(static_cast<int>(e)));
  }
  do {
    const std::wstring_view n(f.cFileName);
    if (n == L"." || n == L"..") continue;
    EntradaCarpeta x;
    x.nombre = win::a_utf8(n);
    x.enlace = (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    x.carpeta = (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    x.bytes = x.carpeta || x.enlace ? 0 : (static_cast<std::uint64_t>(f.nFileSizeHigh) << 32) | f.nFileSizeLow;
    r.push_back(std::move(x));
  } while (FindNextFileW(h, &f));
  FindClose(h);
  return r;
}

std::vector<Volumen> volumenes_fijos() {
  std::vector<Volumen> r;
  const DWORD mascara = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mascara & (1u << i))) continue;
    const wchar_t raiz[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    if (GetDriveTypeW(raiz) != DRIVE_FIXED) continue;
    ULARGE_INTEGER libre{}, total{};
    if (!GetDiskFreeSpaceExW(raiz, nullptr, &total, &libre)) continue;
    r.push_back({std::string(1, static_cast<char>('A' + i)) + ":", total.QuadPart, libre.QuadPart});
  }
  return r;
}

}  // namespace lumo::plataforma

// Disk folders of the Linux stand-in: each drive letter is a folder under the
// disk root, and everything below it is real.
#include "plataforma/discos.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "plataforma/archivos.hpp"
#include "plataforma/entorno.hpp"
#include "plataforma/rutas.hpp"

namespace lumo::plataforma {
namespace {

std::filesystem::path raiz_discos() {
  if (auto r = entorno_leer("LUMO_DISCOS"); r && !r->empty()) return texto_a_ruta(*r);
  if (auto l = dir_datos_locales()) return *l / "discos";
  return "/nonexistent-lumo-discos";
}

bool es_letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" / "C:\a\b" -> <root>/C/a/b; nothing for a path without a drive.
// "." and ".." are resolved by name as Windows does, and ".." never climbs
// above the drive's root, so no text leads out of the disk root.
std::optional<std::filesystem::path> local_de(std::string_view ruta) {
  if (ruta.size() < 2 || !es_letra(ruta[0]) || ruta[1] != ':') return std::nullopt;
  if (ruta.size() > 2 && ruta[2] != '\\' && ruta[2] != '/') return std::nullopt;
  char letra = ruta[0];
  if (letra >= 'a' && letra <= 'z') letra = static_cast<char>(letra - 'a' + 'A');
  std::vector<std::string_view> partes;
  std::string_view resto = ruta.substr(2);
  std::size_t i = 0;
  while (i < resto.size()) {
    while (i < resto.size() && (resto[i] == '\\' || resto[i] == '/')) ++i;
    std::size_t j = i;
    while (j < resto.size() && resto[j] != '\\' && resto[j] != '/') ++j;
    const std::string_view parte = resto.substr(i, j - i);
    if (parte == "..") {
      if (!partes.empty()) partes.pop_back();
    } else if (!parte.empty() && parte != ".") {
      partes.push_back(parte);
    }
    i = j;
  }
  std::filesystem::path p = raiz_discos() / std::string(1, letra);
  for (auto parte : partes) p /= texto_a_ruta(parte);
  return p;
}

}  // namespace

Resultado<std::vector<EntradaCarpeta>> carpeta_listar(std::string_view ruta) {
  auto local = local_de(ruta);
  if (!local) return fallo(descripcion_error(ENOENT));
  DIR* d = opendir(local->c_str());
  if (!d) return fallo(descripcion_error(errno));
  std::vector<EntradaCarpeta> r;
  const int fd = dirfd(d);
  struct stat propia{};
  const bool con_propia = fstat(fd, &propia) == 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st{};
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    EntradaCarpeta x;
    x.nombre = e->d_name;
    // A folder of another file system mounted here is a mount point, which
    // Windows reports as a reparse point too.
    x.enlace = S_ISLNK(st.st_mode) || (S_ISDIR(st.st_mode) && con_propia && st.st_dev != propia.st_dev);
    x.carpeta = S_ISDIR(st.st_mode);
    x.bytes = x.carpeta || x.enlace ? 0 : static_cast<std::uint64_t>(st.st_size);
    r.push_back(std::move(x));
  }
  closedir(d);
  return r;
}

std::vector<Volumen> volumenes_fijos() {
  std::vector<Volumen> r;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::filesystem::path p = raiz_discos() / std::string(1, c);
    struct stat st{};
    if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    struct statvfs v{};
    if (statvfs(p.c_str(), &v) != 0) continue;
    r.push_back({std::string(1, c) + ":", static_cast<std::uint64_t>(v.f_blocks) * v.f_frsize,
                 static_cast<std::uint64_t>(v.f_bavail) * v.f_frsize});
  }
  return r;
}

}  // namespace lumo::plataforma

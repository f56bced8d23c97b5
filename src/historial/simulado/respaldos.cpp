/*
 * Resolves the links in both the backups folder and the requested file, then accepts the file only
 * when its text continues the folder's.
 */
#include "historial/simulado/respaldos.hpp"

#include "historial/respaldos.hpp"

namespace lumo::sim {

std::filesystem::path archivo_de_respaldo(const Json& arg, const std::string& ruta) {
  namespace fs = std::filesystem;
  const Error fuera{std::string(TEXTO_FUERA_DE_RESPALDOS)};
  const std::string base = ps_texto(miembro(arg, "respaldos"));
  if (base.empty() || ruta.empty()) throw fuera;
  const fs::path p(ruta);
  if (!p.is_absolute()) throw fuera;
  for (const auto& parte : p)
    if (parte == "..") throw fuera;
  std::error_code ec;
  const fs::path b = fs::weakly_canonical(base, ec);
  if (ec) throw fuera;
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) throw fuera;
  const std::string bt = b.string(), rt = real.string();
  // The size test runs first so that the index into rt is in range. With the base /r/b, /r/b/x
  // passes, while /r/bc/x and /r/b itself are refused.
  if (rt.size() <= bt.size() + 1 || rt.compare(0, bt.size(), bt) != 0 || rt[bt.size()] != '/') throw fuera;
  return real;
}

// The library is only prepended to other scripts: nothing to register.
void registrar_historial(Tabla&) {}

}  // namespace lumo::sim

// The self-update. A check reads the release manifest `latest.json` from the
// first configured endpoint that answers a valid one (the second when the
// first cannot be reached or answers garbage); an update is a manifest whose
// version is newer than the program's. The download keeps the installer only
// when its Ed25519 signature, by the configured public key, is valid; the
// install checks the kept file again before it starts it in passive mode.
//
// Manifest: {"version": "1.2.3", "notes": text?, "pub_date": text?,
//            "platforms": {"windows-x86_64": {"url": "https://...",
//                                             "signature": Base64 of 64 bytes}}}
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/json.hpp"
#include "plataforma/resultado.hpp"
#include "plataforma/texto.hpp"

namespace lumo::actualizacion {

// What the page gets of an update.
struct Actualizacion {
  std::string currentVersion;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
};
void to_json(Json& j, const Actualizacion& a);

struct Manifiesto {
  std::string version;
  std::optional<std::string> notas;
  std::optional<std::string> fecha;
  std::string url;
  std::string firma;  // 64 bytes
};

struct Ajustes {
  std::vector<std::string> direcciones;  // the manifest endpoints, in order
  std::string clave_publica;             // 32 bytes
  std::string version_actual;
  std::string plataforma;                // the manifest's key: "windows-x86_64"
  std::filesystem::path carpeta;         // where the checked installer is kept
  std::string certificados;              // PEM to trust in place of the system's (tests)
  std::chrono::milliseconds plazo_manifiesto{15000};
  std::chrono::milliseconds plazo_instalador{std::chrono::minutes(10)};
  std::size_t maximo_instalador = std::size_t{512} << 20;
};

inline constexpr std::size_t MAXIMO_MANIFIESTO = 1 << 20;

// Strict Base64 (standard alphabet, padding required, no blanks).
using plataforma::base64_leer;

// major.minor.patch with an optional "-pre" part (compared as text; a
// version without it is newer). None when either is not such a version.
std::optional<int> comparar_versiones(std::string_view a, std::string_view b);

[[nodiscard]] Resultado<Manifiesto> manifiesto_leer(std::string_view texto, std::string_view plataforma);

// The build's settings (endpoints, key, version) with the local data folder.
[[nodiscard]] Resultado<Ajustes> ajustes_de_la_app();

// How the installer is started: an .msi through msiexec, anything else
// itself, both with the passive flag.
struct Arranque {
  std::string programa;
  std::vector<std::string> argumentos;
};
Arranque arranque_pasivo(const std::filesystem::path& instalador);

// Progress of a download, as the page's events: Started (contentLength,
// null when not announced), Progress (chunkLength), Finished.
using Progreso = std::function<void(const Json&)>;

class Actualizador {
 public:
  explicit Actualizador(Ajustes ajustes) : ajustes_(std::move(ajustes)) {}

  [[nodiscard]] Resultado<std::optional<Actualizacion>> buscar();
  [[nodiscard]] Resultado<void> descargar(const Progreso& progreso);
  [[nodiscard]] Resultado<void> instalar();

  const Ajustes& ajustes() const { return ajustes_; }

 private:
  Ajustes ajustes_;
  std::mutex m_;
  std::optional<Manifiesto> encontrado_;
  std::optional<std::filesystem::path> descargado_;
};

}  // namespace lumo::actualizacion

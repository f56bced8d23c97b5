// A temporary folder per test for the data directories and the simulated
// Windows' state file.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "plataforma/entorno.hpp"
#include "plataforma/tiempo.hpp"

namespace lumo::prueba {

// Each instance builds its own folder tree and points three environment variables at it, so code
// under test must read them after construction. Destruction deletes the tree and leaves the
// variables set.
class EntornoTemporal {
 public:
  EntornoTemporal() {
    static std::atomic<int> n{0};
    // The clock can repeat within a millisecond; the counter keeps instances of one run apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("lumo-prueba-" + std::to_string(plataforma::ahora_ms()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir_ / "datos");
    std::filesystem::create_directories(dir_ / "local");
    plataforma::entorno_poner("LUMO_DIR_DATOS", (dir_ / "datos").string());
    plataforma::entorno_poner("LUMO_DIR_LOCAL", (dir_ / "local").string());
    plataforma::entorno_poner("LUMO_WINDOWS_SIMULADO", estado().string());
  }
  ~EntornoTemporal() {
    // With an error code, a failed delete does not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path estado() const { return dir_ / "windows-simulado.json"; }

 private:
  std::filesystem::path dir_;
};

}  // namespace lumo::prueba

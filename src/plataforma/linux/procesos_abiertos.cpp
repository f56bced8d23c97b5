// Running processes from /proc: the name is the last part of the program
// the process runs (its comm line when /proc/<pid>/exe cannot be read).
#include "plataforma/procesos_abiertos.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace lumo::plataforma {

std::set<std::string> procesos_abiertos() {
  std::set<std::string> r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::error_code ec2;
    auto exe = std::filesystem::read_symlink(e.path() / "exe", ec2);
    std::string nombre;
    if (!ec2) {
      nombre = exe.filename().string();
      if (nombre.ends_with(" (deleted)")) nombre.resize(nombre.size() - 10);
    } else {
      std::ifstream comm(e.path() / "comm");
      std::getline(comm, nombre);
    }
    if (!nombre.empty()) r.insert(nombre_proceso_normalizado(std::move(nombre)));
  }
  return r;
}

}  // namespace lumo::plataforma

// A temporary data folder per test, set through the environment.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace prueba {

// Sets environment variables, makes a randomly named folder under the system's temporary one, and
// writes and reads whole files as bytes. The folder exists when carpeta_temporal returns it, and
// removing it is left to the caller.
inline void poner_entorno(const char* clave, const std::string& valor) {
#ifdef _WIN32
  _putenv_s(clave, valor.c_str());
#else
  setenv(clave, valor.c_str(), 1);
#endif
}

inline std::filesystem::path carpeta_temporal(const std::string& prefijo) {
  std::random_device azar;
  auto p = std::filesystem::temp_directory_path() /
           (prefijo + "-" + std::to_string(azar()) + std::to_string(azar()));
  std::filesystem::create_directories(p);
  return p;
}

inline std::string leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void escribir(const std::filesystem::path& p, const std::string& texto) {
  std::filesystem::create_directories(p.parent_path());
  // Binary mode stops Windows from translating line ends, so leer gives back the bytes written
  // here.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << texto;
}

}  // namespace prueba

// A stand-in "powershell" for the runner's tests. What it does is chosen by
// LUMO_FALSO:
//   literal (default): prints LUMO_FALSO_RESPUESTA, %XX escapes decoded
//   eco: prints {"entrada": <standard input>, "argumentos": [...], "hay_arg",
//        "arg", "politica"} so tests see exactly what arrived
//   grande: writes LUMO_FALSO_BYTES bytes to both outputs before reading its
//        input, then answers {"leidos": n}
// With LUMO_FALSO_CUENTA set, every run appends one "x" to that file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

std::string decodificar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::string leer_entrada() {
  return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (std::string cuenta = variable("LUMO_FALSO_CUENTA"); !cuenta.empty()) std::ofstream(cuenta, std::ios::app) << 'x';
  std::string modo = variable("LUMO_FALSO");
  if (modo == "eco") {
    std::string entrada = leer_entrada();
    nlohmann::json argumentos = nlohmann::json::array();
    for (int i = 1; i < argc; ++i) argumentos.push_back(argv[i]);
    const char* arg = std::getenv("LUMO_ARG");
    nlohmann::json r = {{"entrada", entrada},
                        {"argumentos", argumentos},
                        {"hay_arg", arg != nullptr},
                        {"arg", arg ? nlohmann::json(arg) : nlohmann::json(nullptr)},
                        {"politica", variable("PSExecutionPolicyPreference")}};
    std::cout << r.dump() << '\n';
    return 0;
  }
  if (modo == "grande") {
    std::size_t bytes = std::stoull(variable("LUMO_FALSO_BYTES"));
    std::string bloque(bytes, 'x');
    std::cout << bloque << std::flush;
    std::cerr << bloque << std::flush;
    std::string entrada = leer_entrada();
    std::cout << "\n{\"leidos\":" << entrada.size() << "}\n";
    return 0;
  }
  leer_entrada();
  std::cout << decodificar(variable("LUMO_FALSO_RESPUESTA"));
  return 3;  // the runner does not look at the exit code
}

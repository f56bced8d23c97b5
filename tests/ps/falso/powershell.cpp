// A stand-in "powershell" for the runner's tests. What it does is chosen by
// LUMO_FALSO:
//   literal (default): prints LUMO_FALSO_RESPUESTA, %XX escapes decoded
//   eco: prints {"entrada": <standard input>, "argumentos": [...], "hay_arg",
//        "arg", "politica"} so tests see exactly what arrived
//   grande: writes LUMO_FALSO_BYTES bytes to both outputs before reading its
//        input, then answers {"leidos": n}
//   colgado: reads its input, then never answers (sleeps two minutes)
//   nieto: starts a copy of itself in "colgado" mode that inherits both
//        outputs, then hangs as well: only ending the whole tree closes them
//   segun_texto: hangs like "colgado" when the text sent calls Start-Sleep,
//        else answers like "literal" (hung and healthy runs side by side
//        without changing the environment while runs read it)
// With LUMO_FALSO_CUENTA set, every run appends one "x" to that file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <spawn.h>
#include <stdlib.h>
extern char** environ;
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

// A copy of this program in "colgado" mode, with our standard handles.
void lanzar_nieto(const char* yo) {
#ifdef _WIN32
  (void)yo;
  SetEnvironmentVariableW(L"LUMO_FALSO", L"colgado");
  wchar_t ruta[MAX_PATH];
  GetModuleFileNameW(nullptr, ruta, MAX_PATH);
  std::wstring linea = std::wstring(L"\"") + ruta + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
#else
  setenv("LUMO_FALSO", "colgado", 1);
  char* argv[] = {const_cast<char*>(yo), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, yo, nullptr, nullptr, argv, environ);
#endif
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
  if (modo == "segun_texto") {
    if (leer_entrada().find("Start-Sleep") != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::minutes(2));
      return 0;
    }
    std::cout << decodificar(variable("LUMO_FALSO_RESPUESTA"));
    return 0;
  }
  if (modo == "colgado" || modo == "nieto") {
    if (modo == "nieto") lanzar_nieto(argv[0]);
    leer_entrada();
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
  }
  leer_entrada();
  std::cout << decodificar(variable("LUMO_FALSO_RESPUESTA"));
  return 3;  // the runner does not look at the exit code
}

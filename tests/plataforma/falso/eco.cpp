// A child for the process tests. Reads all of its input, then prints
// {"argumentos": [...], "var": $LUMO_PRUEBA_VAR or null, "bytes": n} on
// standard output and its input back on standard error, and exits with
// $LUMO_PRUEBA_CODIGO. "--escribir <ruta>" only writes "listo" to that file.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments as UTF-8 (on Windows from the wide command line: the narrow
// argv is in the ANSI code page).
nlohmann::json argumentos_utf8(int argc, char** argv) {
  nlohmann::json a = nlohmann::json::array();
#ifdef _WIN32
  (void)argc, (void)argv;
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 1; i < n; ++i) {
    int largo = WideCharToMultiByte(CP_UTF8, 0, w[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(largo > 0 ? largo - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w[i], -1, s.data(), largo, nullptr, nullptr);
    a.push_back(s);
  }
  LocalFree(w);
#else
  for (int i = 1; i < argc; ++i) a.push_back(argv[i]);
#endif
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--escribir") {
    std::ofstream(argv[2]) << "listo";
    return 0;
  }
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::string entrada{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  nlohmann::json argumentos = argumentos_utf8(argc, argv);
  const char* var = std::getenv("LUMO_PRUEBA_VAR");
  std::cout << nlohmann::json{{"argumentos", argumentos},
                              {"var", var ? nlohmann::json(var) : nlohmann::json(nullptr)},
                              {"bytes", entrada.size()}}
                   .dump()
            << std::flush;
  std::cerr << entrada << std::flush;
  const char* codigo = std::getenv("LUMO_PRUEBA_CODIGO");
  return codigo ? std::atoi(codigo) : 0;
}

// A later start of a program with the application id given first: it hands
// its arguments to the running instance and ends with the run's code.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plataforma/host.hpp"
#include "plataforma/windows/utf16.hpp"

int main() {
  // The wide command line: the narrow argv loses what the code page lacks.
  int n = 0;
  LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(lumo::plataforma::win::a_utf8(w[i]));
  LocalFree(w);
  if (args.size() < 2) return 2;
  lumo::plataforma::ConfiguracionHost c;
  c.id = args[1];
  c.nombre = "Segunda";
  auto app = lumo::plataforma::host_construir(std::move(c), args);
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 101;
  }
  auto codigo = (*app)->ejecutar({});
  return codigo ? *codigo : 101;
}

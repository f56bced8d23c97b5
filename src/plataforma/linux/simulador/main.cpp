// lumo-simulador: stands in for powershell on Linux, with the same protocol.
// It is started as powershell -NoProfile -NonInteractive -Command <reader>,
// reads the whole script on standard input, takes $arg from LUMO_ARG, finds
// the script's name on its last "# lumo-script: <name>" line and answers it
// with the handler of that name, from and on the simulated Windows' state.
// Like the script's trap, a failure prints {"__error": ...}.
#include "plataforma/linux/simulador/registros.hpp"

int main() { return lumo::sim::principal(lumo::sim::registrar_modulos); }

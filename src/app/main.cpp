/*
 * Enters the program and returns app_ejecutar's answer as the exit code.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return lumo::app_ejecutar(argc, argv); }

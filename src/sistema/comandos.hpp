// The functions that answer the small system commands of the command table.
#pragma once
#include "sistema/dialogos.hpp"
#include "sistema/informacion.hpp"
#include "sistema/inicio_windows.hpp"
#include "sistema/sistema.hpp"
#include "sistema/varios.hpp"

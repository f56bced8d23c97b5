// The functions that answer the tweaks' commands of the command table.
#pragma once
#include "ajustes/abrir.hpp"
#include "ajustes/aplicar.hpp"
#include "ajustes/capas.hpp"
#include "ajustes/estado.hpp"
#include "ajustes/timer.hpp"

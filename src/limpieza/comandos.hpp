// The functions that answer the cleanup commands of the command table.
#pragma once
#include "limpieza/limpieza.hpp"

// The function that answers historial_listar in the command table.
#pragma once
#include "historial/historial.hpp"

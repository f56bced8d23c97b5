// The function that answers historial_deshacer in the command table.
#pragma once
#include "deshacer/deshacer.hpp"

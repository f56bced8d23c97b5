// The functions that answer the restore-point commands of the command table.
#pragma once
#include "restauracion/restauracion.hpp"

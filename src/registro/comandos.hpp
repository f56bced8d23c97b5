// The functions that answer the daily log's commands of the command table.
#pragma once
#include "registro/registro.hpp"

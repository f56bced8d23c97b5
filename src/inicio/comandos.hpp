// The functions that answer the start-up entries commands of the command table.
#pragma once
#include "inicio/inicio.hpp"

// The functions that answer the services commands of the command table.
#pragma once
#include "servicios/servicios.hpp"

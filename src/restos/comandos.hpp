// The functions that answer the leftover commands of the command table.
#pragma once
#include "restos/restos.hpp"

// The functions that answer the RAM commands of the command table.
#pragma once
#include "ram/ram.hpp"

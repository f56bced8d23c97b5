// The functions that answer the repair commands of the command table.
#pragma once
#include "reparar/reparar.hpp"

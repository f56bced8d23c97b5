// The functions that answer the power plan commands of the command table.
#pragma once
#include "energia/energia.hpp"

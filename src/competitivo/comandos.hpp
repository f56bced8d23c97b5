// The functions that answer the competitive mode's commands of the command table.
#pragma once
#include "competitivo/juegos.hpp"
#include "competitivo/prefs.hpp"

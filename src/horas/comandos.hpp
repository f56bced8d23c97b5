// The functions that answer the play-hours commands of the command table.
#pragma once
#include "horas/horas.hpp"

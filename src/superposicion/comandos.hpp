// The functions that answer the overlay's commands of the command table.
#pragma once
#include "superposicion/config.hpp"
#include "superposicion/medir.hpp"

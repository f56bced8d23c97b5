// The functions that answer the temperature driver's command of the command
// table.
#pragma once
#include "temperatura/temperatura.hpp"

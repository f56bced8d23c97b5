// The functions that answer the configuration's commands of the command table.
#pragma once
#include "config/config.hpp"

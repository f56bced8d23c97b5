// The functions that answer the disk tool's commands.
#pragma once
#include "disco/disco.hpp"

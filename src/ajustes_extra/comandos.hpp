// The functions that answer this module's commands of the command table.
#pragma once
#include "ajustes_extra/audio.hpp"

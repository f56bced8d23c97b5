// The functions that answer the uninstaller's commands of the command table.
#pragma once
#include "apps/apps.hpp"

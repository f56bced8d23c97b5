// The functions that answer the installed-programs commands of the command
// table.
#pragma once
#include "apps/instalar.hpp"

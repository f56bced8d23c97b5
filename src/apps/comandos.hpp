// The functions that answer the installed-programs commands of the command
// table: the uninstaller and the program installer.
#pragma once
#include "apps/apps.hpp"
#include "apps/instalar.hpp"

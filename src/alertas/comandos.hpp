// The functions that answer the alerts' commands of the command table.
#pragma once
#include "alertas/alertas.hpp"

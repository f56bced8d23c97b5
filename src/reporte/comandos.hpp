// The functions that answer the session-report command of the command table.
#pragma once
#include "reporte/reporte.hpp"

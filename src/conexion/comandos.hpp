// The functions that answer the connection-test and latency commands.
#pragma once
#include "conexion/conexion.hpp"

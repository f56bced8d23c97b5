// The functions that answer the network commands of the command table.
#pragma once
#include "red/red.hpp"
#include "red/dns.hpp"

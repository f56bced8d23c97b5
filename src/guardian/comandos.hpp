// The functions that answer the guardian's commands of the command table.
#pragma once
#include "guardian/guardian.hpp"

// The functions that answer the review's commands.
#pragma once
#include "revision/revision.hpp"

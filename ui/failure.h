// The core's failure rule; the Qt front-end's defaultReporter() for it is in failure.cpp.
#pragma once

#include "reporting.h"

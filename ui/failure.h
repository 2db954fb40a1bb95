#pragma once

// The failure rule is the core's; this front-end's defaultReporter() (failure.cpp) ends Qt's
// press in progress and shows Qt's message box.
#include "reporting.h"

// Named start-up and run-time steps that only a test build can make fail.
#pragma once

namespace Huevane {

// True when the test build was told to make this step fail. The program's own definition says
// no to every step; the failure tests link one that reads the step's name from the environment.
bool failsForTest(const char *step);

} // namespace Huevane

// The failure tests' definition of the named-step switch: HUEVANE_TEST_FAIL names the step.
#include "faults.h"

#include <cstdlib>
#include <cstring>

namespace Huevane {

bool failsForTest(const char *step)
{
    const char *named = std::getenv("HUEVANE_TEST_FAIL");
    return named && std::strcmp(named, step) == 0;
}

} // namespace Huevane

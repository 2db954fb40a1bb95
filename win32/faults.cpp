// The shipped program's answer for every named step: it never fails one on purpose. Alone in
// its file, so that a test executable's own definition replaces it at link time.
#include "faults.h"

namespace Huevane {

bool failsForTest(const char *) { return false; }

} // namespace Huevane

#pragma once

#include "errors.h"

namespace Huevane {

// Call from inside a catch block: shows the exception in flight by the default report, or drops
// it when it is an Abort. Never throws.
void reportCurrentException() noexcept;

// Every handler runs under this, so that no exception unwinds through Qt's event machinery.
template<typename Function> void guarded(Function &&function) noexcept
{
    try {
        function();
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace Huevane

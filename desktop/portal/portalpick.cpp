// The portal's colour pick (placeholder: no portal is asked yet).
#include "portalpick.h"

#include "messages.h"

#include <QObject>
#include <QTimer>

namespace Desktop {

void pickWithPortal(QObject *context, std::function<void(const PickAnswer &)> done)
{
    QTimer::singleShot(0, context, [done = std::move(done)] {
        done({PickAnswer::Kind::Failed, 0, Huevane::Messages::pickUnsupported});
    });
}

} // namespace Desktop

// The failure report as Qt shows it.
#pragma once

#include <QString>

namespace Huevane {

// The one way a failure is shown: a modal box captioned with the application title, the error
// icon and one OK button, showing the text as it stands (the core's reportText() has made it).
// Returns once the user has dismissed it.
void showDefaultReport(const QString &text);

} // namespace Huevane

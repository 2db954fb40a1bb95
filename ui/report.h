#pragma once

#include <QString>

namespace Huevane {

inline constexpr char16_t applicationTitle[] = u"Huevane";

// The message as the report shows it: a full stop is appended when the last character's code
// point lies above '.', so a sentence ending in a letter, digit or Japanese character gains one
// and one ending in punctuation up to '.', a space or a control character does not.
QString reportText(const QString &message);

// The one way a failure is shown: a modal box captioned with the application title, the error
// icon and one OK button. Returns once the user has dismissed it.
void showDefaultReport(const QString &message);

} // namespace Huevane

// The application object made without an input method, unless the user chose one.
#include "inputmethod.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
const char variable[] = "QT_IM_MODULE";
}

NoInputMethod::NoInputMethod()
{
    if (qEnvironmentVariableIsSet(variable))
        return;
    // The X11 platform takes "none" for no input method at all.
    m_ours = qputenv(variable, QByteArrayLiteral("none"));
}

void NoInputMethod::applicationMade()
{
    if (m_ours)
        qunsetenv(variable);
    m_ours = false;
}

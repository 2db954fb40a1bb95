// Qt's default report of a failure: a press in progress is ended, then Qt's message box shown.
#include "failure.h"

#include "report.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace Huevane {

namespace {

// Until its last button is let go, Qt sends every mouse event to the control that a press began
// on (an implicit grab), and that control may be stepping (a slider's arrow held) or dragging.
// The report blocks the window, so that the real release would never reach the control: the
// press ends here, as one dragged off every control and let go there, which clicks nothing.
void cancelPressInProgress()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (held == Qt::NoButton)
        return;
    // Qt hands the release to the pressed control whichever of our windows it is sent to.
    QWidget *window = QApplication::activeWindow();
    if (!window || !window->windowHandle()) {
        window = nullptr;
        const QWidgetList topLevels = QApplication::topLevelWidgets();
        for (QWidget *candidate : topLevels) {
            if (candidate->isVisible() && candidate->windowHandle()) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return;
    const QPointF outside(-1, -1);
    const QPointF global = window->windowHandle()->mapToGlobal(outside);
    for (const Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        if (!(held & button))
            continue;
        held &= ~button;
        QMouseEvent release(QEvent::MouseButtonRelease,
                            outside,
                            outside,
                            global,
                            button,
                            held,
                            QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(window->windowHandle(), &release);
    }
}

class QtReporter final : public Reporter
{
public:
    void endPressInProgress() override { cancelPressInProgress(); }
    std::string fromSystemText(const char *text) override
    {
        return QString::fromLocal8Bit(text).toStdString();
    }
    void show(const std::string &text) override { showDefaultReport(QString::fromStdString(text)); }
};

} // namespace

Reporter &defaultReporter()
{
    static QtReporter reporter;
    return reporter;
}

} // namespace Huevane

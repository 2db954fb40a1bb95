#include "failure.h"

#include "report.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <new>
#include <utility>

namespace Huevane {

namespace {

// The texts for failures that carry no message of their own, in the words the toolkit's own
// messages use.
const char16_t outOfMemory[] = u"メモリが不足しています";
const char16_t unexpectedFailure[] = u"予期しないエラーが発生しました";

// Handlers run on the GUI thread only.
int g_handlerDepth = 0;
std::exception_ptr g_pendingFailure;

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

} // namespace

void reportCurrentException() noexcept
{
    try {
        // A press or drag in progress must not go on behind the report.
        cancelPressInProgress();
        try {
            throw;
        } catch (const Abort &) {
            return;
        } catch (const Failure &failure) {
            showDefaultReport(QString::fromStdString(failure.message()));
        } catch (const std::bad_alloc &) {
            showDefaultReport(QString::fromUtf16(outOfMemory));
        } catch (const std::exception &exception) {
            showDefaultReport(QString::fromLocal8Bit(exception.what()));
        } catch (...) {
            showDefaultReport(QString::fromUtf16(unexpectedFailure));
        }
    } catch (...) {
        // The report itself failed; there is nobody left to tell.
    }
}

namespace detail {

bool enterHandler() noexcept { return g_handlerDepth++ == 0; }

void leaveHandler(bool outermost, std::exception_ptr failure) noexcept
{
    --g_handlerDepth;
    if (!outermost) {
        // The first failure is the one that ended the work; a later one is its consequence.
        if (failure && !g_pendingFailure)
            g_pendingFailure = std::move(failure);
        return;
    }
    // A failure kept by an inner handler that nobody passed on still gets its report, once.
    std::exception_ptr pending = std::exchange(g_pendingFailure, nullptr);
    if (!failure)
        failure = std::move(pending);
    if (!failure)
        return;
    // No handler is running any more: whatever the report's own loop dispatches (a tick, a
    // repaint) is an outermost handler again, with a report of its own.
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace detail

void passOnPendingFailure()
{
    if (g_pendingFailure)
        std::rethrow_exception(std::exchange(g_pendingFailure, nullptr));
}

} // namespace Huevane

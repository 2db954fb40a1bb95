#include "failure.h"

#include "report.h"

#include <QWidget>

#include <new>

namespace Huevane {

void reportCurrentException() noexcept
{
    try {
        // A press or drag in progress must not go on behind the report.
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        try {
            throw;
        } catch (const Abort &) {
            return;
        } catch (const Failure &failure) {
            showDefaultReport(QString::fromStdString(failure.message()));
        } catch (const std::bad_alloc &) {
            showDefaultReport(QStringLiteral("Out of memory"));
        } catch (const std::exception &exception) {
            showDefaultReport(QString::fromLocal8Bit(exception.what()));
        } catch (...) {
            showDefaultReport(QStringLiteral("Unexpected failure"));
        }
    } catch (...) {
        // The report itself failed; there is nobody left to tell.
    }
}

} // namespace Huevane

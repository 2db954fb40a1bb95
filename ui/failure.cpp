#include "failure.h"

#include "report.h"

#include <QWidget>

#include <new>

namespace Huevane {

Failure::Failure(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{}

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
            showDefaultReport(failure.message());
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

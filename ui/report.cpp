// The failure report's message box, deaf to the repeats of a key held before it opened.
#include "report.h"

#include "reporting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace Huevane {

namespace {

// A key held down before the report opened (Enter held on "Clipboard") goes on repeating into
// it; its repeats must not dismiss a report that nobody has read. A new press still does.
class HeldKeyFilter : public QObject
{
public:
    explicit HeldKeyFilter(QWidget *box)
        : m_box(box)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease)
            || !static_cast<QKeyEvent *>(event)->isAutoRepeat() || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        return widget == m_box || m_box->isAncestorOf(widget);
    }

private:
    QWidget *m_box;
};

} // namespace

void showDefaultReport(const QString &text)
{
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(applicationTitle),
                    text,
                    QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    HeldKeyFilter heldKeys(&box);
    QCoreApplication::instance()->installEventFilter(&heldKeys);
    box.exec();
    QCoreApplication::instance()->removeEventFilter(&heldKeys);
}

} // namespace Huevane

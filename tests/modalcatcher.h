// ModalCatcher: the tests' stand-in for the user in front of a message box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Reads and dismisses the message boxes that a test's code opens, so that the real modal report
// can be exercised without anybody at the keyboard.
class ModalCatcher : public QObject
{
public:
    struct Report
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        bool applicationModal;
    };

    ModalCatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_reports.push_back({box->windowTitle(),
                                 box->text(),
                                 box->icon(),
                                 int(box->buttons().size()),
                                 box->windowModality() == Qt::ApplicationModal});
            if (whileShown)
                whileShown();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        m_poll.start(10);
    }

    const QList<Report> &reports() const { return m_reports; }

    // Runs while a box is up, before it is dismissed.
    std::function<void()> whileShown;

private:
    QTimer m_poll;
    QList<Report> m_reports;
};

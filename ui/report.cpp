#include "report.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringView>

namespace Huevane {

QString reportText(const QString &message)
{
    if (message.isEmpty())
        return message;
    const QList<uint> codePoints = QStringView(message).right(2).toUcs4();
    if (codePoints.isEmpty() || codePoints.last() <= u'.')
        return message;
    return message + u'.';
}

void showDefaultReport(const QString &message)
{
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf16(applicationTitle),
                    reportText(message),
                    QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace Huevane

// The label's fit of its box to its text, put off until the window is first exposed.
#include "tlabel.h"

#include "fontheight.h"

#include <QEvent>
#include <QFontMetrics>
#include <QWindow>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
}

void TLabel::setFontHeight(int pixels) { applyFontHeight(this, pixels); }

void TLabel::setText(const QString &text)
{
    // A text cleared while its fit waits leaves the box of the text it replaces, as a fit made
    // at once would have.
    if (text.isEmpty() && m_fitPending)
        fitToText();
    QLabel::setText(text);
    requestFit();
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        requestFit();
}

bool TLabel::event(QEvent *event)
{
    // After the base class: polishing may give the label the style's font.
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Polish:
        requestFit();
        break;
    case QEvent::Show:
        // The window may have got a new native window since the label was polished.
        if (m_fitPending)
            requestFit();
        break;
    default:
        break;
    }
    return handled;
}

bool TLabel::eventFilter(QObject *watched, QEvent *event)
{
    // Delivered before the window's widgets see the exposure, which paints them at once.
    if (watched == m_exposureWatched && event->type() == QEvent::Expose
        && m_exposureWatched->isExposed()) {
        m_exposureWatched->removeEventFilter(this);
        m_exposureWatched = nullptr;
        m_exposed = true;
        if (m_fitPending)
            fitToText();
    }
    return QLabel::eventFilter(watched, event);
}

void TLabel::paintEvent(QPaintEvent *event)
{
    // A last resort: a window is polished before it renders and exposed before it paints, but
    // one whose native window exists and is not yet exposed (winId(), or shown an instant ago)
    // can still be rendered.
    if (m_fitPending)
        fitToText();
    QLabel::paintEvent(event);
}

void TLabel::requestFit()
{
    // The form gives a label its font before its text: fitting an empty label would load a
    // font (the window's size, bold) that no label ever shows.
    if (text().isEmpty())
        return;
    if (!m_exposed && fitWaitsForExposure()) {
        m_fitPending = true;
        return;
    }
    fitToText();
}

bool TLabel::fitWaitsForExposure()
{
    // Showing a window, and rendering one never shown, polish it before anything is drawn.
    if (!testAttribute(Qt::WA_WState_Polished))
        return true;
    QWidget *top = window();
    // Such a window paints without ever being exposed.
    if (top->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    // Polished without a native window: for a render, which paints next.
    QWindow *native = top->windowHandle();
    if (!native)
        return false;
    if (native->isExposed()) {
        m_exposed = true;
        return false;
    }
    watchExposure(native);
    return true;
}

void TLabel::watchExposure(QWindow *window)
{
    if (m_exposureWatched == window)
        return;
    if (m_exposureWatched)
        m_exposureWatched->removeEventFilter(this);
    window->installEventFilter(this);
    m_exposureWatched = window;
}

void TLabel::fitToText()
{
    m_fitPending = false;
    if (text().isEmpty())
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

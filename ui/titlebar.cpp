// The window's own title bar: caption, minimise and close, themed from the palette.
#include "titlebar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <QWindow>

namespace Huevane {

namespace {

constexpr int barHeight = 26;

enum class Glyph { Minimise, Close };

// A button of the bar: its glyph in the caption's colour, on a ground tinted with that colour
// while pointed at, and more while pressed.
class GlyphButton : public QAbstractButton
{
public:
    GlyphButton(Glyph glyph, QWidget *bar)
        : QAbstractButton(bar)
        , m_glyph(glyph)
    {
        const bool minimise = glyph == Glyph::Minimise;
        setObjectName(minimise ? QStringLiteral("MinimiseButton") : QStringLiteral("CloseButton"));
        // A glyph says nothing to a screen reader; the names are what a frame's buttons say.
        const QString name = minimise ? QStringLiteral("Minimise") : QStringLiteral("Close");
        setAccessibleName(name);
        setToolTip(name);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(barHeight - 4, barHeight - 4);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool active = window()->isActiveWindow();
        const QColor ink
            = palette().color(active ? QPalette::HighlightedText : QPalette::WindowText);
        if (isDown() || underMouse()) {
            QColor ground = ink;
            ground.setAlpha(isDown() ? 90 : 45);
            painter.fillRect(rect(), ground);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, 1.6));
        const QRectF mark = QRectF(rect()).adjusted(7, 7, -7, -7);
        if (m_glyph == Glyph::Minimise) {
            painter.drawLine(QPointF(mark.left(), mark.bottom()),
                             QPointF(mark.right(), mark.bottom()));
        } else {
            painter.drawLine(mark.topLeft(), mark.bottomRight());
            painter.drawLine(mark.topRight(), mark.bottomLeft());
        }
    }

private:
    const Glyph m_glyph;
};

class TitleBar : public QWidget
{
public:
    explicit TitleBar(QWidget &form)
        : QWidget(&form)
        , m_form(form)
    {
        setObjectName(QStringLiteral("TitleBar"));
        // The form's keyboard order is its own; the bar is for the pointer alone, as a frame is.
        setFocusPolicy(Qt::NoFocus);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 2, 2, 2);
        layout->setSpacing(2);
        layout->addStretch();
        layout->addWidget(button(Glyph::Minimise, [this] { m_form.showMinimized(); }));
        layout->addWidget(button(Glyph::Close, [this] { m_form.close(); }));
        m_form.installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool active = m_form.isActiveWindow();
        const QPalette &colours = palette();
        painter.fillRect(rect(), colours.color(active ? QPalette::Highlight : QPalette::Mid));
        QFont caption = font();
        caption.setBold(true);
        painter.setFont(caption);
        painter.setPen(colours.color(active ? QPalette::HighlightedText : QPalette::WindowText));
        painter.drawText(rect().adjusted(8, 0, -2 * barHeight, 0),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         m_form.windowTitle());
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The compositor moves the window for as long as the button is held.
        if (event->button() == Qt::LeftButton && m_form.windowHandle())
            m_form.windowHandle()->startSystemMove();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_form
            && (event->type() == QEvent::ActivationChange
                || event->type() == QEvent::WindowTitleChange))
            update();
        return false;
    }

private:
    template<typename Action> QAbstractButton *button(Glyph glyph, Action action)
    {
        auto *button = new GlyphButton(glyph, this);
        connect(button, &QAbstractButton::clicked, this, action);
        return button;
    }

    QWidget &m_form;
};

} // namespace

int addTitleBar(QWidget &form)
{
    // Qt drops the frameless hint from a window that also asks for title bar buttons.
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QList<QWidget *> controls = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (!control->isWindow())
            control->move(control->pos() + QPoint(0, barHeight));
    }
    const QSize client = form.minimumSize();
    form.setFixedSize(client.width(), client.height() + barHeight);
    auto *bar = new TitleBar(form);
    bar->setGeometry(0, 0, client.width(), barHeight);
    return barHeight;
}

} // namespace Huevane

// The window's own title bar: caption, minimise and close, the window menu, in the desktop's look.
#include "titlebar.h"

#include "displayplatform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#if defined(HUEVANE_HAVE_WAYLAND_MENU)
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client-core.h>

#include <dlfcn.h>
#endif

#include <cstdint>

namespace Huevane {

namespace {

constexpr int paletteBarHeight = 26;
// GNOME's header bar: 46 pixels, then a line of its shade; round buttons of 24 pixels, each in
// a square of 34 that takes the clicks, 6 pixels from the bar's end.
constexpr int headerBarHeight = 47;
constexpr int headerButton = 34;
constexpr int headerCircle = 24;
constexpr int headerPadding = 6;

enum class Glyph { Minimise, Close };

// The colours of a look in one state of the window. The header bar's are GNOME's own (its
// light style, and the dark one where the palette is dark): a grey ground with a darker line
// below, ink of the foreground at 80 %, and the buttons' circles the ink at 10 %, more while
// pointed at and pressed. Without the focus the ground is the window's, and all it holds
// shows at half strength.
struct Colours
{
    QColor ground;
    QColor shade;
    QColor ink;
    qreal strength = 1.0;
};

bool darkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

Colours coloursOf(TitleBarLook look, const QPalette &palette, bool active)
{
    if (look == TitleBarLook::Palette) {
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        if (active) {
            const QColor ground = palette.color(group, QPalette::Highlight);
            return {ground, ground, palette.color(group, QPalette::HighlightedText)};
        }
        const QColor ground = palette.color(group, QPalette::Mid);
        return {ground, ground, palette.color(group, QPalette::WindowText)};
    }
    if (darkPalette(palette)) {
        return {active ? QColor(0x30, 0x30, 0x30) : QColor(0x24, 0x24, 0x24),
                QColor(0, 0, 0, 92),
                QColor(0xff, 0xff, 0xff),
                active ? 1.0 : 0.5};
    }
    return {active ? QColor(0xeb, 0xeb, 0xeb) : QColor(0xfa, 0xfa, 0xfa),
            QColor(0, 0, 0, 18),
            QColor(0, 0, 0, 204),
            active ? 1.0 : 0.5};
}

// The caption's font. On GNOME the header bar's title is the interface font in bold, which is
// Cantarell 11 unless the user chose another; Qt 6.4 does not read that choice on GNOME, so
// the default is named, with the desktop's own general font behind it where Cantarell is
// missing.
QFont captionFont(TitleBarLook look, const QFont &inherited)
{
    QFont font = inherited;
    if (look == TitleBarLook::HeaderBar) {
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setFamilies({QStringLiteral("Cantarell"), general.family()});
        font.setPointSizeF(11);
    }
    font.setBold(true);
    return font;
}

// Where a screen reader asks: a widget marked with a role of its own reads with that role.
const char roleProperty[] = "huevaneAccessibleRole";

QAccessibleInterface *markedRole(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

void markRole(QWidget &widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(markedRole);
        return true;
    }();
    (void)installed;
    widget.setProperty(roleProperty, static_cast<int>(role));
}

#if defined(HUEVANE_HAVE_WAYLAND_MENU)
// A call of libwayland-client, taken from the copy Qt's Wayland platform loaded. Linked instead,
// the library would be loaded and relocated at every start, on X11 too, for the two calls here
// (about 0.9 M instructions before main()).
template<typename Function> Function *waylandCall(const char *name)
{
    void *library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto *call = reinterpret_cast<Function *>(::dlsym(library, name));
    // Only the reference taken here: the platform keeps the library for the process's life.
    ::dlclose(library);
    return call;
}
#endif

// xdg_toplevel.show_window_menu: the compositor shows its menu for the window at a point of
// the surface, if it has one, for the press whose serial it is given. Qt 6.4 sends it only
// from its own decorations; the request is made here on the objects its Wayland platform
// hands out.
void showWindowMenu(QWindow &window, QPoint at)
{
#if defined(HUEVANE_HAVE_WAYLAND_MENU)
    if (Desktop::displayPlatform() != Desktop::DisplayPlatform::Wayland)
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    auto *toplevel
        = static_cast<wl_proxy *>(native->nativeResourceForWindow("xdg_toplevel", &window));
    auto *seat = static_cast<wl_proxy *>(native->nativeResourceForIntegration("wl_seat"));
    // The serial of the last input event on the seat: the press being handled.
    const auto serial = static_cast<std::uint32_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
    if (!toplevel || !seat)
        return;
    static auto *const marshal
        = waylandCall<decltype(wl_proxy_marshal_flags)>("wl_proxy_marshal_flags");
    static auto *const version
        = waylandCall<decltype(wl_proxy_get_version)>("wl_proxy_get_version");
    if (!marshal || !version)
        return;
    // Request 4 of xdg_toplevel since its first version: seat, serial, x, y.
    constexpr std::uint32_t showWindowMenuRequest = 4;
    marshal(toplevel,
            showWindowMenuRequest,
            nullptr,
            version(toplevel),
            0,
            seat,
            serial,
            static_cast<std::int32_t>(at.x()),
            static_cast<std::int32_t>(at.y()));
#else
    (void)window;
    (void)at;
#endif
}

// A button of the bar. In the palette's look: its glyph in the caption's colour, on a ground
// tinted with that colour while pointed at, and more while pressed. In the header bar's: a
// circle always, its glyph in the middle.
class GlyphButton : public QAbstractButton
{
public:
    GlyphButton(Glyph glyph, TitleBarLook look, QWidget *bar)
        : QAbstractButton(bar)
        , m_glyph(glyph)
        , m_look(look)
    {
        const bool minimise = glyph == Glyph::Minimise;
        setObjectName(minimise ? QStringLiteral("MinimiseButton") : QStringLiteral("CloseButton"));
        // A glyph says nothing to a screen reader; the names are what a frame's buttons say.
        const QString name = minimise ? QStringLiteral("Minimise") : QStringLiteral("Close");
        setAccessibleName(name);
        setToolTip(name);
        setFocusPolicy(Qt::NoFocus);
        const int side = look == TitleBarLook::HeaderBar ? headerButton : paletteBarHeight - 4;
        setFixedSize(side, side);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Colours colours = coloursOf(m_look, palette(), window()->isActiveWindow());
        painter.setOpacity(colours.strength);
        QRectF mark;
        if (m_look == TitleBarLook::HeaderBar) {
            QColor circle = colours.ink;
            circle.setAlphaF(circle.alphaF() * (isDown() ? 0.3 : underMouse() ? 0.15 : 0.1));
            const QRectF round((width() - headerCircle) / 2.0,
                               (height() - headerCircle) / 2.0,
                               headerCircle,
                               headerCircle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(circle);
            painter.drawEllipse(round);
            mark = QRectF(round.center() - QPointF(4, 4), QSizeF(8, 8));
            painter.setPen(QPen(colours.ink, 2.0, Qt::SolidLine, Qt::RoundCap));
        } else {
            if (isDown() || underMouse()) {
                QColor ground = colours.ink;
                ground.setAlpha(isDown() ? 90 : 45);
                painter.fillRect(rect(), ground);
            }
            mark = QRectF(rect()).adjusted(7, 7, -7, -7);
            painter.setPen(QPen(colours.ink, 1.6));
        }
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
    const TitleBarLook m_look;
};

class TitleBar : public QWidget
{
public:
    TitleBar(QWidget &form, TitleBarLook look)
        : QWidget(&form)
        , m_form(form)
        , m_look(look)
    {
        setObjectName(QStringLiteral("TitleBar"));
        // The form's keyboard order is its own; the bar is for the pointer alone, as a frame is.
        setFocusPolicy(Qt::NoFocus);
        markRole(*this, QAccessible::TitleBar);
        setAccessibleName(m_form.windowTitle());
        auto *layout = new QHBoxLayout(this);
        if (look == TitleBarLook::HeaderBar) {
            const int slack = headerBarHeight - 1 - headerButton;
            layout->setContentsMargins(
                headerPadding, slack / 2, headerPadding, slack - slack / 2 + 1);
            layout->setSpacing(0);
        } else {
            layout->setContentsMargins(6, 2, 2, 2);
            layout->setSpacing(2);
        }
        layout->addStretch();
        layout->addWidget(button(Glyph::Minimise, [this] { m_form.showMinimized(); }));
        layout->addWidget(button(Glyph::Close, [this] { m_form.close(); }));
        m_form.installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Colours colours = coloursOf(m_look, palette(), m_form.isActiveWindow());
        painter.fillRect(rect(), colours.ground);
        painter.setFont(captionFont(m_look, font()));
        painter.setOpacity(colours.strength);
        painter.setPen(colours.ink);
        if (m_look == TitleBarLook::HeaderBar) {
            painter.setOpacity(1.0);
            painter.fillRect(QRect(0, height() - 1, width(), 1), colours.shade);
            painter.setOpacity(colours.strength);
            // Centred on the whole bar, as GNOME's titles are, clear of the buttons on either
            // side; a caption too long for that is cut short with an ellipsis.
            const int buttons = width() - childrenRect().left() + headerPadding;
            const QRect room = rect().adjusted(buttons, 0, -buttons, -1);
            const QString caption = painter.fontMetrics().elidedText(
                m_form.windowTitle(), Qt::ElideRight, room.width());
            painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, caption);
        } else {
            painter.drawText(rect().adjusted(8, 0, -2 * paletteBarHeight, 0),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             m_form.windowTitle());
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QWindow *window = m_form.windowHandle();
        if (!window)
            return;
        // The compositor moves the window for as long as the button is held.
        if (event->button() == Qt::LeftButton)
            window->startSystemMove();
        else if (event->button() == Qt::RightButton)
            showWindowMenu(*window, mapTo(&m_form, event->position().toPoint()));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_form && event->type() == QEvent::WindowTitleChange)
            setAccessibleName(m_form.windowTitle());
        if (watched == &m_form
            && (event->type() == QEvent::ActivationChange
                || event->type() == QEvent::WindowTitleChange))
            update();
        return false;
    }

private:
    template<typename Action> QAbstractButton *button(Glyph glyph, Action action)
    {
        auto *button = new GlyphButton(glyph, m_look, this);
        connect(button, &QAbstractButton::clicked, this, action);
        return button;
    }

    QWidget &m_form;
    const TitleBarLook m_look;
};

} // namespace

TitleBarLook titleBarLookFor(QByteArrayView currentDesktop)
{
    qsizetype start = 0;
    while (start <= currentDesktop.size()) {
        qsizetype end = currentDesktop.indexOf(':', start);
        if (end < 0)
            end = currentDesktop.size();
        if (currentDesktop.sliced(start, end - start) == QByteArrayView("GNOME"))
            return TitleBarLook::HeaderBar;
        start = end + 1;
    }
    return TitleBarLook::Palette;
}

int titleBarHeight(TitleBarLook look)
{
    return look == TitleBarLook::HeaderBar ? headerBarHeight : paletteBarHeight;
}

int addTitleBar(QWidget &form, TitleBarLook look)
{
    // Qt drops the frameless hint from a window that also asks for title bar buttons.
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const int height = titleBarHeight(look);
    const QList<QWidget *> controls = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (!control->isWindow())
            control->move(control->pos() + QPoint(0, height));
    }
    const QSize client = form.minimumSize();
    form.setFixedSize(client.width(), client.height() + height);
    auto *bar = new TitleBar(form, look);
    bar->setGeometry(0, 0, client.width(), height);
    return height;
}

int addTitleBar(QWidget &form)
{
    return addTitleBar(form, titleBarLookFor(qgetenv("XDG_CURRENT_DESKTOP")));
}

void readAsFrame(QWidget &form) { markRole(form, QAccessible::Window); }

} // namespace Huevane

// The fixed frame: X11 hints that say so, no maximise on Wayland, the form centred when forced.
#include "fixedframe.h"

#include "compositorsocket.h"
#include "displayplatform.h"
#include "titlebar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"

#include <QtGui/qguiapplication_platform.h>
#endif

namespace Huevane {

namespace {

#if defined(HUEVANE_HAVE_XCB)
xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Qt derives the Motif hints from the window flags alone and always grants the resize function,
// so a manager that reads them takes a window of fixed size for a resizable one. These are the
// hints of a fixed frame: move, minimise and close; a title, its menu and a minimise button; no
// border to size by.
void setFixedMotifHints(QWidget &form, xcb_connection_t *connection, xcb_atom_t motif)
{
    enum : std::uint32_t {
        hintFunctions = 1u << 0,
        hintDecorations = 1u << 1,
        functionMove = 1u << 2,
        functionMinimize = 1u << 3,
        functionClose = 1u << 5,
        decorationBorder = 1u << 1,
        decorationTitle = 1u << 3,
        decorationMenu = 1u << 4,
        decorationMinimize = 1u << 5,
    };
    const std::uint32_t hints[5] = {
        hintFunctions | hintDecorations,
        functionMove | functionMinimize | functionClose,
        decorationBorder | decorationTitle | decorationMenu | decorationMinimize,
        0,
        0,
    };
    // On Qt's own connection, so that it reaches the server before Qt maps the window.
    xcb_change_property(connection,
                        XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(form.winId()),
                        motif,
                        motif,
                        32,
                        5,
                        hints);
}

// The atom of the Motif hints, asked for while the form is built and read when it is shown:
// by then the replies to Qt's own requests have brought it in, where asked for at the show it
// was a round trip of its own between the window's creation and its map.
class MotifAtom
{
public:
    MotifAtom()
        : m_connection(Desktop::isXClient(Desktop::displayPlatform()) ? qtConnection() : nullptr)
    {
        if (m_connection) {
            m_cookie = xcb_intern_atom(m_connection, 0, 15, "_MOTIF_WM_HINTS");
            m_asked = true;
        }
    }
    ~MotifAtom()
    {
        if (m_asked)
            xcb_discard_reply(m_connection, m_cookie.sequence);
    }
    MotifAtom(const MotifAtom &) = delete;
    MotifAtom &operator=(const MotifAtom &) = delete;

    xcb_connection_t *connection() const { return m_connection; }

    // XCB_NONE where the server gave none; the reply is read at the first call.
    xcb_atom_t atom()
    {
        if (m_asked) {
            auto answer = Xcb::reply(xcb_intern_atom_reply(m_connection, m_cookie, nullptr));
            m_asked = false;
            m_atom = answer ? answer->atom : XCB_NONE;
        }
        return m_atom;
    }

private:
    xcb_connection_t *m_connection;
    xcb_intern_atom_cookie_t m_cookie = {};
    bool m_asked = false;
    xcb_atom_t m_atom = XCB_NONE;
};
#endif

class FixedFrame : public QObject
{
public:
    explicit FixedFrame(QWidget &form)
        : QObject(&form)
        , m_form(form)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_form)
            return false;
        if (event->type() == QEvent::Show)
            shown();
        else if (event->type() == QEvent::Resize)
            centre(static_cast<QResizeEvent *>(event)->size());
        return false;
    }

private:
    // The form is shown after its native window exists and before that window is mapped.
    void shown()
    {
        const Desktop::DisplayPlatform platform = Desktop::displayPlatform();
#if defined(HUEVANE_HAVE_XCB)
        if (xcb_connection_t *connection = m_motif.connection()) {
            if (const xcb_atom_t motif = m_motif.atom(); motif != XCB_NONE)
                setFixedMotifHints(m_form, connection, motif);
        }
#endif
        if (platform == Desktop::DisplayPlatform::Wayland && !m_refusingMaximise)
            refuseMaximise();
    }

    // Qt's own title bar on Wayland draws a maximise button for every window and asks the
    // compositor to maximise on a click. The request is taken back in the same breath, before
    // the compositor's answer is acknowledged, so the window neither grows nor moves.
    void refuseMaximise()
    {
        QPointer<QWindow> window = m_form.windowHandle();
        if (!window)
            return;
        m_refusingMaximise = true;
        connect(window, &QWindow::windowStateChanged, this, [window](Qt::WindowState state) {
            if (window && state == Qt::WindowMaximized)
                window->setWindowStates(window->windowStates() & ~Qt::WindowMaximized);
        });
    }

    // A manager that forces a larger size (tiling, fullscreen, a foreign configure request)
    // gets the form's layout at its own size in the middle, on the form's background; one that
    // forces a smaller size keeps the top-left corner in place, where the form starts.
    void centre(QSize size)
    {
        // Its own size now, a title bar of its own included.
        const QSize own = m_form.minimumSize();
        const QPoint offset(std::max(0, (size.width() - own.width()) / 2),
                            std::max(0, (size.height() - own.height()) / 2));
        const QPoint by = offset - m_offset;
        if (by.isNull())
            return;
        m_offset = offset;
        for (QWidget *control : m_form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!control->isWindow())
                control->move(control->pos() + by);
        }
    }

    QWidget &m_form;
#if defined(HUEVANE_HAVE_XCB)
    MotifAtom m_motif;
#endif
    QPoint m_offset;
    bool m_refusingMaximise = false;
};

} // namespace

void holdFixedFrame(QWidget &form)
{
    // Asked before the window exists: a frameless window cannot be made so once it is shown.
    if (Desktop::displayPlatform() == Desktop::DisplayPlatform::Wayland
        && !CompositorSocket::probe().value_or(CompositorSocket::Globals{}).decoratesWindows)
        addTitleBar(form);
    readAsFrame(form);
    new FixedFrame(form);
}

} // namespace Huevane

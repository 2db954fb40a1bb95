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
// Qt derives the Motif hints from the window flags alone and always grants the resize function,
// so a manager that reads them takes a window of fixed size for a resizable one. These are the
// hints of a fixed frame: move, minimise and close; a title, its menu and a minimise button; no
// border to size by.
void setFixedMotifHints(QWidget &form)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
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
    const xcb_atom_t motif = Xcb::internAtom(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_NONE)
        return;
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
        if (Desktop::isXClient(platform))
            setFixedMotifHints(m_form);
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

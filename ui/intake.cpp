// Paste, drop and pick: each brings a colour in through the core, under the failure rule.
#include "intake.h"

#include "codetext.h"
#include "displayplatform.h"
#include "failure.h"
#include "keys.h"
#include "magnifier.h"
#include "portalpick.h"

#ifdef HUEVANE_HAVE_X11DESKTOP
#include "x11link.h"
#include "x11paste.h"
#include "x11pick.h"
#endif

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#ifdef HUEVANE_HAVE_X11DESKTOP
namespace {

// A clipboard owner gets this long to answer; a local one answers in a few milliseconds.
constexpr int pasteBoundMs = 1000;

bool onXcb() { return Desktop::isXClient(Desktop::displayPlatform()); }

} // namespace
#endif

Intake::Intake(QWidget &window, Colour::FormOperations &form)
    : QObject(&window)
    , m_window(window)
    , m_form(form)
{
    qApp->installEventFilter(this);
}

Intake::~Intake()
{
#ifdef HUEVANE_HAVE_X11DESKTOP
    // The grab ends with the pick, before the connection goes.
    delete m_x11Pick;
    delete m_read;
#endif
}

bool Intake::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Every widget of the window, whichever has the focus; the report box is a window of its
    // own and keeps its keys.
    if (static_cast<QWidget *>(watched)->window() != &m_window)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    switch (Colour::windowCommandOf(Huevane::keyOf(key), Huevane::modifiersOf(key.modifiers()))) {
    case Colour::WindowCommand::PasteCode:
        if (!key.isAutoRepeat())
            paste();
        return true;
    case Colour::WindowCommand::StartPick:
        if (!key.isAutoRepeat())
            startPick();
        return true;
    case Colour::WindowCommand::None:
        return false;
    }
    return false;
}

void Intake::paste()
{
#ifdef HUEVANE_HAVE_X11DESKTOP
    if (onXcb()) {
        if (!m_link)
            m_link = new Desktop::X11Link(this);
        if (!m_read)
            m_read = new Desktop::X11ClipboardRead(*m_link, this);
        // A paste still waiting for its owner gives way to this one.
        m_read->start(
            Colour::longestCodeText, pasteBoundMs, [this](std::optional<std::string> text) {
                takeCode(text ? std::string_view(*text) : std::string_view());
            });
        return;
    }
#endif
    takeText(QGuiApplication::clipboard()->text());
}

void Intake::takeText(const QString &text)
{
    // A long text is no code: it is refused before it is converted.
    if (std::size_t(text.size()) > Colour::longestCodeText) {
        takeCode({});
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    takeCode(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void Intake::takeCode(std::string_view text)
{
    Huevane::guarded([&] {
        if (!Colour::takeInText(text, m_form.channels(), m_form.outputs()))
            QApplication::beep();
    });
}

void Intake::startPick()
{
    if (!m_pick.begin())
        return;
    const auto done = [this](const Desktop::PickAnswer &answer) {
        this->answer(answer);
    };
    if (m_service) {
        m_service(this, done);
        return;
    }
    if (onPlainX11()) {
        pickOnX11();
        return;
    }
    Desktop::pickWithPortal(this, done);
}

bool Intake::onPlainX11()
{
#ifdef HUEVANE_HAVE_X11DESKTOP
    if (!onXcb())
        return false;
    if (!m_link)
        m_link = new Desktop::X11Link(this);
    // Xwayland's root shows X windows only: the rest of the screen is the compositor's.
    return !m_link->isXwayland();
#else
    return false;
#endif
}

void Intake::pickOnX11()
{
#ifdef HUEVANE_HAVE_X11DESKTOP
    if (!m_x11Pick)
        m_x11Pick = new Desktop::X11Pick(*m_link, this);
    if (!m_magnifier) {
        Desktop::X11Pick *pick = m_x11Pick;
        m_magnifier
            = std::make_unique<Magnifier>([pick](int x, int y) { return pick->colourAt(x, y); },
                                          [pick](const Colour::Box &box) { pick->keepUnder(box); });
    }
    m_x11Pick->start({[this](int x, int y) { m_magnifier->follow(x, y); },
                      [this](const Desktop::PickAnswer &answer) {
                          this->answer(answer);
                      }});
#endif
}

void Intake::answer(const Desktop::PickAnswer &answer)
{
    if (m_magnifier)
        m_magnifier->hide();
    Huevane::guarded([&] {
        switch (answer.kind) {
        case Desktop::PickAnswer::Kind::Taken:
            m_pick.take(answer.colour, m_form.channels(), m_form.outputs());
            break;
        case Desktop::PickAnswer::Kind::Cancelled:
            m_pick.cancel();
            break;
        case Desktop::PickAnswer::Kind::Failed:
            m_pick.fail(answer.message);
            break;
        }
    });
}

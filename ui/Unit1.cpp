// The main window: its controls from the form, bound to the core's event table.
#include "Unit1.h"

#include "events.h"
#include "failure.h"
#include "fixedframe.h"
#include "fonts.h"
#include "intake.h"
#include "paneltext.h"
#include "ramp.h"
#include "tclipboard.h"
#include "ttimer.h"

#include <QDropEvent>
#include <QMimeData>

TForm1 *Form1 = nullptr;

namespace {

QString qtName(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , m_timer1(new TTimer(this))
    , m_timer2(new TTimer(this))
    , m_intake(new Intake(*this, *this))
{
    registerProportionalSubstitutes();
    m_ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    Huevane::holdFixedFrame(*this);
    move(Colour::formLeft, Colour::formTop);

    m_timer1->setObjectName(qtName(Colour::timerNames[0]));
    m_timer1->setInterval(Colour::rampInterval);
    m_timer2->setObjectName(qtName(Colour::timerNames[1]));
    m_timer2->setInterval(Colour::rampInterval);

    setAcceptDrops(true);
    bindEvents();
}

TForm1::~TForm1()
{
    // Closing the window cuts a held press short, and that release must not reach a handler of
    // a window that is already half destroyed: the event table ends here.
    for (QObject *control : findChildren<QObject *>())
        control->disconnect(this);
    if (Form1 == this)
        Form1 = nullptr;
}

QObject *TForm1::control(std::string_view name) const { return findChild<QObject *>(qtName(name)); }

void TForm1::bindEvents()
{
    for (const Colour::Binding &binding : Colour::bindings) {
        if (!connectEvent(control(binding.control), binding.event, this, [this, &binding] {
                handle(binding);
            }))
            throw Huevane::Failure(Huevane::Messages::layoutMismatch);
    }

    // Not a handler: keeps the descriptions that name the code (what a screen reader says of
    // "Clipboard") in step with it, in the layout's own words.
    const std::u16string startCode = m_ui.Panel1->caption().toStdU16String();
    for (QWidget *widget : findChildren<QWidget *>()) {
        const std::u16string layoutText = widget->accessibleDescription().toStdU16String();
        if (startCode.empty() || layoutText.find(startCode) == std::u16string::npos)
            continue;
        const auto describe = [widget, layoutText, startCode](const QString &code) {
            widget->setAccessibleDescription(QString::fromStdU16String(
                Colour::describeWithCode<char16_t>(layoutText, startCode, code.toStdU16String())));
        };
        connect(m_ui.Panel1, &TPanel::captionChanged, widget, describe);
    }
}

void TForm1::handle(const Colour::Binding &binding)
{
    Huevane::guarded([&] { Colour::runBinding(binding, *this); });
}

Colour::Channels TForm1::channels()
{
    return {*m_ui.ScrollBar1, *m_ui.ScrollBar2, *m_ui.ScrollBar3};
}

Colour::Outputs TForm1::outputs() { return {*m_ui.Shape1, *m_ui.Panel1}; }

Colour::TColor TForm1::swatchFill(std::string_view swatch)
{
    auto *shape = qobject_cast<TShape *>(control(swatch));
    if (!shape)
        throw Huevane::Failure(Huevane::Messages::layoutMismatch);
    return shape->fill();
}

void TForm1::setTimerEnabled(int timer, bool enabled)
{
    (timer == 1 ? m_timer1 : m_timer2)->setEnabled(enabled);
}

void TForm1::exportCode() { Clipboard()->setAsText(m_ui.Panel1->caption()); }

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    m_intake->takeText(event->mimeData()->text());
}

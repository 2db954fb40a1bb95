// The main window: its controls from the form, bound to the core's event table.
#include "Unit1.h"

#include "events.h"
#include "failure.h"
#include "fixedframe.h"
#include "fonts.h"
#include "intake.h"
#include "ramp.h"
#include "tclipboard.h"
#include "ttimer.h"

#include <QDropEvent>
#include <QMimeData>

TForm1 *Form1 = nullptr;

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

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(Colour::rampInterval);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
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

QObject *TForm1::control(std::string_view name) const
{
    return findChild<QObject *>(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void TForm1::bindEvents()
{
    for (const Colour::Binding &binding : Colour::bindings) {
        if (!connectEvent(control(binding.control), binding.event, this, [this, &binding] {
                handle(binding);
            }))
            throw Huevane::Failure(Huevane::Messages::layoutMismatch);
    }

    // Not a handler: keeps what a screen reader says of "Clipboard" in step with the code.
    const auto describeExport = [button = m_ui.Button1](const QString &code) {
        button->setAccessibleDescription(tr("Copies %1 to the clipboard").arg(code));
    };
    connect(m_ui.Panel1, &TPanel::captionChanged, m_ui.Button1, describeExport);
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

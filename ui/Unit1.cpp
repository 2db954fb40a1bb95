#include "Unit1.h"

#include "failure.h"
#include "fixedframe.h"
#include "fonts.h"
#include "palette.h"
#include "ramp.h"
#include "tclipboard.h"
#include "ttimer.h"

TForm1 *Form1 = nullptr;

namespace {

constexpr int rampInterval = 50; // milliseconds per step of "Dark" and "Bright"

const Colour::Preset &preset(int swatchNumber)
{
    return Colour::presets[static_cast<std::size_t>(swatchNumber - 2)];
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , m_timer1(new TTimer(this))
    , m_timer2(new TTimer(this))
{
    registerProportionalSubstitutes();
    m_ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
#if defined(Q_OS_WIN)
    // A fixed size alone still gets a sizing border from Qt's Windows platform; this makes it
    // the thin single frame of a window that cannot be resized.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
#endif
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    Huevane::holdFixedFrame(*this);
    move(211, 120);

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(rampInterval);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(rampInterval);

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

void TForm1::bindEvents()
{
    // The complete event table: no other control, nor the window itself, has a handler.
    const Ui::TForm1 &ui = m_ui;
    connect(ui.ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(ui.ScrollBar2, &QScrollBar::valueChanged, this, &TForm1::ScrollBar2Change);
    connect(ui.ScrollBar3, &QScrollBar::valueChanged, this, &TForm1::ScrollBar3Change);
    connect(ui.Shape2, &TShape::mouseDown, this, &TForm1::Shape2MouseDown);
    connect(ui.Shape3, &TShape::mouseDown, this, &TForm1::Shape3MouseDown);
    connect(ui.Shape4, &TShape::mouseDown, this, &TForm1::Shape4MouseDown);
    connect(ui.Shape5, &TShape::mouseDown, this, &TForm1::Shape5MouseDown);
    connect(ui.Shape6, &TShape::mouseDown, this, &TForm1::Shape6MouseDown);
    connect(ui.Shape7, &TShape::mouseDown, this, &TForm1::Shape7MouseDown);
    connect(ui.Shape8, &TShape::mouseDown, this, &TForm1::Shape8MouseDown);
    connect(ui.Shape9, &TShape::mouseDown, this, &TForm1::Shape9MouseDown);
    connect(ui.Shape10, &TShape::mouseDown, this, &TForm1::Shape10MouseDown);
    connect(ui.Shape11, &TShape::mouseDown, this, &TForm1::Shape11MouseDown);
    connect(ui.Shape12, &TShape::mouseDown, this, &TForm1::Shape12MouseDown);
    connect(ui.Shape13, &TShape::mouseDown, this, &TForm1::Shape13MouseDown);
    connect(ui.Shape14, &TShape::mouseDown, this, &TForm1::Shape14MouseDown);
    connect(ui.Shape15, &TShape::mouseDown, this, &TForm1::Shape15MouseDown);
    connect(ui.Shape16, &TShape::mouseDown, this, &TForm1::Shape16MouseDown);
    connect(ui.Shape17, &TShape::mouseDown, this, &TForm1::Shape17MouseDown);
    connect(ui.Button2, &TButton::mouseDown, this, &TForm1::Button2MouseDown);
    connect(ui.Button2, &TButton::mouseUp, this, &TForm1::Button2MouseUp);
    connect(ui.Button3, &TButton::mouseDown, this, &TForm1::Button3MouseDown);
    connect(ui.Button3, &TButton::mouseUp, this, &TForm1::Button3MouseUp);
    connect(m_timer1, &TTimer::timer, this, &TForm1::Timer1Timer);
    connect(m_timer2, &TTimer::timer, this, &TForm1::Timer2Timer);
    connect(ui.Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // Not a handler: keeps what a screen reader says of "Clipboard" in step with the code.
    const auto describeExport = [button = ui.Button1](const QString &code) {
        button->setAccessibleDescription(tr("Copies %1 to the clipboard").arg(code));
    };
    connect(ui.Panel1, &TPanel::captionChanged, ui.Button1, describeExport);
}

Colour::Channels TForm1::channels() const
{
    return {*m_ui.ScrollBar1, *m_ui.ScrollBar2, *m_ui.ScrollBar3};
}

Colour::Outputs TForm1::outputs() const { return {*m_ui.Shape1, *m_ui.Panel1}; }

void TForm1::Shape2MouseDown() { selectSwatch(*m_ui.Shape2, preset(2)); }
void TForm1::Shape3MouseDown() { selectSwatch(*m_ui.Shape3, preset(3)); }
void TForm1::Shape4MouseDown() { selectSwatch(*m_ui.Shape4, preset(4)); }
void TForm1::Shape5MouseDown() { selectSwatch(*m_ui.Shape5, preset(5)); }
void TForm1::Shape6MouseDown() { selectSwatch(*m_ui.Shape6, preset(6)); }
void TForm1::Shape7MouseDown() { selectSwatch(*m_ui.Shape7, preset(7)); }
void TForm1::Shape8MouseDown() { selectSwatch(*m_ui.Shape8, preset(8)); }
void TForm1::Shape9MouseDown() { selectSwatch(*m_ui.Shape9, preset(9)); }
void TForm1::Shape10MouseDown() { selectSwatch(*m_ui.Shape10, preset(10)); }
void TForm1::Shape11MouseDown() { selectSwatch(*m_ui.Shape11, preset(11)); }
void TForm1::Shape12MouseDown() { selectSwatch(*m_ui.Shape12, preset(12)); }
void TForm1::Shape13MouseDown() { selectSwatch(*m_ui.Shape13, preset(13)); }
void TForm1::Shape14MouseDown() { selectSwatch(*m_ui.Shape14, preset(14)); }
void TForm1::Shape15MouseDown() { selectSwatch(*m_ui.Shape15, preset(15)); }
void TForm1::Shape16MouseDown() { selectSwatch(*m_ui.Shape16, preset(16)); }
void TForm1::Shape17MouseDown() { selectSwatch(*m_ui.Shape17, preset(17)); }
void TForm1::ScrollBar1Change() { refreshColour(); }
void TForm1::ScrollBar2Change() { refreshColour(); }
void TForm1::ScrollBar3Change() { refreshColour(); }
void TForm1::Timer1Timer() { rampStep(Colour::darkenStep); }
void TForm1::Button2MouseUp() { enableTimer(m_timer1, false); }
void TForm1::Button2MouseDown() { enableTimer(m_timer1, true); }
void TForm1::Timer2Timer() { rampStep(Colour::brightenStep); }
void TForm1::Button3MouseDown() { enableTimer(m_timer2, true); }
void TForm1::Button3MouseUp() { enableTimer(m_timer2, false); }
void TForm1::Button1Click() { exportCode(); }

void TForm1::refreshColour()
{
    Huevane::guarded([this] { Colour::refresh(channels(), outputs()); });
}

void TForm1::selectSwatch(const TShape &swatch, const Colour::Preset &preset)
{
    Huevane::guarded([&] { Colour::selectSwatch(swatch.fill(), preset, channels(), outputs()); });
}

void TForm1::rampStep(int step)
{
    Huevane::guarded([&] { Colour::rampStep(channels(), step); });
}

void TForm1::enableTimer(TTimer *timer, bool enabled)
{
    Huevane::guarded([&] { timer->setEnabled(enabled); });
}

void TForm1::exportCode()
{
    Huevane::guarded([this] {
        const QString code = m_ui.Panel1->caption();
        Clipboard()->setAsText(code);
    });
}

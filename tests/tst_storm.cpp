// A long, seeded storm of user actions on the real window: slider actions, drags and keys, swatch
// presses with every button and double clicks, presses and releases on "Dark" and "Bright" in
// any order, ticks of both timers, and "Clipboard" with a clipboard that sometimes refuses.
// After every action the window must show the colour of its three sliders, the code must be
// well formed, there must be one refresh per real change of position, and no handler may run
// inside another except the refreshes that a swatch or a tick causes by design (and the release
// that a report cuts short).
//
// The same seed gives the same storm. On failure the test prints the seed, the action that
// broke the invariant and the shortest failing sequence it could find. A longer soak:
//   HUEVANE_STORM_SEED=7 HUEVANE_STORM_ACTIONS=2000000 build/default/tests/tst_storm
#include "Unit1.h"
#include "events.h"
#include "form.h"
#include "palette.h"
#include "probes.h"
#include "tbutton.h"
#include "tclipboard.h"
#include "tpanel.h"
#include "tscrollbar.h"
#include "tshape.h"
#include "ttimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr quint64 defaultSeed = 20261224;
constexpr qsizetype defaultActions = 100000;

enum class Kind {
    SliderAction, // one of the scroll bar's own actions: line, page, either end
    SliderClick,  // a mouse click on an arrow button or on the track beside the thumb
    DragPress,
    DragMove,
    DragRelease,
    Key,
    SwatchPress,
    SwatchDoubleClick,
    RampPress,
    RampRelease,
    Tick,
    Export,
};

struct Action
{
    Kind kind;
    int target = 0; // slider 0..2, swatch 0..15, ramp button 0 (Dark) or 1 (Bright), timer 0..1
    int detail = 0; // slider action, key, mouse button
    int value = 0;  // drag position, press position, refusal
};

constexpr std::array sliderActions{QAbstractSlider::SliderSingleStepAdd,
                                   QAbstractSlider::SliderSingleStepSub,
                                   QAbstractSlider::SliderPageStepAdd,
                                   QAbstractSlider::SliderPageStepSub,
                                   QAbstractSlider::SliderToMinimum,
                                   QAbstractSlider::SliderToMaximum};

struct KeyStroke
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

const std::array keys{KeyStroke{Qt::Key_Tab, Qt::NoModifier, "Tab"},
                      KeyStroke{Qt::Key_Tab, Qt::ShiftModifier, "Shift+Tab"},
                      KeyStroke{Qt::Key_Left, Qt::NoModifier, "Left"},
                      KeyStroke{Qt::Key_Right, Qt::NoModifier, "Right"},
                      KeyStroke{Qt::Key_Up, Qt::NoModifier, "Up"},
                      KeyStroke{Qt::Key_Down, Qt::NoModifier, "Down"},
                      KeyStroke{Qt::Key_Home, Qt::NoModifier, "Home"},
                      KeyStroke{Qt::Key_End, Qt::NoModifier, "End"},
                      KeyStroke{Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
                      KeyStroke{Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
                      KeyStroke{Qt::Key_Space, Qt::NoModifier, "Space"},
                      KeyStroke{Qt::Key_Return, Qt::NoModifier, "Return"},
                      KeyStroke{Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
                      KeyStroke{Qt::Key_Escape, Qt::NoModifier, "Escape"}};

constexpr std::array sliderParts{QStyle::SC_ScrollBarSubLine,
                                 QStyle::SC_ScrollBarAddLine,
                                 QStyle::SC_ScrollBarSubPage,
                                 QStyle::SC_ScrollBarAddPage};

constexpr std::array mouseButtons{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
constexpr std::array mouseButtonNames{"left", "right", "middle"};
constexpr std::array sliderNames{"ScrollBar1", "ScrollBar2", "ScrollBar3"};
constexpr std::array rampNames{"Dark", "Bright"};

QString describe(const Action &action)
{
    const auto point = [&] {
        return QStringLiteral("(%1,%2)").arg(action.value % 49).arg(action.value / 49);
    };
    switch (action.kind) {
    case Kind::SliderAction: {
        static const std::array names{
            "line right", "line left", "page right", "page left", "left end", "right end"};
        return QStringLiteral("%1 on %2").arg(names[action.detail], sliderNames[action.target]);
    }
    case Kind::SliderClick: {
        static const std::array names{"left arrow", "right arrow", "track left", "track right"};
        return QStringLiteral("click on the %1 of %2")
            .arg(names[action.detail], sliderNames[action.target]);
    }
    case Kind::DragPress:
        return QStringLiteral("thumb pressed on %1").arg(sliderNames[action.target]);
    case Kind::DragMove:
        return QStringLiteral("thumb dragged to %1 on %2")
            .arg(action.value)
            .arg(sliderNames[action.target]);
    case Kind::DragRelease:
        return QStringLiteral("thumb released on %1").arg(sliderNames[action.target]);
    case Kind::Key:
        return QStringLiteral("key %1").arg(keys[action.detail].name);
    case Kind::SwatchPress:
        return QStringLiteral("%1 press at %2 on Shape%3")
            .arg(mouseButtonNames[action.detail], point())
            .arg(action.target + 2);
    case Kind::SwatchDoubleClick:
        return QStringLiteral("%1 double click at %2 on Shape%3")
            .arg(mouseButtonNames[action.detail], point())
            .arg(action.target + 2);
    case Kind::RampPress:
        return QStringLiteral("%1 press on %2")
            .arg(mouseButtonNames[action.detail], rampNames[action.target]);
    case Kind::RampRelease:
        return QStringLiteral("%1 release on %2")
            .arg(mouseButtonNames[action.detail], rampNames[action.target]);
    case Kind::Tick:
        return QStringLiteral("tick of Timer%1").arg(action.target + 1);
    case Kind::Export:
        return action.value ? QStringLiteral("click on Clipboard, the clipboard refusing")
                            : QStringLiteral("click on Clipboard");
    }
    return {};
}

std::vector<Action> makeStorm(quint64 seed, qsizetype count)
{
    std::mt19937_64 random(seed);
    const auto below = [&](int bound) {
        return int(std::uniform_int_distribution<int>(0, bound - 1)(random));
    };
    // Weights chosen so that every state is met often: ramps run long enough to reach both
    // ends, and "Clipboard" is pressed by mouse here and by key whenever it has the focus.
    struct Weighted
    {
        Kind kind;
        int weight;
    };
    static constexpr std::array table{Weighted{Kind::SliderAction, 10},
                                      Weighted{Kind::SliderClick, 4},
                                      Weighted{Kind::DragPress, 3},
                                      Weighted{Kind::DragMove, 7},
                                      Weighted{Kind::DragRelease, 3},
                                      Weighted{Kind::Key, 22},
                                      Weighted{Kind::SwatchPress, 9},
                                      Weighted{Kind::SwatchDoubleClick, 3},
                                      Weighted{Kind::RampPress, 8},
                                      Weighted{Kind::RampRelease, 7},
                                      Weighted{Kind::Tick, 21},
                                      Weighted{Kind::Export, 3}};
    int total = 0;
    for (const Weighted &entry : table)
        total += entry.weight;

    std::vector<Action> actions;
    actions.reserve(std::size_t(count));
    while (qsizetype(actions.size()) < count) {
        int pick = below(total);
        Kind kind = table.front().kind;
        for (const Weighted &entry : table) {
            if (pick < entry.weight) {
                kind = entry.kind;
                break;
            }
            pick -= entry.weight;
        }
        Action action{kind};
        switch (kind) {
        case Kind::SliderAction:
            action.target = below(3);
            action.detail = below(int(sliderActions.size()));
            break;
        case Kind::SliderClick:
            action.target = below(3);
            action.detail = below(int(sliderParts.size()));
            break;
        case Kind::DragPress:
        case Kind::DragRelease:
            action.target = below(3);
            break;
        case Kind::DragMove:
            action.target = below(3);
            // Beyond the ends as well: a thumb dragged past the track.
            action.value = below(276) - 10;
            break;
        case Kind::Key:
            action.detail = below(int(keys.size()));
            break;
        case Kind::SwatchPress:
        case Kind::SwatchDoubleClick:
            action.target = below(int(Colour::presets.size()));
            action.detail = below(3);
            action.value = below(49 * 25); // any pixel of the box, the corners included
            break;
        case Kind::RampPress:
        case Kind::RampRelease:
            action.target = below(2);
            action.detail = below(3);
            break;
        case Kind::Tick:
            action.target = below(2);
            break;
        case Kind::Export:
            action.value = below(4) == 0;
            break;
        }
        actions.push_back(action);
    }
    return actions;
}

// The real export over Qt's clipboard; whether the system takes the text is up to the storm.
class StormClipboard : public TClipboard
{
public:
    void setAsText(const QString &text) override
    {
        attempts.push_back({text, refuse});
        if (refuse)
            dismissReport();
        TClipboard::setAsText(text);
    }

    struct Attempt
    {
        QString text;
        bool refused;
    };

    bool refuse = false;
    std::vector<Attempt> attempts;
    std::vector<QString> reports;

protected:
    bool systemServesOurText() const override { return !refuse; }

private:
    // The report opens once we have thrown; it is read and dismissed from inside its own loop.
    void dismissReport(int tries = 0)
    {
        QTimer::singleShot(0, [this, tries] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (tries < 10000)
                    dismissReport(tries + 1);
                return;
            }
            reports.push_back(box->windowTitle() + u'|' + box->text());
            box->button(QMessageBox::Ok)->click();
        });
    }
};

enum class Handler { Refresh, Swatch, RampDown, RampUp, Tick, Export };

Handler handlerOf(Colour::Operation operation)
{
    switch (operation) {
    case Colour::Operation::Refresh:
        return Handler::Refresh;
    case Colour::Operation::SelectSwatch:
        return Handler::Swatch;
    case Colour::Operation::EnableTimer:
        return Handler::RampDown;
    case Colour::Operation::DisableTimer:
        return Handler::RampUp;
    case Colour::Operation::RampStep:
        return Handler::Tick;
    case Colour::Operation::Export:
        return Handler::Export;
    }
    return Handler::Refresh;
}

const char *handlerName(Handler handler)
{
    switch (handler) {
    case Handler::Refresh:
        return "a refresh";
    case Handler::Swatch:
        return "a swatch's press handler";
    case Handler::RampDown:
        return "a ramp button's press handler";
    case Handler::RampUp:
        return "a ramp button's release handler";
    case Handler::Tick:
        return "a timer's tick handler";
    case Handler::Export:
        return "the Clipboard handler";
    }
    return "?";
}

struct StormFailure
{
    qsizetype index;
    QString what;
};

struct StormStats
{
    qsizetype refreshes = 0;
    qsizetype ticksWithEffect = 0;
    qsizetype clicksWithEffect = 0;
    qsizetype exports = 0;
    qsizetype refusals = 0;
    std::array<bool, Colour::presets.size()> swatchesHit{};
    std::array<bool, 3> slidersAtBothEnds{};
};

// One window and everything the storm watches on it. A fault, when given, runs inside every
// handler right after the handler's own work: it stands for a bug in that handler.
class Storm : public QObject
{
public:
    using Fault = std::function<void(Handler, const Ui::TForm1 &)>;

    explicit Storm(Fault fault = {})
        : m_fault(std::move(fault))
        , m_clipboard(new StormClipboard)
    {
        delete SetClipboard(m_clipboard);
        m_form = std::make_unique<TForm1>();
        // The storm gives the ticks itself, so that the same seed always gives the same storm.
        m_form->Timer1()->setInterval(24 * 3600 * 1000);
        m_form->Timer2()->setInterval(24 * 3600 * 1000);
        instrument();
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        m_ready = QTest::qWaitForWindowActive(m_form.get());
    }

    ~Storm() override
    {
        // Closing the window cuts a held press short; that is no longer the storm's business.
        m_closing = true;
        m_form.reset();
        delete SetClipboard(nullptr);
    }

    bool ready() const { return m_ready && m_bound; }
    const StormStats &stats() const { return m_stats; }

    std::optional<StormFailure> run(const std::vector<Action> &actions)
    {
        for (qsizetype i = 0; i < qsizetype(actions.size()); ++i) {
            const QString what = perform(actions[std::size_t(i)]);
            if (!what.isEmpty())
                return StormFailure{i, what};
            // Now and then the event loop runs, as it would between a person's actions, so
            // that repaints happen in between.
            if (i % 64 == 63)
                QCoreApplication::processEvents();
        }
        return std::nullopt;
    }

private:
    const Ui::TForm1 &ui() const { return m_form->controls(); }
    TScrollBar *slider(int index) const
    {
        return std::array{ui().ScrollBar1, ui().ScrollBar2, ui().ScrollBar3}[std::size_t(index)];
    }
    TButton *rampButton(int index) const { return index == 0 ? ui().Button2 : ui().Button3; }
    TTimer *timer(int index) const { return index == 0 ? m_form->Timer1() : m_form->Timer2(); }

    // Rebinds every row of the event table with a probe on either side of its handler.
    void instrument()
    {
        for (const Colour::Binding &binding : Colour::bindings) {
            QObject *control = m_form->control(binding.control);
            const Handler handler = handlerOf(binding.operation);
            m_bound = control && disconnectEvent(control, binding.event, m_form.get()) && m_bound;
            connectEvent(control, binding.event, this, [this, handler] { enter(handler); });
            connectEvent(control, binding.event, m_form.get(), [form = m_form.get(), &binding] {
                form->handle(binding);
            });
            connectEvent(control, binding.event, this, [this, handler] { leave(handler); });
        }
        for (int i = 0; i < int(Colour::presets.size()); ++i) {
            auto *swatch = m_form->findChild<TShape *>(QStringLiteral("Shape%1").arg(i + 2));
            m_swatches[std::size_t(i)] = swatch;
            m_bound = swatch && m_bound;
        }
        for (int i = 0; i < 3; ++i)
            connect(slider(i), &QScrollBar::valueChanged, this, [this] { ++m_notifications; });
    }

    void enter(Handler handler)
    {
        if (m_closing)
            return;
        if (!m_running.empty()) {
            const Handler outer = m_running.back();
            // A swatch and a tick set sliders, whose refreshes run inside them; a report that
            // "Clipboard" opens cuts a held press short, and that release is reported at once.
            const bool designed = (handler == Handler::Refresh
                                   && (outer == Handler::Swatch || outer == Handler::Tick))
                                  || (handler == Handler::RampUp && outer == Handler::Export);
            if (!designed)
                noteFault(QStringLiteral("%1 ran inside %2")
                              .arg(QLatin1String(handlerName(handler)),
                                   QLatin1String(handlerName(outer))));
        }
        m_running.push_back(handler);
        if (handler == Handler::Refresh)
            ++m_stats.refreshes;
    }

    void leave(Handler handler)
    {
        if (m_closing)
            return;
        if (m_fault)
            m_fault(handler, ui());
        if (m_running.empty() || m_running.back() != handler) {
            noteFault(QStringLiteral("%1 ended out of turn").arg(handlerName(handler)));
            return;
        }
        // A refresh leaves the outputs in step with the sliders as they stand at its end.
        if (handler == Handler::Refresh) {
            const QString wrong = outputsWrong();
            if (!wrong.isEmpty())
                noteFault(QStringLiteral("after a refresh: ") + wrong);
        }
        m_running.pop_back();
    }

    void noteFault(const QString &what)
    {
        if (m_violation.isEmpty())
            m_violation = what;
    }

    std::array<int, 3> positions() const
    {
        return {slider(0)->value(), slider(1)->value(), slider(2)->value()};
    }

    // Empty when the preview and the code show the colour of the three sliders.
    QString outputsWrong() const
    {
        static const QRegularExpression wellFormed(QStringLiteral("^#[0-9A-F]{6}$"));
        const auto [red, green, blue] = positions();
        const QString code = QString::asprintf("#%02X%02X%02X", red, green, blue);
        const QString shown = ui().Panel1->caption();
        if (!wellFormed.match(shown).hasMatch())
            return QStringLiteral("the code panel shows '%1'").arg(shown);
        if (shown != code)
            return QStringLiteral("the code panel shows %1 for the sliders' %2").arg(shown, code);
        const Colour::TColor fill = ui().Shape1->fill();
        const Colour::TColor wanted = Colour::TColor(blue * 65536 + green * 256 + red);
        if (fill != wanted)
            return QStringLiteral("the preview is %1 for the sliders' %2")
                .arg(fill, 6, 16, QLatin1Char('0'))
                .arg(code);
        return {};
    }

    // Does the action and returns what is wrong after it, or nothing.
    QString perform(const Action &action)
    {
        const std::array<int, 3> before = positions();
        const qsizetype refreshesBefore = m_stats.refreshes;
        const qsizetype notificationsBefore = m_notifications;
        const std::size_t attemptsBefore = m_clipboard->attempts.size();
        const std::size_t reportsBefore = m_clipboard->reports.size();

        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = m_form.get();
        switch (action.kind) {
        case Kind::SliderAction:
            slider(action.target)->triggerAction(sliderActions[std::size_t(action.detail)]);
            break;
        case Kind::SliderClick: {
            // Where the style draws that part now; a track with no room beside the thumb
            // takes no click.
            TScrollBar *bar = slider(action.target);
            const QRect part = scrollBarPartRect(bar, sliderParts[std::size_t(action.detail)]);
            if (!part.isEmpty())
                QTest::mouseClick(bar, Qt::LeftButton, {}, part.center());
            break;
        }
        case Kind::DragPress:
            slider(action.target)->setSliderDown(true);
            break;
        case Kind::DragMove:
            slider(action.target)->setSliderPosition(action.value);
            break;
        case Kind::DragRelease:
            slider(action.target)->setSliderDown(false);
            break;
        case Kind::Key: {
            const KeyStroke &key = keys[std::size_t(action.detail)];
            QTest::keyClick(focus, key.key, key.modifiers);
            break;
        }
        case Kind::SwatchPress:
        case Kind::SwatchDoubleClick: {
            TShape *swatch = m_swatches[std::size_t(action.target)];
            const QPoint at(action.value % 49, action.value / 49);
            const Qt::MouseButton button = mouseButtons[std::size_t(action.detail)];
            if (action.kind == Kind::SwatchPress) {
                QTest::mousePress(swatch, button, {}, at);
                QTest::mouseRelease(swatch, button, {}, at);
            } else {
                QTest::mouseDClick(swatch, button, {}, at);
            }
            m_stats.swatchesHit[std::size_t(action.target)] = true;
            break;
        }
        case Kind::RampPress:
            QTest::mousePress(rampButton(action.target), mouseButtons[std::size_t(action.detail)]);
            break;
        case Kind::RampRelease:
            QTest::mouseRelease(rampButton(action.target),
                                mouseButtons[std::size_t(action.detail)]);
            break;
        case Kind::Tick:
            // A stopped timer gives no tick.
            if (timer(action.target)->isRunning())
                emit timer(action.target)->timer();
            break;
        case Kind::Export:
            m_clipboard->refuse = action.value != 0;
            QTest::mouseClick(ui().Button1, Qt::LeftButton);
            break;
        }
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(m_form.get());

        if (!m_violation.isEmpty())
            return m_violation;
        if (!m_running.empty())
            return QStringLiteral("%1 has not ended").arg(handlerName(m_running.back()));
        if (const QString wrong = outputsWrong(); !wrong.isEmpty())
            return wrong;
        const std::array<int, 3> after = positions();
        qsizetype changed = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            changed += before[i] != after[i];
            if (after[i] == 0)
                m_atLow[i] = true;
            if (after[i] == 255)
                m_stats.slidersAtBothEnds[i] = m_atLow[i];
        }
        const qsizetype refreshes = m_stats.refreshes - refreshesBefore;
        const qsizetype notifications = m_notifications - notificationsBefore;
        // Every action moves each slider once at most, so the sliders that differ are the
        // real changes of position.
        if (refreshes != changed || notifications != changed)
            return QStringLiteral("%1 refreshes and %2 notifications for %3 sliders changed")
                .arg(refreshes)
                .arg(notifications)
                .arg(changed);
        if (action.kind == Kind::Tick && changed > 0)
            ++m_stats.ticksWithEffect;
        if (action.kind == Kind::SliderClick && changed > 0)
            ++m_stats.clicksWithEffect;
        if (action.kind == Kind::SwatchPress || action.kind == Kind::SwatchDoubleClick) {
            const Colour::Preset &preset = Colour::presets[std::size_t(action.target)];
            if (after != std::array{preset.red, preset.green, preset.blue})
                return QStringLiteral("after Shape%1 the sliders stand at %2, %3, %4")
                    .arg(action.target + 2)
                    .arg(after[0])
                    .arg(after[1])
                    .arg(after[2]);
        }
        qsizetype refused = 0;
        for (std::size_t i = attemptsBefore; i < m_clipboard->attempts.size(); ++i) {
            const StormClipboard::Attempt &attempt = m_clipboard->attempts[i];
            ++m_stats.exports;
            if (attempt.text != ui().Panel1->caption())
                return QStringLiteral("'%1' was exported while the code is %2")
                    .arg(attempt.text, ui().Panel1->caption());
            refused += attempt.refused;
        }
        m_stats.refusals += refused;
        const qsizetype reports = qsizetype(m_clipboard->reports.size() - reportsBefore);
        if (reports != refused)
            return QStringLiteral("%1 reports for %2 refused exports").arg(reports).arg(refused);
        for (std::size_t i = reportsBefore; i < m_clipboard->reports.size(); ++i) {
            if (m_clipboard->reports[i] != u"Huevane|クリップボードを開くことができません.")
                return QStringLiteral("the report reads '%1'").arg(m_clipboard->reports[i]);
        }
        if (QApplication::activeModalWidget())
            return QStringLiteral("a modal window is still open");
        return {};
    }

    Fault m_fault;
    StormClipboard *m_clipboard;
    std::unique_ptr<TForm1> m_form;
    std::array<TShape *, Colour::presets.size()> m_swatches{};
    std::vector<Handler> m_running;
    qsizetype m_notifications = 0;
    QString m_violation;
    StormStats m_stats;
    std::array<bool, 3> m_atLow{};
    bool m_bound = true;
    bool m_ready = false;
    bool m_closing = false;
};

std::optional<StormFailure> replay(const std::vector<Action> &actions, const Storm::Fault &fault)
{
    Storm storm(fault);
    if (!storm.ready())
        return StormFailure{0, QStringLiteral("the window could not be instrumented")};
    return storm.run(actions);
}

// Cuts chunks out of a failing sequence for as long as what is left still fails, within a time
// budget: the sequence that remains is the shortest the search found.
std::vector<Action> shrink(std::vector<Action> failing, const Storm::Fault &fault)
{
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 budget = 60 * 1000;
    for (std::size_t chunk = failing.size() / 2; chunk >= 1 && clock.elapsed() < budget;) {
        bool cut = false;
        for (std::size_t start = 0; start + chunk <= failing.size() && clock.elapsed() < budget;) {
            std::vector<Action> candidate(failing.begin(), failing.begin() + qsizetype(start));
            candidate.insert(
                candidate.end(), failing.begin() + qsizetype(start + chunk), failing.end());
            if (const auto failure = replay(candidate, fault)) {
                candidate.resize(std::size_t(failure->index + 1));
                failing = std::move(candidate);
                cut = true;
            } else {
                start += chunk;
            }
        }
        if (!cut)
            chunk /= 2;
    }
    return failing;
}

struct StormRun
{
    std::optional<StormFailure> failure;
    std::vector<Action> shortest;
    StormStats stats;
};

StormRun runStorm(quint64 seed, qsizetype count, const Storm::Fault &fault = {})
{
    const std::vector<Action> actions = makeStorm(seed, count);
    StormRun result;
    {
        Storm storm(fault);
        if (!storm.ready()) {
            result.failure
                = StormFailure{0, QStringLiteral("the window could not be instrumented")};
            return result;
        }
        result.failure = storm.run(actions);
        result.stats = storm.stats();
    }
    if (!result.failure)
        return result;
    std::vector<Action> prefix(actions.begin(), actions.begin() + result.failure->index + 1);
    result.shortest = shrink(std::move(prefix), fault);
    return result;
}

QString failureText(quint64 seed, qsizetype count, const StormRun &run)
{
    QString text
        = QStringLiteral("storm with seed %1: action %2 of %3 (%4) broke it: %5\n")
              .arg(seed)
              .arg(run.failure->index + 1)
              .arg(count)
              .arg(describe(makeStorm(seed, run.failure->index + 1).back()), run.failure->what);
    text += QStringLiteral("shortest failing sequence found, %1 actions:\n")
                .arg(run.shortest.size());
    for (const Action &action : run.shortest)
        text += QStringLiteral("  %1\n").arg(describe(action));
    text += QStringLiteral("to repeat: HUEVANE_STORM_SEED=%1 HUEVANE_STORM_ACTIONS=%2 tst_storm "
                           "invariantHolds")
                .arg(seed)
                .arg(run.failure->index + 1);
    return text;
}

QtMessageHandler g_testHandler = nullptr;

// Every report box on the offscreen platform says this; a thousand times it says nothing.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == u"This plugin does not support propagateSizeHints()")
        return;
    g_testHandler(type, context, message);
}

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("HUEVANE_STORM_SEED").toULongLong(&ok);
    return ok ? seed : defaultSeed;
}

qsizetype countFromEnvironment()
{
    bool ok = false;
    const qsizetype count = qEnvironmentVariable("HUEVANE_STORM_ACTIONS").toLongLong(&ok);
    return ok && count > 0 ? count : defaultActions;
}

} // namespace

Q_DECLARE_METATYPE(Storm::Fault)

class TestStorm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_testHandler = qInstallMessageHandler(quietHandler); }
    void sameSeedSameStorm();
    void invariantHolds();
    void injectedFaultsAreFound_data();
    void injectedFaultsAreFound();
};

void TestStorm::sameSeedSameStorm()
{
    const auto first = makeStorm(99, 2000);
    const auto second = makeStorm(99, 2000);
    const auto other = makeStorm(100, 2000);
    QStringList a, b, c;
    for (std::size_t i = 0; i < first.size(); ++i) {
        a << describe(first[i]);
        b << describe(second[i]);
        c << describe(other[i]);
    }
    QCOMPARE(a, b);
    QVERIFY(a != c);
}

void TestStorm::invariantHolds()
{
    const quint64 seed = seedFromEnvironment();
    const qsizetype count = countFromEnvironment();
    QElapsedTimer clock;
    clock.start();
    const StormRun run = runStorm(seed, count);
    if (run.failure)
        QFAIL(qPrintable(failureText(seed, count, run)));
    const StormStats &stats = run.stats;
    qInfo("storm with seed %llu: %lld actions in %lld ms; %lld refreshes, %lld ticks and %lld "
          "clicks on a slider that stepped, %lld exports of which %lld refused",
          seed,
          qlonglong(count),
          clock.elapsed(),
          qlonglong(stats.refreshes),
          qlonglong(stats.ticksWithEffect),
          qlonglong(stats.clicksWithEffect),
          qlonglong(stats.exports),
          qlonglong(stats.refusals));
    // A storm that never reached the interesting states would prove little.
    if (count >= defaultActions) {
        QVERIFY(stats.ticksWithEffect > 0);
        QVERIFY(stats.clicksWithEffect > 0);
        QVERIFY(stats.refusals > 0);
        QVERIFY(stats.exports > stats.refusals);
        for (const bool hit : stats.swatchesHit)
            QVERIFY(hit);
        for (const bool bothEnds : stats.slidersAtBothEnds)
            QVERIFY(bothEnds);
    }
}

void TestStorm::injectedFaultsAreFound_data()
{
    QTest::addColumn<Storm::Fault>("fault");
    QTest::addColumn<QString>("found");

    using Ui = Ui::TForm1;
    QTest::newRow("lower-case code") << Storm::Fault([](Handler handler, const Ui &ui) {
        if (handler == Handler::Refresh && ui.ScrollBar3->value() == 0xAB)
            ui.Panel1->setCaption(ui.Panel1->caption().toLower());
    }) << "the code panel shows";
    QTest::newRow("a refresh that sets a slider")
        << Storm::Fault([](Handler handler, const Ui &ui) {
               const int green = ui.ScrollBar2->value();
               if (handler == Handler::Refresh && ui.ScrollBar1->value() == 7 && green % 2 == 0)
                   ui.ScrollBar2->setValue(green + 1);
           })
        << "a refresh ran inside a refresh";
    QTest::newRow("a press that steps at once") << Storm::Fault([](Handler handler, const Ui &ui) {
        if (handler == Handler::RampDown && ui.ScrollBar1->value() < 100)
            ui.ScrollBar1->setValue(ui.ScrollBar1->value() - 1);
    }) << "a refresh ran inside a ramp button's press handler";
    QTest::newRow("a swatch that misses one channel")
        << Storm::Fault([](Handler handler, const Ui &ui) {
               if (handler != Handler::Swatch || ui.ScrollBar2->value() != 128)
                   return;
               const QSignalBlocker silent(ui.ScrollBar1);
               ui.ScrollBar1->setValue(3);
           })
        << "the code panel shows";
}

void TestStorm::injectedFaultsAreFound()
{
    QFETCH(Storm::Fault, fault);
    QFETCH(QString, found);
    constexpr quint64 seed = 5;
    constexpr qsizetype count = 20000;
    const StormRun run = runStorm(seed, count, fault);
    QVERIFY2(run.failure, "the storm did not find the fault");
    const QString text = failureText(seed, count, run);
    qInfo("%s", qPrintable(text));
    QVERIFY2(run.failure->what.contains(found), qPrintable(text));
    // What the search leaves must still fail, and be no longer than the first failing prefix.
    QVERIFY(!run.shortest.empty());
    QVERIFY(qsizetype(run.shortest.size()) <= run.failure->index + 1);
    QVERIFY2(replay(run.shortest, fault), qPrintable(text));
}

QTEST_MAIN(TestStorm)
#include "tst_storm.moc"

// The core alone, every rule the windows share, over test doubles that record every write:
// the colour, the swatches and the ramp, the failure report, the wheel, the focus ring, the
// keys on a focused control, the push buttons' presses, the timer switch, the fonts, the event
// table and the pictures of the shapes and the code panel. Plain C++ with no test framework,
// so that the very same cases run natively and, built for Windows, under Wine. Ends with
// "N passed, N failed" and a non-zero status on any failure.
#include "channels.h"
#include "codetext.h"
#include "colour.h"
#include "controlkeys.h"
#include "errors.h"
#include "faces.h"
#include "form.h"
#include "messages.h"
#include "outline.h"
#include "palette.h"
#include "paneltext.h"
#include "pick.h"
#include "pushbutton.h"
#include "ramp.h"
#include "reporting.h"
#include "slider.h"
#include "timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Colour;

namespace {

int g_passed = 0;
int g_failed = 0;

// One case: a name and its checks. A check that fails names the case, the line and both values.
class Case
{
public:
    explicit Case(std::string name)
        : m_name(std::move(name))
    {}
    ~Case()
    {
        if (m_ok)
            ++g_passed;
        else
            ++g_failed;
        std::printf("%s: %s\n", m_ok ? "PASS" : "FAIL", m_name.c_str());
    }
    template<typename A, typename B> void equal(const A &actual, const B &expected, int line)
    {
        if (actual == expected)
            return;
        m_ok = false;
        std::printf(
            "  line %d: got %s, expected %s\n", line, show(actual).c_str(), show(expected).c_str());
    }

private:
    static std::string show(const std::string &value) { return '"' + value + '"'; }
    static std::string show(const char *value) { return show(std::string(value)); }
    template<typename T> static std::string show(const std::vector<T> &values)
    {
        std::string out = "{";
        for (const T &value : values)
            out += (out.size() > 1 ? ", " : "") + show(value);
        return out + "}";
    }
    template<typename T> static std::string show(const T &value) { return std::to_string(value); }

    std::string m_name;
    bool m_ok = true;
};

#define EQUAL(test, actual, expected) (test).equal((actual), (expected), __LINE__)

class FakeChannel : public Channel
{
public:
    FakeChannel(std::function<void()> &notify, std::vector<std::string> &log, char name)
        : m_notify(notify)
        , m_log(log)
        , m_name(name)
    {}
    int position() const override { return m_position; }
    void setPosition(int value) override
    {
        applyPosition(m_position, value, [this](int position) {
            m_position = position;
            m_log.push_back(std::string(1, m_name) + " " + std::to_string(position));
            m_notify();
        });
    }
    void reset(int value) { m_position = value; }

private:
    std::function<void()> &m_notify;
    std::vector<std::string> &m_log;
    char m_name;
    int m_position = 255;
};

class FakeFill : public FillTarget
{
public:
    explicit FakeFill(std::vector<std::string> &log)
        : m_log(log)
    {}
    TColor fill() const override { return m_fill; }
    void setFill(TColor colour) override
    {
        applyFill(m_fill, colour, [this](TColor fill) {
            m_fill = fill;
            char text[16];
            std::snprintf(text, sizeof text, "fill %06X", static_cast<unsigned>(fill));
            m_log.push_back(text);
        });
    }
    TColor m_fill = 0xFFFFFF;

private:
    std::vector<std::string> &m_log;
};

class FakeText : public TextTarget
{
public:
    explicit FakeText(std::vector<std::string> &log)
        : m_log(log)
    {}
    void setText(const std::string &text) override
    {
        if (text == m_text)
            return;
        m_text = text;
        m_log.push_back("text " + text);
    }
    std::string m_text = "#FFFFFF";

private:
    std::vector<std::string> &m_log;
};

// What the report would show, and the presses it ended; every test's report is this one.
struct RecordingReporter : Huevane::Reporter
{
    std::vector<std::string> shown;
    int pressesEnded = 0;

    void endPressInProgress() override { ++pressesEnded; }
    std::string fromSystemText(const char *text) override { return std::string("8bit:") + text; }
    void show(const std::string &text) override { shown.push_back(text); }
};

RecordingReporter g_reporter;

// Three channels wired to the refresh, as the windows wire their sliders, each change run as a
// handler; the start state is the window's: 255, 255, 255, a white preview and "#FFFFFF". A
// refresh fails when `failingRefresh` names its count (1 for the first).
struct Fixture
{
    std::vector<std::string> log;
    int refreshes = 0;
    int failingRefresh = 0;
    std::function<void()> notify = [this] {
        Huevane::guarded([this] {
            ++refreshes;
            log.push_back("refresh");
            if (refreshes == failingRefresh)
                throw Huevane::Failure("更新できません");
            refresh(channels(), outputs());
        });
    };
    FakeChannel red{notify, log, 'r'};
    FakeChannel green{notify, log, 'g'};
    FakeChannel blue{notify, log, 'b'};
    FakeFill preview{log};
    FakeText code{log};

    Channels channels() { return {red, green, blue}; }
    Outputs outputs() { return {preview, code}; }

    // Puts the channels, the preview and the code at a colour without any write being logged.
    void start(int r, int g, int b)
    {
        red.reset(r);
        green.reset(g);
        blue.reset(b);
        preview.m_fill = composeColour(r, g, b);
        code.m_text = formatColourCode(r, g, b);
        log.clear();
        refreshes = 0;
    }
    void expectColour(Case &test, int r, int g, int b, int line)
    {
        test.equal(red.position(), r, line);
        test.equal(green.position(), g, line);
        test.equal(blue.position(), b, line);
        test.equal(preview.m_fill, composeColour(r, g, b), line);
        test.equal(code.m_text, formatColourCode(r, g, b), line);
    }
};

void composeAndFormat()
{
    struct Row
    {
        const char *name;
        int red, green, blue;
        TColor colour;
        const char *code;
    };
    const Row rows[] = {
        {"white", 255, 255, 255, 0xFFFFFF, "#FFFFFF"},
        {"black", 0, 0, 0, 0x000000, "#000000"},
        {"red is the low byte", 255, 0, 0, 0x0000FF, "#FF0000"},
        {"green", 0, 255, 0, 0x00FF00, "#00FF00"},
        {"blue is the high byte", 0, 0, 255, 0xFF0000, "#0000FF"},
        {"leading zeros", 10, 11, 12, 0x0C0B0A, "#0A0B0C"},
        {"upper-case letters", 171, 205, 239, 0xEFCDAB, "#ABCDEF"},
    };
    for (const Row &row : rows) {
        Case test(std::string("compose and format: ") + row.name);
        EQUAL(test, composeColour(row.red, row.green, row.blue), row.colour);
        EQUAL(test, redOf(row.colour), row.red);
        EQUAL(test, greenOf(row.colour), row.green);
        EQUAL(test, blueOf(row.colour), row.blue);
        EQUAL(test, formatColourCode(row.red, row.green, row.blue), std::string(row.code));
    }
}

void everyValueFormatsToSevenUpperCaseCharacters()
{
    Case test("every value formats to seven upper-case characters");
    for (int value = 0; value <= 255; ++value) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "#%02X%02X%02X", value, value, value);
        EQUAL(test, formatColourCode(value, value, value), std::string(expected));
    }
}

void refreshWritesPreviewBeforeCode()
{
    Case test("refresh writes the preview before the code");
    Fixture f;
    f.green.setPosition(0x80);
    EQUAL(test, f.refreshes, 1);
    EQUAL(
        test, f.log, (std::vector<std::string>{"g 128", "refresh", "fill FF80FF", "text #FF80FF"}));
}

void fillRule()
{
    struct Row
    {
        const char *name;
        TColor start, requested;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {"a new fill is kept", 0xFFFFFF, 0x000080, {"fill 000080"}},
        {"the fill it has changes nothing", 0x000080, 0x000080, {}},
        {"bits above 23 are dropped", 0xFFFFFF, 0xFF000080, {"fill 000080"}},
        {"and then it is the same fill", 0x000080, 0x01000080, {}},
    };
    for (const Row &row : rows) {
        Case test(std::string("fill rule: ") + row.name);
        std::vector<std::string> log;
        FakeFill preview(log);
        preview.m_fill = row.start;
        preview.setFill(row.requested);
        EQUAL(test, log, row.log);
    }
}

void refreshRunsOnlyOnRealChange()
{
    struct Row
    {
        const char *name;
        int start, requested, position, refreshes;
    };
    const Row rows[] = {
        {"below range", 100, -5, 0, 1},
        {"above range", 100, 300, 255, 1},
        {"-1 at 0", 0, -1, 0, 0},
        {"256 at 255", 255, 256, 255, 0},
        {"unchanged", 42, 42, 42, 0},
        {"one step", 42, 43, 43, 1},
    };
    for (const Row &row : rows) {
        Case test(std::string("position rule: ") + row.name);
        Fixture f;
        f.start(row.start, 255, 255);
        f.red.setPosition(row.requested);
        EQUAL(test, f.red.position(), row.position);
        EQUAL(test, f.refreshes, row.refreshes);
        EQUAL(test, f.log.empty(), row.refreshes == 0);
        EQUAL(test, f.code.m_text, formatColourCode(row.position, 255, 255));
    }
}

void swatchSelection()
{
    struct Row
    {
        const char *name;
        int swatch; // 2..17
        int r, g, b;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        // The intermediate colours of the blue, green, red order, each refreshed on its own.
        {"maroon from white",
         3,
         255,
         255,
         255,
         {"fill 000080",
          "b 0",
          "refresh",
          "fill 00FFFF",
          "text #FFFF00",
          "g 0",
          "refresh",
          "fill 0000FF",
          "text #FF0000",
          "r 128",
          "refresh",
          "fill 000080",
          "text #800000"}},
        {"white at white changes nothing", 17, 255, 255, 255, {}},
        {"silver at silver changes nothing", 10, 192, 192, 192, {}},
        {"blue from black moves only blue",
         14,
         0,
         0,
         0,
         {"fill FF0000", "b 255", "refresh", "text #0000FF"}},
    };
    for (const Row &row : rows) {
        Case test(std::string("swatch: ") + row.name);
        Fixture f;
        f.start(row.r, row.g, row.b);
        const Preset &preset = presets[static_cast<std::size_t>(row.swatch - 2)];
        selectSwatch(preset.fill, preset, f.channels(), f.outputs());
        EQUAL(test, f.log, row.log);
        f.expectColour(test, preset.red, preset.green, preset.blue, __LINE__);
    }
    Case test("swatch: every preset's channels are the bytes of its fill");
    for (const Preset &preset : presets) {
        EQUAL(test, composeColour(preset.red, preset.green, preset.blue), preset.fill);
        Fixture f;
        selectSwatch(preset.fill, preset, f.channels(), f.outputs());
        f.expectColour(test, preset.red, preset.green, preset.blue, __LINE__);
    }
}

void rampSteps()
{
    struct Row
    {
        const char *name;
        int step, r, g, b, ticks;
        int endR, endG, endB;
        int refreshes;
    };
    const Row rows[] = {
        {"white, 1 dark tick", darkenStep, 255, 255, 255, 1, 254, 254, 254, 3},
        {"white, 300 dark ticks", darkenStep, 255, 255, 255, 300, 0, 0, 0, 765},
        {"3 dark ticks to green's bound", darkenStep, 200, 3, 100, 3, 197, 0, 97, 9},
        {"4 dark ticks, green held", darkenStep, 200, 3, 100, 4, 196, 0, 96, 11},
        {"5 bright ticks to red's bound", brightenStep, 250, 128, 0, 5, 255, 133, 5, 15},
        {"6 bright ticks, red held", brightenStep, 250, 128, 0, 6, 255, 134, 6, 17},
        {"white, bright", brightenStep, 255, 255, 255, 3, 255, 255, 255, 0},
        {"black, dark", darkenStep, 0, 0, 0, 3, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        Case test(std::string("ramp: ") + row.name);
        Fixture f;
        f.start(row.r, row.g, row.b);
        for (int tick = 0; tick < row.ticks; ++tick)
            rampStep(f.channels(), row.step);
        f.expectColour(test, row.endR, row.endG, row.endB, __LINE__);
        EQUAL(test, f.refreshes, row.refreshes);
    }
    Case test("ramp: a tick refreshes with the channels stepped so far");
    Fixture f;
    f.start(10, 0, 10);
    rampStep(f.channels(), darkenStep);
    EQUAL(test,
          f.log,
          (std::vector<std::string>{"r 9",
                                    "refresh",
                                    "fill 0A0009",
                                    "text #09000A",
                                    "b 9",
                                    "refresh",
                                    "fill 090009",
                                    "text #090009"}));
}

void fullStop()
{
    struct Row
    {
        const char *name;
        const char *message;
        const char *shown;
    };
    const Row rows[] = {
        {"a letter gains one", "Cannot open", "Cannot open."},
        {"a digit gains one", "Error 5", "Error 5."},
        {"a full stop stays", "Done.", "Done."},
        {"an exclamation mark stays", "Stop!", "Stop!"},
        {"a closing parenthesis stays", "Failed (disk)", "Failed (disk)"},
        {"a trailing space stays", "Trailing ", "Trailing "},
        {"a control character stays", "Line\n", "Line\n"},
        {"a slash lies above the full stop", "a/", "a/."},
        {"Japanese gains one",
         "クリップボードを開くことができません",
         "クリップボードを開くことができません."},
        {"even after the Japanese full stop", "完了。", "完了。."},
        {"a character outside the BMP gains one", "\xF0\x9F\x8E\xA8", "\xF0\x9F\x8E\xA8."},
        {"empty stays empty", "", ""},
    };
    for (const Row &row : rows) {
        Case test(std::string("full stop: ") + row.name);
        EQUAL(test, Huevane::reportText(row.message), std::string(row.shown));
    }
}

// What the report shows for each kind of failure, and that a press in progress ends first.
void reportOfEachFailure()
{
    struct Row
    {
        const char *name;
        std::function<void()> fail;
        std::vector<std::string> shown;
    };
    const Row rows[] = {
        {"a failure shows its message",
         [] { throw Huevane::Failure("タイマーを取得できません"); },
         {"タイマーを取得できません."}},
        {"out of memory, in Japanese", [] { throw std::bad_alloc(); }, {"メモリが不足しています."}},
        {"a standard exception, its text converted",
         [] { throw std::runtime_error("disk full"); },
         {"8bit:disk full."}},
        {"not an exception at all, in Japanese",
         [] { throw 42; },
         {"予期しないエラーが発生しました."}},
        {"an abort is silent", [] { throw Huevane::Abort(); }, {}},
    };
    for (const Row &row : rows) {
        Case test(std::string("report: ") + row.name);
        g_reporter = {};
        bool ranOn = false;
        Huevane::guarded(row.fail);
        Huevane::guarded([&] { ranOn = true; });
        EQUAL(test, g_reporter.shown, row.shown);
        EQUAL(test, g_reporter.pressesEnded, 1);
        EQUAL(test, ranOn, true);
    }
}

// One failure, one report: a handler run inside another keeps its failure for the outer one,
// which ends where the failure is passed on and reports it once in any case.
void nestedFailures()
{
    struct Row
    {
        const char *name;
        bool passedOn;
        int secondFailure;
    };
    const Row rows[] = {
        {"passed on where the inner handler ran", true, 0},
        {"never passed on", false, 0},
        {"a second inner failure is its consequence", true, 1},
    };
    for (const Row &row : rows) {
        Case test(std::string("nesting: ") + row.name);
        g_reporter = {};
        std::size_t shownInside = 99;
        bool outerWentOn = false;
        Huevane::guarded([&] {
            Huevane::guarded([] { throw Huevane::Failure("内側"); });
            if (row.secondFailure)
                Huevane::guarded([] { throw Huevane::Failure("二つ目"); });
            shownInside = g_reporter.shown.size();
            if (row.passedOn)
                Huevane::passOnPendingFailure();
            outerWentOn = true;
        });
        EQUAL(test, shownInside, std::size_t(0));
        EQUAL(test, outerWentOn, !row.passedOn);
        EQUAL(test, g_reporter.shown, std::vector<std::string>{"内側."});
        // Nothing is left over for the next handler.
        bool ran = false;
        Huevane::guarded([&] {
            Huevane::passOnPendingFailure();
            ran = true;
        });
        EQUAL(test, ran, true);
        EQUAL(test, g_reporter.shown.size(), std::size_t(1));
    }

    // A swatch whose first slider's refresh fails ends right there: the other sliders keep
    // their values, and the failure is shown once.
    Case test("nesting: a swatch ends at the slider whose refresh failed");
    g_reporter = {};
    Fixture f;
    f.failingRefresh = 1;
    const Preset &maroon = *findPreset("Shape3");
    Huevane::guarded([&] { selectSwatch(maroon.fill, maroon, f.channels(), f.outputs()); });
    EQUAL(test, f.log, (std::vector<std::string>{"fill 000080", "b 0", "refresh"}));
    EQUAL(test, f.red.position(), 255);
    EQUAL(test, f.green.position(), 255);
    EQUAL(test, f.code.m_text, std::string("#FFFFFF"));
    EQUAL(test, g_reporter.shown, std::vector<std::string>{"更新できません."});

    Case tick("nesting: a tick ends at the channel whose refresh failed");
    g_reporter = {};
    Fixture t;
    t.failingRefresh = 1;
    Huevane::guarded([&] { rampStep(t.channels(), darkenStep); });
    EQUAL(tick, t.red.position(), 254);
    EQUAL(tick, t.green.position(), 255);
    EQUAL(tick, g_reporter.shown.size(), std::size_t(1));
}

void wheelSteps()
{
    struct Row
    {
        const char *name;
        std::vector<int> units;
        std::vector<int> steps;
    };
    const Row rows[] = {
        {"a notch is one step", {120}, {1}},
        {"a notch back is one step back", {-120}, {-1}},
        {"three notches at once", {360}, {3}},
        {"halves add up", {60, 60}, {0, 1}},
        {"fractions add up past a notch", {100, 100, 100}, {0, 1, 1}},
        {"a turn back takes the fraction away", {100, -40, 60}, {0, 0, 1}},
        {"a fraction does not carry into the other way", {90, -210}, {0, -1}},
        {"fractions back", {-30, -30, -30, -30}, {0, 0, 0, -1}},
    };
    for (const Row &row : rows) {
        Case test(std::string("wheel: ") + row.name);
        WheelSteps wheel;
        std::vector<int> steps;
        for (const int units : row.units)
            steps.push_back(wheel.add(units));
        EQUAL(test, steps, row.steps);
    }
}

// The window's list: "Clipboard", the three sliders, "Bright", "Dark", the code panel.
void focusRing()
{
    const FocusStop button{true, false, true};
    const FocusStop slider{true, true, false};
    const FocusStop panel{false, false, false};
    const std::vector<FocusStop> list{button, slider, slider, slider, button, button, panel};
    struct Row
    {
        const char *name;
        int from;
        FocusKey key;
        bool shift;
        bool control;
        int to; // -1: not a focus move
    };
    const Row rows[] = {
        {"Tab to the next tab stop", 0, FocusKey::Tab, false, false, 1},
        {"Tab from a slider too", 3, FocusKey::Tab, false, false, 4},
        {"Tab passes the code panel by", 5, FocusKey::Tab, false, false, 0},
        {"Shift+Tab back round the start", 0, FocusKey::Tab, true, false, 5},
        {"Control+Tab is no move", 0, FocusKey::Tab, false, true, -1},
        {"Right on Dark reaches the code panel", 5, FocusKey::Right, false, false, 6},
        {"Right on the code panel goes round", 6, FocusKey::Right, false, false, 0},
        {"Left on Clipboard reaches the code panel", 0, FocusKey::Left, false, false, 6},
        {"Down is Right", 4, FocusKey::Down, false, false, 5},
        {"Up is Left", 0, FocusKey::Up, false, false, 6},
        {"a slider takes the arrows", 2, FocusKey::Right, false, false, -1},
        {"Shift with an arrow is no move", 0, FocusKey::Right, true, false, -1},
        {"Control with an arrow is no move", 0, FocusKey::Left, false, true, -1},
    };
    for (const Row &row : rows) {
        Case test(std::string("focus: ") + row.name);
        const std::optional<int> to
            = focusAfterKey(list, row.from, row.key, row.shift, row.control);
        EQUAL(test, to ? *to : -1, row.to);
    }
}

// The same list as the focus ring's: "Clipboard", the three sliders, "Bright", "Dark", the panel.
void controlKeys()
{
    const FocusStop button{true, false, true};
    const FocusStop slider{true, true, false};
    const FocusStop panel{false, false, false};
    const std::vector<FocusStop> list{button, slider, slider, slider, button, button, panel};
    const Modifiers none{};
    const Modifiers shift{true, false, false};
    const Modifiers control{false, true, false};
    const Modifiers alt{false, false, true};
    constexpr KeyAction platform = KeyAction::Platform;
    constexpr KeyAction nothing = KeyAction::Nothing;
    constexpr KeyAction click = KeyAction::Click;
    constexpr KeyAction focus = KeyAction::Focus;
    struct Row
    {
        const char *name;
        int at;
        Key key;
        Modifiers modifiers;
        KeyAction action;
        int focus = -1;
    };
    const Row rows[] = {
        {"Enter clicks Clipboard", 0, Key::Enter, none, click},
        {"Enter clicks Dark", 5, Key::Enter, none, click},
        {"Shift+Enter does nothing", 0, Key::Enter, shift, nothing},
        {"Ctrl+Enter does nothing", 4, Key::Enter, control, nothing},
        {"Alt+Enter does nothing", 0, Key::Enter, alt, nothing},
        {"Enter on a slider does nothing", 2, Key::Enter, none, nothing},
        {"Enter on the panel does nothing", 6, Key::Enter, none, nothing},
        {"Escape on a button does nothing", 0, Key::Escape, none, nothing},
        {"Escape on a slider does nothing", 1, Key::Escape, none, nothing},
        {"Space is the button's own", 0, Key::Space, none, platform},
        {"another key is the control's own", 5, Key::Other, none, platform},
        {"Right on Dark reaches the panel", 5, Key::Right, none, focus, 6},
        {"Left on Clipboard reaches the panel", 0, Key::Left, none, focus, 6},
        {"Down on the panel goes round", 6, Key::Down, none, focus, 0},
        {"Shift+Right on Dark does nothing", 5, Key::Right, shift, nothing},
        {"Ctrl+Right on Dark does nothing", 5, Key::Right, control, nothing},
        {"Alt+Left on Bright does nothing", 4, Key::Left, alt, nothing},
        {"Ctrl+Up on the panel does nothing", 6, Key::Up, control, nothing},
        {"a slider's arrows are its own", 2, Key::Left, none, platform},
        {"Shift+Right on a slider is its own", 2, Key::Right, shift, platform},
        {"Ctrl+Left on a slider is its own", 3, Key::Left, control, platform},
        {"Tab passes the panel by", 5, Key::Tab, none, focus, 0},
        {"Shift+Tab from a slider", 1, Key::Tab, shift, focus, 0},
        {"Ctrl+Tab is the platform's", 0, Key::Tab, control, platform},
        {"no control focused", -1, Key::Enter, none, platform},
    };
    for (const Row &row : rows) {
        Case test(std::string("control keys: ") + row.name);
        const ControlKey key = controlKeyOf(list, row.at, row.key, row.modifiers);
        EQUAL(test, static_cast<int>(key.action), static_cast<int>(row.action));
        EQUAL(test, key.action == focus ? key.focus : -1, row.focus);
    }
}

// A script of presses ("L+", "R-", "M+", "O+" for another button) and cuts ("cut"): each step
// reports (1) or does not (0).
void buttonPresses()
{
    struct Row
    {
        const char *name;
        std::vector<std::string> steps;
        std::vector<int> reported;
    };
    const Row rows[] = {
        {"a press and its release", {"L+", "L-"}, {1, 1}},
        {"right and middle as left", {"R+", "R-", "M+", "M-"}, {1, 1, 1, 1}},
        {"another button never", {"O+", "O-"}, {0, 0}},
        {"a release never held is not reported", {"L-", "R-", "M-"}, {0, 0, 0}},
        {"each held button's release once", {"L+", "R+", "R-", "R-", "L-"}, {1, 1, 1, 0, 1}},
        {"a double-click's second press", {"L+", "L+", "L-", "L-"}, {1, 1, 1, 0}},
        {"a cut press is one release", {"L+", "R+", "cut", "cut", "L-", "R-"}, {1, 1, 1, 0, 0, 0}},
        {"a cut with nothing held", {"cut"}, {0}},
    };
    for (const Row &row : rows) {
        Case test(std::string("button presses: ") + row.name);
        ButtonPresses presses;
        std::vector<int> reported;
        for (const std::string &step : row.steps) {
            if (step == "cut") {
                reported.push_back(presses.cutShort());
                continue;
            }
            const PointerButton button = step[0] == 'L'   ? PointerButton::Left
                                         : step[0] == 'R' ? PointerButton::Right
                                         : step[0] == 'M' ? PointerButton::Middle
                                                          : PointerButton::Other;
            reported.push_back(step[1] == '+' ? presses.press(button) : presses.release(button));
        }
        EQUAL(test, reported, row.reported);
        EQUAL(test, presses.held(), false);
    }
}

// Records what the switch asks of the system; refuses the starts it is told to.
class FakeSystemTimer : public SystemTimer
{
public:
    bool startSystemTimer(int milliseconds) override
    {
        if (refuse) {
            log.push_back("refused " + std::to_string(milliseconds));
            return false;
        }
        log.push_back("start " + std::to_string(milliseconds));
        return true;
    }
    void stopSystemTimer() override { log.push_back("stop"); }

    bool refuse = false;
    std::vector<std::string> log;
};

// A script: "+" enables, "-" disables, "i<n>" sets the interval (its answer logged as
// "interval n" or "interval refused"), "refuse"/"give" switch the system's answer, "drop"
// destroys the switch.
void timerSwitch()
{
    struct Row
    {
        const char *name;
        std::vector<std::string> steps;
        std::vector<std::string> log;
        bool enabled = false;
        bool running = false;
    };
    const Row rows[] = {
        {"enable starts a fresh interval, disable stops", {"+", "-"}, {"start 50", "stop"}},
        {"enabling an enabled one changes nothing", {"+", "+"}, {"start 50"}, true, true},
        {"disabling a disabled one changes nothing", {"-", "+", "-", "-"}, {"start 50", "stop"}},
        {"a running one keeps its own interval",
         {"+", "i20", "-", "+"},
         {"start 50", "interval 20", "stop", "start 20"},
         true,
         true},
        {"an interval of zero or less is refused",
         {"i0", "i-5", "+"},
         {"interval refused", "interval refused", "start 50"},
         true,
         true},
        {"a refused timer throws and the flag stays",
         {"refuse", "+", "give", "+"},
         {"refused 50", "no timer"},
         true,
         false},
        {"after a refusal the disable clears, the next enable tries again",
         {"refuse", "+", "give", "-", "+"},
         {"refused 50", "no timer", "start 50"},
         true,
         true},
        {"destroying a running one stops it", {"+", "drop"}, {"start 50", "stop"}},
        {"destroying a stopped one asks nothing", {"+", "-", "drop"}, {"start 50", "stop"}},
    };
    for (const Row &row : rows) {
        Case test(std::string("timer: ") + row.name);
        FakeSystemTimer system;
        auto timer = std::make_unique<TimerSwitch>(system);
        EQUAL(test, timer->setInterval(rampInterval), true);
        for (const std::string &step : row.steps) {
            if (step == "+" || step == "-") {
                try {
                    timer->setEnabled(step == "+");
                } catch (const Huevane::Failure &failure) {
                    EQUAL(test, failure.message(), std::string(Huevane::Messages::noTimer));
                    system.log.push_back("no timer");
                }
            } else if (step[0] == 'i') {
                const int milliseconds = std::stoi(step.substr(1));
                system.log.push_back(timer->setInterval(milliseconds)
                                         ? "interval " + std::to_string(timer->interval())
                                         : std::string("interval refused"));
            } else if (step == "refuse" || step == "give") {
                system.refuse = step == "refuse";
            } else if (step == "drop") {
                timer.reset();
            }
        }
        EQUAL(test, system.log, row.log);
        if (timer) {
            EQUAL(test, timer->enabled(), row.enabled);
            EQUAL(test, timer->running(), row.running);
        }
    }
}

void fontSubstitution()
{
    struct Row
    {
        const char *name;
        std::string_view layoutFace;
        std::set<std::string_view> installed;
        const char *chosen;
    };
    const Row rows[] = {
        {"the layout's face where it is installed",
         proportionalLayoutFace,
         {"ＭＳ Ｐゴシック", "IPAPGothic"},
         "ＭＳ Ｐゴシック"},
        {"the same face by its other name", proportionalLayoutFace, {"MS PGothic"}, "MS PGothic"},
        {"a Japanese gothic face of like size",
         proportionalLayoutFace,
         {"Tahoma", "IPAPGothic"},
         "IPAPGothic"},
        {"Windows' own", proportionalLayoutFace, {"Tahoma", "Segoe UI"}, "Segoe UI"},
        {"only DejaVu", proportionalLayoutFace, {"DejaVu Sans", "DejaVu Sans Mono"}, "DejaVu Sans"},
        {"fixed pitch: by its other name", fixedPitchLayoutFace, {"MS Gothic"}, "MS Gothic"},
        {"fixed pitch: never a proportional face",
         fixedPitchLayoutFace,
         {"IPAPGothic", "DejaVu Sans", "IPAGothic"},
         "IPAGothic"},
        {"fixed pitch: only DejaVu",
         fixedPitchLayoutFace,
         {"DejaVu Sans", "DejaVu Sans Mono"},
         "DejaVu Sans Mono"},
        {"nothing of the chain: the layout's, for the platform to map",
         fixedPitchLayoutFace,
         {"Arial"},
         "ＭＳ ゴシック"},
    };
    for (const Row &row : rows) {
        Case test(std::string("fonts: ") + row.name);
        const auto installed = [&](std::string_view face) {
            return row.installed.count(face) > 0;
        };
        EQUAL(test, chooseFace(row.layoutFace, installed), std::string(row.chosen));
    }
}

// The window's operations as the event table reaches them, recorded.
struct FakeForm : FormOperations
{
    Fixture colour;
    std::vector<std::string> calls;

    Channels channels() override { return colour.channels(); }
    Outputs outputs() override { return colour.outputs(); }
    TColor swatchFill(std::string_view swatch) override
    {
        calls.push_back("fill of " + std::string(swatch));
        return findPreset(swatch)->fill;
    }
    void setTimerEnabled(int timer, bool enabled) override
    {
        calls.push_back("timer " + std::to_string(timer) + (enabled ? " on" : " off"));
    }
    void exportCode() override { calls.push_back("export " + colour.code.m_text); }
};

void eventTable()
{
    const char *const eventNames[] = {"Change", "MouseDown", "MouseUp", "Timer", "Click"};
    {
        Case test("event table: every handler is named by its control and event, once");
        std::set<std::string_view> handlers;
        for (const Binding &binding : bindings) {
            EQUAL(test,
                  std::string(binding.handler),
                  std::string(binding.control) + eventNames[static_cast<int>(binding.event)]);
            EQUAL(test, handlers.insert(binding.handler).second, true);
        }
        std::size_t swatchRows = 0;
        for (const Preset &preset : presets) {
            for (const Binding &binding : bindings)
                swatchRows += binding.control == preset.swatch;
        }
        EQUAL(test, swatchRows, presets.size());
    }
    struct Row
    {
        const char *handler;
        std::vector<std::string> calls;
        int r, g, b; // the colour after it, from white
    };
    const Row rows[] = {
        {"ScrollBar2Change", {}, 255, 255, 255},
        {"Shape3MouseDown", {"fill of Shape3"}, 128, 0, 0},
        {"Shape17MouseDown", {"fill of Shape17"}, 255, 255, 255},
        {"Button2MouseDown", {"timer 1 on"}, 255, 255, 255},
        {"Button2MouseUp", {"timer 1 off"}, 255, 255, 255},
        {"Button3MouseDown", {"timer 2 on"}, 255, 255, 255},
        {"Button3MouseUp", {"timer 2 off"}, 255, 255, 255},
        {"Timer1Timer", {}, 254, 254, 254},
        {"Timer2Timer", {}, 255, 255, 255},
        {"Button1Click", {"export #FFFFFF"}, 255, 255, 255},
    };
    for (const Row &row : rows) {
        Case test(std::string("event table: ") + row.handler);
        FakeForm form;
        int found = 0;
        for (const Binding &binding : bindings) {
            if (binding.handler == row.handler) {
                ++found;
                runBinding(binding, form);
            }
        }
        EQUAL(test, found, 1);
        EQUAL(test, form.calls, row.calls);
        form.colour.expectColour(test, row.r, row.g, row.b, __LINE__);
    }
}

void codesReadFromText()
{
    struct Row
    {
        const char *text;
        long long colour; // -1: not a code
    };
    const Row rows[] = {
        {"#FF8000", 0x0080FF},
        {"#ff8000", 0x0080FF},
        {"ff8000", 0x0080FF},
        {"  #Ff8000\n", 0x0080FF},
        {"\t00ff00 ", 0x00FF00},
        {"#F80", 0x0088FF},
        {"f80", 0x0088FF},
        {"#000", 0x000000},
        {"rgb(255, 128, 0)", 0x0080FF},
        {"RGB(255,128,0)", 0x0080FF},
        {"rgb( 1 , 2 , 3 )", 0x030201},
        {"rgb(255 128 0)", 0x0080FF},
        {"rgb(0 0 0)", 0x000000},
        {"rgb(007, 0, 0)", 0x000007},
        {"olive", 0x008080},
        {"Fuchsia", 0xFF00FF},
        {" WHITE ", 0xFFFFFF},
        {"gray", 0x808080},
        {"", -1},
        {"   ", -1},
        {"#", -1},
        {"#FF800080", -1},
        {"FF800080", -1},
        {"#F800", -1},
        {"#FF80", -1},
        {"#FF800", -1},
        {"#FF8000F", -1},
        {"#GG8000", -1},
        {"# FF8000", -1},
        {"#FF 8000", -1},
        {"##FF8000", -1},
        {"0xFF8000", -1},
        {"#FF8000;", -1},
        {"color: #FF8000", -1},
        {"rgb(256, 0, 0)", -1},
        {"rgb(-1, 0, 0)", -1},
        {"rgb(1.5, 0, 0)", -1},
        {"rgb(1000, 0, 0)", -1},
        {"rgb(0255, 0, 0)", -1},
        {"rgb(1, 2)", -1},
        {"rgb(1, 2, 3, 4)", -1},
        {"rgb(1, 2 3)", -1},
        {"rgb(1 2, 3)", -1},
        {"rgb(1,,2,3)", -1},
        {"rgb(1, 2, 3", -1},
        {"rgba(1, 2, 3)", -1},
        {"rgb(+1, 2, 3)", -1},
        {"rgb(1%, 2, 3)", -1},
        {"rgb()", -1},
        {"grey", -1},
        {"light blue", -1},
        {"white!", -1},
    };
    for (const Row &row : rows) {
        Case test(std::string("code from text: \"") + row.text + "\"");
        const auto colour = readColourCode(row.text);
        EQUAL(test, colour ? static_cast<long long>(*colour) : -1LL, row.colour);
    }
    Case test("code from text: NUL inside, text beyond its bound");
    EQUAL(test, readColourCode(std::string_view("#FF8000\0", 8)).has_value(), false);
    // Spelled out: in a literal, "\0000" is a NUL and one "0".
    const char nulInside[] = {'#', 'F', 'F', '\0', '0', '0', '0'};
    EQUAL(test, readColourCode(std::string_view(nulInside, sizeof nulInside)).has_value(), false);
    std::string padded = std::string(longestCodeText - 7, ' ') + "#FF8000";
    EQUAL(test, readColourCode(padded).has_value(), true);
    EQUAL(test, readColourCode(padded + " ").has_value(), false);
    const std::string huge(10 * 1024 * 1024, 'F');
    EQUAL(test, readColourCode(huge).has_value(), false);
    for (const Preset &preset : presets) {
        const auto named = readColourCode(preset.name);
        EQUAL(test, named ? *named : 0xFF000000u, preset.fill);
    }
}

void channelValuesReadFromText()
{
    struct Row
    {
        std::string_view text;
        int value; // -1: refused
    };
    using namespace std::string_view_literals;
    const Row rows[] = {
        {"0", 0},
        {"255", 255},
        {"007", 7},
        {" 200", 200},
        {"200 ", 200},
        {"\t 200\r\n", 200},
        {"", -1},
        {"  ", -1},
        {"256", -1},
        {"1000", -1},
        {"0255", -1},
        {"-1", -1},
        {"+1", -1},
        {"-0", -1},
        {"1.5", -1},
        {"1.", -1},
        {"1e2", -1},
        {"0x10", -1},
        {"2 00", -1},
        {"20O", -1},
        // A NUL (\000, three octal digits) and what follows it are part of the text.
        {"200\000"sv, -1},
        {"20\0000"sv, -1},
        {"\000200"sv, -1},
    };
    for (const Row &row : rows) {
        std::string shown; // control characters as \xNN, so that each row reads on one line
        for (char c : row.text) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown += static_cast<unsigned char>(c) < 0x20 ? std::string(hex) : std::string(1, c);
        }
        Case test("channel value from text: \"" + shown + "\"");
        const std::optional<int> value = readChannelValue(row.text);
        EQUAL(test, value ? *value : -1, row.value);
    }
    Case test("channel value from text: text beyond its bound");
    const std::string padded = std::string(longestCodeText - 3, ' ') + "200";
    EQUAL(test, readChannelValue(padded).value_or(-1), 200);
    EQUAL(test, readChannelValue(padded + " ").value_or(-1), -1);
}

void platformPixels()
{
    const auto code = [](std::optional<TColor> colour) {
        return colour ? formatColourCode(redOf(*colour), greenOf(*colour), blueOf(*colour))
                      : std::string("none");
    };
    struct Row
    {
        const char *name;
        std::uint32_t pixel;
        PixelMasks masks;
        const char *code;
    };
    const PixelMasks depth24{0xFF0000, 0x00FF00, 0x0000FF};
    const PixelMasks depth16{0xF800, 0x07E0, 0x001F};
    const PixelMasks depth30{0x3FF00000, 0x000FFC00, 0x000003FF};
    const Row rows[] = {
        {"24-bit", 0xFF8000, depth24, "#FF8000"},
        {"24-bit ignores the bits above", 0xAB123456, depth24, "#123456"},
        {"24-bit BGR order", 0x0080FF, {0x0000FF, 0x00FF00, 0xFF0000}, "#FF8000"},
        {"16-bit white", 0xFFFF, depth16, "#FFFFFF"},
        {"16-bit red", 0xF800, depth16, "#FF0000"},
        {"16-bit half green", 0x0400, depth16, "#008200"},
        {"30-bit top is 255", 0x3FFFFFFF, depth30, "#FFFFFF"},
        {"30-bit 0x200 is 128", (0x200u << 20) | (0x200u << 10) | 0x200u, depth30, "#808080"},
        {"30-bit 0x1FF is 127", 0x1FFu << 20, depth30, "#7F0000"},
        {"an empty mask", 0xFFFFFF, {0xFF0000, 0x00FF00, 0}, "none"},
        {"a split mask", 0xFFFFFF, {0xF0F000, 0x000F00, 0x0000FF}, "none"},
        {"overlapping masks", 0xFFFFFF, {0xFF0000, 0x01FF00, 0x0000FF}, "none"},
        {"a mask of 17 bits", 0xFFFFFF, {0x1FFFF, 0xE0000, 0xF00000}, "none"},
    };
    for (const Row &row : rows) {
        Case test(std::string("pixel: ") + row.name);
        EQUAL(test, code(colourOfPixel(row.pixel, row.masks)), std::string(row.code));
    }
    Case eight("pixel: every 8-bit value stays, every k/255 fraction round-trips");
    for (int k = 0; k <= 255; ++k) {
        const auto colour = colourOfPixel(static_cast<std::uint32_t>(k) * 0x010101u, depth24);
        EQUAL(eight, colour ? *colour : 0xFF000000u, composeColour(k, k, k));
        const double f = k / 255.0;
        const auto fractions = colourOfFractions(f, f, f);
        EQUAL(eight, fractions ? *fractions : 0xFF000000u, composeColour(k, k, k));
        // A 10-bit value made from k comes back as k.
        EQUAL(eight, channelFromBits(static_cast<std::uint32_t>(std::lround(f * 1023)), 10), k);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Fractions
    {
        const char *name;
        double r, g, b;
        const char *code;
    };
    const Fractions fractions[] = {
        {"orange", 1.0, 0.5, 0.0, "#FF8000"},
        {"the ends", 0.0, 1.0, 0.0, "#00FF00"},
        {"NaN", nan, 0.5, 0.0, "none"},
        {"infinity", 1.0, inf, 0.0, "none"},
        {"below 0", 1.0, 0.5, -0.001, "none"},
        {"above 1", 1.0001, 0.5, 0.0, "none"},
    };
    for (const Fractions &row : fractions) {
        Case test(std::string("fractions: ") + row.name);
        EQUAL(test, code(colourOfFractions(row.r, row.g, row.b)), std::string(row.code));
    }
}

void takingInIsASwatchPress()
{
    // Paste, drop and pick all end in takeIn (text through takeInText, a pick through
    // Pick::take); each must write exactly what the matching swatch press writes.
    for (const Preset &preset : presets) {
        Case test(std::string("take in: as the swatch ") + std::string(preset.name));
        const int starts[][3] = {{255, 255, 255}, {0, 0, 0}, {128, 64, 200}};
        for (const auto &start : starts) {
            Fixture swatch;
            swatch.start(start[0], start[1], start[2]);
            selectSwatch(preset.fill, preset, swatch.channels(), swatch.outputs());

            Fixture pasted;
            pasted.start(start[0], start[1], start[2]);
            EQUAL(test,
                  takeInText(formatColourCode(preset.red, preset.green, preset.blue) + "\n",
                             pasted.channels(),
                             pasted.outputs()),
                  true);
            EQUAL(test, pasted.log, swatch.log);
            EQUAL(test, pasted.refreshes, swatch.refreshes);

            Fixture named;
            named.start(start[0], start[1], start[2]);
            takeInText(preset.name, named.channels(), named.outputs());
            EQUAL(test, named.log, swatch.log);

            Fixture picked;
            picked.start(start[0], start[1], start[2]);
            Pick pick;
            pick.begin();
            EQUAL(test, pick.take(preset.fill, picked.channels(), picked.outputs()), true);
            EQUAL(test, picked.log, swatch.log);
            EQUAL(test, pick.state() == PickState::Taken, true);
        }
    }
    Case test("take in: text that is no code changes nothing");
    Fixture f;
    f.start(10, 20, 30);
    EQUAL(test, takeInText("#12345", f.channels(), f.outputs()), false);
    EQUAL(test, f.log, std::vector<std::string>{});
    f.expectColour(test, 10, 20, 30, __LINE__);
}

void pickStates()
{
    Case test("pick: one at a time, and only the first end counts");
    Fixture f;
    f.start(10, 20, 30);
    Pick pick;
    EQUAL(test, pick.state() == PickState::Idle, true);
    EQUAL(test, pick.cancel(), false);
    EQUAL(test, pick.take(0x0000FF, f.channels(), f.outputs()), false);
    EQUAL(test, f.log.empty(), true);
    EQUAL(test, pick.begin(), true);
    EQUAL(test, pick.begin(), false);
    EQUAL(test, pick.isOpen(), true);
    EQUAL(test, pick.cancel(), true);
    EQUAL(test, pick.state() == PickState::Cancelled, true);
    // A portal's answer after the user cancelled is dropped.
    EQUAL(test, pick.take(0x0000FF, f.channels(), f.outputs()), false);
    f.expectColour(test, 10, 20, 30, __LINE__);
    EQUAL(test, f.log.empty(), true);

    Case failing("pick: a failure is reported once and changes nothing");
    EQUAL(failing, pick.begin(), true);
    std::string message;
    try {
        pick.fail("no");
    } catch (const Huevane::Failure &failure) {
        message = failure.message();
    }
    EQUAL(failing, message, std::string("no"));
    EQUAL(failing, pick.state() == PickState::Failed, true);
    pick.fail("again"); // no pick open: nothing thrown
    EQUAL(failing, pick.cancel(), false);
    f.expectColour(failing, 10, 20, 30, __LINE__);
    EQUAL(failing, pick.begin(), true); // the next pick works
    EQUAL(failing, pick.take(0x0080FF, f.channels(), f.outputs()), true);
    f.expectColour(failing, 255, 128, 0, __LINE__);
    EQUAL(failing, pick.isOpen(), false);
}

void pickKeys()
{
    const auto command = [](Key key, bool shift, bool control, bool alt) {
        return static_cast<int>(windowCommandOf(key, {shift, control, alt}));
    };
    const int none = static_cast<int>(WindowCommand::None);
    Case commands("keys: Ctrl+V and Ctrl+P alone, nothing else");
    EQUAL(commands, command(Key::V, false, true, false), int(WindowCommand::PasteCode));
    EQUAL(commands, command(Key::P, false, true, false), int(WindowCommand::StartPick));
    EQUAL(commands, command(Key::V, false, false, false), none);
    EQUAL(commands, command(Key::P, true, true, false), none);
    EQUAL(commands, command(Key::V, false, true, true), none);
    for (Key key : {Key::Left,
                    Key::Right,
                    Key::Up,
                    Key::Down,
                    Key::Enter,
                    Key::Space,
                    Key::Escape,
                    Key::Other})
        EQUAL(commands, command(key, false, true, false), none);

    struct Row
    {
        const char *name;
        Key key;
        bool shift;
        PickAction action;
        int dx, dy;
    };
    const Row rows[] = {
        {"left", Key::Left, false, PickAction::Move, -1, 0},
        {"right", Key::Right, false, PickAction::Move, 1, 0},
        {"up", Key::Up, false, PickAction::Move, 0, -1},
        {"down", Key::Down, false, PickAction::Move, 0, 1},
        {"shift+left", Key::Left, true, PickAction::Move, -10, 0},
        {"shift+down", Key::Down, true, PickAction::Move, 0, 10},
        {"enter", Key::Enter, false, PickAction::Take, 0, 0},
        {"space", Key::Space, false, PickAction::Take, 0, 0},
        {"escape", Key::Escape, false, PickAction::Cancel, 0, 0},
        {"ctrl+v does nothing", Key::V, false, PickAction::None, 0, 0},
        {"another key does nothing", Key::Other, false, PickAction::None, 0, 0},
    };
    for (const Row &row : rows) {
        Case test(std::string("pick keys: ") + row.name);
        const PickKey key = pickKeyOf(row.key, {row.shift, false, false});
        EQUAL(test, static_cast<int>(key.action), static_cast<int>(row.action));
        EQUAL(test, key.dx, row.dx);
        EQUAL(test, key.dy, row.dy);
    }
    Case buttons("pick buttons: left takes, right cancels, middle nothing");
    EQUAL(buttons, int(pickButtonOf(PointerButton::Left)), int(PickAction::Take));
    EQUAL(buttons, int(pickButtonOf(PointerButton::Right)), int(PickAction::Cancel));
    EQUAL(buttons, int(pickButtonOf(PointerButton::Middle)), int(PickAction::None));
}

void magnifierPlacement()
{
    struct Row
    {
        const char *name;
        int x, y;
        Box screen;
        int left, top;
    };
    const Box screen{0, 0, 1920, 1080};
    const int w = magnifierWidth, h = magnifierHeight, gap = magnifierGap;
    const Row rows[] = {
        {"below right", 100, 100, screen, 100 + gap, 100 + gap},
        {"flipped left at the right edge", 1910, 100, screen, 1910 - gap - w, 100 + gap},
        {"flipped up at the bottom", 100, 1075, screen, 100 + gap, 1075 - gap - h},
        {"a second monitor to the left", -500, 300, {-1280, 0, 1280, 1024}, -500 + gap, 300 + gap},
        {"a monitor above, its bottom corner",
         -5,
         -3,
         {-1280, -1024, 1280, 1024},
         -5 - gap - w,
         -3 - gap - h},
    };
    for (const Row &row : rows) {
        Case test(std::string("magnifier: ") + row.name);
        const Box box = magnifierBox(row.x, row.y, row.screen);
        EQUAL(test, box.left, row.left);
        EQUAL(test, box.top, row.top);
        EQUAL(test, box.width, w);
        EQUAL(test, box.height, h);
    }
    Case test("magnifier: never under the pointer, always on the screen");
    const Box small{0, 0, w + 40, h + 40};
    for (int y = 0; y < small.height; y += 3) {
        for (int x = 0; x < small.width; x += 3) {
            const Box box = magnifierBox(x, y, small);
            const bool covers = x >= box.left && x < box.left + box.width && y >= box.top
                                && y < box.top + box.height;
            EQUAL(test, covers, false);
            if (covers)
                return;
        }
    }
    for (int y = 0; y < screen.height; y += 7) {
        for (int x = 0; x < screen.width; x += 7) {
            const Box box = magnifierBox(x, y, screen);
            const bool inside = box.left >= 0 && box.top >= 0 && box.left + w <= screen.width
                                && box.top + h <= screen.height;
            EQUAL(test, inside, true);
            if (!inside)
                return;
        }
    }
}

// A picture drawn from its boxes, one character a pixel ('.' where no box is), and how many
// boxes cover each pixel.
struct Raster
{
    int width;
    int height;
    std::vector<std::string> rows;
    std::vector<int> cover;

    Raster(int w, int h)
        : width(w)
        , height(h)
        , rows(std::size_t(h), std::string(std::size_t(w), '.'))
        , cover(std::size_t(w * h), 0)
    {}
    void paint(const PixelBox &box, char ink)
    {
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                rows[std::size_t(y)][std::size_t(x)] = ink;
                ++cover[std::size_t(y * width + x)];
            }
        }
    }
    char at(int x, int y) const { return rows[std::size_t(y)][std::size_t(x)]; }
    std::vector<std::string> corner(int w, int h) const
    {
        std::vector<std::string> out;
        for (int y = 0; y < h; ++y)
            out.push_back(rows[std::size_t(y)].substr(0, std::size_t(w)));
        return out;
    }
};

Raster shapeRaster(int width, int height, bool rounded)
{
    Raster raster(width, height);
    for (const InkBox &box : shapePicture(width, height, rounded))
        raster.paint(box.box, box.ink == Ink::Outline ? '#' : 'o');
    return raster;
}

void shapeOutline()
{
    struct Row
    {
        const char *name;
        int width;
        int height;
        bool rounded;
        std::vector<int> cuts; // background pixels at each end of the rows from the top edge on
    };
    const Row rows[] = {
        {"a swatch's corner is 6 across: 2 and 1 pixels", 49, 25, true, {2, 1, 0}},
        {"the preview is a plain rectangle", 185, 161, false, {0, 0}},
        {"a corner 2 across cuts one pixel", 8, 8, true, {1, 0}},
        {"a corner 1 across cuts nothing", 4, 7, true, {0, 0}},
        {"a corner 12 across", 48, 60, true, {4, 2, 1, 1, 0}},
        {"a corner 25 across", 100, 100, true, {9, 7, 5, 4, 3, 2, 2, 1, 1, 0}},
    };
    for (const Row &row : rows) {
        Case test(std::string("outline: ") + row.name);
        const Raster raster = shapeRaster(row.width, row.height, row.rounded);
        std::vector<int> cuts;
        for (std::size_t y = 0; y < row.cuts.size(); ++y) {
            const std::string &line = raster.rows[y];
            cuts.push_back(int(line.find_first_not_of('.')));
        }
        EQUAL(test, cuts, row.cuts);
        // Every pixel of the shape is covered once, and the four corners mirror each other.
        bool once = true;
        bool mirrored = true;
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                const char here = raster.at(x, y);
                once = once && raster.cover[std::size_t(y * row.width + x)] == (here != '.');
                mirrored = mirrored && here == raster.at(row.width - 1 - x, y)
                           && here == raster.at(x, row.height - 1 - y);
            }
        }
        EQUAL(test, once, true);
        EQUAL(test, mirrored, true);
        // A corner is its own mirror across its diagonal.
        const int corner = cornerOf(row.width, row.height);
        bool diagonal = true;
        for (int y = 0; y < corner; ++y) {
            for (int x = 0; x < corner; ++x)
                diagonal = diagonal && raster.at(x, y) == raster.at(y, x);
        }
        EQUAL(test, diagonal, true);
    }
    {
        Case test("outline: a swatch's corner pixel by pixel, the outline one pixel wide");
        const Raster raster = shapeRaster(49, 25, true);
        EQUAL(test,
              raster.corner(6, 4),
              (std::vector<std::string>{"..####", ".#oooo", "#ooooo", "#ooooo"}));
        EQUAL(test, raster.rows[24], raster.rows[0]);
        EQUAL(test, raster.rows[12], "#" + std::string(47, 'o') + "#");
    }
    {
        Case test("outline: the preview's outline on its outermost pixels, in five boxes");
        const Raster raster = shapeRaster(185, 161, false);
        EQUAL(test, shapePicture(185, 161, false).size(), std::size_t(5));
        EQUAL(test, raster.rows[0], std::string(185, '#'));
        EQUAL(test, raster.rows[160], std::string(185, '#'));
        EQUAL(test, raster.rows[80], "#" + std::string(183, 'o') + "#");
    }
    {
        Case test("outline: a box too small for a fill is all outline; an empty one has none");
        EQUAL(test, shapeRaster(2, 9, true).rows[4], "##");
        EQUAL(test, shapeRaster(9, 2, true).rows[1], std::string(9, '#'));
        EQUAL(test, shapePicture(0, 25, true).size(), std::size_t(0));
    }
}

void scaledGrid()
{
    struct Row
    {
        const char *name;
        double origin;
        int count;
        double scale;
        int thickness;
        int edge;
        std::vector<double> lines;
    };
    const Row rows[] = {
        {"at 96 dpi every line stays put", 0, 4, 1, 1, 1, {0, 1, 2, 3, 4}},
        {"at 150% the edges are 2 pixels, the rest rounded", 0, 5, 1.5, 2, 1, {0, 2, 3, 5, 6, 8}},
        {"a bevel's two edge pixels each side", 10, 6, 2, 2, 2, {10, 12, 14, 16, 18, 20, 22}},
        {"a fractional origin rounds with the box", 0.4, 3, 1.25, 1, 1, {0, 1, 3, 4}},
        {"a box too small for its edges keeps its lines in order", 0, 2, 1, 2, 1, {0, 2, 2}},
    };
    for (const Row &row : rows) {
        Case test(std::string("grid: ") + row.name);
        EQUAL(
            test, gridLines(row.origin, row.count, row.scale, row.thickness, row.edge), row.lines);
    }
}

void panelBevel()
{
    Case test("bevel: raised outside, lowered inside, bottom-right colour in the meeting corners");
    Raster raster(6, 5);
    const char shades[] = {'H', 'S', 'F'};
    for (const ShadeBox &box : panelPicture(6, 5))
        raster.paint(box.box, shades[int(box.shade)]);
    EQUAL(test,
          raster.rows,
          (std::vector<std::string>{"HHHHHS", "HSSSHS", "HSFFHS", "HHHHHS", "SSSSSS"}));
    EQUAL(test, (panelPicture(6, 5).back().box == PixelBox{2, 2, 2, 1}), true);
    EQUAL(test, int(std::count(raster.cover.begin(), raster.cover.end(), 1)), 6 * 5);
}

void panelText()
{
    {
        Case test("panel text: only a different text is a change");
        ShownText shown("#FFFFFF");
        EQUAL(test, shown.change("#FFFFFF"), false);
        EQUAL(test, shown.change("#800000"), true);
        EQUAL(test, shown.text(), "#800000");
        EQUAL(test, shown.change("#800000"), false);
    }
    struct Row
    {
        const char *name;
        std::wstring_view description;
        std::wstring_view startCode;
        std::wstring_view code;
        std::wstring_view said;
    };
    const Row rows[] = {
        {"the layout's words name the code shown now",
         L"Copies #FFFFFF to the clipboard",
         L"#FFFFFF",
         L"#800000",
         L"Copies #800000 to the clipboard"},
        {"every mention, even when the code contains the start code",
         L"#FFFFFF or #FFFFFF",
         L"#FF",
         L"#FF00",
         L"#FF00FFFF or #FF00FFFF"},
        {"a description without the code stays as it is",
         L"Ctrl+V takes in a colour code",
         L"#FFFFFF",
         L"#000000",
         L"Ctrl+V takes in a colour code"},
        {"a panel that starts empty names nothing", L"Copies", L"", L"#000000", L"Copies"},
    };
    for (const Row &row : rows) {
        Case test(std::string("description: ") + row.name);
        const std::wstring said = describeWithCode(row.description, row.startCode, row.code);
        EQUAL(test, said == row.said, true);
    }
}

} // namespace

Huevane::Reporter &Huevane::defaultReporter() { return g_reporter; }

int main()
{
    composeAndFormat();
    everyValueFormatsToSevenUpperCaseCharacters();
    refreshWritesPreviewBeforeCode();
    refreshRunsOnlyOnRealChange();
    fillRule();
    swatchSelection();
    rampSteps();
    fullStop();
    reportOfEachFailure();
    nestedFailures();
    wheelSteps();
    focusRing();
    controlKeys();
    buttonPresses();
    timerSwitch();
    fontSubstitution();
    eventTable();
    codesReadFromText();
    channelValuesReadFromText();
    platformPixels();
    takingInIsASwatchPress();
    pickStates();
    pickKeys();
    magnifierPlacement();
    scaledGrid();
    shapeOutline();
    panelBevel();
    panelText();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

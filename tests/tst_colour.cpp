// The colour core alone, over test doubles that keep the slider rule and record every write.
// Plain C++ with no test framework, so that the very same cases run natively and, built for
// Windows, under Wine. Ends with "N passed, N failed" and a non-zero status on any failure.
#include "channels.h"
#include "colour.h"
#include "palette.h"
#include "ramp.h"

#include <cstdio>
#include <functional>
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
    static std::string show(const std::vector<std::string> &values)
    {
        std::string out = "{";
        for (const std::string &value : values)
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
        value = clampChannel(value);
        if (value == m_position)
            return;
        m_position = value;
        m_log.push_back(std::string(1, m_name) + " " + std::to_string(value));
        m_notify();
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
        if (colour == m_fill)
            return;
        m_fill = colour;
        char text[16];
        std::snprintf(text, sizeof text, "fill %06X", static_cast<unsigned>(colour));
        m_log.push_back(text);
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

// Three channels wired to the refresh, as the windows wire their sliders; the start state is
// the window's: 255, 255, 255, a white preview and "#FFFFFF".
struct Fixture
{
    std::vector<std::string> log;
    int refreshes = 0;
    std::function<void()> notify = [this] {
        ++refreshes;
        log.push_back("refresh");
        refresh(channels(), outputs());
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

} // namespace

int main()
{
    composeAndFormat();
    everyValueFormatsToSevenUpperCaseCharacters();
    refreshWritesPreviewBeforeCode();
    refreshRunsOnlyOnRealChange();
    swatchSelection();
    rampSteps();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

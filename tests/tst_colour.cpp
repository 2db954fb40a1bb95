// The colour core alone, over test doubles that keep the slider rule and record every write.
#include "channels.h"
#include "colour.h"

#include <QTest>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Colour;

namespace {

struct Log
{
    std::vector<std::string> events;
};

class FakeChannel : public Channel
{
public:
    explicit FakeChannel(std::function<void()> &notify)
        : m_notify(notify)
    {}
    int position() const override { return m_position; }
    void setPosition(int value) override
    {
        value = clampChannel(value);
        if (value == m_position)
            return;
        m_position = value;
        m_notify();
    }

private:
    std::function<void()> &m_notify;
    int m_position = 255;
};

class FakeFill : public FillTarget
{
public:
    explicit FakeFill(Log &log)
        : m_log(log)
    {}
    TColor fill() const override { return m_fill; }
    void setFill(TColor colour) override
    {
        if (colour == m_fill)
            return;
        m_fill = colour;
        char text[16];
        std::snprintf(text, sizeof text, "fill %06X", colour);
        m_log.events.push_back(text);
    }

private:
    Log &m_log;
    TColor m_fill = 0xFFFFFF;
};

class FakeText : public TextTarget
{
public:
    explicit FakeText(Log &log)
        : m_log(log)
    {}
    void setText(const std::string &text) override
    {
        if (text == m_text)
            return;
        m_text = text;
        m_log.events.push_back("text " + text);
    }
    std::string m_text = "#FFFFFF";

private:
    Log &m_log;
};

// Three channels wired to the refresh, as the window wires its sliders.
struct Fixture
{
    Log log;
    int refreshes = 0;
    std::function<void()> notify = [this] {
        ++refreshes;
        refresh(channels(), outputs());
    };
    FakeChannel red{notify};
    FakeChannel green{notify};
    FakeChannel blue{notify};
    FakeFill preview{log};
    FakeText code{log};

    Channels channels() { return {red, green, blue}; }
    Outputs outputs() { return {preview, code}; }
};

} // namespace

class TestColour : public QObject
{
    Q_OBJECT

private slots:
    void composeAndFormat_data();
    void composeAndFormat();
    void everyValueFormatsToSevenUpperCaseCharacters();
    void refreshWritesPreviewBeforeCode();
    void refreshRunsOnlyOnRealChange_data();
    void refreshRunsOnlyOnRealChange();
};

void TestColour::composeAndFormat_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("code");

    QTest::newRow("white") << 255 << 255 << 255 << 0xFFFFFFu << "#FFFFFF";
    QTest::newRow("black") << 0 << 0 << 0 << 0x000000u << "#000000";
    QTest::newRow("red is the low byte") << 255 << 0 << 0 << 0x0000FFu << "#FF0000";
    QTest::newRow("green") << 0 << 255 << 0 << 0x00FF00u << "#00FF00";
    QTest::newRow("blue is the high byte") << 0 << 0 << 255 << 0xFF0000u << "#0000FF";
    QTest::newRow("leading zeros") << 10 << 11 << 12 << 0x0C0B0Au << "#0A0B0C";
    QTest::newRow("upper-case letters") << 171 << 205 << 239 << 0xEFCDABu << "#ABCDEF";
}

void TestColour::composeAndFormat()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(uint, colour);
    QFETCH(QString, code);

    QCOMPARE(composeColour(red, green, blue), colour);
    QCOMPARE(redOf(colour), red);
    QCOMPARE(greenOf(colour), green);
    QCOMPARE(blueOf(colour), blue);
    QCOMPARE(QString::fromStdString(formatColourCode(red, green, blue)), code);
}

void TestColour::everyValueFormatsToSevenUpperCaseCharacters()
{
    for (int value = 0; value <= 255; ++value) {
        const std::string code = formatColourCode(value, value, value);
        QCOMPARE(code.size(), std::size_t(7));
        QCOMPARE(code[0], '#');
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", value);
        QCOMPARE(code.substr(1, 2), std::string(expected));
        QCOMPARE(code.substr(3, 2), std::string(expected));
        QCOMPARE(code.substr(5, 2), std::string(expected));
    }
}

void TestColour::refreshWritesPreviewBeforeCode()
{
    Fixture f;
    f.green.setPosition(0x80);
    QCOMPARE(f.refreshes, 1);
    const std::vector<std::string> expected{"fill FF80FF", "text #FF80FF"};
    QCOMPARE(f.log.events, expected);
}

void TestColour::refreshRunsOnlyOnRealChange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("below range") << 100 << -5 << 0 << 1;
    QTest::newRow("above range") << 100 << 300 << 255 << 1;
    QTest::newRow("-1 at 0") << 0 << -1 << 0 << 0;
    QTest::newRow("256 at 255") << 255 << 256 << 255 << 0;
    QTest::newRow("unchanged") << 42 << 42 << 42 << 0;
    QTest::newRow("one step") << 42 << 43 << 43 << 1;
}

void TestColour::refreshRunsOnlyOnRealChange()
{
    QFETCH(int, start);
    QFETCH(int, requested);
    QFETCH(int, position);
    QFETCH(int, refreshes);

    Fixture f;
    f.red.setPosition(start);
    f.refreshes = 0;
    f.log.events.clear();

    f.red.setPosition(requested);
    QCOMPARE(f.red.position(), position);
    QCOMPARE(f.refreshes, refreshes);
    QCOMPARE(f.log.events.empty(), refreshes == 0);
    QCOMPARE(f.code.m_text, formatColourCode(position, 255, 255));
}

QTEST_APPLESS_MAIN(TestColour)
#include "tst_colour.moc"

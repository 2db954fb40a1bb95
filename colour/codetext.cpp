// The forms of a colour code a user may bring in, and a channel's value as text, read strictly:
// the whole text or nothing.
#include "codetext.h"

#include "palette.h"

#include <array>

namespace Colour {

namespace {

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr bool equalFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Three or six hexadecimal digits, nothing else.
std::optional<TColor> readHex(std::string_view digits)
{
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        values[i] = hexDigit(digits[i]);
        if (values[i] < 0)
            return std::nullopt;
    }
    if (digits.size() == 3)
        return composeColour(values[0] * 17, values[1] * 17, values[2] * 17);
    return composeColour(
        values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
}

// A channel's number at `at`: one to three decimal digits, 0-255, and no digit after them.
// `at` ends past the digits.
std::optional<int> readChannelNumber(std::string_view text, std::size_t &at)
{
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start || value > channelMax)
        return std::nullopt;
    if (at < text.size() && text[at] >= '0' && text[at] <= '9')
        return std::nullopt; // four digits or more
    return value;
}

// "R, G, B" or "R G B" between the parentheses: whole numbers 0-255, one kind of separator.
std::optional<TColor> readRgbArguments(std::string_view text)
{
    std::array<int, 3> values{};
    std::size_t at = 0;
    bool commas = false;
    for (std::size_t n = 0; n < values.size(); ++n) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (n > 0) {
            const bool comma = at < text.size() && text[at] == ',';
            if (n == 1)
                commas = comma;
            else if (comma != commas)
                return std::nullopt;
            if (comma) {
                ++at;
                while (at < text.size() && isSpace(text[at]))
                    ++at;
            } else if (!isSpace(text[at - 1])) {
                return std::nullopt; // "1 2" needs the space that was skipped
            }
        }
        const std::optional<int> value = readChannelNumber(text, at);
        if (!value)
            return std::nullopt;
        values[n] = *value;
    }
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at != text.size())
        return std::nullopt;
    return composeColour(values[0], values[1], values[2]);
}

} // namespace

std::optional<TColor> readColourCode(std::string_view text)
{
    if (text.size() > longestCodeText)
        return std::nullopt;
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '#')
        return readHex(text.substr(1));
    if (const auto colour = readHex(text))
        return colour;
    if (text.size() > 5 && equalFolded(text.substr(0, 4), "rgb(") && text.back() == ')')
        return readRgbArguments(text.substr(4, text.size() - 5));
    for (const Preset &preset : presets) {
        if (equalFolded(text, preset.name))
            return preset.fill;
    }
    return std::nullopt;
}

std::optional<int> readChannelValue(std::string_view text)
{
    if (text.size() > longestCodeText)
        return std::nullopt;
    text = trimmed(text);
    std::size_t at = 0;
    const std::optional<int> value = readChannelNumber(text, at);
    if (!value || at != text.size())
        return std::nullopt;
    return value;
}

} // namespace Colour

// The code panel's text as the front-ends show it, and the descriptions that name it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Colour {

// The text a panel shows. Writing the text it already shows must do nothing at all, no repaint
// and no word to a screen reader: a front-end acts only when change() says the text changed.
class ShownText
{
public:
    explicit ShownText(std::string text = {})
        : m_text(std::move(text))
    {}

    const std::string &text() const { return m_text; }
    // Keeps the text; false, and nothing kept, when it is the one already shown.
    bool change(std::string_view text)
    {
        if (text == m_text)
            return false;
        m_text = text;
        return true;
    }

private:
    std::string m_text;
};

// A control's description as the layout gives it, saying the code the panel starts with, made to
// say the code the panel shows now: every mention of the start code is replaced. The layout's
// wording is the only one, whichever toolkit's characters it is in.
template<typename Char>
std::basic_string<Char> describeWithCode(std::basic_string_view<Char> description,
                                         std::basic_string_view<Char> startCode,
                                         std::basic_string_view<Char> code)
{
    std::basic_string<Char> text(description);
    if (startCode.empty())
        return text;
    for (auto at = text.find(startCode); at != text.npos;
         at = text.find(startCode, at + code.size()))
        text.replace(at, startCode.size(), code);
    return text;
}

} // namespace Colour

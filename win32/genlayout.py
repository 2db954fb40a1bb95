#!/usr/bin/env python3
"""Writes the Win32 window's control table from the Qt Designer form, so that the two front-ends
lay out one window and cannot drift apart.

Usage: genlayout.py FORM.ui OUTPUT.h
"""
import sys
import xml.etree.ElementTree as ElementTree

KINDS = {
    "TShape": "Kind::Shape",
    "TLabel": "Kind::Label",
    "TScrollBar": "Kind::ScrollBar",
    "TButton": "Kind::Button",
    "TPanel": "Kind::Panel",
}


def fail(message):
    sys.stderr.write("genlayout: %s\n" % message)
    sys.exit(1)


def wide(text):
    """A C++ wide literal that survives any source character set: every character beyond ASCII
    is written as a universal character name, which takes exactly four hex digits."""
    if text is None:
        return "nullptr"
    body = ""
    for ch in text:
        if ch in '\\"' or not (" " <= ch <= "~"):
            if ord(ch) > 0xFFFF:
                fail("character U+%X is beyond the basic plane" % ord(ch))
            body += "\\u%04X" % ord(ch)
        else:
            body += ch
    return 'L"%s"' % body


def prop(widget, name):
    for element in widget.findall("property"):
        if element.get("name") == name:
            return element
    return None


def rect(widget):
    element = prop(widget, "geometry")
    if element is None:
        fail("%s has no geometry" % widget.get("name"))
    r = element.find("rect")
    return [int(r.find(key).text) for key in ("x", "y", "width", "height")]


def number(widget, name, default):
    element = prop(widget, name)
    return default if element is None else int(element.find("number").text)


def text_of(widget, name):
    element = prop(widget, name)
    if element is None:
        return None
    return element.find("string").text or ""


def font_of(widget):
    element = prop(widget, "font")
    if element is None:
        return None, False, None
    font = element.find("font")
    family = font.find("family")
    bold = font.find("bold")
    size = font.find("pointsize")
    return (family.text if family is not None else None,
            bold is not None and bold.text == "true",
            int(size.text) if size is not None else None)


def main():
    if len(sys.argv) != 3:
        fail("usage: genlayout.py FORM.ui OUTPUT.h")
    form = ElementTree.parse(sys.argv[1]).getroot()
    window = form.find("widget")
    _, _, client_w, client_h = rect(window)
    face, _, points = font_of(window)
    if face is None or points is None:
        fail("the window has no font")
    # A point is 1/72 inch: at 96 dpi the window's character height in pixels.
    window_height = points * 96 // 72
    caption = text_of(window, "windowTitle")
    tab_list = [t.text for t in form.findall("tabstops/tabstop")]

    rows = []
    names = []
    for widget in window.findall("widget"):
        cls = widget.get("class")
        name = widget.get("name")
        if cls not in KINDS:
            fail("%s: no Win32 control for class %s" % (name, cls))
        x, y, w, h = rect(widget)
        family, bold, _ = font_of(widget)
        height = number(widget, "fontHeight", window_height)
        text = text_of(widget, "text")
        if text is None:
            text = text_of(widget, "caption")
        shape = prop(widget, "shape")
        round_rect = shape is not None and shape.find("enum").text.endswith("stRoundRect")
        colour = prop(widget, "brushColor")
        fill = 0xFFFFFF  # a shape's starting fill
        if colour is not None:
            c = colour.find("color")
            r, g, b = (int(c.find(k).text) for k in ("red", "green", "blue"))
            fill = b << 16 | g << 8 | r
        tab = tab_list.index(name) if name in tab_list else -1
        accessible_name = text_of(widget, "accessibleName")
        description = text_of(widget, "accessibleDescription")
        tool_tip = text_of(widget, "toolTip")
        rows.append("    {%s, %s, %d, %d, %d, %d, %s, %s, %d, %s, %s, 0x%06X, %d, %s, %s, %s},"
                    % ('"%s"' % name, KINDS[cls], x, y, w, h, wide(text),
                       wide(family) if family else "nullptr", height,
                       "true" if bold else "false", "true" if round_rect else "false", fill, tab,
                       wide(accessible_name), wide(description), wide(tool_tip)))
        names.append(name)
    for name in tab_list:
        if name not in names:
            fail("tab stop %s is not a control" % name)

    out = []
    out.append("// Generated from %s by genlayout.py. Do not edit." % sys.argv[1].split("/")[-1])
    out.append("#pragma once")
    out.append("")
    out.append("#include <array>")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace Layout {")
    out.append("")
    out.append("enum class Kind { Shape, Label, ScrollBar, Button, Panel };")
    out.append("")
    out.append("struct Control")
    out.append("{")
    out.append("    const char *name;")
    out.append("    Kind kind;")
    out.append("    int left, top, width, height; // pixels at 96 dpi, in the client area")
    out.append("    const wchar_t *text;          // nullptr: none")
    out.append("    const wchar_t *face;          // nullptr: the window's")
    out.append("    int fontHeight;               // character height in pixels at 96 dpi")
    out.append("    bool bold;")
    out.append("    bool roundRect;")
    out.append("    std::uint32_t fill;           // red in the low byte")
    out.append("    int tabOrder;                 // -1: not in the focus list")
    out.append("    const wchar_t *accessibleName; // nullptr: the text, or the caption")
    out.append("    const wchar_t *accessibleDescription; // nullptr: none")
    out.append("    const wchar_t *toolTip;       // nullptr: none")
    out.append("};")
    out.append("")
    out.append("inline constexpr int clientWidth = %d;" % client_w)
    out.append("inline constexpr int clientHeight = %d;" % client_h)
    out.append("inline constexpr const wchar_t *caption = %s;" % wide(caption))
    out.append("inline constexpr const wchar_t *windowFace = %s;" % wide(face))
    out.append("inline constexpr int windowFontHeight = %d;" % window_height)
    out.append("inline constexpr int focusListSize = %d;" % len(tab_list))
    out.append("")
    out.append("// In the order the form creates them.")
    out.append("inline constexpr std::array<Control, %d> controls{{" % len(rows))
    out.extend(rows)
    out.append("}};")
    out.append("")
    out.append("} // namespace Layout")
    with open(sys.argv[2], "w", encoding="ascii") as output:
        output.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

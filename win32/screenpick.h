// The pick from the screen: the virtual screen frozen under a crosshair, with a magnifier.
#pragma once

#include "pick.h"
#include "window.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace Huevane {

// One pick's window. It captures the whole virtual screen (every monitor, negative coordinates
// included) in physical pixels and shows that picture over it, topmost, so the pixel read is
// the one the user saw and never the pick's own drawing. A magnifier beside the pointer shows
// the pixels around it enlarged and the code of the one under it. The pick ends once, by
// posting `message` to its owner: wParam an End, lParam the colour taken.
class ScreenPick final : public Window
{
public:
    enum End : WPARAM { Taken = 1, Cancelled = 2 };

    // Throws Failure with the pick's failure text when the screen cannot be captured or the
    // window not made.
    ScreenPick(HWND owner, UINT message);
    ~ScreenPick() override;

    // A key pressed during the pick, wherever the focus was.
    void key(const Colour::PickKey &key);

private:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

    void release() noexcept;
    void capture();
    void createWindow();
    std::optional<Colour::TColor> colourAt(POINT screen) const;
    void moveTo(POINT screen);
    // What the tests wait on: where the pointer is, and the magnifier drawn for it.
    void tracePointer() const;
    RECT magnifierRect() const; // in the window's coordinates
    void paint();
    void paintMagnifier(HDC dc) const;
    void end(End end, Colour::TColor colour = 0);
    void takeAt(POINT screen);

    HWND m_owner;
    UINT m_message;
    RECT m_screen{};   // the virtual screen
    POINT m_pointer{}; // in screen coordinates
    HDC m_memory = nullptr;
    HBITMAP m_picture = nullptr;
    HGDIOBJ m_previous = nullptr;
    const std::uint32_t *m_pixels = nullptr; // top-down rows of the capture
    HFONT m_font = nullptr;
    bool m_ended = false;
};

} // namespace Huevane

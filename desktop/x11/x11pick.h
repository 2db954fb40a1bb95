// The pick from the screen on plain X11: pointer and keyboard grabbed on the root window under a
// crosshair, the pixel read at the pointer through the root visual.
#pragma once

#include "pick.h"
#include "pickanswer.h"

#include <xcb/xcb.h>

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Desktop {

class X11Link;

class X11Pick : public QObject
{
public:
    struct Hooks
    {
        // The pointer is at (x, y) on the root window, in physical pixels.
        std::function<void(int x, int y)> moved;
        // The pick has ended: runs once, from the event loop.
        std::function<void(const PickAnswer &answer)> done;
    };

    explicit X11Pick(X11Link &link, QObject *parent = nullptr);
    ~X11Pick() override;

    // Grabs pointer and keyboard and returns; a grab another client holds, or no server, ends
    // the pick at once (through `done`, from the event loop).
    void start(Hooks hooks);
    bool isOpen() const { return static_cast<bool>(m_hooks.done); }
    // Ends an open pick silently, as a cancel would (the window is closing).
    void abandon();

    // The colour of a root pixel as the screen showed it before any window of ours came near:
    // nothing outside the root window or for a visual whose colours cannot be read.
    std::optional<Colour::TColor> colourAt(int x, int y);
    // Reads the screen under `box` ahead, before a window of ours covers it.
    void keepUnder(const Colour::Box &box);

private:
    struct Format
    {
        Colour::PixelMasks masks{};
        int bitsPerPixel = 0;
        int scanlinePad = 0;
        bool mostSignificantFirst = false;
    };
    using Tile = std::vector<std::uint32_t>;

    bool grab();
    void onEvent(const xcb_generic_event_t &event);
    void onKey(const xcb_key_press_event_t &event);
    void end(PickAnswer answer, int heldKey, int heldButton);
    void takeAt(int x, int y, int heldKey, int heldButton);
    void ungrab();
    void reportMoved();
    const Tile *tile(int column, int row);
    bool readFormat();
    std::uint32_t keysymOf(xcb_keycode_t code);

    X11Link &m_link;
    int m_listener = 0;
    Hooks m_hooks;
    Format m_format;
    bool m_haveFormat = false;
    // The root window's pixels in tiles, each read once a pick, before we covered any of it.
    std::map<std::pair<int, int>, Tile> m_tiles;
    xcb_cursor_t m_cursor = XCB_NONE;
    std::vector<xcb_keysym_t> m_keysyms;
    int m_keysymsPerCode = 0;
    xcb_keycode_t m_firstCode = 0;
    // What ended the pick, held down: the grab stays until it is let go, so that its release
    // reaches no window that never saw the press.
    int m_heldKey = 0;
    int m_heldButton = 0;
    bool m_grabbed = false;
    QTimer m_releaseBound;
    int m_pointerX = 0;
    int m_pointerY = 0;
    bool m_moveQueued = false;
};

} // namespace Desktop

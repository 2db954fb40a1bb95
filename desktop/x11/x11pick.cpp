// The X11 pick: the grabs, the crosshair, keys and buttons through the core's rules, and the
// root window's pixels read in tiles through the root visual's masks.
#include "x11pick.h"

#include "messages.h"
#include "x11link.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Desktop {

namespace {

// Pixels a side of one tile of the screen read at once: a few round trips cover the magnifier.
constexpr int tileSide = 64;

// The cursor font's crosshair and its mask.
constexpr uint16_t crosshairGlyph = 34;

// How long the grab waits for the release of the key or button that ended the pick.
constexpr int releaseBoundMs = 2000;

Colour::Key keyOfKeysym(xcb_keysym_t keysym)
{
    switch (keysym) {
    case 0xff51: // Left
    case 0xff96: // KP_Left
        return Colour::Key::Left;
    case 0xff53: // Right
    case 0xff98: // KP_Right
        return Colour::Key::Right;
    case 0xff52: // Up
    case 0xff97: // KP_Up
        return Colour::Key::Up;
    case 0xff54: // Down
    case 0xff99: // KP_Down
        return Colour::Key::Down;
    case 0xff0d: // Return
    case 0xff8d: // KP_Enter
        return Colour::Key::Enter;
    case 0x20: // space
        return Colour::Key::Space;
    case 0xff1b: // Escape
        return Colour::Key::Escape;
    default:
        return Colour::Key::Other;
    }
}

Colour::PointerButton buttonOf(xcb_button_t detail)
{
    switch (detail) {
    case 1:
        return Colour::PointerButton::Left;
    case 2:
        return Colour::PointerButton::Middle;
    case 3:
        return Colour::PointerButton::Right;
    default:
        return Colour::PointerButton::Other;
    }
}

PickAnswer failed(const char *message) { return {PickAnswer::Kind::Failed, 0, message}; }

} // namespace

X11Pick::X11Pick(X11Link &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    m_releaseBound.setSingleShot(true);
    connect(&m_releaseBound, &QTimer::timeout, this, &X11Pick::ungrab);
}

X11Pick::~X11Pick()
{
    if (m_listener)
        m_link.unlisten(m_listener);
    ungrab();
    if (m_cursor != XCB_NONE) {
        if (xcb_connection_t *connection = m_link.connection()) {
            xcb_free_cursor(connection, m_cursor);
            xcb_flush(connection);
        }
    }
}

void X11Pick::start(Hooks hooks)
{
    if (isOpen() || !hooks.done)
        return;
    m_hooks = std::move(hooks);
    m_tiles.clear();
    ungrab(); // a grab still waiting for the last pick's release
    xcb_connection_t *connection = m_link.connection();
    if (!connection || xcb_connection_has_error(connection) || !readFormat()) {
        end(failed(Huevane::Messages::pickFailed), 0, 0);
        return;
    }
    if (!m_listener)
        m_listener = m_link.listen([this](const xcb_generic_event_t &event) { onEvent(event); });
    if (!grab()) {
        end(failed(Huevane::Messages::pickGrabbed), 0, 0);
        return;
    }
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, m_link.screen()->root), nullptr);
    m_link.dispatchSoon();
    if (pointer) {
        m_pointerX = pointer->root_x;
        m_pointerY = pointer->root_y;
        std::free(pointer);
    }
    reportMoved();
}

bool X11Pick::readFormat()
{
    if (m_haveFormat)
        return true;
    xcb_connection_t *connection = m_link.connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = m_link.screen();
    const xcb_visualtype_t *visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    if (!visual)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            m_format.bitsPerPixel = formats.data->bits_per_pixel;
            m_format.scanlinePad = formats.data->scanline_pad;
        }
    }
    const int bpp = m_format.bitsPerPixel;
    if ((bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || m_format.scanlinePad <= 0)
        return false;
    m_format.masks = {visual->red_mask, visual->green_mask, visual->blue_mask};
    m_format.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;

    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(
            connection, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1),
        nullptr);
    m_link.dispatchSoon();
    if (mapping) {
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
        m_keysymsPerCode = mapping->keysyms_per_keycode;
        m_firstCode = setup->min_keycode;
        std::free(mapping);
    }

    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 6, "cursor");
    m_cursor = xcb_generate_id(connection);
    xcb_create_glyph_cursor(connection,
                            m_cursor,
                            font,
                            font,
                            crosshairGlyph,
                            crosshairGlyph + 1,
                            0,
                            0,
                            0,
                            0xffff,
                            0xffff,
                            0xffff);
    xcb_close_font(connection, font);
    m_haveFormat = true;
    return true;
}

bool X11Pick::grab()
{
    xcb_connection_t *connection = m_link.connection();
    const xcb_window_t root = m_link.screen()->root;
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                            | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_grab_pointer_reply_t *pointer = xcb_grab_pointer_reply(connection,
                                                               xcb_grab_pointer(connection,
                                                                                0,
                                                                                root,
                                                                                events,
                                                                                XCB_GRAB_MODE_ASYNC,
                                                                                XCB_GRAB_MODE_ASYNC,
                                                                                XCB_NONE,
                                                                                m_cursor,
                                                                                XCB_CURRENT_TIME),
                                                               nullptr);
    const bool pointerHeld = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    xcb_grab_keyboard_reply_t *keyboard = nullptr;
    if (pointerHeld) {
        keyboard = xcb_grab_keyboard_reply(
            connection,
            xcb_grab_keyboard(
                connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
    }
    const bool keyboardHeld = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    m_link.dispatchSoon();
    m_grabbed = pointerHeld;
    if (!keyboardHeld) {
        ungrab();
        return false;
    }
    return true;
}

void X11Pick::ungrab()
{
    m_releaseBound.stop();
    m_heldKey = 0;
    m_heldButton = 0;
    if (!m_grabbed)
        return;
    m_grabbed = false;
    if (xcb_connection_t *connection = m_link.connection()) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

void X11Pick::abandon()
{
    m_hooks = {};
    ungrab();
}

void X11Pick::onEvent(const xcb_generic_event_t &event)
{
    switch (event.response_type & 0x7f) {
    case XCB_MOTION_NOTIFY: {
        if (!isOpen())
            return;
        const auto &motion = reinterpret_cast<const xcb_motion_notify_event_t &>(event);
        m_pointerX = motion.root_x;
        m_pointerY = motion.root_y;
        // Many motions read at once make one update: the magnifier shows where the pointer is
        // now, not where it was a moment ago.
        if (!m_moveQueued) {
            m_moveQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_moveQueued = false;
                reportMoved();
            });
        }
        return;
    }
    case XCB_BUTTON_PRESS: {
        if (!isOpen())
            return;
        const auto &press = reinterpret_cast<const xcb_button_press_event_t &>(event);
        switch (Colour::pickButtonOf(buttonOf(press.detail))) {
        case Colour::PickAction::Take:
            takeAt(press.root_x, press.root_y, 0, press.detail);
            break;
        case Colour::PickAction::Cancel:
            end({PickAnswer::Kind::Cancelled, 0, {}}, 0, press.detail);
            break;
        default:
            break;
        }
        return;
    }
    case XCB_BUTTON_RELEASE: {
        const auto &release = reinterpret_cast<const xcb_button_release_event_t &>(event);
        if (m_heldButton && release.detail == m_heldButton)
            ungrab();
        return;
    }
    case XCB_KEY_PRESS:
        if (isOpen())
            onKey(reinterpret_cast<const xcb_key_press_event_t &>(event));
        return;
    case XCB_KEY_RELEASE: {
        const auto &release = reinterpret_cast<const xcb_key_release_event_t &>(event);
        if (m_heldKey && release.detail == m_heldKey)
            ungrab();
        return;
    }
    default:
        return;
    }
}

void X11Pick::onKey(const xcb_key_press_event_t &event)
{
    const Colour::Modifiers modifiers{(event.state & XCB_MOD_MASK_SHIFT) != 0,
                                      (event.state & XCB_MOD_MASK_CONTROL) != 0,
                                      (event.state & XCB_MOD_MASK_1) != 0};
    const Colour::PickKey key = Colour::pickKeyOf(keyOfKeysym(keysymOf(event.detail)), modifiers);
    xcb_connection_t *connection = m_link.connection();
    switch (key.action) {
    case Colour::PickAction::Move:
        // Relative to wherever the pointer is when the server gets to it; the server keeps it
        // on the screen.
        xcb_warp_pointer(connection,
                         XCB_NONE,
                         XCB_NONE,
                         0,
                         0,
                         0,
                         0,
                         static_cast<int16_t>(key.dx),
                         static_cast<int16_t>(key.dy));
        xcb_flush(connection);
        return;
    case Colour::PickAction::Take: {
        // Where every warp asked for so far has put it.
        xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, m_link.screen()->root), nullptr);
        m_link.dispatchSoon();
        if (!pointer) {
            end(failed(Huevane::Messages::pickFailed), event.detail, 0);
            return;
        }
        const int x = pointer->root_x;
        const int y = pointer->root_y;
        std::free(pointer);
        takeAt(x, y, event.detail, 0);
        return;
    }
    case Colour::PickAction::Cancel:
        end({PickAnswer::Kind::Cancelled, 0, {}}, event.detail, 0);
        return;
    case Colour::PickAction::None:
        return;
    }
}

void X11Pick::takeAt(int x, int y, int heldKey, int heldButton)
{
    const auto colour = colourAt(x, y);
    if (!colour) {
        end(failed(Huevane::Messages::pickFailed), heldKey, heldButton);
        return;
    }
    end({PickAnswer::Kind::Taken, *colour, {}}, heldKey, heldButton);
}

void X11Pick::end(PickAnswer answer, int heldKey, int heldButton)
{
    auto done = std::move(m_hooks.done);
    m_hooks = {};
    if (m_grabbed && (heldKey || heldButton)) {
        m_heldKey = heldKey;
        m_heldButton = heldButton;
        m_releaseBound.start(releaseBoundMs);
    } else {
        ungrab();
    }
    QTimer::singleShot(
        0, this, [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

void X11Pick::reportMoved()
{
    if (isOpen() && m_hooks.moved)
        m_hooks.moved(m_pointerX, m_pointerY);
}

std::uint32_t X11Pick::keysymOf(xcb_keycode_t code)
{
    if (m_keysymsPerCode <= 0 || code < m_firstCode)
        return 0;
    const std::size_t at = std::size_t(code - m_firstCode) * std::size_t(m_keysymsPerCode);
    return at < m_keysyms.size() ? m_keysyms[at] : 0;
}

const X11Pick::Tile *X11Pick::tile(int column, int row)
{
    const auto key = std::make_pair(column, row);
    if (const auto found = m_tiles.find(key); found != m_tiles.end())
        return found->second.empty() ? nullptr : &found->second;
    Tile &pixels = m_tiles[key];
    const xcb_screen_t *screen = m_link.screen();
    const int left = column * tileSide;
    const int top = row * tileSide;
    const int width = std::min(tileSide, int(screen->width_in_pixels) - left);
    const int height = std::min(tileSide, int(screen->height_in_pixels) - top);
    if (width <= 0 || height <= 0)
        return nullptr;
    xcb_connection_t *connection = m_link.connection();
    xcb_get_image_reply_t *image = xcb_get_image_reply(connection,
                                                       xcb_get_image(connection,
                                                                     XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                     screen->root,
                                                                     static_cast<int16_t>(left),
                                                                     static_cast<int16_t>(top),
                                                                     static_cast<uint16_t>(width),
                                                                     static_cast<uint16_t>(height),
                                                                     ~0u),
                                                       nullptr);
    m_link.dispatchSoon();
    if (!image)
        return nullptr;
    const int bpp = m_format.bitsPerPixel;
    const int pad = m_format.scanlinePad;
    const std::size_t stride = std::size_t((width * bpp + pad - 1) / pad * pad / 8);
    const auto *data = xcb_get_image_data(image);
    const auto length = std::size_t(xcb_get_image_data_length(image));
    if (stride * std::size_t(height) <= length) {
        const int bytes = bpp / 8;
        pixels.assign(std::size_t(tileSide * tileSide), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t *at = data + std::size_t(y) * stride + std::size_t(x * bytes);
                std::uint32_t value = 0;
                for (int i = 0; i < bytes; ++i) {
                    const int shift = m_format.mostSignificantFirst ? (bytes - 1 - i) * 8 : i * 8;
                    value |= std::uint32_t(at[i]) << shift;
                }
                pixels[std::size_t(y * tileSide + x)] = value;
            }
        }
    }
    std::free(image);
    return pixels.empty() ? nullptr : &pixels;
}

std::optional<Colour::TColor> X11Pick::colourAt(int x, int y)
{
    const xcb_screen_t *screen = m_link.screen();
    if (!m_haveFormat || !screen || x < 0 || y < 0 || x >= screen->width_in_pixels
        || y >= screen->height_in_pixels)
        return std::nullopt;
    const Tile *pixels = tile(x / tileSide, y / tileSide);
    if (!pixels)
        return std::nullopt;
    return Colour::colourOfPixel((*pixels)[std::size_t((y % tileSide) * tileSide + x % tileSide)],
                                 m_format.masks);
}

void X11Pick::keepUnder(const Colour::Box &box)
{
    const xcb_screen_t *screen = m_link.screen();
    if (!m_haveFormat || !screen)
        return;
    const int right = std::min(box.left + box.width, int(screen->width_in_pixels)) - 1;
    const int bottom = std::min(box.top + box.height, int(screen->height_in_pixels)) - 1;
    for (int row = std::max(box.top, 0) / tileSide; row <= bottom / tileSide && bottom >= 0;
         ++row) {
        for (int column = std::max(box.left, 0) / tileSide;
             column <= right / tileSide && right >= 0;
             ++column)
            tile(column, row);
    }
}

} // namespace Desktop

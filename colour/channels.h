// The colour logic's view of the window: channel sliders, preview, code panel, refresh.
#pragma once

#include "colour.h"

#include <string>

namespace Colour {

// What the colour logic needs of one channel slider. The slider owns the value: there is no
// other copy of it anywhere. setPosition() must clamp into 0..255, do nothing at all for an
// unchanged value, and otherwise store the value and run its change notification (and so the
// refresh) before it returns.
class Channel
{
public:
    virtual int position() const = 0;
    virtual void setPosition(int value) = 0;

protected:
    ~Channel() = default;
};

// The preview. Writing the fill it already has must do nothing: applyFill() holds the rule.
class FillTarget
{
public:
    virtual TColor fill() const = 0;
    virtual void setFill(TColor colour) = 0;

protected:
    ~FillTarget() = default;
};

// The rule of a fill, for a target that keeps it: a colour value has no bits above 23; the fill
// the target already has changes nothing; a new one is handed to `store`, which keeps it and asks
// for a repaint.
template<typename Store> void applyFill(TColor current, TColor requested, Store &&store)
{
    requested &= 0xFFFFFFu;
    if (requested == current)
        return;
    store(requested);
}

// The code panel. Writing the text it already shows must do nothing.
class TextTarget
{
public:
    virtual void setText(const std::string &text) = 0;

protected:
    ~TextTarget() = default;
};

struct Channels
{
    Channel &red;
    Channel &green;
    Channel &blue;
};

struct Outputs
{
    FillTarget &preview;
    TextTarget &code;
};

std::string colourCodeOf(const Channels &channels);

// Recomputes the preview's fill and then the code panel's text from the three positions as they
// stand now. Sets no slider, so it never triggers itself.
void refresh(const Channels &channels, const Outputs &outputs);

// The one order a colour is made current in: the preview takes `fill` at once, then blue, green
// and red are set (each change refreshing with the positions as they stand), and the code is
// written last so that it is right even when no slider moved.
void setColour(
    TColor fill, int red, int green, int blue, const Channels &channels, const Outputs &outputs);

} // namespace Colour

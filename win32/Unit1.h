// TForm1: the main window, and where its controls are found.
#pragma once

#include "accessible.h"
#include "channels.h"
#include "controls.h"
#include "fonts.h"
#include "form.h"
#include "pick.h"
#include "scale.h"
#include "screenpick.h"
#include "takein.h"
#include "tooltips.h"
#include "window.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// The one main window, built from the layout table that is generated from the form the Qt
// front-end uses, one control for each row: the sliders, buttons and code panel are child
// windows, the shapes and labels graphic controls that the form draws itself. Its handlers are the
// rows of the core's event table, bound in bindEvents() once every control holds its start value.
class TForm1 final : public Window, private Colour::FormOperations
{
public:
    TForm1();
    ~TForm1() override;

    void show();
    // Keys the window takes before the focused control sees them: every key of a pick, Ctrl+V
    // and Ctrl+P wherever the focus is, and the focus list's own (Tab, the arrows on a button or
    // the code panel, Enter on a button). True when the key was taken.
    bool preTranslate(const MSG &message);

    // The control of that name in the layout; null for none.
    TControl *control(std::string_view name) const;

    // Asks the window where a control of the layout lies, for a test or tool outside the
    // process, which cannot see the controls that have no window: wParam is the control's row
    // of the layout; the answer its box in the client area, left, top, right and bottom in 16
    // bits each from the lowest, or -1 for no such row.
    static UINT controlBoxMessage();

private:
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::optional<LRESULT> accessibleObject(WPARAM wParam, LPARAM lParam) noexcept override;

    void createWindow();
    void destroyWindows() noexcept;
    void applyScale(int dpi);
    void placeFrame(const RECT &frame);
    RECT frameFor(const Scale &scale, int left, int top) const;
    RECT placedFrame(const Scale &scale) const;
    void bindEvents();
    void paintGraphics();
    TGraphicControl *graphicAt(POINT point) const;
    LRESULT controlBox(WPARAM row) const;
    EventSource *eventSource(std::string_view name);
    template<typename Kind> Kind &controlOfKind(std::string_view name) const;
    int focusIndex(HWND window) const;
    TControl *controlOf(HWND window) const;

    // A colour brought in: Ctrl+V, a drop, Ctrl+P.
    bool takeKey(const MSG &message);
    void afterFirstPaint();
    void pasteCode();
    void pasteAnswered(WPARAM wParam, LPARAM lParam);
    void pasteTimedOut();
    void takeInText(const std::string &text, const char *how);
    void startPick();
    void pickEnded(WPARAM how, LPARAM colour);

    Colour::Channels channels() override;
    Colour::Outputs outputs() override;
    Colour::TColor swatchFill(std::string_view swatch) override;
    void setTimerEnabled(int timer, bool enabled) override;
    void exportCode() override;
    HWND clipboardOwner();

    HWND m_clipboardOwner = nullptr; // hidden, made at the first copy
    Scale m_scale;
    FontCache m_fonts;
    std::vector<std::unique_ptr<TControl>> m_controls; // creation order
    std::vector<TGraphicControl *> m_graphics;         // drawn by the form, in creation order
    std::vector<TControl *> m_focusList;               // tab order, the code panel included
    std::vector<Colour::FocusStop> m_focusStops;       // the same, as the focus ring sees it
    std::array<TScrollBar *, 3> m_channels{};
    TShape *m_preview = nullptr;
    TPanel *m_codePanel = nullptr;
    TTimer m_timer1{1};
    TTimer m_timer2{2};
    HWND m_lastFocus = nullptr;
    bool m_destroying = false; // the program's windows go, but the program does not end here
    Huevane::Accessibility m_accessibility;
    bool m_painted = false;
    bool m_tooltipsTried = false; // made when the pointer first comes over the window
    Huevane::Tooltips m_tooltips;
    Huevane::DropTarget m_dropTarget;
    Huevane::ClipboardRead m_clipboardRead;
    Colour::Pick m_pick;
    std::unique_ptr<Huevane::ScreenPick> m_pickWindow;
    WPARAM m_pickEndKey = 0; // the key that ended a pick: its repeats are not the form's
};

// The form, for the handlers the layout names; set by wWinMain once the window exists, null
// before.
extern TForm1 *Form1;

#pragma once

#include "accessible.h"
#include "channels.h"
#include "controls.h"
#include "fonts.h"
#include "scale.h"

#include <windows.h>

#include <array>
#include <vector>

namespace Colour {
struct Preset;
}

// The one main window, built from the layout table that is generated from the form the Qt
// front-end uses. Its controls are real child windows; its methods are the event handlers,
// bound in bindEvents() once every control holds its start value.
class TForm1
{
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    HWND handle() const { return m_handle; }
    Huevane::Accessibility &accessibility() { return m_accessibility; }
    void show();
    // Keys the window's focus list takes before the focused control sees them (Tab, the arrows
    // on a button or the code panel, Enter on a button). True when the key was taken.
    bool preTranslate(const MSG &message);

    void Shape2MouseDown();
    void Shape3MouseDown();
    void Shape4MouseDown();
    void Shape5MouseDown();
    void Shape6MouseDown();
    void Shape7MouseDown();
    void Shape8MouseDown();
    void Shape9MouseDown();
    void Shape10MouseDown();
    void Shape11MouseDown();
    void Shape12MouseDown();
    void Shape13MouseDown();
    void Shape14MouseDown();
    void Shape15MouseDown();
    void Shape16MouseDown();
    void Shape17MouseDown();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ScrollBar3Change();
    void Timer1Timer();
    void Button2MouseUp();
    void Button2MouseDown();
    void Timer2Timer();
    void Button3MouseDown();
    void Button3MouseUp();
    void Button1Click();

    TScrollBar ScrollBar1;
    TScrollBar ScrollBar2;
    TScrollBar ScrollBar3;
    TShape Shape1;
    TShape Shape2;
    TShape Shape3;
    TShape Shape4;
    TShape Shape5;
    TShape Shape6;
    TShape Shape7;
    TShape Shape8;
    TShape Shape9;
    TShape Shape10;
    TShape Shape11;
    TShape Shape12;
    TShape Shape13;
    TShape Shape14;
    TShape Shape15;
    TShape Shape16;
    TShape Shape17;
    TButton Button1;
    TButton Button3;
    TLabel Label1;
    TLabel Label2;
    TLabel Label3;
    TTimer Timer1;
    TTimer Timer2;
    TButton Button2;
    TPanel Panel1;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<TControl *> controlsInCreationOrder();
    void createWindow();
    void destroyWindows() noexcept;
    void applyScale(int dpi);
    void placeFrame(const RECT &frame);
    RECT frameFor(const Scale &scale, int left, int top) const;
    void bindEvents();
    void moveFocus(int step, bool tabStopsOnly);
    int focusIndex(HWND window) const;
    TControl *controlOf(HWND window) const;

    Colour::Channels channels();
    Colour::Outputs outputs();
    void refreshColour();
    void selectSwatch(const TShape &swatch, int swatchNumber);
    void rampStep(int step);
    void enableTimer(TTimer &timer, bool enabled);
    void exportCode();

    HWND m_handle = nullptr;
    HWND m_clipboardOwner = nullptr; // hidden: the clipboard is opened in its name
    Scale m_scale;
    FontCache m_fonts;
    std::vector<TControl *> m_controls;  // creation order
    std::vector<TControl *> m_focusList; // tab order, the code panel included
    HWND m_lastFocus = nullptr;
    bool m_destroying = false; // the program's windows go, but the program does not end here
    Huevane::Accessibility m_accessibility;
};

// The program's global reference to its main window; null until the entry has created it.
extern TForm1 *Form1;

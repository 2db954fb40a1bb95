#pragma once

#include "channels.h"
#include "ui_Unit1.h"

#include <QWidget>

class TTimer;
namespace Colour {
struct Preset;
}

// The one main window. Its controls come from the form; its slots are the event handlers,
// bound in bindEvents() once every control holds its start value.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    const Ui::TForm1 &controls() const { return m_ui; }
    TTimer *Timer1() const { return m_timer1; }
    TTimer *Timer2() const { return m_timer2; }

public slots:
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

private:
    void bindEvents();
    Colour::Channels channels() const;
    Colour::Outputs outputs() const;

    void refreshColour();
    void selectSwatch(const TShape &swatch, const Colour::Preset &preset);
    void rampStep(int step);
    void enableTimer(TTimer *timer, bool enabled);
    void exportCode();

    Ui::TForm1 m_ui;
    TTimer *m_timer1;
    TTimer *m_timer2;
};

// The program's global reference to its main window; null until the entry has created it.
extern TForm1 *Form1;

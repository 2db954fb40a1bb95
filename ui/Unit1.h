// TForm1, the main window, and Form1, the program's reference to it.
#pragma once

#include "channels.h"
#include "form.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <string_view>

class Intake;
class TTimer;

// The one main window. Its controls come from the form; its handlers are the rows of the core's
// event table, bound in bindEvents() once every control holds its start value.
class TForm1 : public QWidget, private Colour::FormOperations
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    const Ui::TForm1 &controls() const { return m_ui; }
    TTimer *Timer1() const { return m_timer1; }
    TTimer *Timer2() const { return m_timer2; }

    // The control a row of the event table names, timers included; null for no such control.
    QObject *control(std::string_view name) const;
    // Runs the handler of one row of the event table, as its event does.
    void handle(const Colour::Binding &binding);
    // Ctrl+V, a drop and Ctrl+P: how a colour is brought in.
    Intake &intake() const { return *m_intake; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void bindEvents();

    Colour::Channels channels() override;
    Colour::Outputs outputs() override;
    Colour::TColor swatchFill(std::string_view swatch) override;
    void setTimerEnabled(int timer, bool enabled) override;
    void exportCode() override;

    Ui::TForm1 m_ui;
    TTimer *m_timer1;
    TTimer *m_timer2;
    Intake *m_intake;
};

// The program's global reference to its main window; null until the entry has created it.
extern TForm1 *Form1;

// Bringing a colour in on the Qt build: Ctrl+V and Ctrl+P wherever the focus is in the window,
// a text dropped on it, and the pick: our own on plain X11, with its magnifier, else the portal's.
#pragma once

#include "form.h"
#include "pick.h"
#include "pickanswer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Magnifier;
class QWidget;

namespace Desktop {
class X11Link;
class X11ClipboardRead;
class X11Pick;
} // namespace Desktop

class Intake : public QObject
{
public:
    // How a pick asks for its colour: `done` runs once, from the event loop, unless `context`
    // goes first. The desktop portal's pickWithPortal has this form.
    using PickService = std::function<void(QObject *context,
                                           std::function<void(const Desktop::PickAnswer &)> done)>;

    Intake(QWidget &window, Colour::FormOperations &form);
    ~Intake() override;

    // Takes the clipboard's text in; text that is no code changes nothing and sounds the alert.
    void paste();
    // The same for a text at hand (a drop).
    void takeText(const QString &text);
    // Starts a pick; ignored while one is open.
    void startPick();

    const Colour::Pick &pick() const { return m_pick; }
    // Replaces the platform's pick (the tests' stand-in desktop).
    void setPickService(PickService service) { m_service = std::move(service); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCode(std::string_view text);
    void answer(const Desktop::PickAnswer &answer);
    bool onPlainX11();
    void pickOnX11();

    QWidget &m_window;
    Colour::FormOperations &m_form;
    Colour::Pick m_pick;
    PickService m_service;
    // The X side is made on first use: nothing of it exists before the first paint.
    Desktop::X11Link *m_link = nullptr;
    Desktop::X11ClipboardRead *m_read = nullptr;
    Desktop::X11Pick *m_x11Pick = nullptr;
    std::unique_ptr<Magnifier> m_magnifier;
};

// The application object made without an input method, unless the user chose one.
#pragma once

// Nothing in the window takes text, so an input method would only cost its start: on X11 the
// compose table of the locale, read before the first frame. Made around the application
// object: an input method the user chose (QT_IM_MODULE, even empty) is theirs and stays; ours
// is for this process alone, so that the programs it starts meet the environment it was given.
class NoInputMethod
{
public:
    NoInputMethod();
    // Once the application object exists: Qt has chosen by then.
    void applicationMade();
    ~NoInputMethod() { applicationMade(); }
    NoInputMethod(const NoInputMethod &) = delete;
    NoInputMethod &operator=(const NoInputMethod &) = delete;

private:
    bool m_ours = false;
};

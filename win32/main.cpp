// The entry: the window made, its messages run, and a failed start's status.
#include "Unit1.h"
#include "failure.h"
#include "origin.h"

#include <windows.h>

#include <memory>

namespace {

// A start that failed must not look like a success to whoever started us.
constexpr int startFailedStatus = 1;

} // namespace

// The command line and the requested show mode are not read: every start is the same.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before any window, for all of them and every modal loop: no posted pointer is followed.
    const Huevane::PostedFilter postedFilter;
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
        Form1 = window.get();
        window->show();
        MSG message;
        BOOL got;
        while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
            if (got == -1)
                throw Huevane::Failure(Huevane::Messages::cannotGetMessage);
            if (window->preTranslate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        window.reset();
        return static_cast<int>(message.wParam);
    } catch (...) {
        window.reset();
        Huevane::reportCurrentException();
        return startFailedStatus;
    }
}

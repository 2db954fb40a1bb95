// The Win32 report as a user meets it: the system's message box, caught as it opens and read,
// for each kind of failure and for a failure inside a nested handler. Run under Wine by core.sh;
// ends with "N passed, N failed".
#include "failure.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

struct Box
{
    std::wstring caption;
    std::wstring text;
};

std::vector<Box> g_boxes;

std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Reads every message box as it becomes active and dismisses it with OK.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        if (std::wstring(className) == L"#32770") {
            Box seen{textOf(box), {}};
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                GetClassNameW(child, className, 16);
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON
                    && !textOf(child).empty())
                    seen.text = textOf(child);
            }
            g_boxes.push_back(seen);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string shown()
{
    std::string out;
    for (const Box &box : g_boxes)
        out.append("[")
            .append(Huevane::toUtf8(box.caption))
            .append("|")
            .append(Huevane::toUtf8(box.text))
            .append("]");
    return out;
}

} // namespace

int main()
{
    SetWindowsHookExW(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
    // A window of ours holding the mouse, as a button does while pressed.
    HWND pressed = CreateWindowExW(
        0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    struct Row
    {
        const char *name;
        std::function<void(std::size_t &boxesInside)> run;
        const wchar_t *shown; // nullptr: no box
    };
    const Row rows[] = {
        {"a failure shows its message with a full stop",
         [](std::size_t &) {
             Huevane::guarded([] { throw Huevane::Failure("タイマーを取得できません"); });
         },
         L"タイマーを取得できません."},
        {"out of memory is told in Japanese",
         [](std::size_t &) { Huevane::guarded([] { throw std::bad_alloc(); }); },
         L"メモリが不足しています."},
        {"what is not an exception is told in Japanese",
         [](std::size_t &) { Huevane::guarded([] { throw 42; }); },
         L"予期しないエラーが発生しました."},
        {"a character outside the BMP gains a full stop",
         [](std::size_t &) {
             Huevane::guarded([] { throw Huevane::Failure("\xF0\x9F\x8E\xA8"); });
         },
         L"\U0001F3A8."},
        {"a failure inside a nested handler is shown once, by the outer one",
         [](std::size_t &boxesInside) {
             Huevane::guarded([&] {
                 Huevane::guarded([] { throw Huevane::Failure("内側"); });
                 boxesInside = g_boxes.size();
             });
         },
         L"内側."},
        {"an abort is silent",
         [](std::size_t &) { Huevane::guarded([] { throw Huevane::Abort(); }); },
         nullptr},
    };
    int passed = 0;
    int failed = 0;
    for (const Row &row : rows) {
        g_boxes.clear();
        SetCapture(pressed);
        std::size_t boxesInside = 0;
        row.run(boxesInside);
        std::string expected;
        if (row.shown)
            expected.append("[Huevane|").append(Huevane::toUtf8(row.shown)).append("]");
        const bool ok = shown() == expected && boxesInside == 0 && GetCapture() == nullptr;
        std::printf("%s: %s\n", ok ? "PASS" : "FAIL", row.name);
        if (!ok)
            std::printf("  shown %s, expected %s; %u shown inside; capture %s\n",
                        shown().c_str(),
                        expected.c_str(),
                        static_cast<unsigned>(boxesInside),
                        GetCapture() ? "held" : "released");
        ++(ok ? passed : failed);
    }
    DestroyWindow(pressed);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

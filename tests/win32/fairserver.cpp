// Plain windows that answer a screen reader as huevane.exe does, to weigh its memory against.
//
//   fairserver own       one object of its own, made on the first request and handed out by
//                        LresultFromObject on every request, as the program's form does
//   fairserver standard  a fresh object for every request, handed out by LresultFromObject and
//                        released at once, the documented way
//   fairserver system    no object of its own: the system's default answer, made in the reader
//
// Each shows a window of class HuevaneFairServer, says "serving", and ends when stdin ends.
#include "accessiblebase.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

using Huevane::AccessibleBase;

namespace {

// An object with a name and nothing else: all a request has to marshal.
class Plain final : public AccessibleBase
{
public:
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch **out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR *out) override
    {
        if (!out)
            return E_POINTER;
        *out = SysAllocString(L"Fair");
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR *out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR *out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_I4;
        out->lVal = ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_I4;
        out->lVal = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR *out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT, long *topic) override
    {
        if (topic)
            *topic = 0;
        return none(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR *out) override
    {
        return none(out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *out) override { return empty(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *out) override { return empty(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR *out) override
    {
        return none(out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(long *, long *, long *, long *, VARIANT) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT *out) override
    {
        return empty(out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT *out) override { return empty(out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

private:
    ~Plain() = default;
    template<typename T> static HRESULT none(T **out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return S_FALSE;
    }
    static HRESULT empty(VARIANT *out)
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        return S_FALSE;
    }
};

enum class Mode { Own, Standard, System } mode = Mode::Own;
Plain *kept = nullptr;
bool comStarted = false;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT && mode != Mode::System
        && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        // COM is started on the first request, as the program starts it.
        if (!comStarted)
            comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        if (mode == Mode::Standard) {
            Plain *fresh = new Plain;
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, fresh);
            fresh->Release();
            return result;
        }
        if (!kept)
            kept = new Plain;
        return LresultFromObject(__uuidof(IAccessible), wParam, kept);
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Ends the message loop once stdin ends.
DWORD WINAPI watchStdin(void *window)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char byte;
    DWORD got = 0;
    while (ReadFile(input, &byte, 1, &got, nullptr) && got > 0) {
    }
    PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string name = argc > 1 ? argv[1] : "";
    if (name == "standard")
        mode = Mode::Standard;
    else if (name == "system")
        mode = Mode::System;
    else if (name != "own") {
        std::fprintf(stderr, "usage: fairserver own|standard|system\n");
        return 2;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"HuevaneFairServer";
    if (!RegisterClassExW(&windowClass))
        return 1;
    HWND window = CreateWindowExW(0,
                                  windowClass.lpszClassName,
                                  L"Fair server",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0,
                                  0,
                                  200,
                                  100,
                                  nullptr,
                                  nullptr,
                                  windowClass.hInstance,
                                  nullptr);
    if (!window)
        return 1;
    CloseHandle(CreateThread(nullptr, 0, watchStdin, window, 0, nullptr));
    std::printf("serving\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (kept)
        kept->Release();
    if (comStarted)
        CoUninitialize();
    return 0;
}

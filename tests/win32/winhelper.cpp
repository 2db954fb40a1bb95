// The Windows tests' hands inside Wine: what only a Win32 program can see of the window, the
// clipboard and the failure report.
//
//   winhelper geometry   the window's outer corner, client area and every control's box
//   winhelper defaults   the push buttons shown as the default button
//   winhelper formats    the clipboard's formats, in the order they were placed
//   winhelper text       the CF_TEXT item's first bytes in hex, and the block's size
//   winhelper hold       opens the clipboard, says "held", and keeps it open until stdin ends
//   winhelper wait       does nothing until stdin ends (keeps Wine's desktop alive)
//   winhelper report     the failure report: caption, text, icon, buttons, main window state
//   winhelper accessible the form's accessible tree as a screen reader reads it through oleacc,
//                        and the objects the code panel's and a slider's own windows give
//   winhelper act CHILD [VALUE]  as a reader: the default action of the form's child CHILD (its
//                        row + 1), or VALUE set as its value ("\0" in it a NUL)
//   winhelper dpichanged DPI [LEFT TOP RIGHT BOTTOM]
//                        sends WM_DPICHANGED as the system does, its rectangle written into the
//                        program's memory; without one, lParam is null
//   winhelper post|send WINDOW MESSAGE WPARAM LPARAM [COUNT]
//                        one message to the form ("form") or a control's own window (its layout
//                        name), as another process can post or send it; LPARAM a number,
//                        "foreign" (an address of this helper's, meaningless over there) or
//                        "planted:L,T,R,B" (a rectangle written into the program's memory). A
//                        send is bounded and says whether the window answered; a post is made
//                        COUNT times
//   winhelper requests N [CLASS]  N requests for the accessible object of the form (or of the
//                        first window of CLASS), each released at once, as a reader makes them
//   winhelper memory [CLASS]  the private bytes, working set and handles of the form's (or
//                        CLASS's) process
//   winhelper close      closes the window as the taskbar does (SC_CLOSE)
//   winhelper syscolorchange  sends WM_SYSCOLORCHANGE, as a change of colour scheme does
//   winhelper workarea   the work area, the window's outer rectangle and its title bar
//   winhelper tooltip    succeeds while a tooltip is on the screen (its text is not to be read
//                        from another process)
//   winhelper settext TEXT  the clipboard holds TEXT as one CF_TEXT item, and nothing else
//   winhelper delay      owns the clipboard with CF_UNICODETEXT promised and never rendered,
//                        says "delayed", and answers no message until stdin ends
//   winhelper drag TEXT  a window at the screen's top-left corner, "ready" once it is shown;
//                        a press on it drags TEXT (through OLE's clipboard object) until the
//                        release; then "effect N", the drop effect
#include "layout.h"

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string utf8(const std::wstring &text)
{
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring textOf(HWND window)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

std::wstring classOf(HWND window)
{
    wchar_t buffer[128] = {};
    GetClassNameW(window, buffer, 128);
    return buffer;
}

HWND mainWindow() { return FindWindowW(L"HuevaneTForm1", nullptr); }

void waitForStdinEnd()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char byte;
    DWORD got = 0;
    while (ReadFile(input, &byte, 1, &got, nullptr) && got > 0) {
    }
}

int geometry()
{
    HWND form = mainWindow();
    if (!form) {
        std::printf("no window\n");
        return 1;
    }
    RECT outer;
    GetWindowRect(form, &outer);
    RECT client;
    GetClientRect(form, &client);
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    std::printf("outer %ld %ld\n", outer.left, outer.top);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    std::printf("style%s%s%s%s\n",
                style & WS_THICKFRAME ? " sizing" : "",
                style & WS_MAXIMIZEBOX ? " maximize" : "",
                style & WS_MINIMIZEBOX ? " minimize" : "",
                style & WS_SYSMENU ? " sysmenu" : "");
    // A control with a window of its own is measured by it; the form says where the others are.
    const UINT controlBox = RegisterWindowMessageW(L"HuevaneControlBox");
    for (std::size_t index = 0; index < Layout::controls.size(); ++index) {
        RECT box;
        if (HWND child = GetDlgItem(form, 100 + static_cast<int>(index))) {
            GetWindowRect(child, &box);
            MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&box), 2);
        } else {
            const auto edges = static_cast<std::uint64_t>(SendMessageW(form, controlBox, index, 0));
            const auto edge = [edges](int shift) {
                return LONG(std::int16_t(edges >> shift));
            };
            box = {edge(0), edge(16), edge(32), edge(48)};
        }
        std::printf("%s %ld %ld %ld %ld\n",
                    Layout::controls[index].name,
                    box.left,
                    box.top,
                    box.right - box.left,
                    box.bottom - box.top);
    }
    return 0;
}

// The push buttons shown as the default button.
int defaults()
{
    HWND form = mainWindow();
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int index = GetDlgCtrlID(child) - 100;
        if (classOf(child) == L"Button"
            && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            std::printf("%s\n", Layout::controls[static_cast<std::size_t>(index)].name);
    }
    return 0;
}

int formats()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        std::printf("%u\n", format);
    CloseClipboard();
    return 0;
}

int text()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    HANDLE block = GetClipboardData(CF_TEXT);
    if (!block) {
        CloseClipboard();
        std::printf("no text\n");
        return 1;
    }
    const SIZE_T size = GlobalSize(block);
    const auto *bytes = static_cast<const unsigned char *>(GlobalLock(block));
    std::printf("size %u\nbytes", static_cast<unsigned>(size));
    // The first bytes say what a test needs; a 10 MB text's all would take a while.
    for (SIZE_T i = 0; bytes && i < size && i < 64; ++i) {
        std::printf(" %02x", bytes[i]);
        if (bytes[i] == 0)
            break;
    }
    std::printf("\n");
    GlobalUnlock(block);
    CloseClipboard();
    return 0;
}

int hold()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    waitForStdinEnd();
    CloseClipboard();
    return 0;
}

int report()
{
    HWND box = nullptr;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (classOf(window) == L"#32770" && IsWindowVisible(window) && textOf(window) == L"Huevane")
            box = window;
    }
    if (!box) {
        std::printf("no report\n");
        return 1;
    }
    std::printf("caption %s\n", utf8(textOf(box)).c_str());
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = classOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON)
            std::printf("icon %s\n", SendMessageW(child, STM_GETICON, 0, 0) ? "yes" : "none");
        else if (cls == L"Static" && !textOf(child).empty())
            std::printf("text %s\n", utf8(textOf(child)).c_str());
        else if (cls == L"Button")
            std::printf("button %d\n", GetDlgCtrlID(child));
    }
    HWND form = mainWindow();
    HWND owner = GetWindow(box, GW_OWNER);
    std::printf("owner %s\n", !owner ? "none" : owner == form ? "form" : "other");
    std::printf("form %s\n", !form ? "none" : IsWindowEnabled(form) ? "enabled" : "disabled");
    return 0;
}

const char *roleName(const VARIANT &role)
{
    if (role.vt != VT_I4)
        return "none";
    switch (role.lVal) {
    case ROLE_SYSTEM_CLIENT:
        return "client";
    case ROLE_SYSTEM_SCROLLBAR:
        return "scrollbar";
    case ROLE_SYSTEM_SLIDER:
        return "slider";
    case ROLE_SYSTEM_PUSHBUTTON:
        return "pushbutton";
    case ROLE_SYSTEM_STATICTEXT:
        return "statictext";
    case ROLE_SYSTEM_GRAPHIC:
        return "graphic";
    case ROLE_SYSTEM_WINDOW:
        return "window";
    default:
        return "other";
    }
}

// "-" for no text, so that every line has all its fields.
std::string textOf(IAccessible *object,
                   HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR *),
                   const VARIANT &child)
{
    BSTR text = nullptr;
    if (FAILED((object->*get)(child, &text)) || !text)
        return "-";
    std::string out = utf8(text);
    SysFreeString(text);
    return out.empty() ? "-" : out;
}

VARIANT self()
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// One line: role, name, value, description, and the box in the form's client coordinates.
void describe(HWND form, const char *label, IAccessible *object, const VARIANT &child)
{
    VARIANT role;
    VariantInit(&role);
    object->get_accRole(child, &role);
    long x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, child);
    POINT corner{x, y};
    ScreenToClient(form, &corner);
    std::printf("%s|%s|%s|%s|%s|%ld %ld %ld %ld\n",
                label,
                roleName(role),
                textOf(object, &IAccessible::get_accName, child).c_str(),
                textOf(object, &IAccessible::get_accValue, child).c_str(),
                textOf(object, &IAccessible::get_accDescription, child).c_str(),
                corner.x,
                corner.y,
                w,
                h);
}

int accessible()
{
    HWND form = mainWindow();
    if (!form) {
        std::printf("no window\n");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible *root = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(
        form, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void **>(&root));
    if (FAILED(found) || !root) {
        std::printf("no object (0x%08lx)\n", static_cast<unsigned long>(found));
        return 1;
    }
    describe(form, "form", root, self());
    long count = 0;
    root->get_accChildCount(&count);
    std::printf("children %ld\n", count);
    VARIANT children[64];
    long got = 0;
    if (count > 64 || FAILED(AccessibleChildren(root, 0, count, children, &got)))
        got = 0;
    for (long i = 0; i < got; ++i) {
        const char *name = i < static_cast<long>(Layout::controls.size())
                               ? Layout::controls[static_cast<std::size_t>(i)].name
                               : "extra";
        if (children[i].vt == VT_DISPATCH && children[i].pdispVal) {
            IAccessible *child = nullptr;
            children[i].pdispVal->QueryInterface(__uuidof(IAccessible),
                                                 reinterpret_cast<void **>(&child));
            if (child) {
                describe(form, name, child, self());
                child->Release();
            } else {
                std::printf("%s|not accessible\n", name);
            }
        } else {
            describe(form, name, root, children[i]);
        }
        VariantClear(&children[i]);
    }
    // What the controls' own windows answer, as a reader that follows the focus asks them.
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int index = GetDlgCtrlID(child) - 100;
        if (index < 0 || index >= static_cast<int>(Layout::controls.size()))
            continue;
        const std::string name = Layout::controls[static_cast<std::size_t>(index)].name;
        if (name != "Panel1" && name != "ScrollBar2" && name != "Button1")
            continue;
        IAccessible *object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(
                child, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void **>(&object)))
            && object) {
            describe(form, ("window " + name).c_str(), object, self());
            object->Release();
        }
    }
    root->Release();
    CoUninitialize();
    return 0;
}

// A reader's hands: the default action of the form's child CHILD, or its value set to VALUE.
int act(int argc, char **argv)
{
    HWND form = mainWindow();
    if (!form || argc < 3)
        return 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible *root = nullptr;
    if (FAILED(AccessibleObjectFromWindow(
            form, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void **>(&root)))
        || !root)
        return 1;
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = std::atol(argv[2]);
    HRESULT result;
    if (argc >= 4) {
        // "\0" in the value stands for a NUL, which a command line cannot carry.
        std::wstring value;
        for (const char *c = argv[3]; *c; ++c) {
            const bool nul = c[0] == '\\' && c[1] == '0';
            value.push_back(nul ? L'\0' : static_cast<wchar_t>(*c));
            c += nul ? 1 : 0;
        }
        BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        result = root->put_accValue(child, text);
        SysFreeString(text);
    } else {
        result = root->accDoDefaultAction(child);
    }
    root->Release();
    CoUninitialize();
    std::printf("%s\n", SUCCEEDED(result) ? "done" : "refused");
    return SUCCEEDED(result) ? 0 : 1;
}

// The form, or one of its controls' own windows by layout name.
HWND windowNamed(HWND form, const std::string &name)
{
    if (name == "form")
        return form;
    for (std::size_t index = 0; index < Layout::controls.size(); ++index) {
        if (name == Layout::controls[index].name)
            return GetDlgItem(form, 100 + static_cast<int>(index));
    }
    return nullptr;
}

// A rectangle written into the memory of the window's process: a pointer that is sound there.
LPARAM planted(HWND window, const RECT &rectangle)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process);
    void *memory = target ? VirtualAllocEx(
                       target, nullptr, sizeof rectangle, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                          : nullptr;
    const bool written
        = memory && WriteProcessMemory(target, memory, &rectangle, sizeof rectangle, nullptr);
    if (target)
        CloseHandle(target);
    // Left in place: a posted message is read after this helper has gone.
    return written ? reinterpret_cast<LPARAM>(memory) : 0;
}

// As the system sends it: from outside the program's thread, its rectangle in the program's
// memory.
int dpichanged(int argc, char **argv)
{
    HWND form = mainWindow();
    if (!form || argc < 3)
        return 1;
    const int dpi = std::atoi(argv[2]);
    LPARAM where = 0;
    if (argc >= 7) {
        where = planted(
            form, {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])});
        if (!where) {
            std::printf("cannot write the rectangle\n");
            return 1;
        }
    }
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(
               form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), where, SMTO_ABORTIFHUNG, 10000, &result)
               ? 0
               : 1;
}

int message(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    const std::string how = argv[1];
    HWND window = windowNamed(mainWindow(), argv[2]);
    if (!window) {
        std::printf("no window %s\n", argv[2]);
        return 1;
    }
    const auto message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    const auto wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 0));
    const std::string l = argv[5];
    static RECT foreign{10, 10, 700, 400};
    LPARAM lParam = 0;
    RECT rectangle{};
    if (l == "foreign")
        lParam = reinterpret_cast<LPARAM>(&foreign);
    else if (std::sscanf(l.c_str(),
                         "planted:%ld,%ld,%ld,%ld",
                         &rectangle.left,
                         &rectangle.top,
                         &rectangle.right,
                         &rectangle.bottom)
             == 4) {
        lParam = planted(window, rectangle);
        if (!lParam) {
            std::printf("cannot write the rectangle\n");
            return 1;
        }
    } else
        lParam = static_cast<LPARAM>(std::strtoull(l.c_str(), nullptr, 0));
    if (how == "post") {
        const long count = argc > 6 ? std::atol(argv[6]) : 1;
        for (long i = 0; i < count; ++i) {
            if (!PostMessageW(window, message, wParam, lParam)) {
                std::printf("refused %lu\n", GetLastError());
                return 1;
            }
        }
        std::printf("posted\n");
        return 0;
    }
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result)) {
        std::printf("answered %lld\n", static_cast<long long>(result));
        return 0;
    }
    std::printf("no answer %lu\n", GetLastError());
    return 1;
}

HWND windowOf(int argc, char **argv, int at)
{
    return argc > at ? FindWindowW(std::wstring(argv[at], argv[at] + std::strlen(argv[at])).c_str(),
                                   nullptr)
                     : mainWindow();
}

int requests(int argc, char **argv)
{
    HWND window = windowOf(argc, argv, 3);
    const long count = argc > 2 ? std::atol(argv[2]) : 0;
    if (!window || count <= 0)
        return 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    long failed = 0;
    for (long i = 0; i < count; ++i) {
        IAccessible *object = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(
                window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void **>(&object)))
            && object)
            object->Release();
        else
            ++failed;
    }
    CoUninitialize();
    std::printf("requests %ld failed %ld\n", count, failed);
    return failed ? 1 : 0;
}

int memory(int argc, char **argv)
{
    HWND window = windowOf(argc, argv, 2);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE target = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process);
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!target
        || !GetProcessMemoryInfo(
            target, reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&counters), sizeof counters)) {
        std::printf("no figures\n");
        return 1;
    }
    DWORD handles = 0;
    GetProcessHandleCount(target, &handles);
    CloseHandle(target);
    std::printf("private %llu working %llu handles %lu\n",
                static_cast<unsigned long long>(counters.PrivateUsage),
                static_cast<unsigned long long>(counters.WorkingSetSize),
                static_cast<unsigned long>(handles));
    return 0;
}

int workarea()
{
    HWND form = mainWindow();
    RECT outer{};
    if (!form || !GetWindowRect(form, &outer))
        return 1;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(form, MONITOR_DEFAULTTONEAREST), &info);
    std::printf("work %ld %ld %ld %ld\n",
                info.rcWork.left,
                info.rcWork.top,
                info.rcWork.right,
                info.rcWork.bottom);
    std::printf("outer %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
    TITLEBARINFO title{};
    title.cbSize = sizeof title;
    GetTitleBarInfo(form, &title);
    const RECT &bar = title.rcTitleBar;
    std::printf("title %ld %ld %ld %ld\n", bar.left, bar.top, bar.right, bar.bottom);
    return 0;
}

int tooltip()
{
    HWND shown = nullptr;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            if (IsWindowVisible(window) && classOf(window) == L"tooltips_class32") {
                *reinterpret_cast<HWND *>(found) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    return shown ? 0 : 1;
}

int settext(const char *text)
{
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block || !OpenClipboard(nullptr))
        return 1;
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    EmptyClipboard();
    const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return set ? 0 : 1;
}

HWND plainWindow(const wchar_t *name, DWORD style, int size)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
    return CreateWindowExW(WS_EX_TOPMOST,
                           name,
                           name,
                           style,
                           0,
                           0,
                           size,
                           size,
                           nullptr,
                           nullptr,
                           windowClass.hInstance,
                           nullptr);
}

// An owner that promised a format and hangs: its thread reads stdin and pumps no messages.
int delay()
{
    HWND owner = plainWindow(L"HelperOwner", WS_POPUP, 1);
    if (!owner || !OpenClipboard(owner))
        return 1;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    std::printf("delayed\n");
    std::fflush(stdout);
    waitForStdinEnd();
    return 0;
}

// Drops when the button is released, gives up on Escape.
class DropSource final : public IDropSource
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **out) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropSource)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

int drag(const char *text)
{
    const std::wstring wide(text, text + std::strlen(text));
    const std::size_t size = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block || FAILED(OleInitialize(nullptr)) || !OpenClipboard(nullptr))
        return 1;
    std::memcpy(GlobalLock(block), wide.c_str(), size);
    GlobalUnlock(block);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    IDataObject *data = nullptr;
    if (FAILED(OleGetClipboard(&data)))
        return 1;
    HWND window = plainWindow(L"HelperDrag", WS_POPUP | WS_VISIBLE, 64);
    if (!window)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_LBUTTONDOWN)
            break;
        DispatchMessageW(&message);
    }
    DropSource source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
    std::printf("result %s effect %lu\n", result == DRAGDROP_S_DROP ? "drop" : "other", effect);
    data->Release();
    OleUninitialize();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "geometry")
        return geometry();
    if (command == "defaults")
        return defaults();
    if (command == "formats")
        return formats();
    if (command == "text")
        return text();
    if (command == "hold")
        return hold();
    if (command == "wait") {
        std::printf("waiting\n");
        std::fflush(stdout);
        waitForStdinEnd();
        return 0;
    }
    if (command == "report")
        return report();
    if (command == "accessible")
        return accessible();
    if (command == "act")
        return act(argc, argv);
    if (command == "dpichanged")
        return dpichanged(argc, argv);
    if (command == "post" || command == "send")
        return message(argc, argv);
    if (command == "requests")
        return requests(argc, argv);
    if (command == "memory")
        return memory(argc, argv);
    if (command == "close")
        return PostMessageW(mainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    if (command == "syscolors") {
        for (int index : {COLOR_BTNFACE,
                          COLOR_WINDOWTEXT,
                          COLOR_BTNTEXT,
                          COLOR_BTNHIGHLIGHT,
                          COLOR_BTNSHADOW}) {
            const COLORREF colour = GetSysColor(index);
            std::printf(
                "%d %d %d %d\n", index, GetRValue(colour), GetGValue(colour), GetBValue(colour));
        }
        return 0;
    }
    if (command == "syscolorchange")
        return PostMessageW(mainWindow(), WM_SYSCOLORCHANGE, 0, 0) ? 0 : 1;
    if (command == "workarea")
        return workarea();
    if (command == "tooltip")
        return tooltip();
    if (command == "settext" && argc > 2)
        return settext(argv[2]);
    if (command == "delay")
        return delay();
    if (command == "drag" && argc > 2)
        return drag(argv[2]);
    std::fprintf(stderr,
                 "usage: winhelper geometry|defaults|formats|text|hold|wait|report|accessible|"
                 "dpichanged|close|workarea|tooltip|settext|delay|drag\n");
    return 2;
}

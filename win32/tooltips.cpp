// The form's tooltips: the system's tooltip control, loaded after the first paint.
#include "tooltips.h"

#include "controls.h"

#include <commctrl.h>

namespace Huevane {

namespace {

// The tool of a control the form draws: its row of the layout, counted from 1 (0 is no id).
UINT_PTR toolIdOf(std::size_t row) { return row + 1; }

bool commonControlsReady()
{
    // Under the manifest this is version 6, the one whose tooltips follow the system's theme.
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    if (!library)
        return false;
    using InitFunction = BOOL(WINAPI *)(const INITCOMMONCONTROLSEX *);
    const auto init = reinterpret_cast<InitFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "InitCommonControlsEx")));
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
    return init && init(&classes);
}

} // namespace

bool Tooltips::attach(HWND form, const std::vector<std::unique_ptr<TControl>> &controls)
{
    detach();
    if (!commonControlsReady())
        return false;
    m_tip = CreateWindowExW(WS_EX_TOPMOST,
                            TOOLTIPS_CLASSW,
                            nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT,
                            CW_USEDEFAULT,
                            CW_USEDEFAULT,
                            CW_USEDEFAULT,
                            form,
                            nullptr,
                            GetModuleHandleW(nullptr),
                            nullptr);
    if (!m_tip)
        return false;
    m_form = form;
    m_controls = &controls;
    for (std::size_t row = 0; row < controls.size(); ++row) {
        const TControl &control = *controls[row];
        if (!control.layout().toolTip)
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = form;
        tool.lpszText = const_cast<wchar_t *>(control.layout().toolTip);
        if (control.handle()) {
            tool.uFlags |= TTF_IDISHWND;
            tool.uId = reinterpret_cast<UINT_PTR>(control.handle());
        } else {
            tool.uId = toolIdOf(row);
            tool.rect = control.box();
        }
        SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return true;
}

void Tooltips::place()
{
    if (!m_tip)
        return;
    for (std::size_t row = 0; row < m_controls->size(); ++row) {
        const TControl &control = *(*m_controls)[row];
        if (!control.layout().toolTip || control.handle())
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_form;
        tool.uId = toolIdOf(row);
        tool.rect = control.box();
        SendMessageW(m_tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

const char *Tooltips::shownTool(const NMHDR &notification) const
{
    if (!m_tip || notification.hwndFrom != m_tip || notification.code != TTN_SHOW)
        return nullptr;
    for (std::size_t row = 0; row < m_controls->size(); ++row) {
        const TControl &control = *(*m_controls)[row];
        const UINT_PTR id
            = control.handle() ? reinterpret_cast<UINT_PTR>(control.handle()) : toolIdOf(row);
        if (control.layout().toolTip && notification.idFrom == id)
            return control.layout().name;
    }
    return nullptr;
}

void Tooltips::detach() noexcept
{
    if (m_tip)
        DestroyWindow(m_tip);
    m_tip = nullptr;
    m_form = nullptr;
    m_controls = nullptr;
}

} // namespace Huevane

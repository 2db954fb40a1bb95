// The form's accessible objects (MSAA IAccessible): names, roles, values and places of its
// controls.
#include "accessible.h"

#include "accessiblebase.h"

#include "codetext.h"
#include "controls.h"
#include "failure.h"
#include "palette.h"
#include "paneltext.h"

#include <oleacc.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace Huevane {

namespace {

// oleacc, ole32 and oleaut32, looked up once on the first request: the program does not import
// them, so that a start without a screen reader maps none of them.
struct Api
{
    using LresultFromObjectFn = LRESULT(WINAPI *)(REFIID, WPARAM, LPUNKNOWN);
    using CreateStdAccessibleObjectFn = HRESULT(WINAPI *)(HWND, LONG, REFIID, void **);
    using CoInitializeExFn = HRESULT(WINAPI *)(void *, DWORD);
    using CoUninitializeFn = void(WINAPI *)();
    using SysAllocStringFn = BSTR(WINAPI *)(const OLECHAR *);
    using SysStringLenFn = UINT(WINAPI *)(BSTR);

    LresultFromObjectFn lresultFromObject = nullptr;
    CreateStdAccessibleObjectFn createStdAccessibleObject = nullptr;
    CoInitializeExFn coInitializeEx = nullptr;
    CoUninitializeFn coUninitialize = nullptr;
    SysAllocStringFn sysAllocString = nullptr;
    SysStringLenFn sysStringLen = nullptr;

    bool complete() const
    {
        return lresultFromObject && createStdAccessibleObject && coInitializeEx && coUninitialize
               && sysAllocString && sysStringLen;
    }
};

template<typename Function> void lookUp(Function &function, const wchar_t *dll, const char *name)
{
    HMODULE module = LoadLibraryW(dll);
    if (module)
        function
            = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

const Api *api()
{
    static const Api loaded = [] {
        Api a;
        lookUp(a.lresultFromObject, L"oleacc.dll", "LresultFromObject");
        lookUp(a.createStdAccessibleObject, L"oleacc.dll", "CreateStdAccessibleObject");
        lookUp(a.coInitializeEx, L"ole32.dll", "CoInitializeEx");
        lookUp(a.coUninitialize, L"ole32.dll", "CoUninitialize");
        lookUp(a.sysAllocString, L"oleaut32.dll", "SysAllocString");
        lookUp(a.sysStringLen, L"oleaut32.dll", "SysStringLen");
        return a;
    }();
    return loaded.complete() ? &loaded : nullptr;
}

HRESULT giveText(const std::wstring &text, BSTR *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    *out = api()->sysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::wstring widened(const std::string &ascii) { return {ascii.begin(), ascii.end()}; }

bool isSelf(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

const Layout::Control *panelRow()
{
    for (const Layout::Control &row : Layout::controls) {
        if (row.kind == Layout::Kind::Panel)
            return &row;
    }
    return nullptr;
}

} // namespace

// One object: the form's client area (row -1) or one control. Once its owner has detached it
// answers nothing but that it is gone, however long a reader keeps it.
class AccessibleElement final : public AccessibleBase
{
public:
    AccessibleElement(Accessibility &owner, int row)
        : m_owner(&owner)
        , m_row(row)
    {}

    void disconnect() { m_owner = nullptr; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        if (!m_owner)
            return CO_E_OBJNOTCONNECTED;
        if (m_row >= 0)
            return element(-1)->QueryInterface(__uuidof(IDispatch),
                                               reinterpret_cast<void **>(parent));
        return api()->createStdAccessibleObject(
            m_owner->m_form, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void **>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        if (!m_owner)
            return CO_E_OBJNOTCONNECTED;
        if (m_row < 0)
            *count = static_cast<long>(m_owner->m_controls->size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        AccessibleElement *target = nullptr;
        if (const HRESULT reached = reach(child, target); FAILED(reached))
            return reached;
        if (target == this)
            return E_INVALIDARG;
        return target->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void **>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::description);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::defaultAction);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::none);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *out) override
    {
        return text(child, out, &AccessibleElement::none);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT, long *topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *out) override
    {
        return number(child, out, &AccessibleElement::role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *out) override
    {
        return number(child, out, &AccessibleElement::state);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        if (!m_owner)
            return CO_E_OBJNOTCONNECTED;
        HWND focus = GetFocus();
        if (m_row < 0 && focus == m_owner->m_form) {
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            return S_OK;
        }
        for (std::size_t row = 0; row < m_owner->m_controls->size(); ++row) {
            const TControl *control = (*m_owner->m_controls)[row].get();
            if (control->handle() && control->handle() == focus
                && (m_row < 0 || m_row == static_cast<int>(row)))
                return giveElement(static_cast<int>(row), out);
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        return m_owner ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override
    {
        return m_owner ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE
    accLocation(long *left, long *top, long *width, long *height, VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        AccessibleElement *target = nullptr;
        if (const HRESULT reached = reach(child, target); FAILED(reached))
            return reached;
        const RECT box = target->screenBox();
        *left = box.left;
        *top = box.top;
        *width = box.right - box.left;
        *height = box.bottom - box.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        AccessibleElement *from = nullptr;
        if (const HRESULT reached = reach(start, from); FAILED(reached))
            return reached;
        const int count = static_cast<int>(m_owner->m_controls->size());
        int row = -2;
        if (from->m_row < 0 && direction == NAVDIR_FIRSTCHILD)
            row = 0;
        else if (from->m_row < 0 && direction == NAVDIR_LASTCHILD)
            row = count - 1;
        else if (from->m_row >= 0 && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN))
            row = from->m_row + 1;
        else if (from->m_row >= 0 && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP))
            row = from->m_row - 1;
        if (row < 0 || row >= count)
            return S_FALSE;
        return giveElement(row, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *out) override
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        if (!m_owner)
            return CO_E_OBJNOTCONNECTED;
        const POINT point{x, y};
        const RECT whole = screenBox();
        if (!PtInRect(&whole, point))
            return S_FALSE;
        if (m_row < 0) {
            for (std::size_t row = 0; row < m_owner->m_controls->size(); ++row) {
                const RECT box = element(static_cast<int>(row))->screenBox();
                if (PtInRect(&box, point))
                    return giveElement(static_cast<int>(row), out);
            }
        }
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        AccessibleElement *target = nullptr;
        const HRESULT reached = reach(child, target);
        return FAILED(reached) ? reached : target->doDefaultAction();
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override
    {
        return m_owner ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        AccessibleElement *target = nullptr;
        const HRESULT reached = reach(child, target);
        return FAILED(reached) ? reached : target->setValue(value);
    }

private:
    ~AccessibleElement() = default;

    AccessibleElement *element(int row) const
    {
        return m_owner->m_elements[static_cast<std::size_t>(row + 1)];
    }
    // The object a call names: this one, or for the form one of its children by child id.
    AccessibleElement *resolve(const VARIANT &child) const
    {
        if (isSelf(child))
            return const_cast<AccessibleElement *>(this);
        if (m_row >= 0 || child.vt != VT_I4 || child.lVal < 1
            || child.lVal > static_cast<long>(m_owner->m_controls->size()))
            return nullptr;
        return element(static_cast<int>(child.lVal) - 1);
    }
    // The same, or why there is none: the form has gone, or it has no such child.
    HRESULT reach(const VARIANT &child, AccessibleElement *&target) const
    {
        target = nullptr;
        if (!m_owner)
            return CO_E_OBJNOTCONNECTED;
        target = resolve(child);
        return target ? S_OK : E_INVALIDARG;
    }
    HRESULT giveElement(int row, VARIANT *out) const
    {
        IDispatch *dispatch = nullptr;
        const HRESULT result = element(row)->QueryInterface(__uuidof(IDispatch),
                                                            reinterpret_cast<void **>(&dispatch));
        if (SUCCEEDED(result)) {
            out->vt = VT_DISPATCH;
            out->pdispVal = dispatch;
        }
        return result;
    }
    HRESULT text(const VARIANT &child, BSTR *out, std::wstring (AccessibleElement::*what)() const)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        AccessibleElement *target = nullptr;
        if (const HRESULT reached = reach(child, target); FAILED(reached))
            return reached;
        std::wstring answer;
        bool done = false;
        guarded([&] {
            answer = (target->*what)();
            done = true;
        });
        return done ? giveText(answer, out) : E_FAIL;
    }
    HRESULT number(const VARIANT &child, VARIANT *out, long (AccessibleElement::*what)() const)
    {
        if (!out)
            return E_POINTER;
        out->vt = VT_EMPTY;
        AccessibleElement *target = nullptr;
        if (const HRESULT reached = reach(child, target); FAILED(reached))
            return reached;
        out->vt = VT_I4;
        out->lVal = (target->*what)();
        return S_OK;
    }

    TControl *control() const
    {
        return m_row < 0 ? nullptr : (*m_owner->m_controls)[static_cast<std::size_t>(m_row)].get();
    }
    const Layout::Control &row() const { return Layout::controls[static_cast<std::size_t>(m_row)]; }

    std::wstring panelCaption() const
    {
        for (const std::unique_ptr<TControl> &each : *m_owner->m_controls) {
            if (const auto *panel = dynamic_cast<const TPanel *>(each.get()))
                return widened(panel->caption());
        }
        return {};
    }

    std::wstring name() const
    {
        if (m_row < 0)
            return Layout::caption;
        const Layout::Control &l = row();
        // The code panel is named by the code it shows, whatever it shows now.
        if (l.kind == Layout::Kind::Panel)
            return panelCaption();
        if (l.accessibleName)
            return l.accessibleName;
        return l.text ? l.text : L"";
    }
    std::wstring value() const
    {
        if (m_row < 0)
            return {};
        if (auto *bar = dynamic_cast<const TScrollBar *>(control()))
            return std::to_wstring(bar->position());
        if (row().kind == Layout::Kind::Panel)
            return panelCaption();
        return {};
    }
    std::wstring description() const
    {
        if (m_row < 0 || !row().accessibleDescription)
            return {};
        const Layout::Control *panel = panelRow();
        if (!panel || !panel->text)
            return row().accessibleDescription;
        return Colour::describeWithCode<wchar_t>(
            row().accessibleDescription, panel->text, panelCaption());
    }
    std::wstring defaultAction() const
    {
        if (m_row < 0)
            return {};
        const Layout::Control &l = row();
        // A swatch is a shape the core has a preset for, whatever it looks like.
        const bool pressable = l.kind == Layout::Kind::Button
                               || (l.kind == Layout::Kind::Shape && Colour::findPreset(l.name));
        return pressable ? L"Press" : L"";
    }
    std::wstring none() const { return {}; }

    long role() const
    {
        if (m_row < 0)
            return ROLE_SYSTEM_CLIENT;
        switch (row().kind) {
        case Layout::Kind::ScrollBar:
            return ROLE_SYSTEM_SCROLLBAR;
        case Layout::Kind::Button:
            return ROLE_SYSTEM_PUSHBUTTON;
        case Layout::Kind::Label:
        case Layout::Kind::Panel:
            return ROLE_SYSTEM_STATICTEXT;
        case Layout::Kind::Shape:
            // A swatch acts on a press; the preview only shows.
            return Colour::findPreset(row().name) ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_GRAPHIC;
        }
        return ROLE_SYSTEM_CLIENT;
    }
    long state() const
    {
        long flags = 0;
        HWND window = m_row < 0 ? m_owner->m_form : control()->handle();
        if (!IsWindowVisible(m_owner->m_form))
            flags |= STATE_SYSTEM_INVISIBLE;
        if (m_row >= 0 && row().tabOrder >= 0)
            flags |= STATE_SYSTEM_FOCUSABLE;
        if (window && GetFocus() == window)
            flags |= STATE_SYSTEM_FOCUSED;
        if (m_row >= 0 && row().kind == Layout::Kind::Panel)
            flags |= STATE_SYSTEM_READONLY;
        return flags;
    }

    // Screen coordinates. A control with a window of its own is where that window is; one
    // without is where the form draws it.
    RECT screenBox() const
    {
        RECT box{};
        if (m_row >= 0 && control()->handle()) {
            GetWindowRect(control()->handle(), &box);
            return box;
        }
        if (m_row < 0)
            GetClientRect(m_owner->m_form, &box);
        else
            box = control()->box();
        MapWindowPoints(m_owner->m_form, nullptr, reinterpret_cast<POINT *>(&box), 2);
        return box;
    }
    HRESULT doDefaultAction()
    {
        if (defaultAction().empty())
            return DISP_E_MEMBERNOTFOUND;
        TControl *target = control();
        // Posted: the press runs as a click does, after this call has returned.
        if (target->handle() && row().kind == Layout::Kind::Button) {
            PostMessageW(target->handle(), BM_CLICK, 0, 0);
            return S_OK;
        }
        if (auto *swatch = dynamic_cast<TShape *>(target)) {
            swatch->press();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT setValue(BSTR value)
    {
        auto *bar = dynamic_cast<TScrollBar *>(control());
        if (!bar)
            return DISP_E_MEMBERNOTFOUND;
        if (!value)
            return E_INVALIDARG;
        // The whole string, to its length: what follows a NUL in it is no less part of it.
        const UINT length = api()->sysStringLen(value);
        if (length > Colour::longestCodeText)
            return E_INVALIDARG;
        std::array<char, Colour::longestCodeText> text{};
        for (UINT i = 0; i < length; ++i) {
            if (value[i] > 0x7F)
                return E_INVALIDARG;
            text[i] = static_cast<char>(value[i]);
        }
        const std::optional<int> number
            = Colour::readChannelValue(std::string_view(text.data(), length));
        if (!number)
            return E_INVALIDARG;
        guarded([bar, number] { bar->setPosition(*number); });
        return S_OK;
    }

    Accessibility *m_owner;
    int m_row;
};

void Accessibility::attach(HWND form, const std::vector<std::unique_ptr<TControl>> &controls)
{
    m_form = form;
    m_controls = &controls;
}

void Accessibility::detach()
{
    for (AccessibleElement *element : m_elements) {
        element->disconnect();
        element->Release();
    }
    m_elements.clear();
    m_form = nullptr;
    m_controls = nullptr;
    if (m_comStarted) {
        // Also cuts off every reader in another process that still holds one of our objects.
        api()->coUninitialize();
        m_comStarted = false;
    }
}

bool Accessibility::ensureElements()
{
    if (!m_elements.empty())
        return true;
    if (!m_form || !m_controls || !api())
        return false;
    if (!m_comStarted) {
        const HRESULT started = api()->coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(started))
            return false;
        m_comStarted = true;
    }
    const int count = static_cast<int>(m_controls->size());
    std::vector<AccessibleElement *> elements;
    elements.reserve(static_cast<std::size_t>(count + 1));
    try {
        for (int row = -1; row < count; ++row)
            elements.push_back(new AccessibleElement(*this, row));
    } catch (...) {
        for (AccessibleElement *element : elements)
            element->Release();
        throw;
    }
    m_elements = std::move(elements);
    return true;
}

std::optional<LRESULT>
Accessibility::answer(const TControl *control, WPARAM wParam, LPARAM lParam) noexcept
{
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
        return std::nullopt;
    // Without memory for the objects the system's default answer has to do; a report box in
    // the middle of a reader's request would help nobody.
    try {
        if (!ensureElements())
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    int row = -1;
    if (control) {
        row = -2;
        for (std::size_t i = 0; i < m_controls->size(); ++i) {
            if ((*m_controls)[i].get() == control)
                row = static_cast<int>(i);
        }
        if (row == -2)
            return std::nullopt;
    }
    AccessibleElement *element = m_elements[static_cast<std::size_t>(row + 1)];
    const LRESULT result = api()->lresultFromObject(__uuidof(IAccessible), wParam, element);
    if (result < 0)
        return std::nullopt;
    return result;
}

void notifyAccessible(HWND form, const Layout::Control &row, DWORD event)
{
    if (!form)
        return;
    const auto childId = [](const Layout::Control &control) {
        return static_cast<LONG>(&control - Layout::controls.data() + 1);
    };
    NotifyWinEvent(event, form, OBJID_CLIENT, childId(row));
    // A description that names the code changes with it.
    if (row.kind == Layout::Kind::Panel && event == EVENT_OBJECT_NAMECHANGE) {
        for (const Layout::Control &other : Layout::controls) {
            if (other.accessibleDescription)
                NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, form, OBJID_CLIENT, childId(other));
        }
    }
}

} // namespace Huevane

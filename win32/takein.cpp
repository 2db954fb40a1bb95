// The clipboard's text read off the window's thread, and the window's OLE drop target.
#include "takein.h"

#include "codetext.h"
#include "failure.h"

#include <ole2.h>

#include <algorithm>
#include <cwchar>

namespace Huevane {

namespace {

// A text block's start, up to its terminating zero, cut off one character past the longest
// code text: whatever is longer is refused unread, a 10 MB text as quickly as a short one.
template<typename Char> std::basic_string<Char> boundedText(HGLOBAL block)
{
    const auto *chars = static_cast<const Char *>(GlobalLock(block));
    if (!chars)
        return {};
    const std::size_t held = GlobalSize(block) / sizeof(Char);
    const std::size_t most = std::min(held, Colour::longestCodeText + 1);
    const std::size_t length = std::find(chars, chars + most, Char(0)) - chars;
    std::basic_string<Char> text(chars, length);
    GlobalUnlock(block);
    return text;
}

std::string utf8Of(const std::string &ansi)
{
    std::wstring wide(ansi.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP,
                                           0,
                                           ansi.data(),
                                           static_cast<int>(ansi.size()),
                                           wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return toUtf8(wide);
}

// With the clipboard open: its Unicode text, else its 8-bit text, else nothing.
std::string openClipboardText()
{
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
            return toUtf8(boundedText<wchar_t>(block));
    }
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        if (HANDLE block = GetClipboardData(CF_TEXT))
            return utf8Of(boundedText<char>(block));
    }
    return {};
}

struct ReadRequest
{
    HWND window;
    UINT message;
    WPARAM id;
};

DWORD WINAPI readClipboard(void *parameter)
{
    const std::unique_ptr<ReadRequest> request(static_cast<ReadRequest *>(parameter));
    auto answer = std::make_unique<ClipboardText>();
    try {
        answer->opened = OpenClipboard(nullptr) != FALSE;
        if (answer->opened) {
            answer->text = openClipboardText();
            CloseClipboard();
        }
    } catch (...) {
        // Out of memory for a few hundred bytes: the answer says the clipboard held no text.
        answer->text.clear();
    }
    if (PostMessageW(
            request->window, request->message, request->id, reinterpret_cast<LPARAM>(answer.get())))
        answer.release();
    return 0;
}

} // namespace

// --- ClipboardRead -------------------------------------------------------------------------

ClipboardRead::~ClipboardRead()
{
    // A thread still waiting on an owner is left to the end of the process; it touches nothing
    // of ours but a handle that will be gone.
    if (m_thread)
        CloseHandle(m_thread);
}

bool ClipboardRead::start(HWND window, UINT message)
{
    if (m_thread) {
        if (WaitForSingleObject(m_thread, 0) != WAIT_OBJECT_0)
            return false;
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    auto request = std::make_unique<ReadRequest>(ReadRequest{window, message, ++m_current});
    m_thread = CreateThread(nullptr, 0, readClipboard, request.get(), 0, nullptr);
    if (!m_thread)
        throw Failure(Messages::outOfMemory);
    request.release();
    return true;
}

std::optional<ClipboardText> ClipboardRead::answerOf(WPARAM wParam, LPARAM lParam) const
{
    const std::unique_ptr<ClipboardText> answer(reinterpret_cast<ClipboardText *>(lParam));
    if (!answer || wParam != m_current)
        return std::nullopt;
    return std::move(*answer);
}

// --- DropTarget ----------------------------------------------------------------------------

// The few functions of ole32 a drop needs, looked up when the first window takes drops.
struct DropTarget::Ole
{
    decltype(&OleInitialize) initialize = nullptr;
    decltype(&OleUninitialize) uninitialize = nullptr;
    decltype(&RegisterDragDrop) registerDragDrop = nullptr;
    decltype(&RevokeDragDrop) revokeDragDrop = nullptr;
    decltype(&ReleaseStgMedium) releaseStgMedium = nullptr;

    static const Ole *get()
    {
        static const Ole ole = [] {
            Ole o;
            if (HMODULE library = LoadLibraryW(L"ole32.dll")) {
                const auto lookUp = [library](auto &function, const char *name) {
                    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                        reinterpret_cast<void *>(GetProcAddress(library, name)));
                };
                lookUp(o.initialize, "OleInitialize");
                lookUp(o.uninitialize, "OleUninitialize");
                lookUp(o.registerDragDrop, "RegisterDragDrop");
                lookUp(o.revokeDragDrop, "RevokeDragDrop");
                lookUp(o.releaseStgMedium, "ReleaseStgMedium");
            }
            return o;
        }();
        const bool complete = ole.initialize && ole.uninitialize && ole.registerDragDrop
                              && ole.revokeDragDrop && ole.releaseStgMedium;
        return complete ? &ole : nullptr;
    }
};

class DropTarget::Target final : public IDropTarget
{
public:
    Target(HWND window, UINT message)
        : m_window(window)
        , m_message(message)
    {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *out = static_cast<IDropTarget *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *data, DWORD, POINTL, DWORD *effect) override
    {
        m_text = data && (hasFormat(*data, CF_UNICODETEXT) || hasFormat(*data, CF_TEXT));
        return DragOver(0, {}, effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD *effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        // Text is copied in, never moved: the source keeps it.
        *effect = m_text ? *effect & DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        m_text = false;
        return S_OK;
    }
    // The text is posted, not taken in here: this runs inside the source's drag loop, which a
    // failure report would hold up.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject *data, DWORD, POINTL, DWORD *effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        *effect = DROPEFFECT_NONE;
        if (!data || !m_text)
            return S_OK;
        m_text = false;
        try {
            std::optional<std::string> text = textIn(*data, CF_UNICODETEXT);
            if (!text)
                text = textIn(*data, CF_TEXT);
            if (!text)
                return S_OK;
            // The source hears whether the text was taken; the form takes it in, or sounds
            // the alert.
            const bool code = Colour::readColourCode(*text).has_value();
            auto posted = std::make_unique<std::string>(std::move(*text));
            if (PostMessageW(m_window, m_message, 0, reinterpret_cast<LPARAM>(posted.get()))) {
                posted.release();
                *effect = code ? DROPEFFECT_COPY : DROPEFFECT_NONE;
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    static FORMATETC formatOf(CLIPFORMAT format)
    {
        return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    }
    static bool hasFormat(IDataObject &data, CLIPFORMAT format)
    {
        FORMATETC wanted = formatOf(format);
        return data.QueryGetData(&wanted) == S_OK;
    }
    static std::optional<std::string> textIn(IDataObject &data, CLIPFORMAT format)
    {
        FORMATETC wanted = formatOf(format);
        STGMEDIUM medium{};
        if (data.GetData(&wanted, &medium) != S_OK)
            return std::nullopt;
        std::optional<std::string> text;
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
            try {
                text = format == CF_UNICODETEXT ? toUtf8(boundedText<wchar_t>(medium.hGlobal))
                                                : utf8Of(boundedText<char>(medium.hGlobal));
            } catch (...) {
                Ole::get()->releaseStgMedium(&medium);
                throw;
            }
        }
        Ole::get()->releaseStgMedium(&medium);
        return text;
    }

    LONG m_references = 1;
    HWND m_window;
    UINT m_message;
    bool m_text = false; // what is dragged over the window carries text
};

bool DropTarget::attach(HWND window, UINT message)
{
    detach();
    const Ole *ole = Ole::get();
    if (!ole || FAILED(ole->initialize(nullptr)))
        return false;
    m_started = true;
    m_target = new (std::nothrow) Target(window, message);
    if (!m_target || FAILED(ole->registerDragDrop(window, m_target))) {
        detach();
        return false;
    }
    m_window = window;
    return true;
}

void DropTarget::detach() noexcept
{
    const Ole *ole = m_started ? Ole::get() : nullptr;
    if (m_window && ole)
        ole->revokeDragDrop(m_window);
    m_window = nullptr;
    if (m_target)
        m_target->Release();
    m_target = nullptr;
    if (ole)
        ole->uninitialize();
    m_started = false;
}

std::string DropTarget::textOf(LPARAM lParam)
{
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(lParam));
    return text ? std::move(*text) : std::string();
}

} // namespace Huevane

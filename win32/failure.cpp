#include "failure.h"

#include "trace.h"

#include <new>

namespace Huevane {

std::wstring reportText(const std::wstring &message)
{
    if (message.empty() || message.back() <= L'.')
        return message;
    return message + L'.';
}

void showDefaultReport(const std::wstring &message)
{
    const std::wstring text = reportText(message);
    trace("report");
    HWND owner = GetActiveWindow();
    // Without an owner the box would leave our windows taking input behind it.
    const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
    MessageBoxW(owner, text.c_str(), applicationTitle, MB_OK | MB_ICONERROR | modality);
}

std::wstring fromUtf8(const std::string &text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

void reportCurrentException() noexcept
{
    try {
        // A press or drag in progress must not go on behind the report.
        if (GetCapture())
            ReleaseCapture();
        try {
            throw;
        } catch (const Abort &) {
            return;
        } catch (const Failure &failure) {
            showDefaultReport(fromUtf8(failure.message()));
        } catch (const std::bad_alloc &) {
            showDefaultReport(L"Out of memory");
        } catch (const std::exception &exception) {
            const char *what = exception.what();
            const int length = MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
            std::wstring message(length > 0 ? static_cast<std::size_t>(length - 1) : 0, L'\0');
            if (length > 1)
                MultiByteToWideChar(CP_ACP, 0, what, -1, message.data(), length);
            showDefaultReport(message);
        } catch (...) {
            showDefaultReport(L"Unexpected failure");
        }
    } catch (...) {
        // The report itself failed; there is nobody left to tell.
    }
}

} // namespace Huevane

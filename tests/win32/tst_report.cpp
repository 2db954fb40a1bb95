// The failure report's full-stop rule in the Win32 build, by the same table as the Qt build's:
// a full stop is appended when the last character lies above '.'.
#include "failure.h"

#include <cstdio>
#include <string>

int main()
{
    struct Row
    {
        const char *name;
        std::wstring message;
        std::wstring shown;
    };
    const Row rows[] = {
        {"a letter gains one", L"Out of memory", L"Out of memory."},
        {"a digit gains one", L"Error 5", L"Error 5."},
        {"a full stop stays", L"Done.", L"Done."},
        {"an exclamation mark stays", L"Stop!", L"Stop!"},
        {"a closing parenthesis stays", L"(none)", L"(none)"},
        {"a trailing space stays", L"Failed ", L"Failed "},
        {"a control character stays", L"Failed\n", L"Failed\n"},
        {"Japanese gains one",
         L"クリップボードを開くことができません",
         L"クリップボードを開くことができません."},
        {"even after the Japanese full stop", L"失敗しました。", L"失敗しました。."},
        {"a slash gains one", L"a/", L"a/."},
        {"empty stays empty", L"", L""},
    };
    int passed = 0;
    int failed = 0;
    for (const Row &row : rows) {
        const bool ok = Huevane::reportText(row.message) == row.shown;
        std::printf("%s: %s\n", ok ? "PASS" : "FAIL", row.name);
        ++(ok ? passed : failed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

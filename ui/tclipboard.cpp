#include "tclipboard.h"

#include "failure.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace {

std::unique_ptr<TClipboard> &theClipboard()
{
    static std::unique_ptr<TClipboard> clipboard;
    return clipboard;
}

bool platformReportsOwnership()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform.startsWith(u"wayland") || platform == u"windows";
}

} // namespace

TClipboard::~TClipboard() = default;

void TClipboard::setAsText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Huevane::Failure(QStringLiteral("クリップボードを開くことができません"));
    clipboard->setText(text, QClipboard::Clipboard);
    if (!holdsText(text))
        throw Huevane::Failure(QStringLiteral("クリップボードを開くことができません"));
}

bool TClipboard::holdsText(const QString &) const
{
    if (!platformReportsOwnership())
        return true;
    return QGuiApplication::clipboard()->ownsClipboard();
}

TClipboard *Clipboard()
{
    auto &clipboard = theClipboard();
    if (!clipboard)
        clipboard = std::make_unique<TClipboard>();
    return clipboard.get();
}

TClipboard *SetClipboard(TClipboard *clipboard)
{
    TClipboard *previous = theClipboard().release();
    theClipboard().reset(clipboard);
    return previous;
}

#include "fonts.h"

#include <QFont>
#include <QStringList>

void registerFontSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("Sans Serif")});
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                                   {QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP"),
                                    QStringLiteral("Monospace")});
        return true;
    }();
    Q_UNUSED(registered)
}

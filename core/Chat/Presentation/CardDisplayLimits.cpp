/*
 * Cuts long texts to a head and long lists to pages, and words the captions for what is left out.
 * The three head functions differ only in the limits they pass to headWithin, which applies the
 * character limit first and then looks for an earlier cut by lines.
 */
#include "core/Chat/Presentation/CardDisplayLimits.h"

#include <algorithm>

namespace quillstead::CardDisplayLimits {

namespace {

BodyHead headWithin(const QString &text, qsizetype characters, qsizetype lineLimit)
{
    qsizetype cut = std::min(text.size(), characters);
    // Only the head is scanned: a megabyte costs as little as a short text.
    const QStringView head = QStringView(text).first(cut);
    // Text without a newline is one line already. With a limit of 2, "a\nb\nc" is cut at the
    // second newline: "a\nb" is shown and 2 units are omitted, that newline included.
    qsizetype lines = 1;
    for (qsizetype at = head.indexOf(u'\n'); at >= 0; at = head.indexOf(u'\n', at + 1)) {
        if (++lines > lineLimit) {
            cut = at;
            break;
        }
    }
    // Stepping back one unit leaves the whole pair to the omitted part; cutting between the halves
    // would show a broken character.
    if (cut < text.size() && cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    if (cut == text.size())
        return {text, 0};
    return {text.first(cut), text.size() - cut};
}

} // namespace

BodyHead bodyHead(const QString &text)
{
    return headWithin(text, bodyCharacters, bodyLines);
}

BodyHead titleHead(const QString &text)
{
    return headWithin(text, titleCharacters, titleLines);
}

BodyHead messageHead(const QString &text)
{
    return headWithin(text, messageCharacters, messageLines);
}

qsizetype shownRows(qsizetype total, int pagesAdded, qsizetype pageSize)
{
    // A negative count reads as no extra page, and the first page is always included: 120 rows at
    // 50 a page show 50, then 100, then 120.
    const qsizetype pages = std::max(0, pagesAdded) + qsizetype(1);
    return std::min(total, pages * pageSize);
}

QString omittedCaption(qsizetype omitted, const QLocale &locale)
{
    return QStringLiteral("… and %1 more characters").arg(locale.toString(omitted));
}

QString moreRowsLabel(qsizetype hidden, const QLocale &locale, qsizetype pageSize)
{
    return QStringLiteral("Show %1 more").arg(locale.toString(std::min(hidden, pageSize)));
}

} // namespace quillstead::CardDisplayLimits

#pragma once

#include <QChar>
#include <QStringView>

namespace quillstead {

// Spaces of any width and tabs, never line breaks: what stream fields and status lines are
// trimmed of.
inline bool isHorizontalSpace(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

// The text without the characters at either end for which `drop` holds.
template <typename Predicate>
QStringView trimWhere(QStringView text, Predicate drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start]))
        ++start;
    while (end > start && drop(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

inline QStringView trimHorizontal(QStringView text)
{
    return trimWhere(text, isHorizontalSpace);
}

// The text without any of `characters` at either end.
inline QStringView trimCharacters(QStringView text, QStringView characters)
{
    return trimWhere(text, [characters](QChar ch) { return characters.contains(ch); });
}

} // namespace quillstead

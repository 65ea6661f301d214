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

inline QStringView trimHorizontal(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace quillstead

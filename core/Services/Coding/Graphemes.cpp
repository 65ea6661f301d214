#include "core/Services/Coding/Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quillstead {

Graphemes::Graphemes(const QString &text)
    : m_text(text)
{
    m_bounds.append(0);
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        m_bounds.append(at);
    if (m_bounds.last() != text.size())
        m_bounds.append(text.size());
}

qsizetype Graphemes::count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Below U+0300 (the first combining mark) every character is a cluster of its own but CR LF, so a
    // text of such characters alone, a log pasted whole, is counted without the finder's tables.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; })) {
        qsizetype pairs = 0;
        for (qsizetype at = text.indexOf(u"\r\n"); at >= 0; at = text.indexOf(u"\r\n", at + 2))
            ++pairs;
        return text.size() - pairs;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype last = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        ++count;
        last = at;
    }
    return last == text.size() ? count : count + 1;
}

QString Graphemes::mid(qsizetype from, qsizetype length) const
{
    const qsizetype total = count();
    from = qBound<qsizetype>(0, from, total);
    const qsizetype to = qBound<qsizetype>(from, from + qMax<qsizetype>(0, length), total);
    return m_text.mid(m_bounds[from], m_bounds[to] - m_bounds[from]);
}

QStringList Graphemes::characters() const
{
    QStringList result;
    result.reserve(count());
    for (qsizetype i = 0; i + 1 < m_bounds.size(); ++i)
        result.append(m_text.mid(m_bounds[i], m_bounds[i + 1] - m_bounds[i]));
    return result;
}

QString Graphemes::left(const QString &text, qsizetype length)
{
    // Every cluster is at least one UTF-16 unit: a text no longer than the limit needs no walk.
    if (text.size() <= length)
        return text;
    if (length <= 0)
        return {};
    // Walk only as far as the cut: a long text is not measured whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < length; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace quillstead

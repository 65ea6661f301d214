#include "core/Services/Coding/Graphemes.h"

#include <QTextBoundaryFinder>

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

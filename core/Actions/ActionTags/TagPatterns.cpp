#include "core/Actions/ActionTags/TagPatterns.h"

#include "core/Chat/Markdown/MatchesOutsideCodeAndQuotes.h"
#include "core/Services/Coding/Utf16.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <optional>

namespace quillstead::TagPatterns {

QRegularExpression cached(const QString &pattern, QRegularExpression::PatternOptions options)
{
    options |= QRegularExpression::UseUnicodePropertiesOption;
    static QMutex lock;
    static QHash<QString, QRegularExpression> cache; // keys come from fixed tables: bounded
    const QString key = QString::number(int(options)) + u'|' + pattern;
    {
        const QMutexLocker locker(&lock);
        if (const auto hit = cache.constFind(key); hit != cache.cend())
            return *hit;
    }
    // Compiled outside the lock; a concurrent compile of the same key only overwrites an equal value.
    QRegularExpression compiled(pattern, options);
    if (!compiled.isValid())
        return compiled;
    compiled.optimize();
    const QMutexLocker locker(&lock);
    cache.insert(key, compiled);
    return compiled;
}

namespace {

// Where the reading does not count tag openings: the text's code and quotes, found the first time
// they are asked about, as most texts hold no tag.
class Uncounted
{
public:
    Uncounted(const QString &text, Reading reading)
        : m_text(text)
        , m_reading(reading)
    {
    }

    // The end of the stretch that `position` lies in, when it is one.
    std::optional<qsizetype> endAround(qsizetype position)
    {
        if (m_reading == Reading::whole)
            return std::nullopt;
        if (!m_ranges)
            m_ranges = ActionTagGrammar::literalRegions(m_text, m_reading);
        const std::optional<MarkdownRange> range = rangeAt(*m_ranges, position);
        return range ? std::optional<qsizetype>(range->end()) : std::nullopt;
    }

private:
    const QString &m_text;
    Reading m_reading;
    std::optional<QList<MarkdownRange>> m_ranges;
};

} // namespace

QList<QRegularExpressionMatch> allMatches(const QRegularExpression &pattern, const QString &subject, Reading reading)
{
    const QString text = Utf16::replacingLoneSurrogates(subject);
    if (reading != Reading::whole)
        return matchesOutsideCodeAndQuotes(pattern, text, reading == Reading::streamingReply);
    QList<QRegularExpressionMatch> matches;
    if (!pattern.isValid())
        return matches;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    return matches;
}

QList<TagBlock> blocks(const QString &subject, const QRegularExpression &opening,
                       const std::function<QString(const QRegularExpressionMatch &)> &closing,
                       Qt::CaseSensitivity closingCase, Reading reading)
{
    QList<TagBlock> found;
    if (!opening.isValid())
        return found;
    const QString text = Utf16::replacingLoneSurrogates(subject);
    Uncounted uncounted(text, reading);
    QSet<QString> unclosed; // a closing missing after one opening is missing after every later one
    for (qsizetype from = 0; from <= text.size();) {
        QRegularExpressionMatch open = opening.match(text, from);
        if (!open.hasMatch())
            break;
        if (const std::optional<qsizetype> end = uncounted.endAround(open.capturedStart(0))) {
            from = *end;
            continue;
        }
        const QString close = closing(open);
        const qsizetype at = unclosed.contains(close) ? -1 : text.indexOf(close, open.capturedEnd(0), closingCase);
        if (at < 0) {
            // The expression would go on at the next position, where another name may close.
            unclosed.insert(close);
            from = open.capturedStart(0) + 1;
            continue;
        }
        const qsizetype start = open.capturedStart(0);
        const qsizetype innerStart = open.capturedEnd(0);
        found.append({std::move(open), start, innerStart, at, at + close.size()});
        from = at + close.size();
    }
    return found;
}

QList<TagBlock> blocks(const QString &subject, const QRegularExpression &opening, const QString &tag,
                       Qt::CaseSensitivity closingCase, Reading reading)
{
    QList<TagBlock> found;
    if (!opening.isValid())
        return found;
    const QString text = Utf16::replacingLoneSurrogates(subject);
    Uncounted uncounted(text, reading);
    const QString close = QStringLiteral("</") + tag + u'>';
    for (qsizetype from = 0; from <= text.size();) {
        QRegularExpressionMatch open = opening.match(text, from);
        if (!open.hasMatch())
            break;
        if (const std::optional<qsizetype> end = uncounted.endAround(open.capturedStart(0))) {
            from = *end;
            continue;
        }
        const qsizetype at = text.indexOf(close, open.capturedEnd(0), closingCase);
        // No closing after this opening means none after any later one either.
        if (at < 0)
            break;
        const qsizetype start = open.capturedStart(0);
        const qsizetype innerStart = open.capturedEnd(0);
        found.append({std::move(open), start, innerStart, at, at + close.size()});
        from = at + close.size();
    }
    return found;
}

QString replaced(const QString &text, const QList<TagBlock> &found, const QString &with)
{
    if (found.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const TagBlock &block : found) {
        out += QStringView(text).sliced(copied, block.start - copied);
        out += with;
        copied = block.end;
    }
    out += QStringView(text).sliced(copied);
    return out;
}

QStringList openedAmong(const QString &text, const QStringList &names)
{
    qsizetype longest = 0;
    for (const QString &name : names)
        longest = qMax(longest, name.size());
    QList<bool> seen(names.size(), false);
    qsizetype found = 0;
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && found < names.size(); at = text.indexOf(u'<', at + 1)) {
        const QStringView after = QStringView(text).sliced(at + 1, qMin(longest, text.size() - at - 1));
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!seen[i] && after.startsWith(names[i], Qt::CaseInsensitive)) {
                seen[i] = true;
                ++found;
            }
        }
    }
    QStringList out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (seen[i])
            out.append(names[i]);
    }
    return out;
}

} // namespace quillstead::TagPatterns

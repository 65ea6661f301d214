#include "core/Chat/Transport/StreamRunAccumulator.h"

#include "core/Services/Coding/HorizontalSpace.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace quillstead {

namespace {

// Word boundaries follow Unicode: a letter such as "é" right after a tag name continues the word,
// so "<bé>" is no tag "b".
const QRegularExpression &tagBlockExpression()
{
    static const QRegularExpression expression(QStringLiteral(R"(<([A-Za-z_][A-Za-z0-9_]*)\b[^>]*>[\s\S]*?</\1>)"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

const QRegularExpression &openingTagExpression()
{
    static const QRegularExpression expression(QStringLiteral(R"(<([A-Za-z_][A-Za-z0-9_]*)\b[^>]*>)"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// The trimmed value of the first <name>…</name> inside the block, any letter case.
std::optional<QString> childValue(const QString &block, const QString &name)
{
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression expression(QStringLiteral("<%1>([\\s\\S]*?)</%1>").arg(escaped),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(block);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

// A recipient reduced to what identifies it: a mail address, the last ten digits of a phone
// number, or a name with its letter case and spacing normalised.
std::optional<QString> normalisedRecipient(const QString &value)
{
    if (value.contains(u'@'))
        return value.toLower();
    QString digits;
    for (const QChar ch : value) {
        if (ch.isNumber())
            digits.append(ch);
    }
    if (digits.size() > 6)
        return digits.size() <= 10 ? digits : digits.right(10);
    const QString words = value.toLower().split(u' ', Qt::SkipEmptyParts).join(u' ');
    if (words.isEmpty())
        return std::nullopt;
    return QStringLiteral("name:") + words;
}

// The last "<final>" in the text, or -1. Hops from "<" to "<" with the fast character search: the
// text is read again after every delta, so a plain substring search would dominate a long run.
qsizetype lastFinalMarker(QStringView text)
{
    qsizetype found = -1;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (text.mid(at).startsWith(StreamRunAccumulator::finalMarker))
            found = at;
    }
    return found;
}

} // namespace

void StreamRunAccumulator::appendDelta(const QString &delta)
{
    // `current` never holds a boundary between deltas, so only the new text needs searching.
    qsizetype from = 0;
    for (qsizetype boundary = delta.indexOf(runBoundary); boundary >= 0; boundary = delta.indexOf(runBoundary, from)) {
        m_current.append(QStringView(delta).mid(from, boundary - from));
        m_completedSegments.append(std::exchange(m_current, QString()));
        m_sawBoundary = true;
        from = boundary + 1;
    }
    m_current.append(QStringView(delta).mid(from));
}

bool StreamRunAccumulator::sawFinal() const
{
    return lastFinalMarker(m_current) >= 0;
}

QString StreamRunAccumulator::finalBody() const
{
    const qsizetype marker = lastFinalMarker(m_current);
    const QStringView answer = marker >= 0 ? QStringView(m_current).mid(marker + finalMarker.size())
                                           : QStringView(m_current);
    return answer.trimmed().toString();
}

std::optional<QString> StreamRunAccumulator::statusLine() const
{
    if (sawFinal())
        return std::nullopt;
    const QStringView text = stripTrailingPartialMarker(m_current);
    if (unclosedTagIn(text))
        return std::nullopt;
    // Walk the lines from the last one back; only the first line that is not skipped matters.
    qsizetype end = text.size();
    while (end >= 0) {
        const qsizetype newline = end > 0 ? text.lastIndexOf(u'\n', end - 1) : -1;
        const QStringView line = trimHorizontal(text.mid(newline + 1, end - newline - 1));
        if (!line.isEmpty()) {
            const QChar first = line.front();
            const bool structured = first == u'<' || first == u'{' || first == u'[' || first == u'"' || first == u'`';
            if (!structured)
                return line.trimmed().toString();
        }
        if (newline < 0)
            break;
        end = newline;
    }
    return std::nullopt;
}

QString StreamRunAccumulator::interceptionText() const
{
    QString last = m_current;
    last.replace(finalMarker, runBoundary);
    QStringList parts = dropBlocksDuplicatedIn(last, m_completedSegments);
    parts.append(last);
    return parts.join(runBoundary);
}

QStringList StreamRunAccumulator::tagBlocks(const QString &text)
{
    QStringList blocks;
    const QRegularExpression &expression = tagBlockExpression();
    if (!expression.isValid())
        return blocks;
    auto matches = expression.globalMatch(text);
    while (matches.hasNext())
        blocks.append(matches.next().captured(0));
    return blocks;
}

std::optional<QString> StreamRunAccumulator::supersedeKey(const QString &block)
{
    const QString lowered = block.toLower();
    if (lowered.startsWith(QLatin1String("<delegation"))) {
        const std::optional<QString> channel = childValue(block, QStringLiteral("channel"));
        if (!channel || channel->isEmpty())
            return std::nullopt;
        const QString channelKey = channel->toLower();
        if (const auto contactId = childValue(block, QStringLiteral("contact_id")); contactId && !contactId->isEmpty())
            return channelKey + QStringLiteral("|cid:") + contactId->toLower();
        for (const QString &name : {QStringLiteral("to"), QStringLiteral("handle")}) {
            const std::optional<QString> value = childValue(block, name);
            if (!value || value->isEmpty())
                continue;
            if (const auto recipient = normalisedRecipient(*value))
                return channelKey + u'|' + *recipient;
        }
        return std::nullopt;
    }
    if (lowered.startsWith(QLatin1String("<gmail>")) || lowered.startsWith(QLatin1String("<gmail "))) {
        const std::optional<QString> to = childValue(block, QStringLiteral("to"));
        if (!to || to->isEmpty())
            return std::nullopt;
        const QString thread = childValue(block, QStringLiteral("thread_id")).value_or(QString());
        return QStringLiteral("gmail|") + to->toLower() + u'|' + thread;
    }
    return std::nullopt;
}

QStringList StreamRunAccumulator::dropBlocksDuplicatedIn(const QString &finalRun, const QStringList &segments)
{
    const QStringList finalBlocks = tagBlocks(finalRun);
    if (finalBlocks.isEmpty())
        return segments;
    QSet<QString> keys;
    for (const QString &block : finalBlocks) {
        if (const auto key = supersedeKey(block))
            keys.insert(*key);
    }
    QStringList result;
    result.reserve(segments.size());
    for (QString segment : segments) {
        for (const QString &block : finalBlocks)
            segment.remove(block);
        if (!keys.isEmpty()) {
            for (const QString &block : tagBlocks(segment)) {
                const auto key = supersedeKey(block);
                if (key && keys.contains(*key))
                    segment.remove(block);
            }
        }
        result.append(segment);
    }
    return result;
}

QString StreamRunAccumulator::persistedTail(const QString &text)
{
    const qsizetype boundary = text.lastIndexOf(runBoundary);
    return QStringView(text).mid(boundary + 1).trimmed().toString();
}

bool StreamRunAccumulator::hasUnclosedTag(const QString &text)
{
    return unclosedTagIn(text);
}

bool StreamRunAccumulator::unclosedTagIn(QStringView text)
{
    // Without a "<" there is neither a tag nor an open one: the common case while text streams.
    if (!text.contains(u'<'))
        return false;
    const qsizetype lastOpen = text.lastIndexOf(u'<');
    const QRegularExpression &expression = openingTagExpression();
    if (!expression.isValid())
        return false;
    QHash<QString, int> openings;
    auto matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedView(0).endsWith(QLatin1String("/>")))
            continue;
        ++openings[match.captured(1).toLower()];
    }
    if (!openings.isEmpty()) {
        const QString lowered = text.toString().toLower();
        for (auto it = openings.cbegin(); it != openings.cend(); ++it) {
            const QString closing = QStringLiteral("</") + it.key() + u'>';
            if (it.value() > lowered.count(closing))
                return true;
        }
    }
    if (text.indexOf(u'>', lastOpen + 1) >= 0)
        return false;
    const QStringView after = text.mid(lastOpen + 1);
    if (after.isEmpty())
        return true;
    const QChar first = after.front();
    return first.isLetter() || first == u'_' || first == u'/';
}

QStringView StreamRunAccumulator::stripTrailingPartialMarker(QStringView text)
{
    for (qsizetype n = std::min<qsizetype>(6, text.size()); n >= 1; --n) {
        if (text.endsWith(QStringView(finalMarker).left(n)))
            return text.left(text.size() - n);
    }
    return text;
}

} // namespace quillstead

#include "core/Actions/ActionTags/StreamingTags.h"

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead::StreamingTags {

namespace {

const QStringList &scrubbedTags()
{
    static const QStringList tags = [] {
        QStringList out = ActionTagGrammar::pairedTags;
        out.removeAll(CardKind<CalendarEventsViewPayload>::tag());
        return out;
    }();
    return tags;
}

constexpr TagPatterns::Reading streaming = TagPatterns::Reading::streamingReply;

// Where the first opening `pattern` matches that the streaming reading counts stands.
std::optional<qsizetype> firstOpening(const QString &text, const QRegularExpression &pattern)
{
    const QList<QRegularExpressionMatch> found = TagPatterns::allMatches(pattern, text, streaming);
    return found.isEmpty() ? std::nullopt : std::optional<qsizetype>(found.first().capturedStart(0));
}

QString scrubTags(QString text)
{
    // Tags the body never opens cost nothing but a scan for "<". Removing an element can join the
    // text around it into a new opening, so the scan is repeated after a removal.
    QStringList present = TagPatterns::openedAmong(text, scrubbedTags());
    for (const QString &tag : scrubbedTags()) {
        if (!present.contains(tag))
            continue;
        const QList<TagPatterns::TagBlock> found
            = TagPatterns::blocks(text, TagPatterns::anyCase(u'<' + tag + QStringLiteral(R"(\b[^>]*>)")), tag,
                                  Qt::CaseInsensitive, streaming);
        if (!found.isEmpty()) {
            text = TagPatterns::replaced(text, found,
                                         tag == QLatin1String("attachment") ? attachmentPlaceholder : QString());
            present = TagPatterns::openedAmong(text, scrubbedTags());
        }
        if (const std::optional<qsizetype> open
            = firstOpening(text, TagPatterns::anyCase(u'<' + tag + QStringLiteral(R"(\b)"))))
            text.truncate(*open);
    }
    return text;
}

std::optional<QString> fieldValue(QStringView text, const QString &tag)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag + u'>', from);
    if (end < 0)
        return std::nullopt;
    return text.sliced(from, end - from).trimmed().toString();
}

} // namespace

Scan scan(const QString &body, MessageStatus status)
{
    if (status != MessageStatus::sending)
        return {body, false, std::nullopt, std::nullopt};
    const QString scrubbed = scrubTags(Utf16::replacingLoneSurrogates(body));
    static const QString opening = QStringLiteral("<calendar_events>");
    const std::optional<qsizetype> at
        = scrubbed.contains(opening) ? firstOpening(scrubbed, TagPatterns::cached(opening)) : std::nullopt;
    if (!at)
        return {scrubbed, false, std::nullopt, std::nullopt};
    const QStringView tail = QStringView(scrubbed).sliced(*at + opening.size());
    Scan result{scrubbed.left(*at).trimmed(), true, fieldValue(tail, QStringLiteral("range")), std::nullopt};
    if (result.calendarEventsRange && result.calendarEventsRange->isEmpty())
        result.calendarEventsRange.reset();
    if (const qsizetype ids = tail.count(QLatin1String("\"id\"")); ids > 0)
        result.calendarEventsCountHint = int(qMin<qsizetype>(ids, std::numeric_limits<int>::max()));
    return result;
}

} // namespace quillstead::StreamingTags

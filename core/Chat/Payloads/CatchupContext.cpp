/*
 * Reads and writes the thread kept with a draft, splits it into the newest messages and the
 * earlier rest, and marks which messages bear on the reply. The split rests on windowSize:
 * defaultMessages and earlierMessages cut the list at the same point, and defaultSegments folds
 * what defaultMessages returns. The marks and window size from apply have the same form as the
 * unrelated and count values that decode reads.
 */
#include "core/Chat/Payloads/CatchupContext.h"

#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Coding/TolerantJsonReading.h"

#include <QSet>

#include <algorithm>

namespace quillstead {

CatchupContextMessage CatchupContextMessage::decode(const JsonReader &in)
{
    CatchupContextMessage m;
    m.id = readTolerantly<QString>(in, u"id");
    m.sender = readTolerantly<QString>(in, u"sender").value_or(QString());
    m.fromMe = in.required<bool>(u"from_me");
    m.text = in.required<QString>(u"text");
    m.unrelated = readTolerantly<bool>(in, u"unrelated").value_or(false);
    return m;
}

void CatchupContextMessage::encode(JsonWriter &out) const
{
    out.putIfPresent(u"id", id);
    out.put(u"sender", sender);
    out.put(u"from_me", fromMe);
    out.put(u"text", text);
    if (unrelated)
        out.put(u"unrelated", true);
}

qsizetype CatchupContext::windowSize() const
{
    if (messages.isEmpty())
        return 0;
    const qint64 wanted = count.value_or(defaultCount);
    // A count of 0 or below still shows the newest message. With five messages, a count of 3 gives
    // 3, no count gives 2, 9 gives 5 and 0 gives 1.
    if (wanted <= 0)
        return 1;
    return qsizetype(std::min<qint64>(messages.size(), wanted));
}

QList<CatchupContextMessage> CatchupContext::defaultMessages() const
{
    return messages.mid(messages.size() - windowSize());
}

QList<CatchupContextMessage> CatchupContext::earlierMessages() const
{
    return messages.first(messages.size() - windowSize());
}

QList<CatchupContextSegment> CatchupContext::defaultSegments() const
{
    QList<CatchupContextSegment> segments;
    for (const CatchupContextMessage &m : defaultMessages()) {
        if (!m.unrelated)
            segments.append(CatchupContextSegment::message(m));
        else if (!segments.isEmpty() && segments.last().kind == CatchupContextSegment::Kind::unrelated)
            segments.last().messages.append(m);
        else
            segments.append(CatchupContextSegment::unrelated({m}));
    }
    return segments;
}

bool CatchupContext::canLoadEarlier() const
{
    return hasMore.value_or(false) && before.has_value() && !before->isEmpty() && !messages.isEmpty();
}

QList<CatchupContextMessage> CatchupContext::lossyMessages(const JsonReader &in, QStringView key)
{
    QList<CatchupContextMessage> decoded = readDecodableElements<CatchupContextMessage>(in, key);
    // The count is not adjusted for messages dropped here, so of A, B, C and a blank D, a count of
    // 2 shows B and C.
    decoded.removeIf([](const CatchupContextMessage &m) { return m.text.trimmed().isEmpty(); });
    return decoded;
}

CatchupContext CatchupContext::decode(const JsonReader &in)
{
    CatchupContext c;
    c.v = readTolerantly<qint64>(in, u"v").value_or(wireVersion);
    c.messages = lossyMessages(in, u"messages");
    c.count = readTolerantly<qint64>(in, u"count");
    c.before = readTolerantly<QString>(in, u"before");
    c.hasMore = readTolerantly<bool>(in, u"has_more");
    return c;
}

void CatchupContext::encode(JsonWriter &out) const
{
    out.put(u"v", v);
    out.put(u"messages", messages);
    out.putIfPresent(u"count", count);
    out.putIfPresent(u"before", before);
    out.putIfPresent(u"has_more", hasMore);
}

std::pair<QList<CatchupContextMessage>, qint64> CatchupContextRelevance::apply(
    const QList<CatchupContextMessage> &messages, const std::optional<QStringList> &relevant)
{
    QList<CatchupContextMessage> marked = messages;
    // Old marks are cleared so that the result depends on relevant alone, even when nothing
    // matches.
    for (CatchupContextMessage &m : marked)
        m.unrelated = false;
    QSet<QString> wanted;
    for (const QString &id : relevant.value_or(QStringList())) {
        const QStringView trimmed = trimHorizontal(id);
        // A blank id would otherwise match messages whose own id is blank.
        if (!trimmed.isEmpty())
            wanted.insert(trimmed.toString());
    }
    QSet<qsizetype> matched;
    qsizetype first = -1;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i].id && wanted.contains(trimHorizontal(*marked[i].id).toString())) {
            matched.insert(i);
            if (first < 0)
                first = i;
        }
    }
    if (first < 0)
        return {marked, 0};
    // For ids a, b, c, d with b and d relevant, first is 1, only c is marked and the window is 3.
    for (qsizetype i = first; i < marked.size(); ++i)
        marked[i].unrelated = !matched.contains(i);
    return {marked, qint64(marked.size() - first)};
}

} // namespace quillstead

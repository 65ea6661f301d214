#pragma once

// The reply mirror's bookkeeping as values: where each mirrored thread stands in its Slack
// conversation, the keys naming a thread in a conversation (optionally in a workspace), their JSON
// forms, and the comparison of Slack timestamps. Pure; stored and synced texts are outside input.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

struct SlackMirrorThreadState
{
    QString ourSendTs;     // the delegated message whose replies are read; fixed at creation
    QString lastHistoryTs; // newest mirrored from the conversation's history
    QString lastReplyTs;   // newest mirrored from the replies under ourSendTs
    bool backfilled = false;

    static SlackMirrorThreadState startingAt(const QString &ts) { return {ts, ts, ts, false}; }
    bool operator==(const SlackMirrorThreadState &) const = default;
};

using SlackMirrorStateMap = QMap<QString, SlackMirrorThreadState>;

namespace SlackMirrorKeys {

struct Parsed
{
    QString threadId;
    std::optional<QString> teamId; // present but possibly empty for a three-part key
    QString channelId;
    bool operator==(const Parsed &) const = default;
};

// thread|team|channel, or thread|channel when the team is missing or empty.
QString key(const QString &threadId, const QString &channelId, const std::optional<QString> &teamId);
// Two or three parts (empty ones kept); anything else is none.
std::optional<Parsed> parse(const QString &key);
// Unqualified keys whose thread has a non-empty team move under the qualified key, unless an entry
// already stands there (the qualified one wins).
SlackMirrorStateMap qualifyAll(const SlackMirrorStateMap &entries,
                               const std::function<std::optional<QString>(const QString &threadId)> &teamForThread);

} // namespace SlackMirrorKeys

namespace SlackMirrorCoding {

// {"<key>": {"ourSendTs", "lastHistoryTs", "lastReplyTs", "backfilled"}}.
QByteArray encodeState(const SlackMirrorStateMap &state);

// encodeState() for a state that is written again after each change: every entry's text is kept
// and written anew only when the entry changed, as a mirror pass moves one mark at a time.
class StateEncoder
{
public:
    QByteArray encode(const SlackMirrorStateMap &state);

private:
    struct Entry
    {
        SlackMirrorThreadState state;
        QByteArray text; // "<key>":{...}
    };
    QHash<QString, Entry> m_entries;
};
// Every entry needs all four keys with their types, else the whole value is none.
std::optional<SlackMirrorStateMap> decodeState(const QByteArray &json);
QByteArray encodeTeams(const QMap<QString, QString> &teams);
std::optional<QMap<QString, QString>> decodeTeams(const QByteArray &json);

} // namespace SlackMirrorCoding

namespace SlackTimestamps {

// The whole text as a decimal double: none for empty text, a text starting with white space, or
// one with anything after the number.
std::optional<double> number(const QString &text);
// Whether `ts` is later than `mark`: numerically when both are numbers, else in text order.
bool isNewer(const QString &ts, const QString &mark);
// `seconds` as the shortest text that reads back as the same double, without an exponent; an
// integral value keeps ".0".
QString plainDecimal(double seconds);

} // namespace SlackTimestamps

} // namespace quillstead

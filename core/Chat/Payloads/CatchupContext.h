#pragma once

// The thread around the message a catch-up draft answers: earlier messages, how many of the newest
// show by default, and a cursor from which still earlier ones can be fetched. Decoding is lenient
// throughout, so drafts written by older or newer servers still load.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace quillstead {

struct CatchupContextMessage
{
    // Identity in its source (for Messages threads the decimal row number).
    std::optional<QString> id;
    // Empty for the user's own messages in Messages threads.
    QString sender;
    bool fromMe = false;
    QString text;
    // The message does not bear on the drafted reply; written only when true.
    bool unrelated = false;

    // "from_me" and "text" are required; the other fields fall back to their defaults.
    static CatchupContextMessage decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupContextMessage &) const = default;
};

// One row of the default context display: a message shown as itself, or a run of consecutive
// unrelated messages shown folded.
struct CatchupContextSegment
{
    enum class Kind { message, unrelated };

    Kind kind = Kind::message;
    // One message for Kind::message; the run, in order, for Kind::unrelated.
    QList<CatchupContextMessage> messages;

    static CatchupContextSegment message(CatchupContextMessage message)
    {
        return {Kind::message, {std::move(message)}};
    }
    static CatchupContextSegment unrelated(QList<CatchupContextMessage> run)
    {
        return {Kind::unrelated, std::move(run)};
    }

    bool operator==(const CatchupContextSegment &) const = default;
};

struct CatchupContext
{
    static constexpr qint64 wireVersion = 1;
    // The default window when count is absent.
    static constexpr qint64 defaultCount = 2;

    qint64 v = wireVersion;
    // Oldest first; the last one is the newest.
    QList<CatchupContextMessage> messages;
    // How many of the newest messages show by default.
    std::optional<qint64> count;
    // Cursor of the oldest message held; its format belongs to the channel's loader.
    std::optional<QString> before;
    std::optional<bool> hasMore;

    qsizetype windowSize() const;
    // The last windowSize() messages, and the ones before them; together they are `messages`.
    QList<CatchupContextMessage> defaultMessages() const;
    QList<CatchupContextMessage> earlierMessages() const;
    // The default window with each maximal run of unrelated messages folded into one segment.
    QList<CatchupContextSegment> defaultSegments() const;
    bool canLoadEarlier() const;

    // The messages at key that decode and have text that is not blank, in order; a value that is
    // not a list gives an empty list, and no single bad element fails it.
    static QList<CatchupContextMessage> lossyMessages(const JsonReader &in, QStringView key);

    // Fails only when the value is not an object.
    static CatchupContext decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CatchupContext &) const = default;
};

namespace CatchupContextRelevance {

// The messages (oldest first) with `unrelated` recomputed from the ids the reply relies on, and the
// default window: from the oldest relevant message to the newest, the others inside it unrelated.
// No relevant id that matches gives every message related and a window of 0. Ids are compared
// trimmed of spaces and tabs only.
std::pair<QList<CatchupContextMessage>, qint64> apply(const QList<CatchupContextMessage> &messages,
                                                      const std::optional<QStringList> &relevant);

} // namespace CatchupContextRelevance

} // namespace quillstead

#pragma once

// The records of the Messages catch-up scan and the pure helpers that shape a thread: the trailing
// burst to answer, the earlier lines shown above the card, and the earlier-messages cursor
// "<chat>:<row>" (drafts keep it, so its text never changes).

#include "core/Chat/Payloads/CatchupContext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillstead {

struct IMessageContextLine
{
    bool isFromMe = false;
    QString text;
    std::optional<qint64> rowId;
    bool operator==(const IMessageContextLine &) const = default;
};

struct IMessageCandidate
{
    QString handle;
    QString sender;
    QString inbound;
    QDateTime lastAt;
    QString threadContext;
    QStringList toneExemplars;
    QList<IMessageContextLine> contextMessages;
    std::optional<QString> earlierCursor;
    bool earlierHasMore = false;
    bool operator==(const IMessageCandidate &) const = default;
};

// One page of earlier messages: oldest first, where the next page starts and whether one exists.
struct CatchupEarlierPage
{
    QList<CatchupContextMessage> messages;
    std::optional<QString> cursor;
    bool hasMore = false;
    bool operator==(const CatchupEarlierPage &) const = default;
};

namespace IMessageCatchup {

// (from me, text) in chronological order.
using Recent = QList<std::pair<bool, std::optional<QString>>>;

// The last run of the other person's non-empty messages after the user's last one, at most
// maxParts, oldest first, joined by line feeds; none when there is none.
std::optional<QString> trailingInboundBurst(const Recent &recent, int maxParts);
// The non-empty messages before that burst, each with the row id at its position, the last
// maxMessages of them, oldest first.
QList<IMessageContextLine> contextBefore(const Recent &recent, const std::optional<QList<qint64>> &rowIds, int maxParts,
                                         int maxMessages);
// "<chat>:<row>", both decimal signed 64-bit; anything else is none.
std::optional<std::pair<qint64, qint64>> parseEarlierCursor(const QString &cursor);
QString earlierCursor(qint64 chatId, qint64 rowId);

} // namespace IMessageCatchup

} // namespace quillstead

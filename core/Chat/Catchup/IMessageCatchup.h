#pragma once

// The records of the Messages catch-up scan and the pure helpers that shape a thread: the trailing
// burst to answer, the earlier lines shown above the card, and the earlier-messages cursor
// "<chat>:<row>" (drafts keep it, so its text never changes).

#include "core/Chat/Catchup/CatchupEarlierPage.h"
#include "core/Chat/Payloads/CatchupContext.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QByteArray>
#include <QJsonObject>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

namespace IMessageCatchup {

// One reply the backend drafted for the candidate at `index` of the request.
struct DraftResult
{
    qint64 index = 0;
    // "flagged" when it needs the user.
    QString group = QStringLiteral("quick");
    QString draft;
    // The reply split into separate messages.
    QStringList drafts;
    QString tone = QStringLiteral("Warm");
    QString alt;
    // Ids (row numbers as text) of the context lines the reply relies on.
    std::optional<QStringList> contextRelevant;

    // "index" is required; every other bad key takes its default.
    static DraftResult decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const DraftResult &) const = default;
};

// The answer object's "results"; throws DecodingError without them or when one fails.
QList<DraftResult> decodeDraftResults(const QByteArray &answer);

// At most contextLimit of each candidate's newest context lines go out; when, cursor and paging
// state stay here.
QJsonObject wireBody(const QList<IMessageCandidate> &candidates, const QString &timezone, int contextLimit);
// The local draft for a result; none for an index outside the candidates or a reply that is blank.
std::optional<CatchupDraftPayload> payload(const DraftResult &result, const QList<IMessageCandidate> &candidates,
                                           const std::function<QString(const QDateTime &)> &timeFormatter);
// "handle|whole seconds" per candidate, sorted, joined by ";": changes when the set of threads or
// their newest arrival changes.
QString fingerprint(const QList<IMessageCandidate> &candidates);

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

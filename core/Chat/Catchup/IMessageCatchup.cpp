#include "core/Chat/Catchup/IMessageCatchup.h"

#include "core/Services/Coding/TolerantJsonReading.h"

#include <QJsonArray>

#include <algorithm>

namespace quillstead::IMessageCatchup {

namespace {

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Where the trailing burst begins (recent.size() when there is none) and its parts, newest first.
std::pair<qsizetype, QStringList> burst(const Recent &recent, int maxParts)
{
    QStringList parts;
    qsizetype start = recent.size();
    for (qsizetype i = recent.size() - 1; i >= 0 && parts.size() < maxParts; --i) {
        const auto &[fromMe, text] = recent[i];
        if (fromMe)
            break;
        if (!hasText(text))
            continue;
        parts.append(*text);
        start = i;
    }
    return {start, parts};
}

} // namespace

std::optional<QString> trailingInboundBurst(const Recent &recent, int maxParts)
{
    QStringList parts = burst(recent, maxParts).second;
    if (parts.isEmpty())
        return std::nullopt;
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('\n'));
}

QList<IMessageContextLine> contextBefore(const Recent &recent, const std::optional<QList<qint64>> &rowIds, int maxParts,
                                         int maxMessages)
{
    const qsizetype start = burst(recent, maxParts).first;
    QList<IMessageContextLine> lines;
    for (qsizetype i = 0; i < start; ++i) {
        const auto &[fromMe, text] = recent[i];
        if (!hasText(text))
            continue;
        std::optional<qint64> rowId;
        if (rowIds && i < rowIds->size())
            rowId = rowIds->at(i);
        lines.append({fromMe, *text, rowId});
    }
    if (lines.size() > maxMessages)
        lines = lines.mid(lines.size() - qMax(0, maxMessages));
    return lines;
}

namespace {

// Decimal digits with an optional sign, nothing else (Qt's own reading lets blanks through).
std::optional<qint64> strictInteger(const QString &piece)
{
    qsizetype i = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i >= piece.size())
        return std::nullopt;
    for (qsizetype j = i; j < piece.size(); ++j) {
        if (piece[j] < QLatin1Char('0') || piece[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::pair<qint64, qint64>> parseEarlierCursor(const QString &cursor)
{
    const QStringList pieces = cursor.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> chat = strictInteger(pieces[0]);
    const std::optional<qint64> row = strictInteger(pieces[1]);
    if (!chat || !row)
        return std::nullopt;
    return std::pair(*chat, *row);
}

DraftResult DraftResult::decode(const JsonReader &in)
{
    DraftResult r;
    r.index = in.required<qint64>(u"index");
    r.group = readTolerantly<QString>(in, u"group").value_or(QStringLiteral("quick"));
    r.draft = readTolerantly<QString>(in, u"draft").value_or(QString());
    r.drafts = readTolerantly<QStringList>(in, u"drafts").value_or(QStringList());
    r.tone = readTolerantly<QString>(in, u"tone").value_or(QStringLiteral("Warm"));
    r.alt = readTolerantly<QString>(in, u"alt").value_or(QString());
    r.contextRelevant = readTolerantly<QStringList>(in, u"context_relevant");
    return r;
}

void DraftResult::encode(JsonWriter &out) const
{
    out.put(u"index", index);
    out.put(u"group", group);
    out.put(u"draft", draft);
    out.put(u"drafts", drafts);
    out.put(u"tone", tone);
    out.put(u"alt", alt);
    out.putIfPresent(u"context_relevant", contextRelevant);
}

namespace {

struct DraftResultsAnswer
{
    QList<DraftResult> results;
    static DraftResultsAnswer decode(const JsonReader &in) { return {in.required<QList<DraftResult>>(u"results")}; }
    void encode(JsonWriter &out) const { out.put(u"results", results); }
};

} // namespace

QList<DraftResult> decodeDraftResults(const QByteArray &answer)
{
    return JsonDecoder::plain().decode<DraftResultsAnswer>(answer).results;
}

QJsonObject wireBody(const QList<IMessageCandidate> &candidates, const QString &timezone, int contextLimit)
{
    QJsonArray list;
    for (const IMessageCandidate &c : candidates) {
        QJsonArray context;
        const qsizetype from = std::max<qsizetype>(0, c.contextMessages.size() - std::max(0, contextLimit));
        for (qsizetype i = from; i < c.contextMessages.size(); ++i) {
            const IMessageContextLine &line = c.contextMessages[i];
            QJsonObject entry{{QStringLiteral("from_me"), line.isFromMe}, {QStringLiteral("text"), line.text}};
            if (line.rowId)
                entry.insert(QStringLiteral("id"), QString::number(*line.rowId));
            context.append(entry);
        }
        list.append(QJsonObject{
            {QStringLiteral("handle"), c.handle},
            {QStringLiteral("sender"), c.sender},
            {QStringLiteral("inbound"), c.inbound},
            {QStringLiteral("thread_context"), c.threadContext},
            {QStringLiteral("context"), context},
            {QStringLiteral("tone_exemplars"), QJsonArray::fromStringList(c.toneExemplars)},
        });
    }
    return QJsonObject{{QStringLiteral("candidates"), list}, {QStringLiteral("timezone"), timezone}};
}

std::optional<CatchupDraftPayload> payload(const DraftResult &result, const QList<IMessageCandidate> &candidates,
                                           const std::function<QString(const QDateTime &)> &timeFormatter)
{
    if (result.index < 0 || result.index >= candidates.size())
        return std::nullopt;
    QStringList parts;
    for (const QString &part : result.drafts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    const QString reply = parts.isEmpty() ? result.draft.trimmed() : parts.join(QLatin1Char('\n'));
    if (reply.isEmpty())
        return std::nullopt;
    const IMessageCandidate &candidate = candidates[result.index];
    const bool flagged = result.group == QLatin1StringView("flagged");

    QList<CatchupContextMessage> lines;
    for (const IMessageContextLine &line : candidate.contextMessages) {
        CatchupContextMessage m;
        if (line.rowId)
            m.id = QString::number(*line.rowId);
        m.sender = line.isFromMe ? QString() : candidate.sender;
        m.fromMe = line.isFromMe;
        m.text = line.text;
        lines.append(m);
    }
    auto [marked, count] = CatchupContextRelevance::apply(lines, result.contextRelevant);
    std::optional<CatchupContext> context;
    if (count > 0) {
        CatchupContext c;
        c.messages = std::move(marked);
        c.count = count;
        c.before = candidate.earlierCursor;
        if (candidate.earlierCursor)
            c.hasMore = candidate.earlierHasMore;
        context = std::move(c);
    }

    CatchupReplyTarget target;
    target.sendable = true;
    target.imessageHandle = candidate.handle;
    return CatchupDraftPayload(
        QStringLiteral("imessage"), candidate.sender, candidate.handle, timeFormatter(candidate.lastAt),
        flagged ? QStringLiteral("flagged") : QStringLiteral("quick"),
        flagged ? QStringLiteral("warn") : QStringLiteral("calm"),
        flagged ? QStringLiteral("Needs you") : QStringLiteral("Quick reply"), candidate.inbound, QString(),
        std::nullopt, std::nullopt, reply, result.tone.isEmpty() ? QStringLiteral("Warm") : result.tone, result.alt,
        candidate.handle, target, false, QStringLiteral("pending"), true,
        double(candidate.lastAt.toMSecsSinceEpoch()) / 1000.0, parts.size() >= 2 ? std::optional(parts) : std::nullopt,
        candidate.toneExemplars.isEmpty() ? std::nullopt : std::optional(candidate.toneExemplars), context,
        std::nullopt, std::nullopt);
}

QString fingerprint(const QList<IMessageCandidate> &candidates)
{
    QStringList entries;
    for (const IMessageCandidate &c : candidates)
        entries.append(c.handle + QLatin1Char('|') + QString::number(c.lastAt.toSecsSinceEpoch()));
    entries.sort();
    return entries.join(QLatin1Char(';'));
}

QString earlierCursor(qint64 chatId, qint64 rowId)
{
    return QString::number(chatId) + QLatin1Char(':') + QString::number(rowId);
}

} // namespace quillstead::IMessageCatchup

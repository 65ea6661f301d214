// The catch-up answers the application reads: the Messages drafts answer (fails whole without
// "results" or with a bad "index"), the rewrite and suppression answers, a draft's summary spans, the
// Messages paging cursor and the context relevance rule over a drafted payload's context.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Chat/Catchup/CatchupSummary.h"
#include "core/Chat/Catchup/IMessageCatchup.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

using namespace quillstead;

namespace {

void drafts(const QByteArray &body)
{
    QList<IMessageCatchup::DraftResult> results;
    try {
        results = IMessageCatchup::decodeDraftResults(body);
    } catch (const DecodingError &) {
        return;
    }
    QList<IMessageCandidate> candidates(2);
    candidates[0].handle = QStringLiteral("+1");
    candidates[0].lastAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    candidates[0].contextMessages
        = {{false, QStringLiteral("a"), 1}, {true, QStringLiteral("b"), 2}, {false, QStringLiteral("c"), std::nullopt}};
    candidates[1].handle = QStringLiteral("b@c.d");
    for (const IMessageCatchup::DraftResult &result : results) {
        const std::optional<CatchupDraftPayload> payload
            = IMessageCatchup::payload(result, candidates, [](const QDateTime &) { return QStringLiteral("9:05 AM"); });
        if (!payload)
            continue;
        if (payload->draft().trimmed().isEmpty())
            fuzz::fail("a payload whose reply is blank");
        if (!payload->local || payload->channel != QLatin1String("imessage"))
            fuzz::fail("a Messages draft that is not local");
        if (payload->context) {
            const qint64 count = payload->context->count.value_or(0);
            if (count <= 0 || count > payload->context->messages.size())
                fuzz::fail("a context window outside its messages");
            const qsizetype first = payload->context->messages.size() - count;
            if (payload->context->messages[first].unrelated)
                fuzz::fail("a window that starts at an unrelated message");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    drafts(body);
    try {
        const CatchupRewrite rewrite = CatchupSkillsWire::decodeRewrite(body);
        Q_UNUSED(rewrite);
    } catch (const DecodingError &) {
    }
    try {
        const CatchupSuppression rule = CatchupSkillsWire::decodeSuppression(body);
        Q_UNUSED(rule);
    } catch (const DecodingError &) {
    }
    try {
        const QList<CatchupSuppression> rules = CatchupSkillsWire::decodeSuppressions(body);
        Q_UNUSED(rules);
    } catch (const DecodingError &) {
    }

    const QString text = QString::fromUtf8(body);
    const QList<CatchupSummarySegment> segments = CatchupSummary::segments(text);
    int highlighted = 0;
    QString joined;
    for (const CatchupSummarySegment &segment : segments) {
        highlighted += segment.highlighted ? 1 : 0;
        if (segment.text.isEmpty())
            fuzz::fail("an empty summary segment");
        joined += segment.text;
    }
    if (highlighted > CatchupSummary::maxSpans)
        fuzz::fail("more highlighted spans than allowed");
    if (!text.contains(QStringLiteral("**")) && joined != text)
        fuzz::fail("a summary without markers that does not read back", text);

    if (const auto cursor = IMessageCatchup::parseEarlierCursor(text)) {
        const auto again
            = IMessageCatchup::parseEarlierCursor(IMessageCatchup::earlierCursor(cursor->first, cursor->second));
        if (again != cursor)
            fuzz::fail("a cursor that does not read back", text);
    }
    return 0;
}

#include "core/Chat/Catchup/CatchupVoiceRewrite.h"

namespace quillstead::CatchupVoiceRewrite {

Request request(const CatchupDraftPayload &payload)
{
    const QStringList parts = payload.sendParts();
    const qint64 sent = payload.sentParts.value_or(0);
    if (sent > 0 && sent < parts.size()) {
        const QStringList rest = parts.mid(sent);
        return {rest.join(QLatin1Char('\n')), rest.size() >= 2 ? std::optional(rest) : std::nullopt, parts.first(sent)};
    }
    std::optional<QStringList> drafts;
    if (payload.draftParts && payload.draftParts->size() > 1)
        drafts = payload.draftParts;
    return {payload.draft(), drafts, {}};
}

bool apply(const QString &draft, const std::optional<QStringList> &drafts, const QStringList &keptPrefix,
           CatchupDraftPayload &payload)
{
    const QStringList given = drafts && drafts->size() > 1 ? *drafts : QStringList{draft};
    QStringList rewritten;
    for (const QString &part : given) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            rewritten.append(trimmed);
    }
    if (rewritten.isEmpty())
        return false;
    const QStringList all = keptPrefix + rewritten;
    payload.draftParts = all.size() >= 2 ? std::optional(all) : std::nullopt;
    payload.setDraft(all.join(QLatin1Char('\n')));
    payload.sentParts = keptPrefix.isEmpty() ? std::nullopt : std::optional<qint64>(keptPrefix.size());
    return true;
}

} // namespace quillstead::CatchupVoiceRewrite

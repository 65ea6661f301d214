/*
 * Answers two questions for a context-gather card: which run its message belongs to, and whether
 * any fact is left to review. Both functions work on their arguments alone.
 */
#include "core/Chat/Presentation/ContextGatherCardRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace quillstead::ContextGatherCardRules {

std::optional<QString> runId(const std::optional<QByteArray> &payload)
{
    if (!payload)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*payload);
    // Bytes that do not parse give a null document, which is no object, so bad JSON and a JSON
    // array leave by the same way.
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("run_id"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool hasReviewableFact(const QList<GatherFact> &facts)
{
    // A fact without an id never counts, whatever its state; an empty list gives false.
    for (const GatherFact &fact : facts)
        if (fact.factId && fact.stateRaw != QStringLiteral("removed"))
            return true;
    return false;
}

} // namespace quillstead::ContextGatherCardRules

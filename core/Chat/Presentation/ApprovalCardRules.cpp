/*
 * Derives the texts of an approval card from its payload and from the edits typed so far. Nothing
 * is stored here: counts are taken from the payload at each call, and previewLine goes through
 * shownValue so that a closed item shows the typed text too.
 */
#include "core/Chat/Presentation/ApprovalCardRules.h"

#include "core/Chat/Payloads/CardKinds.h"

namespace quillstead {

QString ApprovalCardRules::statusText(const ApprovalRequestPayload &payload)
{
    return CardKindTable::statusWord(payload);
}

QString ApprovalCardRules::confirmLabel(const ApprovalRequestPayload &payload)
{
    const QString label = payload.resolvedActionLabel();
    const qsizetype approved = payload.approvedItems().size();
    // With a label "Send", one item gives "Send", two approved of three give "Send 2", and none
    // approved gives "Send" without a zero.
    if (payload.items.size() == 1 || approved == 0)
        return label;
    return label + QLatin1Char(' ') + QString::number(approved);
}

QString ApprovalCardRules::appliedSummary(const ApprovalRequestPayload &payload)
{
    const qsizetype approved = payload.approvedItems().size();
    const qsizetype total = payload.items.size();
    QString summary = QStringLiteral("%1 approved").arg(approved);
    // The skipped number is the remainder, not a count of skip decisions: 3 approved of 5 gives "3
    // approved, 2 skipped".
    if (approved < total)
        summary += QStringLiteral(", %1 skipped").arg(total - approved);
    return summary;
}

QString ApprovalCardRules::shownValue(const Edits &edits, const QString &itemId,
                                      const ApprovalRequestPayload::Field &field)
{
    const auto item = edits.constFind(itemId);
    if (item != edits.cend()) {
        const auto typed = item->constFind(field.label);
        // Presence decides, not content: a field the user cleared shows as empty and does not fall
        // back to the stored value.
        if (typed != item->cend())
            return *typed;
    }
    return field.value;
}

std::optional<ApprovalCardRules::Preview> ApprovalCardRules::previewLine(const Edits &edits,
                                                                         const ApprovalRequestPayload::Item &item)
{
    const QString subtitle = item.subtitle.value_or(QString()).trimmed();
    for (const ApprovalRequestPayload::Field &field : item.fields) {
        const QString trimmed = shownValue(edits, item.id, field).trimmed();
        if (!trimmed.isEmpty() && trimmed != subtitle)
            return Preview{field.label, QString(trimmed).replace(QLatin1Char('\n'), QLatin1Char(' '))};
    }
    return std::nullopt;
}

} // namespace quillstead

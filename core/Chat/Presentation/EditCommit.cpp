/*
 * Answers questions about a card's edit state from the arguments alone, keeping nothing between
 * calls; editClearsPlaceholder rests on changedBody, and actionRow on hasText.
 */
#include "core/Chat/Presentation/EditCommit.h"

namespace quillstead::EditCommit {

bool hasText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

std::optional<QString> changedBody(const QString &edited, const QString &original)
{
    // Both sides are compared trimmed: "Hi " against "Hi" gives none, while "Hi all " gives "Hi
    // all".
    const QString trimmed = edited.trimmed();
    if (trimmed.isEmpty() || trimmed == original.trimmed())
        return std::nullopt;
    return trimmed;
}

bool editClearsPlaceholder(bool editing, const QString &working, const QString &original)
{
    return editing && changedBody(working, original).has_value();
}

ActionRow actionRow(bool editing, const QString &working)
{
    if (!editing)
        return ActionRow{true, false, true, true};
    return ActionRow{false, true, false, hasText(working)};
}

HudDecision hudDecision(bool approve, bool cardEditing)
{
    if (!cardEditing)
        return HudDecision::proceed;
    return approve ? HudDecision::revealCard : HudDecision::closeHud;
}

} // namespace quillstead::EditCommit

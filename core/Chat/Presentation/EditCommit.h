#pragma once

// Rules of message cards whose text the user may edit before approving (delegation draft, e-mail,
// Slack and catch-up reply cards): what counts as a change, which buttons show, and what a voice
// approval does while such a card is being edited.

#include <QString>
#include <optional>

namespace quillstead::EditCommit {

struct ActionRow
{
    bool showsEdit = false;
    bool showsCancel = false;
    // Approve or send, and reject.
    bool showsCardActions = false;
    bool sendEnabled = false;
    bool operator==(const ActionRow &) const = default;
};

enum class HudDecision { proceed, revealCard, closeHud };

bool hasText(const QString &text);
// The trimmed edit when it is a change; emptying the text is no change. Callers store this value,
// so surrounding white space of an edit is never kept.
std::optional<QString> changedBody(const QString &edited, const QString &original);
// A draft flagged as still holding a placeholder may be sent once this holds.
bool editClearsPlaceholder(bool editing, const QString &working, const QString &original);
ActionRow actionRow(bool editing, const QString &working);
HudDecision hudDecision(bool approve, bool cardEditing);

} // namespace quillstead::EditCommit

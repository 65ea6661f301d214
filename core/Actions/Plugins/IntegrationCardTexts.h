#pragma once

// The words of the Drive, Linear, save-skill, connect and integration-write cards: per-action labels,
// symbols and receipts of a Drive change, the status words, the size line of a file, and when a
// skill may be saved.

#include "core/Actions/Integrations/IntegrationsRowPlan.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

#include <QString>

#include <optional>

namespace quillstead {

namespace DriveCardRules {

using Vocabulary = CardKind<DriveProposalPayload>::Vocabulary;
inline Vocabulary vocabulary(DriveProposalPayload::Action action)
{
    return CardKind<DriveProposalPayload>::vocabulary(action);
}
QString statusText(const std::optional<DriveProposalPayload> &payload);
// 1024-based: "1023 B", "1.0 KB", "1.0 MB".
QString humanSize(qint64 bytes);

} // namespace DriveCardRules

namespace LinearCardRules {

QString statusText(const std::optional<LinearIssueProposalPayload> &payload);

} // namespace LinearCardRules

namespace SkillCardRules {

// "Update helper" when the payload names a skill to update (even an empty id), else "Save as helper".
QString headerLabel(const std::optional<SaveSkillProposalPayload> &payload);
QString statusText(const std::optional<SaveSkillProposalPayload> &payload);
// Each of the three, trimmed of blanks and line breaks, has something left.
bool canSave(const QString &name, const QString &description, const QString &instructions);
// Why the save button is off: "Add instructions to save this helper." naming the empty fields; none
// when all three have something.
std::optional<QString> missingText(const QString &name, const QString &description, const QString &instructions);
// "Updated <name>" or "Saved as <name>", the name as typed.
QString appliedText(bool update, const QString &name);

} // namespace SkillCardRules

namespace ConnectCardRules {

// The key-paste face's status word.
QString statusText(const std::optional<ConnectIntegrationPayload> &payload);
// The official face: its header word and state line.
QString officialStatusWord(const IntegrationsFocus::CardState &state);
QString connectedText(const std::optional<QString> &label);
QString officialText(const QString &displayName);
// The key is cleared after every attempt, so a Retry always waits for one: it stays enabled and this
// line says what to do.
inline const QString pasteKeyToRetry = QStringLiteral("Paste your API key, then press Retry.");
// Why it failed: the backend's words, or the one sentence that is true without them.
QString failureReason(const ConnectIntegrationPayload &payload);

} // namespace ConnectCardRules

namespace IntegrationWriteCardRules {

// The connection's name (even empty), else its id; "INTEGRATION" without a payload.
QString label(const std::optional<IntegrationWritePayload> &payload);
// The card's header: the label, then " · write".
QString headerLabel(const std::optional<IntegrationWritePayload> &payload);
QString statusText(const std::optional<IntegrationWritePayload> &payload);
// "Done", whatever the answer's status.
QString appliedText();
// What the write does, said in words rather than by its method: "Create" for POST, "Update" for PUT
// and PATCH, "Delete" for DELETE; an operation's own name in words ("create_page" is "Create page");
// "Write" for none.
QString actionLabel(const QString &method);
// The same as a sentence about the integration: "Creates it in Notion.", "Updates it in Notion.",
// "Deletes it from Notion.", "Writes to Notion."
QString actionSentence(const QString &method, const QString &integrationName);

} // namespace IntegrationWriteCardRules

} // namespace quillstead

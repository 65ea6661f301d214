#include "core/Actions/Plugins/IntegrationCardTexts.h"

namespace quillstead {

DriveCardRules::Vocabulary DriveCardRules::vocabulary(DriveProposalPayload::Action action)
{
    using Action = DriveProposalPayload::Action;
    switch (action) {
    case Action::save:
        return {QStringLiteral("Save"),  QStringLiteral("square.and.arrow.down"),
                QStringLiteral("save"),  QStringLiteral("saving\u2026"),
                QStringLiteral("saved"), QStringLiteral("Saved to Drive")};
    case Action::update:
        return {QStringLiteral("Replace"), QStringLiteral("arrow.triangle.2.circlepath"),
                QStringLiteral("replace"), QStringLiteral("replacing\u2026"),
                QStringLiteral("updated"), QStringLiteral("File contents updated")};
    case Action::rename:
        return {QStringLiteral("Rename"),         QStringLiteral("pencil"),  QStringLiteral("rename"),
                QStringLiteral("renaming\u2026"), QStringLiteral("renamed"), QStringLiteral("Renamed")};
    case Action::move:
        return {QStringLiteral("Move"),  QStringLiteral("folder.fill.badge.gearshape"),
                QStringLiteral("move"),  QStringLiteral("moving\u2026"),
                QStringLiteral("moved"), QStringLiteral("Moved")};
    case Action::delete_:
        return {QStringLiteral("Trash"),   QStringLiteral("trash"),
                QStringLiteral("trash"),   QStringLiteral("trashing\u2026"),
                QStringLiteral("trashed"), QStringLiteral("Moved to Drive trash (recoverable for 30 days)")};
    case Action::createFolder:
        break;
    }
    return {QStringLiteral("New folder"),     QStringLiteral("folder.badge.plus"), QStringLiteral("create"),
            QStringLiteral("creating\u2026"), QStringLiteral("folder created"),    QStringLiteral("Folder created")};
}

QString DriveCardRules::statusText(const std::optional<DriveProposalPayload> &payload)
{
    if (!payload)
        return QStringLiteral("review");
    const Vocabulary words = vocabulary(payload->action);
    switch (payload->status) {
    case ProposalStatus::pending:
        return QStringLiteral("review before ") + words.verb;
    case ProposalStatus::executing:
        return words.working;
    case ProposalStatus::applied:
        return words.done;
    case ProposalStatus::failed:
        return QStringLiteral("failed");
    case ProposalStatus::rejected:
        break;
    }
    return QStringLiteral("discarded");
}

QString DriveCardRules::humanSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
    return QString::asprintf("%.1f MB", double(bytes) / 1024.0 / 1024.0);
}

QString LinearCardRules::statusText(const std::optional<LinearIssueProposalPayload> &payload)
{
    if (!payload)
        return QStringLiteral("review");
    switch (payload->status) {
    case ProposalStatus::pending:
        return QStringLiteral("review before creating");
    case ProposalStatus::executing:
        return QStringLiteral("creating\u2026");
    case ProposalStatus::applied:
        return QStringLiteral("done");
    case ProposalStatus::failed:
        return QStringLiteral("failed");
    case ProposalStatus::rejected:
        break;
    }
    return QStringLiteral("discarded");
}

QString SkillCardRules::headerLabel(const std::optional<SaveSkillProposalPayload> &payload)
{
    return payload && payload->targetSkillId ? QStringLiteral("Update helper") : QStringLiteral("Save as helper");
}

QString SkillCardRules::statusText(const std::optional<SaveSkillProposalPayload> &payload)
{
    if (!payload)
        return QStringLiteral("review");
    switch (payload->status) {
    case ProposalStatus::pending:
        return payload->suggestionLoaded ? QStringLiteral("review before save") : QStringLiteral("preparing\u2026");
    case ProposalStatus::executing:
        return QStringLiteral("saving\u2026");
    case ProposalStatus::applied:
        return QStringLiteral("saved");
    case ProposalStatus::failed:
        return QStringLiteral("failed");
    case ProposalStatus::rejected:
        break;
    }
    return QStringLiteral("dismissed");
}

bool SkillCardRules::canSave(const QString &name, const QString &description, const QString &instructions)
{
    return !name.trimmed().isEmpty() && !description.trimmed().isEmpty() && !instructions.trimmed().isEmpty();
}

QString SkillCardRules::appliedText(bool update, const QString &name)
{
    return (update ? QStringLiteral("Updated ") : QStringLiteral("Saved as ")) + name;
}

QString ConnectCardRules::statusText(const std::optional<ConnectIntegrationPayload> &payload)
{
    if (!payload)
        return QStringLiteral("review");
    switch (payload->status) {
    case ProposalStatus::pending:
        return QStringLiteral("review");
    case ProposalStatus::executing:
        return QStringLiteral("connecting");
    case ProposalStatus::applied:
        return QStringLiteral("connected");
    case ProposalStatus::failed:
        return QStringLiteral("failed");
    case ProposalStatus::rejected:
        break;
    }
    return QStringLiteral("discarded");
}

QString ConnectCardRules::officialStatusWord(const IntegrationsFocus::CardState &state)
{
    using Kind = IntegrationsFocus::CardState::Kind;
    switch (state.kind) {
    case Kind::checking:
        return QStringLiteral("checking");
    case Kind::notConnected:
        return QStringLiteral("official");
    case Kind::connected:
        return QStringLiteral("connected");
    case Kind::dismissed:
        break;
    }
    return QStringLiteral("dismissed");
}

QString ConnectCardRules::connectedText(const std::optional<QString> &label)
{
    return label ? QStringLiteral("Connected \u2713 \u00b7 ") + *label : QStringLiteral("Connected \u2713");
}

QString ConnectCardRules::officialText(const QString &displayName)
{
    return QStringLiteral("Official integration \u2014 you sign in with ") + displayName
        + QStringLiteral(" in your browser; Ondi never sees your password.");
}

QString IntegrationWriteCardRules::label(const std::optional<IntegrationWritePayload> &payload)
{
    if (!payload)
        return QStringLiteral("INTEGRATION");
    return payload->connectionName.value_or(payload->connection);
}

QString IntegrationWriteCardRules::statusText(const std::optional<IntegrationWritePayload> &payload)
{
    if (!payload)
        return QStringLiteral("review before run");
    switch (payload->status) {
    case ProposalStatus::pending:
        return QStringLiteral("review before run");
    case ProposalStatus::executing:
        return QStringLiteral("running");
    case ProposalStatus::applied:
        return QStringLiteral("done");
    case ProposalStatus::failed:
        return QStringLiteral("failed");
    case ProposalStatus::rejected:
        break;
    }
    return QStringLiteral("discarded");
}

QString IntegrationWriteCardRules::appliedText()
{
    // The answer's status is no part of what the person reads.
    return QStringLiteral("Done");
}

} // namespace quillstead

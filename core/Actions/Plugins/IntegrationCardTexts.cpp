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

} // namespace quillstead

#pragma once

#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/SlackWorkspaceDirectory.h"

namespace quillstead {

// The contact memory's Slack members as the Slack action sees them: workspaces of member ids,
// members by name, and mentions rewritten with the mention tagger against a workspace's directory.
class MemorySlackWorkspaceDirectory final : public SlackWorkspaceDirectory
{
public:
    explicit MemorySlackWorkspaceDirectory(ContactMemory &memory);

    std::optional<QString> teamId(const QString &userId) override;
    std::optional<QString> userId(const QString &displayName, const QString &teamId) override;
    bool belongsToTeam(const QString &userId, const QString &teamId) override;
    QString rewriteMentions(const QString &text, const std::optional<QString> &teamId,
                            const std::optional<QString> &selfUserId, const std::optional<QString> &recipientUserId,
                            const QString &destination, Rendering rendering) override;

private:
    ContactMemory &m_memory;
};

} // namespace quillstead

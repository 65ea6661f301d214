#include "core/Services/Contacts/MemorySlackWorkspaceDirectory.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Contacts/SlackMentionTagger.h"

namespace quillstead {

MemorySlackWorkspaceDirectory::MemorySlackWorkspaceDirectory(ContactMemory &memory)
    : m_memory(memory)
{
}

std::optional<QString> MemorySlackWorkspaceDirectory::teamId(const QString &userId)
{
    if (userId.trimmed().isEmpty())
        return std::nullopt;
    return m_memory.slackTeamId(userId);
}

std::optional<QString> MemorySlackWorkspaceDirectory::userId(const QString &displayName, const QString &teamId)
{
    if (displayName.trimmed().isEmpty() || teamId.trimmed().isEmpty())
        return std::nullopt;
    return m_memory.slackUserId(displayName, teamId);
}

bool MemorySlackWorkspaceDirectory::belongsToTeam(const QString &userId, const QString &teamId)
{
    return m_memory.slackIdBelongsToTeam(userId, teamId);
}

QString MemorySlackWorkspaceDirectory::rewriteMentions(const QString &text, const std::optional<QString> &teamId,
                                                       const std::optional<QString> &selfUserId,
                                                       const std::optional<QString> &recipientUserId,
                                                       const QString &destination, Rendering rendering)
{
    const QList<SlackDirectoryEntry> directory = m_memory.slackDirectory(Clock::shared().now(), teamId);
    if (directory.isEmpty())
        return text;
    const SlackMentionStyle style
        = rendering == Rendering::markup ? SlackMentionStyle::markup : SlackMentionStyle::readable;
    return SlackMentionTagger::rewrite(text, directory, selfUserId, recipientUserId, style,
                                       SlackMentionPolicy::forDestination(destination))
        .text;
}

} // namespace quillstead

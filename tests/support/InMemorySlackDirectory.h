#pragma once

#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/SlackWorkspaceDirectory.h"

#include <QList>
#include <QString>

namespace quillstead::test {

// Slack members by hand, for the workspace questions; the mention rewrite leaves texts as they are
// and records what it was asked.
class InMemorySlackDirectory final : public SlackWorkspaceDirectory
{
public:
    struct Member
    {
        QString userId;
        QString teamId;
        QString displayName;
    };
    struct RewriteCall
    {
        QString text;
        std::optional<QString> teamId;
        std::optional<QString> selfUserId;
        std::optional<QString> recipientUserId;
        QString destination;
        Rendering rendering;
    };

    QList<Member> members;
    QList<RewriteCall> rewrites;

    std::optional<QString> teamId(const QString &userId) override
    {
        if (userId.trimmed().isEmpty())
            return std::nullopt;
        for (const Member &member : members)
            if (member.userId == userId)
                return member.teamId;
        return std::nullopt;
    }
    std::optional<QString> userId(const QString &displayName, const QString &teamId) override
    {
        if (displayName.trimmed().isEmpty() || teamId.trimmed().isEmpty())
            return std::nullopt;
        for (const Member &member : members)
            if (member.teamId == teamId && member.displayName.compare(displayName, Qt::CaseInsensitive) == 0)
                return member.userId;
        return std::nullopt;
    }
    bool belongsToTeam(const QString &userId, const QString &teamId) override
    {
        for (const Member &member : members)
            if (member.userId == userId && member.teamId == teamId)
                return true;
        return false;
    }
    QString rewriteMentions(const QString &text, const std::optional<QString> &teamId,
                            const std::optional<QString> &selfUserId, const std::optional<QString> &recipientUserId,
                            const QString &destination, Rendering rendering) override
    {
        rewrites.append({text, teamId, selfUserId, recipientUserId, destination, rendering});
        return text;
    }
};

// Installs a directory as the shared one for the scope.
class ScopedSlackDirectory
{
public:
    InMemorySlackDirectory directory;

private:
    SharedInstance<SlackWorkspaceDirectory>::ScopedOverride m_override{&directory};
};

} // namespace quillstead::test

#pragma once

// What Slack posting asks of the contact memory: which workspace a member id belongs to, the
// member of a name in a workspace, and the rewrite of names in a message into mentions against
// the workspace's directory. The application installs the contact memory's answers; until then
// nothing is known: no workspace, no member, every id belongs, and texts stay as they are.

#include <QString>

#include <optional>

namespace quillstead {

class SlackWorkspaceDirectory
{
public:
    // "@" and the display name, for the card; Slack's "<@id>" markup, for the post.
    enum class Rendering { readable, markup };

    virtual ~SlackWorkspaceDirectory() = default;

    // The workspace stored with a member id; none for a blank id or an unknown one.
    virtual std::optional<QString> teamId(const QString &userId) = 0;
    // The member of that workspace whose display name equals `displayName` ignoring case; none
    // when either is blank.
    virtual std::optional<QString> userId(const QString &displayName, const QString &teamId) = 0;
    // Whether the memory holds that member id with that workspace (true when it cannot tell).
    virtual bool belongsToTeam(const QString &userId, const QString &teamId) = 0;
    // `text` with the names it addresses rewritten against the directory of `teamId` (every
    // workspace when none), the policy that `destination` calls for, never tagging `selfUserId` or
    // `recipientUserId`.
    virtual QString rewriteMentions(const QString &text, const std::optional<QString> &teamId,
                                    const std::optional<QString> &selfUserId,
                                    const std::optional<QString> &recipientUserId, const QString &destination,
                                    Rendering rendering)
        = 0;

    // The installed directory, else one that knows nothing.
    static SlackWorkspaceDirectory &shared();
    static SlackWorkspaceDirectory *makeDefault();
};

} // namespace quillstead

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

// The signed-in user's team as the account backend reports it (decoded only). The top level is
// tolerant (missing or null lists are empty, missing or null flags false); the nested records
// are strict (a missing or null required field fails the whole answer). A present member of the
// wrong type fails everywhere.
struct TeamView
{
    struct Org
    {
        std::optional<QString> status;
        std::optional<QString> admin_sub;
        bool operator==(const Org &) const = default;
    };

    struct Member
    {
        QString cognito_sub;
        QString email;
        QString role;
        const QString &id() const { return cognito_sub; }
        bool operator==(const Member &) const = default;
    };

    struct JoinRequest
    {
        QString cognito_sub;
        QString email;
        // Exactly as the backend sends it; never parsed.
        std::optional<QString> requested_at;
        const QString &id() const { return cognito_sub; }
        bool operator==(const JoinRequest &) const = default;
    };

    struct Discoverable
    {
        std::optional<QString> domain;
        bool org_exists = false;
        bool request_pending = false;
        bool operator==(const Discoverable &) const = default;
    };

    std::optional<Org> org;
    QList<Member> members;
    bool is_admin = false;
    QList<JoinRequest> pending_requests;
    bool auto_join = false;
    std::optional<Discoverable> discoverable;

    static std::optional<TeamView> decode(const QByteArray &json, QString *error = nullptr);
    bool operator==(const TeamView &) const = default;
};

// The answer of a team invitation.
struct InviteResponse
{
    QString invite_link;
    QString token;
    static std::optional<InviteResponse> decode(const QByteArray &json, QString *error = nullptr);
};

// The answer of a request to join; "status" is "joined" or "requested".
struct JoinResponse
{
    std::optional<QString> status;
    static std::optional<JoinResponse> decode(const QByteArray &json, QString *error = nullptr);
};

// The user's referral record.
struct ReferralStatus
{
    struct Referee
    {
        std::optional<QString> email;
        std::optional<QString> sub;
        // "converted" means the person joined; every other word counts as pending.
        QString status;
        // `sub`, else `email`, else a fresh random identifier on every read.
        QString id() const;
        bool operator==(const Referee &) const = default;
    };

    QString code;
    QString link;
    qint64 converted = 0;
    bool pending = false;
    std::optional<QList<Referee>> referees;

    // Referees whose status is not exactly "converted".
    int pendingInvitees() const;

    static std::optional<ReferralStatus> decode(const QByteArray &json, QString *error = nullptr);
    bool operator==(const ReferralStatus &) const = default;
};

// The answer of a friend invitation: both members required.
struct FriendInviteResponse
{
    bool ok = false;
    QString invite_link;
    static std::optional<FriendInviteResponse> decode(const QByteArray &json, QString *error = nullptr);
};

} // namespace quillstead

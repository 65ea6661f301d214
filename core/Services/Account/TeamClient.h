#pragma once

#include "core/Services/Account/OrgAccess.h"
#include "core/Services/Account/TeamView.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace quillstead {

// The failure of a team call.
class TeamClientError : public ClientFailure
{
public:
    enum class Kind {
        notSignedIn,   // no identity token, or the session proved dead after one forced refresh
        notConfigured, // BILLING_API_BASE_URL is empty or does not form an http(s) URL with the path
        decode,        // a successful answer does not decode into the expected record
        badResponse,   // a status outside 200-299 (status -1: no HTTP answer)
        transport,     // the request could not be completed (connection, time-out)
    };

    static TeamClientError notSignedIn();
    static TeamClientError notConfigured();
    static TeamClientError decode();
    static TeamClientError badResponse(int status, std::optional<QString> body);
    static TeamClientError transport(const QString &message);
    // A failed backend call, as this client names it.
    explicit TeamClientError(const BackendFailure &failure);

    Kind kind() const { return m_kind; }
    const std::optional<QString> &body() const { return m_body; }
    // For logs.
    QString description() const { return m_description; }
    // notSignedIn: the backend still refused after the one forced refresh.
    bool refusedAfterRefresh() const { return m_refusedAfterRefresh; }

private:
    TeamClientError(Kind kind, FailureKind family, int status, std::optional<QString> body, QString detail,
                    QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    Kind m_kind;
    std::optional<QString> m_body;
    QString m_description;
    bool m_refusedAfterRefresh = false;
};

// The account backend's team and referral calls (BILLING_API_BASE_URL), authorised with the
// user's identity token and sent through the shared backend layer. A 401 forces one refresh and
// one retry; when the refusal persists the session is marked expired. Lives on the main thread;
// the coordinator keeps one for the life of the process.
class TeamClient
{
public:
    // Reads the base URL once.
    TeamClient();

    const QString &baseURL() const { return m_baseURL; }

    QCoro::Task<TeamView> team();
    // (link, token) of the invitation.
    QCoro::Task<std::pair<QString, QString>> inviteTeam(QString email);
    QCoro::Task<void> removeTeamMember(QString sub);
    QCoro::Task<void> createTeam();
    // "joined", "requested", or whatever status the backend names; "requested" when it names none.
    QCoro::Task<QString> requestJoinTeam();
    QCoro::Task<void> approveJoinRequest(QString sub);
    QCoro::Task<void> denyJoinRequest(QString sub);
    QCoro::Task<void> setTeamAutoJoin(bool enabled);
    // The signed-in member's organisation permissions, from the account status call.
    QCoro::Task<OrgMembership> membership();
    QCoro::Task<ReferralStatus> referral();
    // The invitation link of the friend invitation.
    QCoro::Task<QString> inviteFriend(QString email);

    // The authorised JSON call every operation uses; any status comes back as it is.
    QCoro::Task<HttpResponse> call(QString path, QByteArray method, std::optional<QByteArray> body);

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString membershipPath;

private:
    // call() plus the status rule of the operations: a status outside 200-299 fails.
    QCoro::Task<QByteArray> successBody(QString path, const char *method, std::optional<QByteArray> body);

    BackendRoute route() const;

    QString m_baseURL;
    OwnerLifetime m_lifetime; // cancelled on destruction: aborts open requests
};

} // namespace quillstead

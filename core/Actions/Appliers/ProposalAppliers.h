#pragma once

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/BackendTokenMint.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/DriveWire.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Appliers/ProviderTokenSource.h"
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Payloads/CalendarProposalPayload.h"
#include "core/Chat/Payloads/CronProposalPayload.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace quillstead {

// A provider call that did not succeed; its status is code(). what() is "ProviderCallError".
class ProviderCallError : public ClientFailure
{
public:
    enum class Kind {
        http,         // code and the first 256 bytes of the answer as UTF-8; -1 for "bad url" or "no response"
        unauthorized, // 401 or 403
        transport,    // no answer, and the request never reached the provider: the transport's message
        answerLost,   // the request went out and no answer came: the provider may have acted on it
        foreign,      // a 2xx that is not the provider's answer (a sign-in page, JSON of another shape)
    };
    static ProviderCallError http(int code, QString text)
    {
        return ProviderCallError(Kind::http, code, std::move(text));
    }
    static ProviderCallError unauthorized() { return ProviderCallError(Kind::unauthorized, 0, {}); }
    static ProviderCallError transport(QString message)
    {
        return ProviderCallError(Kind::transport, 0, std::move(message));
    }
    static ProviderCallError answerLost(QString message)
    {
        return ProviderCallError(Kind::answerLost, 0, std::move(message));
    }
    // `code`: the status the answer came with.
    static ProviderCallError foreign(int code) { return ProviderCallError(Kind::foreign, code, {}); }

    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    const QString &text() const { return m_text; }
    // "HTTP 500: <text>", "unauthorized", or the transport's message.
    QString description() const;
    // What the person reads: why the call to `who` failed, with the provider's reason when it gives one.
    QString sentence(const QString &who) const;

private:
    ProviderCallError(Kind kind, int code, QString text)
        : ClientFailure(familyKind(kind), QByteArrayLiteral("ProviderCallError"), code, QNetworkReply::NoError)
        , m_kind(kind)
        , m_code(code)
        , m_text(std::move(text))
    {
    }
    static FailureKind familyKind(Kind kind);

    Kind m_kind;
    int m_code;
    QString m_text;
};

// The backend refused the user's identity token even after one renewal, or there was none. what()
// is "notSignedIn".
class CognitoCallError : public ClientFailure
{
public:
    CognitoCallError()
        : ClientFailure(FailureKind::notSignedIn, QByteArrayLiteral("notSignedIn"), 0, QNetworkReply::NoError)
    {
    }
};

// The core module's appliers: each takes an approved proposal's payload in-out, marks it executing,
// carries it out against its provider or the backend, and stamps it applied or failed with the same
// text it returns. None throws. Lives on one thread (the main thread: the backend call and the
// policy gate need it); the caller keeps the payload alive and to itself until the call returns.
// Every call reports backend answers and gate refusals into the PolicyContext it is given.
class ProposalAppliers
{
public:
    // Both base URLs are trimmed; one that is blank or holds "REPLACE_" anywhere becomes empty (not
    // configured), which the calls that need it report. The scheduled-job client cleans its own.
    // Provider tokens come from `sources` (the application's token services; not owned, they outlive
    // the appliers), else from the appliers' own mints.
    ProposalAppliers(const QString &integrationsBaseURL, const QString &contactsBaseURL, ProviderHosts hosts = {},
                     LocalNotificationCenter *notifications = nullptr, ProviderTokenSources sources = {});
    ProposalAppliers(const ProposalAppliers &) = delete;
    ProposalAppliers &operator=(const ProposalAppliers &) = delete;

    const QString &integrationsBase() const { return m_integrationsBase; }
    const QString &contactsBase() const { return m_contactsBase; }
    const ProviderHosts &hosts() const { return m_hosts; }
    // The appliers' own mints, used for a provider `sources` left empty.
    BackendTokenMint &googleTokens() { return m_googleTokens; }
    BackendTokenMint &microsoftTokens() { return m_microsoftTokens; }
    // Where the provider's tokens come from.
    ProviderTokenSource &tokens(TokenProvider provider);

    // How the integrations API's own calls (Gmail modify, Linear) are authorised: the identity token
    // with one renewal after a 401, or the stored sign-in access token exactly as stored.
    enum class IntegrationsBearer { identityToken, storedAccessToken };
    void setIntegrationsBearer(IntegrationsBearer bearer) { m_integrationsBearer = bearer; }
    CronJobsClient &cronJobs() { return m_cronJobs; }

    static QString googleReauthMessage(const std::optional<QString> &accountEmail);
    // The instant written in UTC as "yyyy-MM-ddTHH:mm:ss"; nothing unless the text is an internet
    // date-time with a zone (fractional seconds allowed and dropped).
    static std::optional<QString> graphUtcDateTime(const QString &iso);
    // The id a Google Calendar event of this card is created with (base32hex of the key's digest), and
    // the Graph transaction id of the same: a second try of one card is known as the same event.
    static QString googleEventId(const QString &cardKey);
    static QString graphTransactionId(const QString &cardKey);
    static std::optional<QString> parseGoogleConferencingUrl(const QByteArray &body);
    static std::optional<QString> parseGraphJoinUrl(const QByteArray &body);

    // POSTs JSON with the provider token; extra headers replace those of the same name. Throws
    // ProviderCallError. Returns the body of a 2xx answer.
    QCoro::Task<QByteArray> providerPost(QString urlString, QString bearer, QJsonObject json,
                                         QList<std::pair<QByteArray, QByteArray>> headers = {});
    // Throws ProviderCallError for a missing answer (answerLost when the request had gone out), 401
    // or 403, a status outside 2xx, or a 2xx that is a web page (foreign).
    static void requireSuccess(const HttpResponse &response);

    QCoro::Task<ApplyOutcome> applyCalendar(CalendarProposalPayload &payload, PolicyContext context = {});
    QCoro::Task<ApplyOutcome> applyCron(CronProposalPayload &payload, PolicyContext context = {});
    QCoro::Task<ApplyOutcome> applyReminder(ReminderProposalPayload &payload, PolicyContext context = {});
    QCoro::Task<ApplyOutcome> applyGmailModify(GmailModifyProposalPayload &payload, PolicyContext context = {});
    QCoro::Task<ApplyOutcome> applyLinearIssue(LinearIssueProposalPayload &payload, PolicyContext context = {});
    QCoro::Task<ApplyOutcome> applyDrive(DriveProposalPayload &payload, PolicyContext context = {});
    struct DriveUpload
    {
        QByteArray contentType; // "multipart/related; boundary=" and the body's boundary
        QByteArray body;
    };
    // The multipart request of a save: its metadata names the Google type a converted upload becomes.
    // Throws ProviderCallError 400 "missing content" when the content is absent or no Base64.
    static DriveUpload driveUpload(const DriveProposalPayload &payload);
    // One file's metadata with the given Drive fields; nothing for any failure. Never throws.
    QCoro::Task<std::optional<DriveWire::Metadata>> driveMetadata(QString fileId, QString token, QString fields);
    struct DriveDownload
    {
        QByteArray data;
        QString name;
        QString mime; // the export type of a Google document, else the file's own
    };
    // A file's bytes, a Google document exported (to the default type when none is asked). Throws
    // ProviderCallError: 404 "file not found" when its metadata cannot be read; 401 and 403 drop no token.
    QCoro::Task<DriveDownload> driveDownload(QString fileId, std::optional<QString> exportMime, QString token);
    // The secret goes into the one request that stores it and nowhere else.
    QCoro::Task<ApplyOutcome> applyConnectIntegration(ConnectIntegrationPayload &payload, QString secret,
                                                      PolicyContext context = {});
    QCoro::Task<ApplyOutcome> disconnectIntegration(QString connectionId, PolicyContext context = {});

    struct WriteOutcome
    {
        ApplyOutcome outcome;
        // Present only on success with a non-empty answer: its first 6000 characters.
        std::optional<QString> responseBody;
        // The write's HTTP status; 0 when no answer came.
        int status = 0;
        bool operator==(const WriteOutcome &) const = default;
    };
    QCoro::Task<WriteOutcome> applyIntegrationWrite(IntegrationWritePayload &payload, PolicyContext context = {});

private:
    using DriveFile = DriveWire::File;

    // A Google access token for the account, or the sentence its card fails with (a lapsed grant
    // asks to sign in again).
    struct GoogleCredential
    {
        QString token;
        std::optional<QString> failure;
    };
    QCoro::Task<GoogleCredential> googleCredentialOrFail(std::optional<QString> account, PolicyContext context);

    QCoro::Task<ApplyOutcome> applyCalendarMicrosoft(CalendarProposalPayload &payload, PolicyContext context);
    QCoro::Task<ApplyOutcome> applyReminderCalendar(ReminderProposalPayload &payload, QDateTime fireDate,
                                                    PolicyContext context);
    QCoro::Task<ApplyOutcome> applyReminderLocal(ReminderProposalPayload &payload, QDateTime fireDate, QString kind);

    // The user's identity token, one renewal after a 401 (then the session is marked expired and
    // CognitoCallError thrown); every other answer goes to the policy observer and
    // back as (body, status). A transport failure throws the backend layer's error.
    QCoro::Task<std::pair<QByteArray, int>> cognitoRequest(QString base, QString path, QByteArray method,
                                                           std::optional<QByteArray> body, PolicyContext context);
    // The same along any route.
    QCoro::Task<std::pair<QByteArray, int>> routedRequest(BackendRoute route, QString path, QByteArray method,
                                                          std::optional<QByteArray> body, PolicyContext context);
    QCoro::Task<ApplyOutcome> connectCall(QByteArray method, QByteArray body, PolicyContext context);

    // The texts of an integrations API call that differ by kind.
    struct BackendTexts
    {
        QString rejectedToken;
        QString notConnected;
        QString rateLimited;
        QString failedPrefix; // + " (<status>)." or ": <description>"
        // When set, a call that got no answer at all (it was cancelled) reads this, reported as status -1.
        std::optional<QString> noResponse;
        // A call whose request went out and whose answer was lost: what may have happened, where to look.
        QString mayHaveHappened;
        QString whereToCheck;
    };
    // The answer of a 2xx POST to the integrations API, or the failure text of the kind.
    struct IntegrationsAnswer
    {
        std::optional<QByteArray> body;
        QString failure;
        // The request went out and its answer was lost.
        bool answerLost = false;
    };
    QCoro::Task<IntegrationsAnswer> integrationsPost(QString path, QByteArray body, BackendTexts texts,
                                                     PolicyContext context);

    // The request of the payload's action.
    QCoro::Task<DriveFile> driveAct(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveRequest(QString url, QByteArray method, QByteArray contentType, QByteArray body,
                                        QString token);
    // A GET on the Drive host; throws as requireSuccess does.
    QCoro::Task<HttpResponse> driveGet(QString url, QString token);
    QCoro::Task<DriveFile> driveSave(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveUpdate(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveRename(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveMove(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveTrash(const DriveProposalPayload &payload, QString token);
    QCoro::Task<DriveFile> driveCreateFolder(const DriveProposalPayload &payload, QString token);
    // "<googleApis>/drive/v3/files/<id>" with the id as one percent-encoded segment.
    QString driveFileUrl(const QString &prefix, const QString &fileId) const;

    LocalNotificationCenter *notificationCenter() const;

    QString m_integrationsBase;
    QString m_contactsBase;
    ProviderHosts m_hosts;
    LocalNotificationCenter *m_notifications;
    BackendTokenMint m_googleTokens;
    BackendTokenMint m_microsoftTokens;
    ProviderTokenSources m_sources;
    IntegrationsBearer m_integrationsBearer = IntegrationsBearer::identityToken;
    CronJobsClient m_cronJobs;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead

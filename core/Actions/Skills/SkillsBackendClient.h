#pragma once

#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Actions/Skills/SkillsServices.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Dictation/DictationCleanupWire.h"
#include "core/Services/Http/BackendCall.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// The application's client of the chat backend's skills calls (and of the catch-up and dictation
// calls that share its configuration, token and errors). Every call goes through one pipeline:
// not configured fails before anything is sent; the stored identity token is read after a refresh
// whose failure is ignored; 60 s; no retry, a 401 is a failure like any other; the status check
// makes 409 limitReached and any other status outside 2xx badResponse. A request that got no
// answer, or an id that cannot be one path segment, fails with BackendError. Main thread.
class SkillsBackendClient final : public SkillsClient
{
public:
    // Without a base URL: CHAT_API_BASE_URL as configured when the client is made.
    explicit SkillsBackendClient(std::optional<QString> baseURL = std::nullopt);

    // The application's client (created on first use) unless a test installed another through
    // SharedInstance<SkillsBackendClient>.
    static SkillsBackendClient &shared();

    // A base URL that is set, not a placeholder and forms an http(s) URL.
    bool isConfigured() const;

    // Throw ClientError (or BackendError for no answer and refused ids).
    QCoro::Task<QList<Skill>> list();
    QCoro::Task<void> create(Skill skill);
    // `fields` under the wire keys, sent as they are.
    QCoro::Task<void> update(QString id, QJsonObject fields);
    QCoro::Task<void> remove(QString id);
    // Never throws: a failure is logged.
    QCoro::Task<void> touch(QString id);
    QCoro::Task<DistillSuggestion> distill(QString sessionId, std::optional<QString> anchorMessageId) override;

    // The create body: the four content keys always, "id" and the two timestamps when asked,
    // "created_from_session_id" when the skill has one; never the use count or last use.
    static QJsonObject wirePayload(const Skill &skill, bool includeId, bool includeTimestamps);
    // The skills of a list answer in its order. Throws ClientError(decoding) when the answer or a
    // record does not read; a record whose created or updated time has no fraction or does not
    // parse is left out and logged.
    static QList<Skill> decodeList(const QByteArray &body);
    // Throws ClientError(decoding).
    static DistillSuggestion decodeDistill(const QByteArray &body);
    // The status check: 2xx passes, 409 limitReached, other statuses badResponse with the body
    // as UTF-8 text (absent when it is not UTF-8).
    static void checkOk(int status, const QByteArray &body);

    // The pipeline, for the calls kept in the area files: the answer's body once the status check
    // passed. `body` is sent as JSON when given.
    QCoro::Task<QByteArray> send(BackendPath path, QByteArray method, std::optional<QJsonObject> body,
                                 CancellationToken cancellation = {});
    QCoro::Task<QByteArray> get(BackendPath path);

    // Dictation (SkillsBackendClientDictation.cpp). Neither ever fails: a clean-up that is not configured,
    // not signed in, gets no answer, a failure status or a body that does not decode is unavailable; a
    // correction report's failure is logged and swallowed. A cancelled clean-up aborts its request.
    QCoro::Task<DictationCleanupOutcome> cleanDictationOutcome(DictationCleanupWire::Request request,
                                                               CancellationToken cancellation = {});
    QCoro::Task<void> postDictationCorrection(QJsonObject body);

    // --- catch-up (SkillsBackendClientCatchup.cpp); each throws ClientError (BackendError without an answer)
    // POST "chat/catchup/imessage": the answer's "results"; decoding fails without them or for a bad index.
    QCoro::Task<QList<IMessageCatchup::DraftResult>> draftIMessageCatchup(QList<IMessageCandidate> candidates,
                                                                          int contextLimit);
    QCoro::Task<CatchupRewrite> rewriteCatchupDraft(QString draft, QString instruction, QString inbound,
                                                    QString channel, QString sender, QString inboundMeta, QString tone,
                                                    std::optional<QStringList> drafts,
                                                    std::optional<QStringList> toneExemplars);
    QCoro::Task<CatchupSuppression> createCatchupSuppression(QString senderEmail, std::optional<QString> senderName,
                                                             std::optional<QString> subject,
                                                             std::optional<QString> snippet);
    // GET "chat/catchup/suppressions": the rules in the answer's order.
    QCoro::Task<QList<CatchupSuppression>> listCatchupSuppressions();
    // DELETE "chat/catchup/suppressions/<id>", the id one path segment; the answer is not read.
    QCoro::Task<void> deleteCatchupSuppression(QString id);

private:
    BackendRoute route() const;

    std::optional<QString> m_baseURL;
    OwnerLifetime m_lifetime;
};

// The catch-up's calls served by a skills client, its failures as CatchupCallFailure (the HTTP
// status of a refusal kept). Registered as SharedInstance<CatchupSkillsCalls> at start-up.
class SkillsBackendCatchupCalls final : public CatchupSkillsCalls
{
public:
    explicit SkillsBackendCatchupCalls(SkillsBackendClient &client)
        : m_client(client)
    {
    }

    bool isConfigured() const override { return m_client.isConfigured(); }
    QCoro::Task<QList<IMessageCatchup::DraftResult>> draftIMessageCatchup(QList<IMessageCandidate> candidates,
                                                                          int contextLimit) override;
    QCoro::Task<CatchupRewrite> rewriteCatchupDraft(QString draft, QString instruction, QString inbound,
                                                    QString channel, QString sender, QString inboundMeta, QString tone,
                                                    std::optional<QStringList> drafts,
                                                    std::optional<QStringList> toneExemplars) override;
    QCoro::Task<CatchupSuppression> createCatchupSuppression(QString senderEmail, std::optional<QString> senderName,
                                                             std::optional<QString> subject,
                                                             std::optional<QString> snippet) override;

private:
    SkillsBackendClient &m_client;
};

} // namespace quillstead

#pragma once

#include "core/Services/Http/BackendCall.h"
#include "core/Services/Memory/MemoryValues.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillstead {

// The user-memory and context-gather calls of the main API (CONTACTS_API_BASE_URL, read at each
// call): the stored access token after a refresh whose failure is ignored, 60 s, no retry. A fact's
// text never reaches a log. Main thread.
namespace LearnedMemoryClient {

// Carries no user text: callers word failures themselves.
class Failure : public ClientFailure
{
public:
    enum class Kind { http, notConfigured, network, decoding };

    explicit Failure(const BackendFailure &failure);
    static Failure http(int status);
    static Failure decoding(const QString &what);

    Kind kind() const { return m_kind; }
    bool operator==(const Failure &other) const { return m_kind == other.m_kind && status() == other.status(); }

private:
    Failure(Kind kind, FailureKind family, int status, const QByteArray &what);
    Kind m_kind;
};

using Query = QList<std::pair<QString, QString>>;

// The request step of both clients: the answer's body for a 2xx status. `area` names the log
// lines ("memory", "gather"). Throws Failure.
QCoro::Task<QByteArray> send(QByteArray method, BackendPath path, Query query, std::optional<QJsonObject> body,
                             const char *area);

QCoro::Task<LearnedMemoryResponse> fetch();
// GET "/v1/user/memory/summary?context=<context>".
QCoro::Task<LearnedMemorySummary> summary(QString context);
QCoro::Task<LearnedFact> editFact(QString id, QString text);
QCoro::Task<void> deleteFact(QString id);
QCoro::Task<void> removeTerm(QString term);
QCoro::Task<void> postSeen();

} // namespace LearnedMemoryClient

namespace ContextGatherClient {

// {"trigger"} and "enabled" only when given.
QCoro::Task<GatherStartEnvelope> start(GatherTrigger trigger, std::optional<bool> enabled);
// "?run_id=" only when given.
QCoro::Task<GatherEnvelope> fetch(std::optional<QString> runId);
QCoro::Task<void> confirm(QString factId);
QCoro::Task<void> forget(QString runId);

} // namespace ContextGatherClient

} // namespace quillstead

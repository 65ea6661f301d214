#pragma once

// The skills backend as the chat uses it: distilling a chat into a suggested skill, and the store
// that creates, edits and touches skills. The application registers its client and store
// (SharedInstance<SkillsClient>, SharedInstance<SkillsStore>) at start; without them the chat
// says so on its cards.

#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quillstead {

struct Skill
{
    QString id;
    QString name;
    QString description;
    QString instructions;
    QStringList triggers;
    qint64 useCount = 0;
    std::optional<QDateTime> lastUsedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> createdFromSessionId;

    bool operator==(const Skill &) const = default;

    // A skill made on this device: a fresh lower-case UUID, no uses yet, created and updated `now`.
    static Skill makeNew(QString name, QString description, QString instructions, QStringList triggers,
                         std::optional<QString> createdFromSessionId, const QDateTime &now);
};

// Over all ten fields, each optional one with a present/absent marker first.
size_t qHash(const Skill &skill, size_t seed = 0) noexcept;

// The markers a skill's trigger list carries besides phrases. Case-sensitive, untrimmed.
namespace SkillTriggers {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString scheduleMarkerPrefix;

// The job id after the first trigger that begins with "cron_job:" (empty for the prefix alone).
std::optional<QString> scheduledJobId(const QStringList &triggers);
// Runs only when a request matches it: no trigger begins with "cron_job:".
bool isOnCall(const QStringList &triggers);

} // namespace SkillTriggers

class SkillsClient
{
public:
    struct DistillSuggestion
    {
        QString name;
        QString description;
        QString instructions;
        QStringList triggers;

        bool operator==(const DistillSuggestion &) const = default;
    };

    // A refusal or an unreadable answer of the skills API, with the user's text of it. A request
    // that got no answer fails with the transport's error instead (a ClientFailure of another type).
    class ClientError : public ClientFailure
    {
    public:
        enum class Kind { badResponse, decoding, notConfigured, notSignedIn, encoding, limitReached };

        // `status` -1 for an answer that was not HTTP; `body` absent when it was not UTF-8.
        static ClientError badResponse(int status, std::optional<QString> body);
        // `underlying`: the decoding error's own description.
        static ClientError decoding(QString underlying);
        static ClientError notConfigured();
        static ClientError notSignedIn();
        static ClientError encoding();
        static ClientError limitReached();

        Kind kind() const { return m_kind; }
        const std::optional<QString> &body() const { return m_body; }
        // The user's text of the failure; every kind has one.
        std::optional<QString> errorDescription() const;
        // The case with its payload, for logs: "badResponse(500, oops)", "notConfigured".
        QString caseText() const;

    private:
        ClientError(Kind kind, int status, std::optional<QString> detail);
        Kind m_kind;
        std::optional<QString> m_body; // badResponse: the body; decoding: the underlying description
    };

    virtual ~SkillsClient() = default;
    // Throws ClientError, or any other error of the transport.
    virtual QCoro::Task<DistillSuggestion> distill(QString sessionId, std::optional<QString> anchorMessageId) = 0;
};

class SkillsStore
{
public:
    virtual ~SkillsStore() = default;
    // True on success; on failure false with lastError() set.
    virtual QCoro::Task<bool> create(Skill skill) = 0;
    virtual QCoro::Task<bool> update(QString id, QVariantMap fields) = 0;
    virtual std::optional<QString> lastError() const = 0;
    // Records a use of the first skill named exactly `name`, in the background.
    virtual void touch(const QString &name) = 0;
};

} // namespace quillstead

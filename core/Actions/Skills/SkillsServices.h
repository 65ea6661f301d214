#pragma once

// The skills backend as the chat uses it: distilling a chat into a suggested skill, and the store
// that creates and edits skills. Registrations (SharedInstance<SkillsClient>, SharedInstance<SkillsStore>):
// until the skills screens register theirs, nothing is registered and the chat says so on its cards.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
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
};

class SkillsClient
{
public:
    struct DistillSuggestion
    {
        QString name;
        QString description;
        QString instructions;
        QStringList triggers;
    };

    // A failure of the skills API with the user's text of it, when there is one.
    class ClientError : public std::exception
    {
    public:
        explicit ClientError(std::optional<QString> description)
            : m_description(std::move(description))
        {
        }
        const std::optional<QString> &errorDescription() const { return m_description; }
        const char *what() const noexcept override { return "SkillsClient.ClientError"; }

    private:
        std::optional<QString> m_description;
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
};

} // namespace quillstead

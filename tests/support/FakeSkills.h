#pragma once

// In-memory skills client and store for chat tests: scripted answers, every call recorded, and a
// gate that holds a call until the test releases it. Installed for the scope of the object.

#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Actions/Skills/SkillsServices.h"

#include <QList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>
#include <variant>

namespace quillstead::test {

class FakeSkillsClient final : public SkillsClient
{
public:
    struct Call
    {
        QString sessionId;
        std::optional<QString> anchorMessageId;
    };
    // A suggestion, a ClientError, or any other failure.
    struct OtherFailure
    {
    };
    using Answer = std::variant<DistillSuggestion, ClientError, OtherFailure>;

    FakeSkillsClient() { m_override.emplace(this); }

    QCoro::Task<DistillSuggestion> distill(QString sessionId, std::optional<QString> anchorMessageId) override
    {
        calls.append({sessionId, anchorMessageId});
        if (gate)
            co_await gate->wait();
        const Answer reply = answer;
        if (const auto *suggestion = std::get_if<DistillSuggestion>(&reply))
            co_return *suggestion;
        if (const auto *error = std::get_if<ClientError>(&reply))
            throw *error;
        throw std::runtime_error("transport");
    }

    Answer answer = DistillSuggestion{};
    std::optional<Completion<bool>> gate;
    QList<Call> calls;

private:
    std::optional<SharedInstance<SkillsClient>::ScopedOverride> m_override;
};

class FakeSkillsStore final : public SkillsStore
{
public:
    FakeSkillsStore() { m_override.emplace(this); }

    QCoro::Task<bool> create(Skill skill) override
    {
        created.append(skill);
        if (gate)
            co_await gate->wait();
        if (!succeeds)
            m_lastError = failureText;
        co_return succeeds;
    }
    QCoro::Task<bool> update(QString id, QVariantMap fields) override
    {
        updated.append({id, fields});
        if (gate)
            co_await gate->wait();
        if (!succeeds)
            m_lastError = failureText;
        co_return succeeds;
    }
    std::optional<QString> lastError() const override { return m_lastError; }

    bool succeeds = true;
    std::optional<QString> failureText;
    std::optional<Completion<bool>> gate;
    QList<Skill> created;
    QList<std::pair<QString, QVariantMap>> updated;

private:
    std::optional<QString> m_lastError;
    std::optional<SharedInstance<SkillsStore>::ScopedOverride> m_override;
};

} // namespace quillstead::test

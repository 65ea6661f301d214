#pragma once

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillstead {

// What one backend answer says about the organisation policy.
class PolicyHTTPOutcome
{
public:
    struct Blocked
    {
        PolicyBlock block;
        bool operator==(const Blocked &) const = default;
    };
    struct PendingAdminApproval
    {
        QString approvalId;
        bool operator==(const PendingAdminApproval &) const = default;
    };
    struct Unavailable
    {
        bool operator==(const Unavailable &) const = default;
    };
    struct None
    {
        bool operator==(const None &) const = default;
    };
    using Value = std::variant<Blocked, PendingAdminApproval, Unavailable, None>;

    PolicyHTTPOutcome() = default;
    PolicyHTTPOutcome(Value value)
        : m_value(std::move(value))
    {
    }
    static PolicyHTTPOutcome blocked(PolicyBlock block) { return Value(Blocked{std::move(block)}); }
    static PolicyHTTPOutcome pendingAdminApproval(QString approvalId)
    {
        return Value(PendingAdminApproval{std::move(approvalId)});
    }
    static PolicyHTTPOutcome unavailable() { return Value(Unavailable{}); }
    static PolicyHTTPOutcome none() { return Value(None{}); }

    // 403 "policy_blocked", 202 "pending_admin_approval", 503 "policy_unavailable"; every other
    // answer, and every body that is missing, not JSON or of another shape, is none. Only those three
    // statuses parse the body, so an ordinary answer of any size costs no parse.
    static PolicyHTTPOutcome classify(int status, const QByteArray &body);

    const Value &value() const { return m_value; }
    bool isNone() const { return std::holds_alternative<None>(m_value); }
    // The refusal, when this is one.
    const PolicyBlock *block() const;
    // The approval id, when this is a pending approval.
    const QString *approvalId() const;

    bool operator==(const PolicyHTTPOutcome &) const = default;

private:
    Value m_value = None{};
};

// What the backend and the client action gate reported during one write. The work of one scope may
// report from several threads, so both fields sit behind one lock.
class PolicyOutcomeRecorder
{
public:
    PolicyOutcomeRecorder() = default;
    PolicyOutcomeRecorder(const PolicyOutcomeRecorder &) = delete;
    PolicyOutcomeRecorder &operator=(const PolicyOutcomeRecorder &) = delete;

    // The first refusal and the first approval id stay; unavailable and none record nothing.
    void record(const PolicyHTTPOutcome &outcome);

    std::optional<PolicyBlock> blocked() const;
    std::optional<QString> pendingApprovalId() const;

private:
    mutable std::mutex m_lock;
    std::optional<PolicyBlock> m_blocked;
    std::optional<QString> m_pendingApprovalId;
};

// The policy scope a call runs in, handed down explicitly: coroutines interleaved on one thread
// share every thread-local, so nothing ambient could tell two scopes apart. An empty context is
// outside any scope. Cheap to copy; a copy keeps the recorder alive, so a client that answers
// after its scope has ended records into a recorder nobody reads any more.
class PolicyContext
{
public:
    PolicyContext() = default;
    explicit PolicyContext(std::shared_ptr<PolicyOutcomeRecorder> recorder)
        : m_recorder(std::move(recorder))
    {
    }

    // A context with a new, empty recorder: for code that needs more control than PolicyScope::run.
    static PolicyContext fresh() { return PolicyContext(std::make_shared<PolicyOutcomeRecorder>()); }

    bool inScope() const { return m_recorder != nullptr; }
    // nullptr outside any scope.
    PolicyOutcomeRecorder *recorder() const { return m_recorder.get(); }
    // Records into the scope's recorder; nothing outside a scope.
    void record(const PolicyHTTPOutcome &outcome) const
    {
        if (m_recorder)
            m_recorder->record(outcome);
    }

    bool operator==(const PolicyContext &) const = default;

private:
    std::shared_ptr<PolicyOutcomeRecorder> m_recorder;
};

// Every backend client hands each answer here before it treats the answer as its own.
namespace PolicyResponseObserver {

// Classifies the answer and records a refusal or a pending approval into `context`. A refusal also
// makes the shared policy store refetch, in a scope or not: the backend knows a newer policy than
// the client. unavailable is returned but neither recorded nor refetched. Any thread; the refetch
// runs on the main thread.
PolicyHTTPOutcome observe(int status, const QByteArray &body, const PolicyContext &context = {});

} // namespace PolicyResponseObserver

// What PolicyScope::run returns: the operation's value and what was recorded while it ran.
template <typename T>
struct PolicyScopeResult
{
    T value;
    std::optional<PolicyBlock> blocked;
    std::optional<QString> pendingApprovalId;
};

template <>
struct PolicyScopeResult<void>
{
    std::optional<PolicyBlock> blocked;
    std::optional<QString> pendingApprovalId;
};

namespace PolicyScope {

// Runs `operation(context)` with a fresh recorder and returns its value with the refusal and the
// approval id recorded meanwhile. An operation that throws passes its error on and what it
// recorded is dropped. `operation` is kept in this coroutine's frame while its task runs, so a
// capturing lambda is safe here.
template <typename Operation>
auto run(Operation operation)
    -> QCoro::Task<PolicyScopeResult<typename std::invoke_result_t<Operation &, PolicyContext>::value_type>>
{
    using T = typename std::invoke_result_t<Operation &, PolicyContext>::value_type;
    const PolicyContext context = PolicyContext::fresh();
    if constexpr (std::is_void_v<T>) {
        co_await operation(context);
        co_return PolicyScopeResult<void>{context.recorder()->blocked(), context.recorder()->pendingApprovalId()};
    } else {
        T value = co_await operation(context);
        co_return PolicyScopeResult<T>{std::move(value), context.recorder()->blocked(),
                                       context.recorder()->pendingApprovalId()};
    }
}

// Marks a proposal refused by the organisation: status failed and, where the payload carries one,
// the blocked text as its error message.
void stampBlocked(HasProposalStatus &payload);

} // namespace PolicyScope

} // namespace quillstead

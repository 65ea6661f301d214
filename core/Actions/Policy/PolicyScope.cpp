/*
 * Reads the organisation policy's verdict out of a backend answer and passes it to whoever needs
 * it. observe() classifies status and body, records the outcome into the caller's scope and, on a
 * refusal, has the shared policy store refetch on the main thread. The recorder keeps the first
 * refusal and the first approval id under one lock, for the scope to collect when its operation
 * ends. Proposals that were refused can then be stamped as failed.
 */
#include "core/Actions/Policy/PolicyScope.h"

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

namespace quillstead {

namespace {

// An object of the right kind, else nothing: a parse failure, an array and an empty object alike.
std::optional<QJsonObject> nonEmptyObject(const QByteArray &body)
{
    std::optional<QJsonObject> object = JsonObjectDecoding::object(body);
    if (!object || object->isEmpty())
        return std::nullopt;
    return object;
}

bool memberIs(const QJsonObject &object, QStringView key, QStringView expected)
{
    const QJsonValue value = object.value(key);
    return value.isString() && value.toString() == expected;
}

// Separates absent from empty: a missing or non-string member gives nothing, so a caller's default
// applies, while "" comes back as an empty string. With "reason": 5 the refusal gets the standard
// card text; with "reason": "" it keeps the empty one.
std::optional<QString> stringMember(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void refetchOnMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // On the main thread at once, so the store turns stale before the caller goes on.
    if (QThread::currentThread() == app->thread()) {
        EffectivePolicyStore::shared().invalidateAndRefetch();
        return;
    }
    // From another thread the refetch is only queued: this returns at once, and the store changes
    // later, when the main event loop reaches the call.
    QMetaObject::invokeMethod(
        app, [] { EffectivePolicyStore::shared().invalidateAndRefetch(); }, Qt::QueuedConnection);
}

} // namespace

PolicyHTTPOutcome PolicyHTTPOutcome::classify(int status, const QByteArray &body)
{
    // The status first: every other answer, the large ones included, is none without a parse.
    if (status != 202 && status != 403 && status != 503)
        return none();
    const std::optional<QJsonObject> object = nonEmptyObject(body);
    if (!object)
        return none();
    switch (status) {
    case 202:
        // A missing approval_id still counts as pending, with an empty id, so approvalId() is then
        // non-null and points to an empty string.
        if (memberIs(*object, u"status", u"pending_admin_approval"))
            return pendingAdminApproval(stringMember(*object, u"approval_id").value_or(QString()));
        return none();
    case 503:
        return memberIs(*object, u"error", u"policy_unavailable") ? unavailable() : none();
    case 403:
        if (!memberIs(*object, u"error", u"policy_blocked"))
            return none();
        return blocked(PolicyBlock(stringMember(*object, u"reason").value_or(OrgPolicyCopy::blockedCard),
                                   stringMember(*object, u"capability"), stringMember(*object, u"provider")));
    default:
        return none();
    }
}

// The pointer leads into this outcome and is valid only while the outcome lives unchanged; copy
// the block to keep it longer.
const PolicyBlock *PolicyHTTPOutcome::block() const
{
    const auto *blocked = std::get_if<Blocked>(&m_value);
    return blocked ? &blocked->block : nullptr;
}

const QString *PolicyHTTPOutcome::approvalId() const
{
    const auto *pending = std::get_if<PendingAdminApproval>(&m_value);
    return pending ? &pending->approvalId : nullptr;
}

// One outcome fills at most one field, but a scope can end with both. If approvals "a1" and "a2"
// arrive and then a refusal, the recorder holds "a1" and that refusal.
void PolicyOutcomeRecorder::record(const PolicyHTTPOutcome &outcome)
{
    std::lock_guard lock(m_lock);
    if (const PolicyBlock *block = outcome.block()) {
        if (!m_blocked)
            m_blocked = *block;
    } else if (const QString *id = outcome.approvalId()) {
        if (!m_pendingApprovalId)
            m_pendingApprovalId = *id;
    }
}

std::optional<PolicyBlock> PolicyOutcomeRecorder::blocked() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy made under the lock, so the caller can read it while other threads go on
    // recording.
    return m_blocked;
}

std::optional<QString> PolicyOutcomeRecorder::pendingApprovalId() const
{
    std::lock_guard lock(m_lock);
    return m_pendingApprovalId;
}

PolicyHTTPOutcome PolicyResponseObserver::observe(int status, const QByteArray &body, const PolicyContext &context)
{
    PolicyHTTPOutcome outcome = PolicyHTTPOutcome::classify(status, body);
    if (outcome.isNone())
        return outcome;
    // Recorded before the refetch, which on the main thread runs inside this call; the scope
    // already holds the refusal by then.
    context.record(outcome);
    if (outcome.block())
        refetchOnMainThread();
    return outcome;
}

void PolicyScope::stampBlocked(HasProposalStatus &payload)
{
    payload.setProposalStatus(ProposalStatus::failed);
    // Whether the payload can carry an error text is known only at run time. One that can't still
    // gets the failed status.
    if (auto *carrier = dynamic_cast<ProposalErrorCarrying *>(&payload))
        carrier->setProposalErrorMessage(OrgPolicyCopy::blockedCard);
}

} // namespace quillstead

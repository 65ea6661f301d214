/*
 * Applies the organisation's policy to proposal cards by their kind and to client writes by their
 * content. The preflight looks a kind up in two tables, one of capabilities and one of write
 * providers, both derived from the card kinds. For a write, enforce first brings the shared policy
 * store up to date and finds the organisation's domain, then hands both to decide, which waits for
 * nothing. An unmanaged policy blocks nothing on either path. A refusal comes back as the text to
 * show; no text means go ahead.
 */
#include "core/Actions/Policy/ClientActionGate.h"

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Account/IdentityClaims.h"

namespace quillstead {

namespace Vocabulary = OrgPolicyVocabulary;

namespace {

QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

// The last non-empty piece after every "@", lower-cased: "a@b@c.com" is at "c.com", "c.com" is its
// own domain, and "" or "@" have none.
std::optional<QString> recipientDomain(const QString &recipient)
{
    const QStringList pieces = recipient.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last().toLower();
}

// The added dot keeps look-alikes out: for "example.com", "eu.example.com" is internal and
// "notexample.com" is not. The comparison is exact, so both sides must arrive in lower case. If
// either domain is unknown, the recipient counts as external.
bool isInternal(const std::optional<QString> &domain, const std::optional<QString> &orgDomain)
{
    return domain && orgDomain && (*domain == *orgDomain || domain->endsWith(QLatin1Char('.') + *orgDomain));
}

// Stops at the first recipient the policy refuses. Without recipients only the file-write test
// counts.
ClientGateVerdict decideShare(const EffectivePolicy &policy, const QStringList &recipients,
                              const std::optional<QString> &givenOrgDomain)
{
    if (policy.isCapabilityBlocked(text(Vocabulary::capabilityFileWrite)))
        return ClientGateVerdict::blocked;
    std::optional<QString> orgDomain;
    // The recipient's domain is lower-cased too; without this, "Example.com" in the policy would
    // make colleagues look external.
    if (givenOrgDomain)
        orgDomain = givenOrgDomain->toLower();
    const QString &mode = policy.policy.recipientMode;
    for (const QString &recipient : recipients) {
        const std::optional<QString> domain = recipientDomain(recipient);
        if (isInternal(domain, orgDomain))
            continue;
        // Tested inside the loop, after internal recipients are skipped, so blocking external
        // shares leaves shares among colleagues alone.
        if (policy.capabilityState(text(Vocabulary::capabilityFileShareExternal)) == PolicyCapabilityState::blocked)
            return ClientGateVerdict::blocked;
        if (mode == text(Vocabulary::recipientModeInternalOnly))
            return ClientGateVerdict::blocked;
        // The list matches whole domains: an entry "example.com" does not cover "eu.example.com".
        // A recipient without a domain cannot be on it and is refused.
        if (mode == text(Vocabulary::recipientModeAllowList)
            && (!domain || !policy.policy.allowedDomains.contains(*domain, Qt::CaseSensitive)))
            return ClientGateVerdict::blocked;
    }
    // Any other recipient mode adds no limit, so external recipients get this far too.
    return ClientGateVerdict::allow;
}

} // namespace

namespace {

// The capability of the organisation policy each proposal kind needs, or none; every kind of the
// proposal pass states it, so one cannot be left out of the preflight.
template <typename Payload>
struct CardCapability; // deliberately undefined: each proposal kind states its own

// A null pointer and not an empty literal, because addCapability tests the pointer.
constexpr const char16_t *noCapability = nullptr;

template <>
struct CardCapability<CalendarProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityCalendarWrite;
};
template <>
struct CardCapability<CronProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityScheduledTasks;
};
// Reminders share this capability with scheduled jobs, so blocking it stops both kinds of card.
template <>
struct CardCapability<ReminderProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityScheduledTasks;
};
template <>
struct CardCapability<EmailProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityEmailSend;
};
template <>
struct CardCapability<GmailModifyProposalPayload>
{
    static constexpr const char16_t *name = noCapability; // gated by its provider
};
template <>
struct CardCapability<LinearIssueProposalPayload>
{
    static constexpr const char16_t *name = noCapability; // gated by its provider
};
template <>
struct CardCapability<BrowserHandoffProposalPayload>
{
    static constexpr const char16_t *name = noCapability;
};
// The approval needs the purchase capability while the hand-off needs none, so blocking purchases
// leaves hand-offs open.
template <>
struct CardCapability<BrowserApprovalProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityBrowserPurchase;
};
template <>
struct CardCapability<VaultRequestProposalPayload>
{
    static constexpr const char16_t *name = noCapability;
};
template <>
struct CardCapability<SlackProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityMessageSend;
};
// The same capability decide tests for file writes and shares, so one setting covers the card and
// the write.
template <>
struct CardCapability<DriveProposalPayload>
{
    static constexpr const char16_t *name = Vocabulary::capabilityFileWrite;
};
template <>
struct CardCapability<ConnectIntegrationPayload>
{
    static constexpr const char16_t *name = noCapability;
};
template <>
struct CardCapability<IntegrationWritePayload>
{
    static constexpr const char16_t *name = noCapability;
};
template <>
struct CardCapability<ApprovalRequestPayload>
{
    static constexpr const char16_t *name = noCapability;
};
template <>
struct CardCapability<ReplyTargetPickerPayload>
{
    static constexpr const char16_t *name = noCapability;
};

// The compile-time condition keeps kinds of other passes from touching CardCapability. For a
// proposal kind the name is needed, so a missing specialisation stops the build here.
template <typename Payload>
void addCapability(QHash<MessageKind, QString> &out)
{
    if constexpr (CardKind<Payload>::pass == CardTagPass::proposal) {
        if (CardCapability<Payload>::name)
            out.insert(CardKind<Payload>::kind, text(CardCapability<Payload>::name));
    }
}

// The pointer is never read. It only lets the compiler deduce the variant's alternatives, so no
// card has to be built, and the fold then visits each alternative once.
template <typename... P>
QHash<MessageKind, QString> capabilitiesOf(std::variant<P...> *)
{
    QHash<MessageKind, QString> out;
    (addCapability<P>(out), ...);
    return out;
}

} // namespace

const QHash<MessageKind, QString> &PolicyPreflight::kindCapability()
{
    // Built on the first call and kept, so the returned reference stays good until the program
    // ends. C++ runs the initialiser once even when several threads arrive together.
    static const QHash<MessageKind, QString> table = capabilitiesOf(static_cast<CardKinds *>(nullptr));
    return table;
}

const QHash<MessageKind, QString> &PolicyPreflight::kindWriteProvider()
{
    static const QHash<MessageKind, QString> table = [] {
        QHash<MessageKind, QString> out;
        // Kinds that write to no provider get no entry, and blockReason takes a missing key as
        // nothing to test.
        for (const CardKindTable::Entry &entry : CardKindTable::entries())
            if (entry.writesTo)
                out.insert(entry.kind, rawValue(*entry.writesTo));
        return out;
    }();
    return table;
}

// Capability first, then provider; either one is enough to refuse. A kind found in neither table
// is never blocked here.
std::optional<QString> PolicyPreflight::blockReason(const EffectivePolicy &policy, MessageKind kind)
{
    if (!policy.managed)
        return std::nullopt;
    const auto capability = kindCapability().constFind(kind);
    if (capability != kindCapability().constEnd() && policy.isCapabilityBlocked(*capability))
        return OrgPolicyCopy::blockedCard;
    // Every state but allowed refuses, so a state added to the enum later starts out as a refusal.
    const auto provider = kindWriteProvider().constFind(kind);
    if (provider != kindWriteProvider().constEnd()
        && policy.integrationState(*provider) != PolicyIntegrationState::allowed)
        return OrgPolicyCopy::blockedCard;
    return std::nullopt;
}

// Writes to these providers skip the integration test in decide and answer only to the capability
// tests.
const QSet<QString> &ClientActionGate::localProviders()
{
    static const QSet<QString> providers{QStringLiteral("apple"), QStringLiteral("local")};
    return providers;
}

ClientGateVerdict ClientActionGate::decide(const EffectivePolicy &policy, const ClientWriteAction &action,
                                           const std::optional<QString> &orgDomain)
{
    if (!policy.managed)
        return ClientGateVerdict::allow;
    // Only the look-up among local providers ignores case: "Apple" counts as local, while another
    // name goes to integrationState as written.
    if (!localProviders().contains(action.provider.toLower())
        && policy.integrationState(action.provider) != PolicyIntegrationState::allowed)
        return ClientGateVerdict::blocked;
    switch (action.kind) {
    case ClientWriteAction::Kind::calendarWrite:
        return policy.isCapabilityBlocked(text(Vocabulary::capabilityCalendarWrite)) ? ClientGateVerdict::blocked
                                                                                     : ClientGateVerdict::allow;
    case ClientWriteAction::Kind::fileWrite:
        return policy.isCapabilityBlocked(text(Vocabulary::capabilityFileWrite)) ? ClientGateVerdict::blocked
                                                                                 : ClientGateVerdict::allow;
    case ClientWriteAction::Kind::fileShare:
        return decideShare(policy, action.recipients, orgDomain);
    }
    // Each kind returns above; this line only gives the function a result for a value outside the
    // enum.
    return ClientGateVerdict::allow;
}

// Both parameters are taken by value because the coroutine goes on after its waits, when a
// reference to a caller's temporary could be dead.
QCoro::Task<std::optional<QString>> ClientActionGate::enforce(ClientWriteAction action, PolicyContext context)
{
    if (!EffectivePolicyStore::shared().isFresh())
        co_await EffectivePolicyStore::shared().refresh();
    // The shared store is read afresh after every wait.
    if (!EffectivePolicyStore::shared().isFresh()) {
        // The policy is still stale after the refresh. A known member of an organisation is held
        // back, since rules may exist that could not be read; anyone else goes ahead.
        if (EffectivePolicyStore::shared().lastKnownOrgMember())
            co_return unavailableCopy;
        co_return std::nullopt;
    }
    std::optional<QString> orgDomain = EffectivePolicyStore::shared().policy().orgDomain;
    if (!orgDomain) {
        // The member's own address stands in when the policy names no domain. If that yields
        // nothing either, every recipient of a share counts as external.
        std::optional<QString> member = co_await memberEmailDomain();
        orgDomain = std::move(member);
    }
    switch (decide(EffectivePolicyStore::shared().policy(), action, orgDomain)) {
    case ClientGateVerdict::allow:
        co_return std::nullopt;
    case ClientGateVerdict::blocked:
        // The refusal was decided here and not by a server's answer, so the recorded block holds
        // only default values.
        context.record(PolicyHTTPOutcome::blocked(PolicyBlock()));
        co_return OrgPolicyCopy::blockedCard;
    // decide returns only allow or blocked; this case keeps the switch complete.
    case ClientGateVerdict::unavailable:
        co_return unavailableCopy;
    }
    co_return std::nullopt;
}

std::optional<QString> ClientActionGate::emailDomain(const QString &idToken)
{
    QJsonObject claims;
    // Whatever the decoding throws becomes an unknown domain, so a malformed token cannot end
    // enforce with an exception.
    try {
        claims = IdentityClaims::decodeJwtPayload(idToken);
    } catch (...) {
        return std::nullopt;
    }
    const QJsonValue email = claims.value(u"email");
    if (!email.isString())
        return std::nullopt;
    const QString address = email.toString();
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    return address.mid(at + 1).toLower();
}

// A missing provider, token or usable address all end the same way, as none, so the caller need
// not tell them apart.
QCoro::Task<std::optional<QString>> ClientActionGate::memberEmailDomain()
{
    AuthTokenProviding *provider = AuthTokenProviding::registered();
    if (!provider)
        co_return std::nullopt;
    const std::optional<QString> token = co_await provider->validIdToken();
    if (!token)
        co_return std::nullopt;
    co_return emailDomain(*token);
}

} // namespace quillstead
